// Helpers shared by the library's two sources. Not installed, not exported.
#ifndef TIMEPKG_TIME_INTERNAL_H
#define TIMEPKG_TIME_INTERNAL_H

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace timepkg {

static_assert(sizeof(int) == 4, "the int forms of the library are 32-bit");
static_assert(sizeof(long long) == 8, "quadwords need a 64-bit integer");
static_assert(sizeof(std::time_t) == 8, "the library relies on a 64-bit time_t");

// Julian Date of 1980-01-01 00:00:00 UTC (2444239.5) in seconds.
constexpr double kJulianSecs1980 = 211182292800.0;
constexpr double kSecsPerDay = 86400.0;

// Days of the year before the first day of each month, [leap flag][month index 0..11].
constexpr int kDaysBeforeMonth[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

// Days in each month, [leap flag][month index 0..11].
constexpr int kDaysInMonth[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

// Gregorian leap-year rule: 1 for a leap year, 0 for a common year, for any signed year.
constexpr int leap_flag(long long year) {
  return (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 1 : 0;
}

// Month 1..12 of day `day_of_year` (1 = 1 January) of a year with leap flag `leap`. A day
// on a month's cumulative entry belongs to the earlier month (day 31 is in January); a day
// below 1 stays in January and a day past the year's end in December.
constexpr int month_of_day_of_year(int leap, long long day_of_year) {
  int month = 1;
  while (month < 12 && kDaysBeforeMonth[leap][month] < day_of_year)
    ++month;
  return month;
}

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads `width` decimal digits at `p` into `*value`. Returns false, with `*value`
// untouched, as soon as one of them is not a digit (a NUL included, so it never reads
// past the end of a string).
inline bool read_digits(const char* p, int width, int* value) {
  int v = 0;
  for (int i = 0; i < width; ++i) {
    if (!is_digit(p[i])) return false;
    v = v * 10 + (p[i] - '0');
  }
  *value = v;
  return true;
}

// "00" to "99": two digits at a time, with no division chain per digit.
struct DigitPairs {
  char text[200];
  constexpr DigitPairs() : text() {
    for (std::size_t i = 0; i < 100; ++i) {
      text[2 * i] = static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
inline constexpr DigitPairs kDigitPairs;

// Writes `value` (0 <= value < 100) as two digits at `p`.
inline void write_two_digits(char* p, unsigned value) {
  std::memcpy(p, kDigitPairs.text + std::size_t{2} * value, 2);
}

// Writes `value` (0 <= value < 1000) as three digits at `p`.
inline void write_three_digits(char* p, unsigned value) {
  p[0] = static_cast<char>('0' + value / 100);
  write_two_digits(p + 1, value % 100);
}

// Writes `value` (0 <= value < 10^width) as exactly `width` zero-padded digits at `p`.
inline void write_digits(char* p, int width, unsigned value) {
  switch (width) {
    case 2:
      write_two_digits(p, value);
      return;
    case 3:
      write_three_digits(p, value);
      return;
    case 4:
      write_two_digits(p, value / 100);
      write_two_digits(p + 2, value % 100);
      return;
    default:
      for (int i = width - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + value % 10);
        value /= 10;
      }
  }
}

// The fields of the time string "YYYY.DDD:HH:MM:SS.sss" that time_jul_2_str writes for
// `jul_secs`: year 0-9999, day of the year 1-367, hour 0-23, minute and second 0-59,
// thousandths 0-999. False, with `out` untouched, when it writes the unprintable text of
// stars instead.
struct TimeStringDigits {
  int year, day_of_year, hour, minute, second, millis;
};
bool julian_seconds_to_fields(double jul_secs, TimeStringDigits* out);

// strtod with '.' as the decimal point, whatever the program's locale.
double strtod_c(const char* text, char** end);

// Truncates toward zero into an int; beyond the int range it saturates, NaN gives 0.
inline int saturate_to_int(double value) {
  if (value != value) return 0;
  if (value >= 2147483647.0) return INT_MAX;
  if (value <= -2147483648.0) return INT_MIN;
  return static_cast<int>(value);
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

// Broken-down local time of `t`, seen through the current TZ (tzset() first, as
// localtime does). Returns false when the platform cannot convert `t`.
inline bool local_time(std::time_t t, std::tm* out) {
  tzset();
  return localtime_r(&t, out) != nullptr;
}

// Floor division (rounding toward negative infinity), for a positive divisor.
constexpr long long floor_div(long long value, long long divisor) {
  return value / divisor - (value % divisor < 0 ? 1 : 0);
}

// The remainder of floor division, for a positive divisor: [0, divisor).
constexpr long long floor_mod(long long value, long long divisor) {
  return value - floor_div(value, divisor) * divisor;
}

// Seconds of the broken-down time `f` read as UTC, in 64 bits, fields beyond their ranges
// carried as mktime carries them (month 13 is January of the next year, day 0 the last day
// of the month before, second 60 the next minute's 00).
constexpr long long utc_seconds_of(const std::tm& f) {
  const long long year_carry = floor_div(f.tm_mon, 12);
  const auto month = static_cast<unsigned>(floor_mod(f.tm_mon, 12) + 1);  // [1, 12]
  return days_from_civil(f.tm_year + 1900LL + year_carry, month, f.tm_mday) * 86400 +
         f.tm_hour * 3600LL + f.tm_min * 60LL + f.tm_sec;
}

// The instant of the local time `fields` (its tm_isdst is not used), the same whatever the
// process converted before: a local time that exists once is that instant; one that an
// offset change repeats is the earlier of its two instants (daylight-saving time still in
// force); one that a change skips is read with the offset in force before the change
// (02:30 on the night of a one-hour spring-forward change is 03:30). Fields beyond their
// ranges carry as mktime carries them. -1 when the time cannot be represented.
// glibc's mktime with tm_isdst = -1 resolves repeated and skipped times from the offset of
// its previous conversion, so it is used only where the offsets do not describe the local
// time (zones counting leap seconds).
std::time_t local_mktime(const std::tm& fields);

}  // namespace timepkg

#endif  // TIMEPKG_TIME_INTERNAL_H
