// Calendar arithmetic: the month tables, day counts of proleptic Gregorian dates and their
// inverse, weekdays, and the field records that the library's layouts are read into.
#ifndef TIMEPKG_CIVIL_H
#define TIMEPKG_CIVIL_H

#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "civil/digits.h"
#include "notation_constants.h"

namespace timepkg::civil {

static_assert(sizeof(int) == 4, "the int forms of the library are 32-bit");
static_assert(sizeof(long long) == 8, "quadwords need a 64-bit integer");
static_assert(sizeof(std::time_t) == 8, "the library relies on a 64-bit time_t");

using constants::leap_flag;

// Days of the year before the first day of each month, [leap flag][month index 0..11].
constexpr int kDaysBeforeMonth[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

// ---- field records ----------------------------------------------------------------------

// A date and time of day by month: TPIPE stamps, time vectors, calendar dates.
struct CivilTime {
  int year = 0;
  int month = 0;  // 1..12 when in range
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// A date and time of day by day of the year, wide enough that no carry of int-sized fields
// can overflow: compact strings and blackboard seconds.
struct OrdinalTime {
  long long year = 0;
  long long day_of_year = 0;  // 1 = 1 January
  long long hour = 0;
  long long minute = 0;
  long long second = 0;
};

// The month and the day of that month of a day of the year.
struct MonthDay {
  int month;  // 1..12
  int day;    // of that month; past the month's end in December, 0 or less in January
};

// ---- arithmetic -------------------------------------------------------------------------

// Floor division (rounding toward negative infinity), for a positive divisor.
constexpr long long floor_div(long long value, long long divisor) {
  return value / divisor - (value % divisor < 0 ? 1 : 0);
}

// The remainder of floor division, for a positive divisor: [0, divisor). From the truncated
// remainder, so that no product can overflow (floor_div(LLONG_MIN, d) * d would).
constexpr long long floor_mod(long long value, long long divisor) {
  const long long remainder = value % divisor;
  return remainder < 0 ? remainder + divisor : remainder;
}

static_assert(floor_mod(-1, 86400) == 86399 && floor_mod(86400, 86400) == 0 &&
                  floor_mod(LLONG_MIN, 86400) == 86400 + LLONG_MIN % 86400,
              "floor_mod is the remainder of floor division");

// Month 1..12 of day `day_of_year` (1 = 1 January) of a year with leap flag `leap`. A day
// on a month's cumulative entry belongs to the earlier month (day 31 is in January); a day
// below 1 stays in January and a day past the year's end in December.
constexpr int month_of_day_of_year(int leap, long long day_of_year) {
  int month = 1;
  while (month < 12 && kDaysBeforeMonth[leap][month] < day_of_year)
    ++month;
  return month;
}

// Month and day of the month of a day of the year of `year`, as month_of_day_of_year
// places it.
constexpr MonthDay month_and_day(long long year, int day_of_year) {
  const int leap = leap_flag(year);
  const int month = month_of_day_of_year(leap, day_of_year);
  return {month, day_of_year - kDaysBeforeMonth[leap][month - 1]};
}

// Day of the year of a month (1..12) and a day of that month.
constexpr int day_of_year_of(long long year, int month, int day) {
  return kDaysBeforeMonth[leap_flag(year)][month - 1] + day;
}

// Days from 1970-01-01 to the proleptic Gregorian date year-month-day (month 1..12,
// day 1..31; day may run past the month's end or below 1 and is simply added), for any
// year of magnitude below 10^10 (every year formed from int fields and their carries).
// The year is moved by whole 400-year cycles to be non-negative, so that every division
// is an unsigned one by a constant; the year counts from March, January and February
// belonging to the year before.
constexpr long long days_from_civil(long long year, unsigned month, long long day) {
  constexpr long long kCycles = 25000000;  // 400-year cycles: 10^10 years
  const unsigned from_march = month <= 2 ? 1 : 0;
  const auto march_year =
      static_cast<unsigned long long>(year + 400 * kCycles) - from_march;  // [0, 2 * 10^10)
  const unsigned long long month_of_march_year = month + 12 * from_march;  // [3, 14]
  const unsigned long long century = march_year / 100;
  // 1461 / 4 days a year less the century days plus the 400-year days, then the days of
  // the March year before the month: (979 m - 2919) / 32 is 0 for March, 31 for April, ...
  const unsigned long long days_from_year_zero =
      1461 * march_year / 4 - century + century / 4 + (979 * month_of_march_year - 2919) / 32;
  // 719469: that count for 1970-01-01 less one (the day is added whole).
  return static_cast<long long>(days_from_year_zero) - 146097 * kCycles - 719469 + day;
}

static_assert(days_from_civil(1970, 1, 1) == 0 && days_from_civil(2000, 3, 1) == 11017 &&
                  days_from_civil(1969, 12, 31) == -1 && days_from_civil(0, 3, 1) == -719468 &&
                  days_from_civil(-1, 12, 31) == -719529 && days_from_civil(2024, 2, 30) == 19783,
              "days_from_civil counts proleptic Gregorian days from 1970-01-01");

// Proleptic Gregorian year of the day `days` counted from 1970-01-01 (the inverse of
// days_from_civil, year part only).
constexpr long long civil_year_from_days(long long days) {
  const long long shifted = days + 719468;  // from 0000-03-01
  const long long era = floor_div(shifted, 146097);
  const long long day_of_era = shifted - era * 146097;  // [0, 146096]
  const long long leap_days_of_era = day_of_era / 1460 - day_of_era / 36524 + day_of_era / 146096;
  const long long year_of_era = (day_of_era - leap_days_of_era) / 365;  // [0, 399]
  const long long day_of_march_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);  // [0, 365]
  const long long march_month = (5 * day_of_march_year + 2) / 153;             // [0, 11], 0 = March
  return era * 400 + year_of_era + (march_month >= 10 ? 1 : 0);
}

static_assert(civil_year_from_days(0) == 1970 && civil_year_from_days(-1) == 1969 &&
                  civil_year_from_days(days_from_civil(2000, 3, 0)) == 2000 &&
                  civil_year_from_days(days_from_civil(-1, 12, 31)) == -1 &&
                  civil_year_from_days(days_from_civil(-1, 12, 32)) == 0,
              "the year of a day inverts days_from_civil");

// A day counted from 1 March of a year divisible by 400, by the year that counts from
// 1 March (so that the leap day closes each year).
struct MarchDate {
  std::uint32_t march_year;         // years from the start
  std::uint32_t month;              // [3, 14]: 13 and 14 are January and February
  std::uint32_t day;                // [1, 31]
  std::uint32_t day_of_march_year;  // [0, 365], 0 = 1 March; January from 306 on
};

// The date of the day `n` days after 1 March of a year divisible by 400 (n < 2^30), in
// 32-bit arithmetic: C. Neri and L. Schneider, "Euclidean affine functions and their
// application to calendar algorithms" (2022). The month and its day come from one product
// by the 153-day rhythm of March to July and August to December.
__attribute__((always_inline)) constexpr MarchDate march_date_of(std::uint32_t n) {
  const std::uint32_t century_n = 4 * n + 3;
  const std::uint32_t century = century_n / 146097;
  const std::uint32_t day_of_century = century_n % 146097 / 4;  // [0, 36524]
  const std::uint64_t year_product = std::uint64_t{2939745} * (4 * day_of_century + 3);
  const auto year_of_century = static_cast<std::uint32_t>(year_product >> 32);  // [0, 99]
  const auto day_of_march_year =
      static_cast<std::uint32_t>(year_product & 0xffffffff) / 2939745 / 4;  // [0, 365]
  const std::uint32_t month_n = 2141 * day_of_march_year + 197913;
  return {100 * century + year_of_century, month_n >> 16, (month_n & 0xffff) / 2141 + 1,
          day_of_march_year};
}

static_assert(march_date_of(0).month == 3 && march_date_of(0).day == 1 &&
                  march_date_of(305).month == 12 && march_date_of(305).day == 31 &&
                  march_date_of(306).month == 13 && march_date_of(364).month == 14 &&
                  march_date_of(364).day == 28 && march_date_of(365).march_year == 1 &&
                  march_date_of(1460).march_year == 3 && march_date_of(1460).day == 29 &&
                  march_date_of(1460).day_of_march_year == 365 &&
                  march_date_of(146096).day_of_march_year == 365 &&
                  march_date_of(146097).march_year == 400 && march_date_of(146097).day == 1,
              "the March date of a day: a leap day closes every fourth March year");

// Weekday of the day `days` counted from 1970-01-01 (a Thursday), 0 = Sunday.
constexpr int weekday_from_days(long long days) { return static_cast<int>(floor_mod(days + 4, 7)); }

// Seconds of the broken-down time `f` read as UTC, in 64 bits, fields beyond their ranges
// carried as mktime carries them (month 13 is January of the next year, day 0 the last day
// of the month before, second 60 the next minute's 00).
constexpr long long utc_seconds_of(const std::tm& f) {
  const long long year_carry = floor_div(f.tm_mon, 12);
  const auto month = static_cast<unsigned>(floor_mod(f.tm_mon, 12) + 1);  // [1, 12]
  return days_from_civil(f.tm_year + 1900LL + year_carry, month, f.tm_mday) * constants::kSecondsPerDay +
         f.tm_hour * 3600LL + f.tm_min * 60LL + f.tm_sec;
}

// The broken-down time of the fields, for the local-time conversions: year and month
// offsets applied, everything else as it stands (carried by the conversion).
inline std::tm tm_of(const CivilTime& f) {
  std::tm t{};
  t.tm_year = f.year - 1900;
  t.tm_mon = f.month - 1;
  t.tm_mday = f.day;
  t.tm_hour = f.hour;
  t.tm_min = f.minute;
  t.tm_sec = f.second;
  return t;
}

// A broken-down time of localtime_r whose year strftime's %Y writes in four digits; its
// other fields are then in their ranges and %j, %m, %d, %H, %M and %S write two or three.
constexpr bool tm_has_four_digit_year(const std::tm& t) {
  return t.tm_year >= 1000 - 1900 && t.tm_year <= 9999 - 1900;
}

// ---- the TPIPE stamp layout "YYYYMMDDHHMMSS" --------------------------------------------

// A stamp whose first 14 characters are digits: every "%4d"/"%2d" conversion then takes
// exactly its own digits, whether the fields are scanned in one chain or one by one, so
// this reading equals both scanf readings. False, with `out` untouched, otherwise.
__attribute__((always_inline)) inline bool read_stamp_digits(const char* stamp, CivilTime* out) {
  using digits::read_digits;
  CivilTime f;
  if (!(read_digits(stamp, 4, &f.year) && read_digits(stamp + 4, 2, &f.month) &&
        read_digits(stamp + 6, 2, &f.day) && read_digits(stamp + 8, 2, &f.hour) &&
        read_digits(stamp + 10, 2, &f.minute) && read_digits(stamp + 12, 2, &f.second))) {
    return false;
  }
  *out = f;
  return true;
}

// The fields as one sscanf "%4d%2d%2d%2d%2d%2d" reads them: the first field in which no
// number starts ends the scan, the fields after it 0.
inline CivilTime sscanf_stamp_chained(const char* stamp) {
  CivilTime f;
  (void)std::sscanf(stamp, "%4d%2d%2d%2d%2d%2d", &f.year, &f.month, &f.day, &f.hour, &f.minute,
                    &f.second);
  return f;
}

inline CivilTime read_stamp_chained(const char* stamp) {
  CivilTime f;
  if (!read_stamp_digits(stamp, &f)) f = sscanf_stamp_chained(stamp);
  return f;
}

// "%4d%02d%02d%02d%02d%02d" writes exactly these 14 digits for a year of four digits and
// the other fields in their ranges (as localtime_r gives them).
constexpr bool stamp_year_fits_digits(long long year) { return year >= 1000 && year <= 9999; }

// The fields of a broken-down time of localtime_r.
constexpr CivilTime civil_of(const std::tm& t) {
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

// Truncates toward zero into an int; beyond the int range it saturates, NaN gives 0.
inline int saturate_to_int(double value) {
  if (value != value) return 0;
  if (value >= 2147483647.0) return INT_MAX;
  if (value <= -2147483648.0) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace timepkg::civil

#endif  // TIMEPKG_CIVIL_H
