// The notations' constants and calendar rules, restated by the tests on purpose: no test
// includes the library's own definitions (src/common/notation_constants.h), so a wrong
// constant in the library shows as a difference instead of being shared by the library
// and the tests that check it. Every test, long test and reference reading takes them
// from here.
#ifndef TIMEPKG_TESTS_REFERENCE_NOTATION_H
#define TIMEPKG_TESTS_REFERENCE_NOTATION_H

#include <cstdint>

namespace reference {

// Julian seconds (the Julian Date times 86400) of 1980-01-01 00:00:00 UTC (JD 2444239.5)
// and of 1970-01-01 00:00:00 UTC (JD 2440587.5).
constexpr double kJul1980 = 211182292800.0;
constexpr double kJul1970 = 210866760000.0;
constexpr long long kWholeJul1970 = 210866760000;

// Quadwords: 100 ns ticks, and the quadword of 1970-01-01 00:00:00 UTC (this library's
// own offset, not that of 17 November 1858).
constexpr std::int64_t kQuadTicksPerSecond = 10000000;
constexpr std::int64_t kQuadOffset = 35066983500351730;

// The quadword of a whole second since 1970 (|seconds| below 9e11).
constexpr std::int64_t quad_of_unix(std::int64_t seconds) {
  return seconds * kQuadTicksPerSecond + kQuadOffset;
}

// Time strings: the completion template, the span the reader accepts (the int range of
// seconds since 1980) and the text written for instants without a four-digit year.
constexpr char kTimeStringTemplate[] = "0000.001:00:00:00.000";
constexpr char kLowestTimeString[] = "1911.347:20:45:52.000";
constexpr char kHighestTimeString[] = "2048.019:03:14:07.000";
constexpr char kUnprintableTimeString[] = "****.***:**:**:**.***";

// The Gregorian leap rule, any signed year: divisible by 4, and then by 400 or not by 100.
constexpr bool is_leap_year(long long year) {
  if (year % 4 != 0) return false;
  if (year % 400 == 0) return true;
  return year % 100 != 0;
}

constexpr int days_in_month(long long year, int month) {  // month 1..12
  constexpr int kLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : kLength[month - 1];
}

// Days of the year before each month, [leap][month 0..11].
constexpr int kDaysBeforeMonth[2][12] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
                                         {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335}};

// Days from 1970-01-01 to 1 January of `year` (year >= 1): 365 a year, and one more for
// each leap year in between.
constexpr long long days_to_new_year(long long year) {
  auto leap_years_through = [](long long y) { return y / 4 - y / 100 + y / 400; };
  return 365 * (year - 1970) + leap_years_through(year - 1) - leap_years_through(1969);
}

static_assert(days_to_new_year(1970) == 0 && days_to_new_year(1971) == 365 &&
                  days_to_new_year(1980) == 3652 && days_to_new_year(2001) == 11323 &&
                  days_to_new_year(1911) == -21550,
              "days_to_new_year counts Gregorian days from 1970");

// Month (1..12) and day of that month of day `day_of_year` (1 = 1 January), the months
// taken off one by one: a day past the year's end stays in December and counts on, a day
// of 0 or less stays in January.
struct MonthDay {
  int month, day;
};
constexpr MonthDay month_day(long long year, int day_of_year) {
  int month = 1;
  int day = day_of_year;
  while (month < 12 && day > days_in_month(year, month)) {
    day -= days_in_month(year, month);
    ++month;
  }
  return {month, day};
}

}  // namespace reference

#endif  // TIMEPKG_TESTS_REFERENCE_NOTATION_H
