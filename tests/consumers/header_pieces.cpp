// Every template and inline piece of timepkg.hpp instantiated as a client would use it, so
// that the header compiles without a warning in each language mode and with each compiler
// the consumer check uses. Prints one line; exit status 0 when every value is as expected.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <unordered_map>

#include "timepkg.hpp"

int main() {
  using timepkg::notation;
  using timepkg::operator<<;
  const auto berlin = timepkg::zone::named("Europe/Berlin");
  if (!berlin) return 1;
  const auto iso =
      timepkg::parse(notation::tpipe, "20050503160509", *berlin)
          .and_then([](timepkg::instant t) { return timepkg::format(notation::iso8601, t); })
          .or_else([](const timepkg::error&) { return timepkg::format(notation::iso8601, {}); });
  const auto quad =
      timepkg::parse(notation::iso8601, iso.value().view()).transform([](timepkg::instant t) {
        return timepkg::to_quadword(t).value();
      });
  std::unordered_map<timepkg::zone, int> keys{{*berlin, 1}, {timepkg::zone::utc(), 2}};
  const auto civil = timepkg::to_civil(timepkg::instant(), *berlin);
  const auto back = timepkg::from_civil(civil.value(), *berlin);
  const auto change = berlin->next_change(back.value());
  std::ostringstream out;
  out << iso.value() << ' ' << quad.value() << ' ' << keys.at(*berlin) << ' '
      << (back.value() == timepkg::instant()) << ' ' << change->at << ' '
      << timepkg::format_duration(notation::vms_delta, std::chrono::milliseconds(-100500)).value()
      << ' '
      << timepkg::format_duration(notation::seconds, std::chrono::duration<float>(2.5f)).value();
#if defined(__cpp_lib_format)
  out << ' ' << std::format("[{:>6}]", timepkg::format(notation::weekday, back.value()).value());
#endif
  std::puts(out.str().c_str());
  return out.str().rfind(
             "2005-05-03T14:05:09Z 46218274590351730 1 1 1980-04-06T01:00:00Z -1:23:58:20 2", 0) ==
                 0
             ? 0
             : 1;
}
