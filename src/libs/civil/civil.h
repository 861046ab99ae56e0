// The field records that the library's layouts are read into, broken-down times read as UTC,
// and the TPIPE stamp layout; the calendar arithmetic itself is in civil/days.h.
#ifndef TIMEPKG_CIVIL_H
#define TIMEPKG_CIVIL_H

#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "civil/days.h"
#include "civil/digits.h"
#include "notation_constants.h"

namespace timepkg::civil {

static_assert(sizeof(std::time_t) == 8, "the library relies on a 64-bit time_t");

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

// ---- broken-down times -----------------------------------------------------------------

// Seconds of the broken-down time `f` read as UTC, in 64 bits, fields beyond their ranges
// carried as mktime carries them (month 13 is January of the next year, day 0 the last day
// of the month before, second 60 the next minute's 00).
constexpr long long utc_seconds_of(const std::tm& f) {
  const long long year_carry = floor_div(f.tm_mon, 12);
  const auto month = static_cast<unsigned>(floor_mod(f.tm_mon, 12) + 1);  // [1, 12]
  return days_from_civil(f.tm_year + 1900LL + year_carry, month, f.tm_mday) *
             constants::kSecondsPerDay +
         seconds_of_clock(f.tm_hour, f.tm_min, f.tm_sec);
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
