// The C++ interface (timepkg.hpp) at work on three common tasks:
//   modern_example stamp STAMP ZONE     a TPIPE stamp read in a named zone, shown as UTC
//   modern_example quad QUADWORD        a VMS quadword written as ISO 8601
//   modern_example column               time strings on standard input, one a line,
//                                       written as Julian seconds (a line that cannot
//                                       be read: its reason on standard error)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "timepkg.hpp"

namespace {

int fail(std::string_view what, std::string_view why) {
  std::fprintf(stderr, "modern_example: %.*s: %.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(why.size()), why.data());
  return 1;
}

int stamp_in_zone(const char* stamp, const char* zone_name) {
  const auto zone = timepkg::zone::named(zone_name);
  if (!zone) return fail(zone_name, zone.error().message());
  const auto t = timepkg::parse(timepkg::notation::tpipe, stamp, *zone);
  if (!t) return fail(stamp, t.error().message());
  std::printf("%s\n", timepkg::format(timepkg::notation::iso8601, *t)->c_str());
  return 0;
}

int quadword_as_iso8601(const char* quad_text) {
  const auto t = timepkg::parse(timepkg::notation::quadword, quad_text);
  if (!t) return fail(quad_text, t.error().message());
  const auto iso = timepkg::format(timepkg::notation::iso8601, *t);
  if (!iso) return fail(quad_text, iso.error().message());
  std::printf("%s\n", iso->c_str());
  return 0;
}

int column_of_time_strings() {
  char line[256];
  int status = 0;
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    std::string_view text(line, std::strcspn(line, "\r\n"));
    const auto t = timepkg::parse(timepkg::notation::time_string, text);
    if (!t) {
      status = fail(text, t.error().message());
      std::printf("\n");
      continue;
    }
    std::printf("%s\n", timepkg::format(timepkg::notation::julian_seconds, *t)->c_str());
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "stamp") == 0) return stamp_in_zone(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "quad") == 0) return quadword_as_iso8601(argv[2]);
  if (argc == 2 && std::strcmp(argv[1], "column") == 0) return column_of_time_strings();
  std::fprintf(stderr,
               "usage: modern_example stamp STAMP ZONE | quad QUADWORD | column < LINES\n");
  return 2;
}
