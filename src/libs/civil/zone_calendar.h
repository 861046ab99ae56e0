// Calendar arithmetic of the zone engine: the broken-down fields of an instant seen with an
// offset, as glibc's localtime_r forms them, for every 64-bit count of seconds.
#ifndef TIMEPKG_ZONE_CALENDAR_H
#define TIMEPKG_ZONE_CALENDAR_H

#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "civil/civil.h"
#include "civil/digits.h"

namespace timepkg::tz {

using civil::days_from_civil;
using civil::floor_div;
using civil::floor_mod;

using constants::kSecondsPerDay;

struct CivilDay {
  std::int64_t year;  // proleptic Gregorian
  int month;          // [1, 12]
  int day;            // [1, 31]
  int day_of_year;    // [0, 365]
  int weekday;        // [0, 6], 0 = Sunday
};

// The calendar day `days` days after 1970-01-01 (the inverse of days_from_civil, every
// field), for any count of days of a 64-bit count of seconds (|days| < 1.1 * 10^14). Whole
// 400-year cycles are added first, so that every division is an unsigned one.
constexpr CivilDay civil_of_days_wide(std::int64_t days) {
  constexpr std::int64_t kCycles = 1000000000;  // 400-year cycles: 1.46 * 10^14 days
  // Days from 0000-03-01 of the cycle -kCycles: [0, 2.6 * 10^14].
  const auto from_march = static_cast<std::uint64_t>(days + 719468 + 146097 * kCycles);
  const std::uint64_t cycle = from_march / 146097;
  const auto day_of_cycle = static_cast<std::uint32_t>(from_march - cycle * 146097);  // [0, 146096]
  const std::uint32_t year_of_cycle =
      (day_of_cycle - day_of_cycle / 1460 + day_of_cycle / 36524 - day_of_cycle / 146096) /
      365;  // [0, 399], from March
  const std::uint32_t day_of_march_year =
      day_of_cycle - (365 * year_of_cycle + year_of_cycle / 4 - year_of_cycle / 100);  // [0, 365]
  const std::uint32_t march_month = (5 * day_of_march_year + 2) / 153;  // [0, 11], 0 = March
  const auto day = static_cast<int>(day_of_march_year - (153 * march_month + 2) / 5 + 1);
  const bool january_or_february = march_month >= 10;
  const auto month = static_cast<int>(january_or_february ? march_month - 9 : march_month + 3);
  const std::int64_t year = static_cast<std::int64_t>(cycle * 400 + year_of_cycle) - 400 * kCycles +
                            (january_or_february ? 1 : 0);
  // March to December lie in the year that the cycle's year counts; its leap day came first.
  const bool leap = year_of_cycle % 4 == 0 && (year_of_cycle % 100 != 0 || year_of_cycle == 0);
  const auto day_of_year = static_cast<int>(january_or_february ? day_of_march_year - 306
                                                                : day_of_march_year + 59 + leap);
  return {year, month, day, day_of_year, civil::weekday_from_days(days)};
}

// The same for the days of the years -32799 to about 2.9 million, in 32-bit arithmetic
// (civil::march_date_of). Days are counted from 0000-03-01 shifted by 82 cycles of 400
// years.
constexpr std::int64_t kNarrowCycles = 82;  // 400-year cycles before 0000-03-01
constexpr std::int64_t kNarrowShift = 719468 + 146097 * kNarrowCycles;  // 1970-01-01 from then
constexpr std::int64_t kNarrowLast = (std::int64_t{1} << 30) - 1 - kNarrowShift;
// The day `n` days after the shifted start (n < 2^30).
constexpr CivilDay civil_of_shifted_days(std::uint32_t n) {
  const civil::MarchDate d = civil::march_date_of(n);
  const std::uint32_t march_year = d.march_year;  // from the shifted start
  const bool january_or_february = d.day_of_march_year >= 306;
  const bool leap = march_year % 100 != 0 ? march_year % 4 == 0 : march_year % 16 == 0;
  return {
      static_cast<std::int64_t>(march_year) - 400 * kNarrowCycles + (january_or_february ? 1 : 0),
      static_cast<int>(january_or_february ? d.month - 12 : d.month), static_cast<int>(d.day),
      static_cast<int>(january_or_february ? d.day_of_march_year - 306
                                           : d.day_of_march_year + 59 + leap),
      static_cast<int>((n + 3) % 7)};  // the shift is one more than a whole number of weeks
}

constexpr CivilDay civil_of_days_narrow(std::int64_t days) {
  return civil_of_shifted_days(static_cast<std::uint32_t>(days + kNarrowShift));  // [0, 2^30)
}

constexpr CivilDay civil_of_days(std::int64_t days) {
  return days >= -kNarrowShift && days <= kNarrowLast ? civil_of_days_narrow(days)
                                                      : civil_of_days_wide(days);
}

static_assert(civil_of_days(0).year == 1970 && civil_of_days(0).weekday == 4 &&
                  civil_of_days(-1).year == 1969 && civil_of_days(-1).day_of_year == 364 &&
                  civil_of_days(11016).month == 2 && civil_of_days(11016).day == 29 &&
                  civil_of_days(days_from_civil(-1, 12, 31)).year == -1 &&
                  civil_of_days(days_from_civil(-1, 12, 32)).day_of_year == 0 &&
                  civil_of_days(days_from_civil(2024, 12, 31)).day_of_year == 365 &&
                  civil_of_days(days_from_civil(2023, 3, 1)).day_of_year == 59 &&
                  civil_of_days(days_from_civil(2000, 3, 1)).day_of_year == 60 &&
                  civil_of_days(days_from_civil(1900, 3, 1)).day_of_year == 59,
              "civil_of_days inverts days_from_civil");

static_assert(civil_of_days_narrow(-kNarrowShift).year == civil_of_days_wide(-kNarrowShift).year &&
                  civil_of_days_narrow(kNarrowLast).day == civil_of_days_wide(kNarrowLast).day &&
                  civil_of_days_narrow(kNarrowLast).weekday ==
                      civil_of_days_wide(kNarrowLast).weekday &&
                  civil_of_days_narrow(-1).day_of_year == 364,
              "the narrow and the wide reading agree at the narrow one's ends");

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

// The hour, minute and second of a second of the day (< 86400).
struct ClockTime {
  std::uint32_t hour;
  std::uint32_t minute;
  std::uint32_t second;
};
constexpr ClockTime clock_of(std::uint32_t second_of_day) {
  const std::uint32_t hour = second_of_day / 3600;
  const std::uint32_t second_of_hour = second_of_day - hour * 3600;
  return {hour, second_of_hour / 60, second_of_hour % 60};
}

// civil_fields for local seconds `local` in [kNarrowFirstSecond, kNarrowEndSecond), in
// unsigned arithmetic throughout.
inline void narrow_civil_fields(std::int64_t local, std::tm* out) {
  const std::uint64_t shifted =
      static_cast<std::uint64_t>(local - kNarrowFirstSecond);  // [0, 2^30 days)
  const std::uint64_t day = shifted / kSecondsPerDay;
  const auto second_of_day = static_cast<std::uint32_t>(shifted - day * kSecondsPerDay);
  const CivilDay civil = civil_of_shifted_days(static_cast<std::uint32_t>(day));
  const ClockTime clock = clock_of(second_of_day);
  out->tm_year = static_cast<int>(civil.year - 1900);
  out->tm_mon = civil.month - 1;
  out->tm_mday = civil.day;
  out->tm_yday = civil.day_of_year;
  out->tm_wday = civil.weekday;
  out->tm_hour = static_cast<int>(clock.hour);
  out->tm_min = static_cast<int>(clock.minute);
  out->tm_sec = static_cast<int>(clock.second);
}

// The days of the years 1800-2399 by tables, for the calendar fields of the local times a
// program meets most: a year is guessed by one multiplication and set right by one look at
// the days its successor starts, the month and day looked up by the day of the year. The
// chain of dependent steps is half as long as the arithmetic of civil_of_shifted_days.
constexpr std::int64_t kTableFirstYear = 1800;
constexpr std::uint32_t kTableYears = 600;
constexpr std::int64_t kTableFirstDay = days_from_civil(kTableFirstYear, 1, 1);
constexpr std::int64_t kTableFirstSecond = kTableFirstDay * kSecondsPerDay;
constexpr std::int64_t kTableEndSecond =
    days_from_civil(kTableFirstYear + kTableYears, 1, 1) * kSecondsPerDay;

struct YearStarts {
  std::uint32_t day[kTableYears + 2];  // of 1 January of each year, from the first
  constexpr YearStarts() : day() {
    for (std::uint32_t i = 0; i < kTableYears + 2; ++i)
      day[i] =
          static_cast<std::uint32_t>(days_from_civil(kTableFirstYear + i, 1, 1) - kTableFirstDay);
  }
};
inline constexpr YearStarts kYearStarts;

// The month (high byte) and day of the month (low byte) of each day of the year, for a
// common year (0) and a leap year (1).
struct MonthDays {
  std::uint16_t of[2][366];
  constexpr MonthDays() : of() {
    for (int leap = 0; leap < 2; ++leap) {
      int day_of_year = 0;
      for (unsigned month = 1; month <= 12; ++month) {
        const int length = static_cast<int>(days_from_civil(2001 - leap, month + 1, 1) -
                                            days_from_civil(2001 - leap, month, 1));
        for (int day = 1; day <= length; ++day)
          of[leap][day_of_year++] =
              static_cast<std::uint16_t>(month << 8 | static_cast<unsigned>(day));
      }
    }
  }
};
inline constexpr MonthDays kMonthDays;

constexpr std::int64_t kTableEndDay = kTableEndSecond / kSecondsPerDay;

struct TableDate {
  int year;
  int month;
  int day;
  int day_of_year;  // 0 = 1 January
};

// The year (from the first) and the day of the year (0 = 1 January) of the day `day` days
// after 1 January of kTableFirstYear (before kTableEndDay).
struct TableDay {
  std::uint32_t year;
  std::uint32_t day_of_year;
  bool leap;
};
constexpr TableDay table_day(std::uint32_t day) {
  // day / 365.2425 from below: for these years the year whose days hold `day`, or the one
  // before (the test of every day holds it to that).
  auto year = static_cast<std::uint32_t>((std::uint64_t{day} * 11759221) >> 32);
  if (kYearStarts.day[year + 1] <= day) ++year;
  return {year, day - kYearStarts.day[year],
          kYearStarts.day[year + 1] - kYearStarts.day[year] == 366};
}

// The date of the day `day` days after 1 January of kTableFirstYear (before kTableEndDay).
constexpr TableDate table_date(std::uint32_t day) {
  const TableDay t = table_day(day);
  const std::uint16_t month_day = kMonthDays.of[t.leap][t.day_of_year];
  return {static_cast<int>(kTableFirstYear + t.year), month_day >> 8, month_day & 0xff,
          static_cast<int>(t.day_of_year)};
}

// The day of the tables (from their first) and the second of that day of the local seconds
// `local`, kTableFirstSecond <= local < kTableEndSecond.
struct TableSecond {
  std::uint32_t day;
  std::uint32_t second_of_day;
};
constexpr TableSecond table_second(std::int64_t local) {
  const auto shifted = static_cast<std::uint64_t>(local - kTableFirstSecond);  // < 2^35
  const auto day = static_cast<std::uint32_t>(shifted / kSecondsPerDay);
  return {day, static_cast<std::uint32_t>(shifted - std::uint64_t{day} * kSecondsPerDay)};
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

// The digits "YYYY" of each year of the tables and "MMDD" of each day of a common (0) and
// a leap (1) year, as the 4 bytes of a little-endian word.
struct DateDigits {
  std::uint32_t year[kTableYears + 1];
  std::uint32_t month_day[2][366];
  static constexpr std::uint32_t text(unsigned value) {  // value < 10000
    return (value / 1000 + 48u) | (value / 100 % 10 + 48u) << 8 | (value / 10 % 10 + 48u) << 16 |
           (value % 10 + 48u) << 24;
  }
  constexpr DateDigits() : year(), month_day() {
    for (std::uint32_t i = 0; i <= kTableYears; ++i)
      year[i] = text(static_cast<unsigned>(kTableFirstYear) + i);
    for (int leap = 0; leap < 2; ++leap) {
      for (int day = 0; day < 366; ++day) {
        const unsigned month_and_day = kMonthDays.of[leap][day];
        month_day[leap][day] = text((month_and_day >> 8) * 100 + (month_and_day & 0xff));
      }
    }
  }
};
inline constexpr DateDigits kDateDigits;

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
  const auto seconds = static_cast<int>(second_of_day);  // [0, 86399]
  out->tm_year = static_cast<int>(civil.year - 1900);
  out->tm_mon = civil.month - 1;
  out->tm_mday = civil.day;
  out->tm_yday = civil.day_of_year;
  out->tm_wday = civil.weekday;
  out->tm_hour = seconds / 3600;
  out->tm_min = seconds / 60 % 60;
  out->tm_sec = seconds % 60;
  return true;
}

}  // namespace timepkg::tz

#endif  // TIMEPKG_ZONE_CALENDAR_H
