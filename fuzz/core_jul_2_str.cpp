// Formatters of numbers: time_jul_2_str and time_dbl_2_str on any 8 bytes as a double,
// time_int_2_str and time_int_2_jul on any 4 bytes, time_jul_2_int on the same double.
// - exactly 22 bytes are written: 21 characters and the NUL, guards untouched;
// - the text is either the layout of a time string with its fields in range, or the
//   unprintable text, and it is the unprintable text exactly when the year has no four
//   digits or the value is not finite;
// - a printable instant inside the span of time strings reads back to within half a
//   millisecond (the carry into day 367 of a leap year aside);
// - every int second formats with ".000" and reads back exactly.
#include <climits>
#include <cmath>

#include "fuzz_support.h"
#include "time_pkg.h"

namespace {

using timepkg::constants::kUnprintableTimeString;

// Julian seconds of the first instant of year 0 (Julian calendar) and of 10000-01-01
// 00:00:00 (Gregorian).
constexpr double kFirstPrintable = 1721057.5 * 86400.0;
constexpr double kPastPrintable = 5373484.5 * 86400.0;
constexpr double kHalfMilli = 0.0005 + 1.5e-4;

bool in_range(const char* p, int width, int low, int high) {
  if (!fuzz::all_digits(p, static_cast<size_t>(width))) return false;
  const int v = fuzz::digits_value(p, static_cast<size_t>(width));
  return v >= low && v <= high;
}

void check_layout(const char* s) {
  FUZZ_CHECK(s[4] == '.' && s[8] == ':' && s[11] == ':' && s[14] == ':' && s[17] == '.',
             "separators out of place");
  FUZZ_CHECK(fuzz::all_digits(s, 4), "year not four digits");
  FUZZ_CHECK(in_range(s + 5, 3, 1, 367), "day of the year out of range");
  FUZZ_CHECK(in_range(s + 9, 2, 0, 23) && in_range(s + 12, 2, 0, 59) &&
                 in_range(s + 15, 2, 0, 59) && fuzz::all_digits(s + 18, 3),
             "time of day out of range");
}

void check_formatted(double value) {
  double copy = value;
  fuzz::OutBuffer out(sizeof(time_str_type));
  FUZZ_CHECK(time_jul_2_str(&copy, out.get()) == 0, "time_jul_2_str failed");
  FUZZ_CHECK(std::memcmp(&copy, &value, sizeof value) == 0, "time_jul_2_str changed its input");
  FUZZ_CHECK(out.guards_intact(), "time_jul_2_str wrote past 22 bytes");
  FUZZ_CHECK(out.text()[21] == '\0' && std::strlen(out.text()) == 21, "text not 21 characters");

  const bool unprintable = std::strcmp(out.text(), kUnprintableTimeString) == 0;
  if (!std::isfinite(value) || value < kFirstPrintable - 1.0 || value >= kPastPrintable + 1.0) {
    FUZZ_CHECK(unprintable, "a value outside years 0-9999 printed digits");
    return;
  }
  if (value >= kFirstPrintable + 1.0 && value < kPastPrintable - 1.0) {
    FUZZ_CHECK(!unprintable, "a value inside years 0-9999 printed as unprintable");
  }
  if (unprintable) return;
  check_layout(out.text());

  const double since_1980 = value - fuzz::kJulianSecs1980;
  if (since_1980 < -2147483648.0 || since_1980 > 2147483647.0) return;
  double back = 0;
  if (time_str_2_jul(out.get(), &back) == 0) {
    FUZZ_CHECK(std::fabs(back - value) <= kHalfMilli,
               "round trip moved by half a millisecond or more");
  } else {
    FUZZ_CHECK(fuzz::digits_value(out.text() + 5, 3) == 367,
               "formatted instant in the span is rejected");
  }
}

void check_whole_seconds(int seconds) {
  int copy = seconds;
  fuzz::OutBuffer out(sizeof(time_str_type));
  FUZZ_CHECK(time_int_2_str(&copy, out.get()) == 0 && copy == seconds, "time_int_2_str");
  FUZZ_CHECK(out.guards_intact() && std::strlen(out.text()) == 21, "time_int_2_str text unsound");
  FUZZ_CHECK(std::strcmp(out.text() + 17, ".000") == 0, "whole seconds with thousandths");
  double back = 0, jul = 0;
  FUZZ_CHECK(time_str_2_jul(out.get(), &back) == 0, "formatted int second rejected");
  FUZZ_CHECK(time_int_2_jul(&copy, &jul) == 0 && jul == fuzz::kJulianSecs1980 + seconds,
             "time_int_2_jul");
  FUZZ_CHECK(back == jul, "int second did not read back exactly");
  int again = 0;
  FUZZ_CHECK(time_str_2_int(out.get(), &again) == 0 && again == seconds,
             "time_str_2_int round trip");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Bytes bytes(data, size);
  const double value = bytes.take<double>();
  const int seconds = bytes.take<int>();

  check_formatted(value);

  double copy = value, since_1980 = 0, jul = 0;
  FUZZ_CHECK(time_jul_2_dbl(&copy, &since_1980) == 0, "time_jul_2_dbl");
  FUZZ_CHECK(time_dbl_2_jul(&since_1980, &jul) == 0, "time_dbl_2_jul");
  int whole = 0;
  FUZZ_CHECK(time_jul_2_int(&copy, &whole) == 0, "time_jul_2_int");
  if (std::isnan(value)) {
    FUZZ_CHECK(whole == 0, "NaN seconds not 0");
  } else if (since_1980 >= 2147483647.0) {
    FUZZ_CHECK(whole == INT_MAX, "seconds not saturated at INT_MAX");
  } else if (since_1980 <= -2147483648.0) {
    FUZZ_CHECK(whole == INT_MIN, "seconds not saturated at INT_MIN");
  } else {
    FUZZ_CHECK(whole == static_cast<int>(since_1980), "seconds not truncated toward zero");
  }

  fuzz::OutBuffer out(sizeof(time_str_type));
  FUZZ_CHECK(time_dbl_2_str(&since_1980, out.get()) == 0, "time_dbl_2_str failed");
  FUZZ_CHECK(out.guards_intact() && out.text()[21] == '\0' && std::strlen(out.text()) == 21,
             "time_dbl_2_str text unsound");

  check_whole_seconds(seconds);
  return 0;
}
