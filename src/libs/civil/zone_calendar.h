// Calendar arithmetic of the zone engine: the broken-down fields of an instant seen with an
// offset, as glibc's localtime_r forms them, for every 64-bit count of seconds.
#ifndef TIMEPKG_ZONE_CALENDAR_H
#define TIMEPKG_ZONE_CALENDAR_H

#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "civil/civil.h"
#include "civil/days.h"
#include "civil/digits.h"
#include "civil/year_tables.h"

namespace timepkg::tz {

// The calendar core under the names the zone engine reads it by.
using civil::civil_of_days;
using civil::civil_of_days_narrow;
using civil::civil_of_days_wide;
using civil::civil_of_shifted_days;
using civil::CivilDay;
using civil::clock_of;
using civil::ClockTime;
using civil::days_from_civil;
using civil::floor_div;
using civil::floor_mod;
using civil::kDateDigits;
using civil::kNarrowLast;
using civil::kNarrowShift;
using civil::kTableEndSecond;
using civil::kTableFirstSecond;
using civil::table_date;
using civil::table_day;
using civil::table_second;
using civil::TableDate;
using civil::TableDay;

using constants::kSecondsPerDay;

// The UTC year of the instant `t`.
constexpr std::int64_t utc_year_of(std::int64_t t) {
  return civil::civil_year_from_days(floor_div(t, kSecondsPerDay));
}

// The instant of 1 January 00:00:00 UTC of `year` (|year| < 10^10).
constexpr std::int64_t year_start(std::int64_t year) {
  return days_from_civil(year, 1, 1) * kSecondsPerDay;
}

// Whether std::tm can hold the year: tm_year = year - 1900 must fit an int.
constexpr bool year_fits_tm(std::int64_t year) {
  return year - 1900 >= INT_MIN && year - 1900 <= INT_MAX;
}

// The local seconds (t + offset) that narrow_civil_fields takes: the years -32799 to about
// 2.9 million.
constexpr std::int64_t kNarrowFirstSecond = -kNarrowShift * kSecondsPerDay;
constexpr std::int64_t kNarrowEndSecond = (kNarrowLast + 1) * kSecondsPerDay;

// Stores the day and the time of day in the fields of a broken-down time (all but
// tm_isdst, tm_gmtoff and tm_zone); the year must fit tm_year.
inline void store_tm_fields(const CivilDay& civil, const ClockTime& clock, std::tm* out) {
  out->tm_year = static_cast<int>(civil.year - 1900);
  out->tm_mon = civil.month - 1;
  out->tm_mday = civil.day;
  out->tm_yday = civil.day_of_year;
  out->tm_wday = civil.weekday;
  out->tm_hour = static_cast<int>(clock.hour);
  out->tm_min = static_cast<int>(clock.minute);
  out->tm_sec = static_cast<int>(clock.second);
}

// civil_fields for local seconds `local` in [kNarrowFirstSecond, kNarrowEndSecond), in
// unsigned arithmetic throughout.
inline void narrow_civil_fields(std::int64_t local, std::tm* out) {
  const std::uint64_t shifted =
      static_cast<std::uint64_t>(local - kNarrowFirstSecond);  // [0, 2^30 days)
  const std::uint64_t day = shifted / kSecondsPerDay;
  const auto second_of_day = static_cast<std::uint32_t>(shifted - day * kSecondsPerDay);
  store_tm_fields(civil_of_shifted_days(static_cast<std::uint32_t>(day)), clock_of(second_of_day),
                  out);
}

// The calendar fields (year to second) of the local seconds `local`, kTableFirstSecond <=
// local < kTableEndSecond.
inline civil::CivilTime table_civil_time(std::int64_t local) {
  const auto [day, second_of_day] = table_second(local);
  const TableDate date = table_date(day);
  const ClockTime clock = clock_of(second_of_day);
  return {date.year,
          date.month,
          date.day,
          static_cast<int>(clock.hour),
          static_cast<int>(clock.minute),
          static_cast<int>(clock.second)};
}

// The calendar fields (year to second) of narrow_civil_fields, for local seconds in the
// same span.
inline civil::CivilTime narrow_civil_time(std::int64_t local) {
  if (local >= kTableFirstSecond && local < kTableEndSecond) return table_civil_time(local);
  std::tm fields;
  narrow_civil_fields(local, &fields);  // its years fit an int
  return civil::civil_of(fields);
}

// The fields of `t` seen `offset` seconds east of UTC (|offset| < 2^40), as glibc forms
// them: every field but tm_isdst, tm_gmtoff and tm_zone. False, with `out` untouched, when
// the year does not fit tm_year.
inline bool civil_fields(std::int64_t t, std::int64_t offset, std::tm* out) {
  std::int64_t days = 0;
  std::int64_t second_of_day = 0;
  constexpr std::int64_t kNoOverflow = std::int64_t{1} << 61;
  if (t > -kNoOverflow && t < kNoOverflow) {
    const std::int64_t local = t + offset;
    days = floor_div(local, kSecondsPerDay);
    second_of_day = local - days * kSecondsPerDay;
  } else {
    // The day and the second of the day apart, so that no sum can overflow.
    const std::int64_t shifted_second = floor_mod(t, kSecondsPerDay) + offset;
    days = floor_div(t, kSecondsPerDay) + floor_div(shifted_second, kSecondsPerDay);
    second_of_day = floor_mod(shifted_second, kSecondsPerDay);
  }
  const CivilDay civil = civil_of_days(days);
  if (!year_fits_tm(civil.year)) return false;
  store_tm_fields(civil, clock_of(static_cast<std::uint32_t>(second_of_day)), out);  // [0, 86399]
  return true;
}

}  // namespace timepkg::tz

#endif  // TIMEPKG_ZONE_CALENDAR_H
