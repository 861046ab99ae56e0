// Time string readers: time_str_2_jul, time_str_2_dbl, time_str_2_int on any text.
// - the text is never changed, a rejected text leaves every output unwritten, and the
//   three readers accept and reject the same texts;
// - an accepted text formats (time_jul_2_str) and reads back to within half a
//   millisecond, unless it named an instant outside the span of time strings (lenient
//   fields can: "1911.35::00:00:00.000") or the formatter's carry wrote day 367;
// - a text of plain digits in the documented ranges reads as that UTC instant.
#include <climits>
#include <cmath>

#include "fuzz_support.h"
#include "time_pkg.h"

namespace {

constexpr double kLowestSeconds = -2147483648.0;
constexpr double kHighestSeconds = 2147483647.0;
// Half a millisecond plus a few units in the last place of Julian seconds (about 3e-5).
constexpr double kHalfMilli = 0.0005 + 1.5e-4;

int truncated(double seconds) {
  if (seconds >= 2147483647.0) return INT_MAX;
  if (seconds <= -2147483648.0) return INT_MIN;
  return static_cast<int>(seconds);
}

// The instant of a time string whose 21 characters are digits and separators and whose
// fields lie in the documented ranges; false for any other text.
bool plain_instant(const char* s, size_t length, double* jul) {
  if (length < 21) return false;
  if (s[4] != '.' || s[8] != ':' || s[11] != ':' || s[14] != ':' || s[17] != '.') return false;
  if (!fuzz::all_digits(s, 4) || !fuzz::all_digits(s + 5, 3) || !fuzz::all_digits(s + 9, 2) ||
      !fuzz::all_digits(s + 12, 2) || !fuzz::all_digits(s + 15, 2) ||
      !fuzz::all_digits(s + 18, 3)) {
    return false;
  }
  const int year = fuzz::digits_value(s, 4), day = fuzz::digits_value(s + 5, 3);
  const int hour = fuzz::digits_value(s + 9, 2), minute = fuzz::digits_value(s + 12, 2);
  const int second = fuzz::digits_value(s + 15, 2), millis = fuzz::digits_value(s + 18, 3);
  if (year < 1911 || year > 2048 || day < 1 || day > 366 || hour > 24 || minute > 59) return false;
  if (second * 1000 + millis > 60000) return false;
  const long long days = fuzz::days_from_civil(year, 1, day);
  const long long whole = days * 86400 + hour * 3600 + minute * 60;
  *jul = fuzz::kJulianSecs1970 + static_cast<double>(whole) + (second * 1000 + millis) / 1000.0;
  return true;
}

bool day_past_year_end(const char* text) {
  const int year = fuzz::digits_value(text, 4), day = fuzz::digits_value(text + 5, 3);
  return day > (fuzz::is_leap(year) ? 366 : 365);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Text text(data, size);
  fuzz::OutValue<double> jul, seconds;
  fuzz::OutValue<int> whole;

  const int status = time_str_2_jul(text.get(), jul.get());
  FUZZ_CHECK(text.unchanged(), "time_str_2_jul changed its input");
  FUZZ_CHECK(time_str_2_dbl(text.get(), seconds.get()) == status, "time_str_2_dbl disagrees");
  FUZZ_CHECK(time_str_2_int(text.get(), whole.get()) == status, "time_str_2_int disagrees");
  FUZZ_CHECK(text.unchanged(), "a reader changed its input");
  FUZZ_CHECK(jul.guards_intact() && seconds.guards_intact() && whole.guards_intact(),
             "a reader wrote outside its output");
  FUZZ_CHECK(status == 0 || status == 1, "status neither 0 nor 1");
  if (status == 1) {
    FUZZ_CHECK(jul.untouched() && seconds.untouched() && whole.untouched(),
               "a rejected text wrote its output");
    return 0;
  }

  const double value = jul.value();
  FUZZ_CHECK(std::isfinite(value), "accepted text gave a non-finite value");
  FUZZ_CHECK(seconds.value() == value - fuzz::kJulianSecs1980, "seconds since 1980 differ");
  FUZZ_CHECK(whole.value() == truncated(value - fuzz::kJulianSecs1980), "int seconds differ");

  double expected;
  if (plain_instant(text.get(), text.length(), &expected)) {
    FUZZ_CHECK(std::fabs(value - expected) <= 1e-4, "plain time string read as another instant");
  }

  double copy = value;
  fuzz::OutBuffer formatted(sizeof(time_str_type));
  FUZZ_CHECK(time_jul_2_str(&copy, formatted.get()) == 0, "time_jul_2_str failed");
  FUZZ_CHECK(formatted.sound() && std::strlen(formatted.text()) == 21, "formatted text unsound");
  double back = 0;
  if (time_str_2_jul(formatted.get(), &back) == 0) {
    FUZZ_CHECK(std::fabs(back - value) <= kHalfMilli,
               "round trip moved by half a millisecond or more");
  } else {
    const double since_1980 = value - fuzz::kJulianSecs1980;
    FUZZ_CHECK(since_1980 < kLowestSeconds - 0.0005 || since_1980 > kHighestSeconds + 0.0005 ||
                   day_past_year_end(formatted.text()),
               "the formatted form of an accepted instant is rejected");
  }
  return 0;
}
