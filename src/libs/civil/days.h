// The proleptic Gregorian calendar as arithmetic: the leap rule, the month tables, the day
// count both ways (days since 1970-01-01 <-> year, month, day) and the split of a second of
// the day into hour, minute and second. Every layer of the library takes these from here;
// only the legacy steps in double whose roundings decide the bytes of a legacy double (the
// time string's Meeus formulas and its time of day in double) are their own, beside the
// layout they decide.
#ifndef TIMEPKG_CIVIL_DAYS_H
#define TIMEPKG_CIVIL_DAYS_H

#include <climits>
#include <cstdint>

namespace timepkg::civil {

static_assert(sizeof(int) == 4, "the int forms of the library are 32-bit");
static_assert(sizeof(long long) == 8, "days and years of the wide forms need 64 bits");

// ---- the leap rule and the month tables -------------------------------------------------

// Gregorian leap rule for any signed or unsigned year: divisible by 4, and a century only
// when divisible by 400; three years in four are decided by the first test alone.
template <class Year>
constexpr bool is_leap(Year year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// 1 for a leap year, 0 for a common year: the row of the month tables.
constexpr int leap_flag(long long year) { return is_leap(year) ? 1 : 0; }

static_assert(is_leap(2000) && !is_leap(1900) && is_leap(2024) && !is_leap(2023) && is_leap(0) &&
                  is_leap(-4) && !is_leap(-100) && is_leap(-400) && is_leap(400u) &&
                  !is_leap(300u) && !is_leap(-1900LL) && is_leap(-2000LL),
              "the Gregorian leap rule, negative years included");

// Days of the year before the first day of each month, [leap flag][month index 0..11].
constexpr int kDaysBeforeMonth[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

constexpr int days_in_year(long long year) { return 365 + leap_flag(year); }

// Days of month 1..12 of a year with leap flag `leap`.
constexpr int month_length(int leap, int month) {
  const int next = month == 12 ? 365 + leap : kDaysBeforeMonth[leap][month];
  return next - kDaysBeforeMonth[leap][month - 1];
}

// Days of month 1..12 of `year`.
constexpr int days_in_month(long long year, int month) {
  return month_length(leap_flag(year), month);
}

static_assert(days_in_month(2024, 2) == 29 && days_in_month(1900, 2) == 28 &&
                  days_in_month(2023, 12) == 31 && days_in_month(2023, 4) == 30 &&
                  days_in_year(2000) == 366 && days_in_year(2100) == 365,
              "the month lengths and the year's days");

// The month and the day of that month of a day of the year.
struct MonthDay {
  int month;  // 1..12
  int day;    // of that month; past the month's end in December, 0 or less in January
};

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

// ---- floor division ---------------------------------------------------------------------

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

// ---- the day count from a date ----------------------------------------------------------

constexpr std::int64_t kDaysPer400Years = 146097;
// 0000-03-01 to 1970-01-01: the day counts below start each year on 1 March, so that the
// leap day closes it.
constexpr std::int64_t kDaysMarch0000To1970 = 719468;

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
  // Less one: the day of the month is added whole.
  return static_cast<long long>(days_from_year_zero) - kDaysPer400Years * kCycles -
         (kDaysMarch0000To1970 + 1) + day;
}

static_assert(days_from_civil(1970, 1, 1) == 0 && days_from_civil(2000, 3, 1) == 11017 &&
                  days_from_civil(1969, 12, 31) == -1 && days_from_civil(0, 3, 1) == -719468 &&
                  days_from_civil(-1, 12, 31) == -719529 && days_from_civil(2024, 2, 30) == 19783,
              "days_from_civil counts proleptic Gregorian days from 1970-01-01");

// Days from 1970-01-01 to 1 January of a year 0 to 9999, in unsigned arithmetic: the leap
// days before it are the years 0, 4, ... before it, less the centuries 0, 100, ... before
// it, with the centuries 0, 400, ... before it back, ceil(y / 400) being
// ceil(ceil(y / 100) / 4).
constexpr long long days_before_four_digit_year(unsigned year) {
  const unsigned centuries = (year + 99) / 100;
  // 0000-01-01 to 1970-01-01: 0000-03-01 is 60 days after it (0000 is a leap year).
  constexpr long long kDaysJanuary0000To1970 = kDaysMarch0000To1970 + 60;
  return static_cast<long long>(365 * year + (year + 3) / 4 - centuries + (centuries + 3) / 4) -
         kDaysJanuary0000To1970;
}

static_assert(days_before_four_digit_year(1970) == 0 &&
                  days_before_four_digit_year(0) == days_from_civil(0, 1, 1) &&
                  days_before_four_digit_year(2001) == days_from_civil(2001, 1, 1) &&
                  days_before_four_digit_year(2100) == days_from_civil(2100, 1, 1) &&
                  days_before_four_digit_year(2401) == days_from_civil(2401, 1, 1) &&
                  days_before_four_digit_year(9999) == days_from_civil(9999, 1, 1),
              "January 1 of four-digit years");

// ---- the date of a day count ------------------------------------------------------------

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
  constexpr auto kCycleDays = static_cast<std::uint32_t>(kDaysPer400Years);  // 32-bit division
  const std::uint32_t century_n = 4 * n + 3;
  const std::uint32_t century = century_n / kCycleDays;
  const std::uint32_t day_of_century = century_n % kCycleDays / 4;  // [0, 36524]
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

// Every field of a day.
struct CivilDay {
  std::int64_t year;  // proleptic Gregorian
  int month;          // [1, 12]
  int day;            // [1, 31]
  int day_of_year;    // [0, 365], 0 = 1 January
  int weekday;        // [0, 6], 0 = Sunday
};

// The day of a March date whose count starts in `first_year` (divisible by 400, so that
// the March year's leap flag is that of its own count): January and February belong to the
// next calendar year, and March to December follow its 59 or 60 days.
constexpr CivilDay civil_day_of(const MarchDate& d, std::int64_t first_year, int weekday) {
  const bool january_or_february = d.day_of_march_year >= 306;
  return {first_year + d.march_year + (january_or_february ? 1 : 0),
          static_cast<int>(january_or_february ? d.month - 12 : d.month), static_cast<int>(d.day),
          static_cast<int>(january_or_february
                               ? d.day_of_march_year - 306
                               : d.day_of_march_year + 59 + (is_leap(d.march_year) ? 1 : 0)),
          weekday};
}

// The narrow form: the days of the years -32799 to about 2.9 million, in 32-bit arithmetic
// (march_date_of), counted from 0000-03-01 shifted back by 82 cycles of 400 years.
constexpr std::int64_t kNarrowCycles = 82;  // 400-year cycles before 0000-03-01
constexpr std::int64_t kNarrowShift = kDaysMarch0000To1970 + kDaysPer400Years * kNarrowCycles;
constexpr std::int64_t kNarrowLast = (std::int64_t{1} << 30) - 1 - kNarrowShift;

// The day `n` days after the shifted start (n < 2^30).
constexpr CivilDay civil_of_shifted_days(std::uint32_t n) {
  // The shift is one more than a whole number of weeks, and 1970-01-01 a Thursday.
  static_assert((kNarrowShift - 1) % 7 == 0, "the weekday of the shifted count");
  return civil_day_of(march_date_of(n), -400 * kNarrowCycles, static_cast<int>((n + 3) % 7));
}

// The day `days` days after 1970-01-01, -kNarrowShift <= days <= kNarrowLast.
constexpr CivilDay civil_of_days_narrow(std::int64_t days) {
  return civil_of_shifted_days(static_cast<std::uint32_t>(days + kNarrowShift));  // [0, 2^30)
}

// The wide form: any count of days of a 64-bit count of seconds (|days| < 1.1 * 10^14).
// Whole 400-year cycles are added first, so that every division is an unsigned one, and
// the day of its cycle goes to march_date_of.
constexpr CivilDay civil_of_days_wide(std::int64_t days) {
  constexpr std::int64_t kCycles = 1000000000;  // 400-year cycles: 1.46 * 10^14 days
  // Days from 0000-03-01 of the cycle -kCycles: [0, 2.6 * 10^14].
  const auto from_march =
      static_cast<std::uint64_t>(days + kDaysMarch0000To1970 + kDaysPer400Years * kCycles);
  const std::uint64_t cycle = from_march / kDaysPer400Years;
  const auto day_of_cycle =
      static_cast<std::uint32_t>(from_march - cycle * kDaysPer400Years);  // [0, 146096]
  const std::int64_t first_year = static_cast<std::int64_t>(cycle * 400) - 400 * kCycles;
  return civil_day_of(march_date_of(day_of_cycle), first_year, weekday_from_days(days));
}

// The day `days` days after 1970-01-01, for any count of days of a 64-bit count of seconds:
// the inverse of days_from_civil, every field.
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
              "the narrow and the wide form agree at the narrow one's ends");

// The proleptic Gregorian year of the day `days` counted from 1970-01-01.
constexpr std::int64_t civil_year_from_days(std::int64_t days) { return civil_of_days(days).year; }

// ---- the clock ------------------------------------------------------------------------

// The hour, minute and second of a count of seconds: of a day (< 86400) the time of day,
// of any other count its whole hours and the rest.
struct ClockTime {
  std::uint32_t hour;
  std::uint32_t minute;
  std::uint32_t second;
};
constexpr ClockTime clock_of(std::uint32_t seconds) {
  const std::uint32_t hour = seconds / 3600;
  const std::uint32_t second_of_hour = seconds - hour * 3600;
  return {hour, second_of_hour / 60, second_of_hour % 60};
}

// The seconds of a time of day, fields beyond their ranges carried as plain sums do (hour
// 24 is the next day's 00:00:00): the inverse of clock_of.
constexpr long long seconds_of_clock(long long hour, long long minute, long long second) {
  return hour * 3600 + minute * 60 + second;
}

static_assert(seconds_of_clock(23, 59, 59) == 86399 && seconds_of_clock(24, 0, 0) == 86400 &&
                  seconds_of_clock(0, -1, 60) == 0,
              "the seconds of a clock");

static_assert(clock_of(86399).hour == 23 && clock_of(86399).minute == 59 &&
                  clock_of(86399).second == 59 && clock_of(3660).minute == 1 &&
                  clock_of(3660).second == 0 && clock_of(90000).hour == 25,
              "the clock split");

}  // namespace timepkg::civil

#endif  // TIMEPKG_CIVIL_DAYS_H
