// Compact day-of-year strings: TIME_str_2_YYYYDDDHHMMSS and TIME_YYYYDDDHHMMSS_2_str on
// any text.
// - the text is never changed; the compact string stays within its 14 bytes and the
//   time string within its 22, both NUL-terminated, guards untouched;
// - a plain time string of years 1000-9999 gives the compact string of its instant
//   rounded to the nearest second (halves up, carries through the year);
// - the time string is the input moved by position and completed from the template, and
//   a plain compact string goes there and back unchanged;
// - the compact string is the reference reading of the text (tests/reference/calendar.h:
//   sscanf, strtod, the carries, snprintf).
#include "fuzz_support.h"
#include "reference/calendar.h"
#include "time_utils_pkg.h"

namespace {

// Where character i of a compact string goes in the time string.
constexpr int kCompactToTimeString[13] = {0, 1, 2, 3, 5, 6, 7, 9, 10, 12, 13, 15, 16};

std::string compact_of(long long t) {
  const fuzz::Civil c = fuzz::civil_from_seconds(t);
  char text[32];
  std::snprintf(text, sizeof text, "%4lld%03d%02d%02d%02d", c.year, c.day_of_year, c.hour, c.minute,
                c.second);
  return text;
}

// Seconds since 1970 of a plain time string, rounded to the nearest second; false when
// the text is not plain digits in the ranges of one day of one year 1000-9999.
bool rounded_instant(const char* s, size_t length, long long* t) {
  // The seconds are read as a number from index 15 on, past the thousandths too.
  if (length < 21 || (s[21] >= '0' && s[21] <= '9') || s[21] == 'e' || s[21] == 'E') return false;
  if (s[4] != '.' || s[8] != ':' || s[11] != ':' || s[14] != ':' || s[17] != '.') return false;
  const size_t widths[] = {4, 3, 2, 2, 2, 3};
  const size_t starts[] = {0, 5, 9, 12, 15, 18};
  int v[6];
  for (int i = 0; i < 6; ++i) {
    if (!fuzz::all_digits(s + starts[i], widths[i])) return false;
    v[i] = fuzz::digits_value(s + starts[i], widths[i]);
  }
  if (v[0] < 1000 || v[1] < 1 || v[1] > (fuzz::is_leap(v[0]) ? 366 : 365) || v[2] > 23 ||
      v[3] > 59 || v[4] > 59) {
    return false;
  }
  *t = fuzz::days_from_civil(v[0], 1, v[1]) * 86400 + v[2] * 3600 + v[3] * 60 + v[4] +
       (v[5] >= 500 ? 1 : 0);
  return true;
}

void check_to_compact(fuzz::Text& text) {
  fuzz::OutBuffer compact(14);
  TIME_str_2_YYYYDDDHHMMSS(text.get(), compact.get());
  FUZZ_CHECK(text.unchanged(), "TIME_str_2_YYYYDDDHHMMSS changed its input");
  FUZZ_CHECK(compact.sound(), "compact string past its 14 bytes or unterminated");
  long long t;
  if (rounded_instant(text.get(), text.length(), &t)) {
    // A carry into year 10000 widens the text, which is cut after 13 characters.
    FUZZ_CHECK(compact_of(t).substr(0, 13) == compact.text(),
               "compact string is not the rounded instant");
  }
}

void check_from_compact(fuzz::Text& text) {
  fuzz::OutBuffer time_string(sizeof(time_str_type));
  TIME_YYYYDDDHHMMSS_2_str(text.get(), time_string.get());
  FUZZ_CHECK(text.unchanged(), "TIME_YYYYDDDHHMMSS_2_str changed its input");
  FUZZ_CHECK(time_string.guards_intact(), "time string past its 22 bytes");
  char expected[22];
  std::memcpy(expected, timepkg::constants::kTimeStringTemplate, sizeof expected);
  const size_t length = text.length();
  for (size_t i = 0; i < 13 && i < length; ++i)
    expected[kCompactToTimeString[i]] = text.get()[i];
  FUZZ_CHECK(std::memcmp(time_string.text(), expected, sizeof expected) == 0,
             "time string is not the compact string moved by position");

  // A plain compact string of one day goes to a time string and back unchanged.
  const char* c = text.get();
  if (length >= 13 && fuzz::all_digits(c, 13)) {
    const int year = fuzz::digits_value(c, 4), day = fuzz::digits_value(c + 4, 3);
    if (year >= 1000 && day >= 1 && day <= (fuzz::is_leap(year) ? 366 : 365) &&
        fuzz::digits_value(c + 7, 2) < 24 && fuzz::digits_value(c + 9, 2) < 60 &&
        fuzz::digits_value(c + 11, 2) < 60) {
      fuzz::OutBuffer back(14);
      TIME_str_2_YYYYDDDHHMMSS(time_string.get(), back.get());
      FUZZ_CHECK(back.sound() && std::memcmp(back.text(), c, 13) == 0 && back.text()[13] == '\0',
                 "compact string did not come back unchanged");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Text text(data, size);
  check_to_compact(text);
  check_from_compact(text);
  reference::Mismatches bad;
  reference::calendar::check_compact_string(text.get(), &bad);
  FUZZ_CHECK_NO_MISMATCH(bad, "compact string differs from the literal reading");
  return 0;
}
