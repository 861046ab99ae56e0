// Helpers shared by the library's two sources. Not installed, not exported.
#ifndef TIMEPKG_TIME_INTERNAL_H
#define TIMEPKG_TIME_INTERNAL_H

#include <climits>
#include <cstdint>
#include <cstdlib>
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
  while (month < 12 && kDaysBeforeMonth[leap][month] < day_of_year) ++month;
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

// Writes `value` (0 <= value < 10^width) as exactly `width` zero-padded digits at `p`.
inline void write_digits(char* p, int width, unsigned value) {
  for (int i = width - 1; i >= 0; --i) {
    p[i] = static_cast<char>('0' + value % 10);
    value /= 10;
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
// day 1..31; day may run past the month's end or below 1 and is simply added).
constexpr long long days_from_civil(long long year, unsigned month, long long day) {
  year -= month <= 2 ? 1 : 0;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long year_of_era = year - era * 400;                                 // [0, 399]
  const long long day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5;  // [0, 365]
  const long long day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;       // [0, 146096]
  return era * 146097 + day_of_era - 719468 + (day - 1);
}

// Broken-down local time of `t`, seen through the current TZ (tzset() first, as
// localtime does). Returns false when the platform cannot convert `t`.
inline bool local_time(std::time_t t, std::tm* out) {
  tzset();
  return localtime_r(&t, out) != nullptr;
}

// The instant of the local time `fields` (its tm_isdst is not used), the same whatever the
// process converted before. glibc's mktime with tm_isdst = -1 resolves a local time that a
// daylight-saving change repeats or skips from the offset of its previous conversion, so
// the same text could give two instants; here a repeated local time is the earlier instant
// (daylight-saving time still in force) and a skipped one is read with the standard offset
// (02:30 on the night of a one-hour spring-forward change is 03:30). Fields beyond their
// ranges carry as mktime carries them. -1 when mktime cannot represent the time.
// mktime calls tzset itself, so the probes below see the zone it used. No cheaper test
// for "no change near" is exact: a zone without daylight-saving rules (daylight == 0
// after tzset) may still have changed its standard offset (Asia/Kathmandu in 1986), and
// mktime then resolves the skipped times by its history.
inline std::time_t local_mktime(const std::tm& fields) {
  std::tm resolved = fields;
  resolved.tm_isdst = -1;
  const std::time_t t = mktime(&resolved);
  // No offset change within three hours of the result: the local time exists exactly once
  // (no daylight-saving change moves the clock by more).
  constexpr std::time_t kWindow = std::time_t{3} * 3600;
  if (t != -1) {
    const std::time_t earlier = t - kWindow, later = t + kWindow;
    std::tm before, after;
    if (localtime_r(&earlier, &before) != nullptr && localtime_r(&later, &after) != nullptr &&
        before.tm_gmtoff == resolved.tm_gmtoff && after.tm_gmtoff == resolved.tm_gmtoff) {
      return t;
    }
  }
  // Near a change: try both readings; a reading is genuine when mktime keeps its flag.
  std::tm standard = fields, daylight = fields;
  standard.tm_isdst = 0;
  daylight.tm_isdst = 1;
  const std::time_t standard_t = mktime(&standard);
  const std::time_t daylight_t = mktime(&daylight);
  const bool standard_exists = standard_t != -1 && standard.tm_isdst == 0;
  const bool daylight_exists = daylight_t != -1 && daylight.tm_isdst == 1;
  if (daylight_exists && (!standard_exists || daylight_t < standard_t)) return daylight_t;
  return standard_t;
}

}  // namespace timepkg

#endif  // TIMEPKG_TIME_INTERNAL_H
