// The days of the years 1800-2399 by tables, for the calendar fields of the times a program
// meets most: a year is guessed by one multiplication and set right by one look at the days
// its successor starts, the month and day looked up by the day of the year. The chain of
// dependent steps is half as long as the arithmetic of civil_of_days_narrow.
#ifndef TIMEPKG_CIVIL_YEAR_TABLES_H
#define TIMEPKG_CIVIL_YEAR_TABLES_H

#include <cstdint>

#include "civil/days.h"
#include "notation_constants.h"

namespace timepkg::civil {

constexpr std::int64_t kTableFirstYear = 1800;
constexpr std::uint32_t kTableYears = 600;
constexpr std::int64_t kTableFirstDay = days_from_civil(kTableFirstYear, 1, 1);
constexpr std::int64_t kTableEndDay = days_from_civil(kTableFirstYear + kTableYears, 1, 1);
constexpr std::int64_t kTableFirstSecond = kTableFirstDay * constants::kSecondsPerDay;
constexpr std::int64_t kTableEndSecond = kTableEndDay * constants::kSecondsPerDay;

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
      for (int month = 1; month <= 12; ++month) {
        const int first = kDaysBeforeMonth[leap][month - 1];  // day of the year of the 1st
        for (int day = first; day < first + month_length(leap, month); ++day)
          of[leap][day] = static_cast<std::uint16_t>(month << 8 | (day - first + 1));
      }
    }
  }
};
inline constexpr MonthDays kMonthDays;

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

struct TableDate {
  int year;
  int month;
  int day;
  int day_of_year;  // 0 = 1 January
};

// The date of the day `day` days after 1 January of kTableFirstYear (before kTableEndDay).
constexpr TableDate table_date(std::uint32_t day) {
  const TableDay t = table_day(day);
  const std::uint16_t month_day = kMonthDays.of[t.leap][t.day_of_year];
  return {static_cast<int>(kTableFirstYear + t.year), month_day >> 8, month_day & 0xff,
          static_cast<int>(t.day_of_year)};
}

static_assert(
    table_date(0).year == 1800 && table_date(0).month == 1 &&
        table_date(static_cast<std::uint32_t>(days_from_civil(2000, 2, 29) - kTableFirstDay))
                .day_of_year == 59 &&
        table_date(static_cast<std::uint32_t>(days_from_civil(2000, 12, 31) - kTableFirstDay))
                .day == 31 &&
        table_date(static_cast<std::uint32_t>(kTableEndDay - kTableFirstDay - 1)).year == 2399,
    "the tables' dates");

// The day of the tables (from their first) and the second of that day of the seconds
// `seconds` since 1970, kTableFirstSecond <= seconds < kTableEndSecond.
struct TableSecond {
  std::uint32_t day;
  std::uint32_t second_of_day;
};
constexpr TableSecond table_second(std::int64_t seconds) {
  const auto shifted = static_cast<std::uint64_t>(seconds - kTableFirstSecond);  // < 2^35
  const auto day = static_cast<std::uint32_t>(shifted / constants::kSecondsPerDay);
  return {day,
          static_cast<std::uint32_t>(shifted - std::uint64_t{day} * constants::kSecondsPerDay)};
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

// The date of the day `days` days after 1970-01-01, -kNarrowShift <= days <= kNarrowLast:
// by the tables in their years, by the narrow form elsewhere.
__attribute__((always_inline)) constexpr CivilDay civil_of_days_near(std::int64_t days) {
  if (days >= kTableFirstDay && days < kTableEndDay) {
    const TableDate date = table_date(static_cast<std::uint32_t>(days - kTableFirstDay));
    return {date.year, date.month, date.day, date.day_of_year, weekday_from_days(days)};
  }
  return civil_of_days_narrow(days);
}

}  // namespace timepkg::civil

#endif  // TIMEPKG_CIVIL_YEAR_TABLES_H
