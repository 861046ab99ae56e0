// Month/day dates from text: TIME_str_2_mmdd and TIME_mmdd_2_jul on any text.
// - the text is never changed; the compact date stays within its 9 bytes, terminated;
// - a plain "YYYY.DDD" of a day of years 1000-9999 gives that calendar date;
// - TIME_mmdd_2_jul returns the weekday of the date its fields name (read as sscanf
//   "%4d%2d%2d" reads them, rolled over as a plain calendar date) and stores the Julian
//   seconds of that midnight exactly when the parser's span holds it, else nothing;
// - both are the reference readings of the text (tests/reference/calendar.h: sscanf,
//   snprintf, timegm).
#include <cmath>

#include "fuzz_support.h"
#include "reference/calendar.h"
#include "time_utils_pkg.h"

namespace {

// Days since 1970 of 1911-12-14 and 2048-01-19, the first and the last midnight that
// time strings reach.
const long long kFirstMidnight = fuzz::days_from_civil(1911, 12, 14);
const long long kLastMidnight = fuzz::days_from_civil(2048, 1, 19);

void check_mmdd(fuzz::Text& text) {
  fuzz::OutBuffer date(9);
  TIME_str_2_mmdd(text.get(), date.get());
  FUZZ_CHECK(text.unchanged(), "TIME_str_2_mmdd changed its input");
  FUZZ_CHECK(date.sound(), "compact date past its 9 bytes or unterminated");
  const char* s = text.get();
  if (text.length() >= 8 && fuzz::all_digits(s, 4) && s[4] == '.' && fuzz::all_digits(s + 5, 3) &&
      !(text.length() > 8 && s[8] >= '0' && s[8] <= '9')) {
    const int year = fuzz::digits_value(s, 4), day = fuzz::digits_value(s + 5, 3);
    if (year >= 1000 && day >= 1 && day <= (fuzz::is_leap(year) ? 366 : 365)) {
      const fuzz::Civil c = fuzz::civil_from_seconds(fuzz::days_from_civil(year, 1, day) * 86400);
      char expected[16];
      std::snprintf(expected, sizeof expected, "%04lld%02d%02d", c.year, c.month, c.day);
      FUZZ_CHECK(std::strcmp(date.text(), expected) == 0, "compact date of a plain day differs");
    }
  }
}

void check_mmdd_2_jul(fuzz::Text& text) {
  fuzz::OutValue<double> jsecs;
  const int weekday = TIME_mmdd_2_jul(text.get(), jsecs.get());
  FUZZ_CHECK(text.unchanged(), "TIME_mmdd_2_jul changed its input");
  FUZZ_CHECK(jsecs.guards_intact(), "TIME_mmdd_2_jul wrote outside its output");
  FUZZ_CHECK(weekday >= 0 && weekday <= 6, "weekday out of 0-6");

  int year = 0, month = 0, day = 0;
  std::sscanf(text.get(), "%4d%2d%2d", &year, &month, &day);
  const long long days = fuzz::days_from_civil(year, month, day);
  FUZZ_CHECK(weekday == static_cast<int>(((days + 4) % 7 + 7) % 7), "weekday of another date");
  if (days >= kFirstMidnight && days <= kLastMidnight) {
    FUZZ_CHECK(!jsecs.untouched(), "a midnight in the span was not stored");
    FUZZ_CHECK(jsecs.value() == fuzz::kJulianSecs1970 + static_cast<double>(days) * 86400.0,
               "Julian seconds of another midnight");
  } else {
    FUZZ_CHECK(jsecs.untouched(), "a midnight outside the span was stored");
  }
}

}  // namespace

FUZZ_ZONE_FROM_ENVIRONMENT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Text text(data, size);
  check_mmdd(text);
  check_mmdd_2_jul(text);
  reference::Mismatches bad;
  reference::calendar::check_compact_date(text.get(), &bad);
  reference::calendar::check_midnight(text.get(), &bad);
  FUZZ_CHECK_NO_MISMATCH(bad, "a date differs from the literal reading");
  return 0;
}
