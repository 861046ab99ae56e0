// The calendar core where its forms meet: the tables of 1800-2399 and the narrow form beside
// them, the narrow and the wide form, and the interface's fields of the span's earliest
// days, each against glibc's gmtime_r.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "api/api_support.h"
#include "civil/days.h"
#include "civil/year_tables.h"

namespace {

using timepkg::civil::CivilDay;

constexpr std::int64_t kSecondsPerDay = 86400;

::testing::AssertionResult is_gmtime_day(std::int64_t days, const CivilDay& got) {
  const std::time_t t = days * kSecondsPerDay;
  std::tm expected{};
  if (gmtime_r(&t, &expected) == nullptr) return ::testing::AssertionFailure() << "gmtime_r";
  if (got.year == expected.tm_year + 1900LL && got.month == expected.tm_mon + 1 &&
      got.day == expected.tm_mday && got.day_of_year == expected.tm_yday &&
      got.weekday == expected.tm_wday) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "day " << days << ": " << got.year << "-" << got.month << "-" << got.day << " (day "
         << got.day_of_year << ", weekday " << got.weekday << "), gmtime_r "
         << expected.tm_year + 1900LL << "-" << expected.tm_mon + 1 << "-" << expected.tm_mday
         << " (day " << expected.tm_yday << ", weekday " << expected.tm_wday << ")";
}

// The day count of a date, by timegm.
std::int64_t timegm_days(long long year, int month, int day) {
  std::tm f{};
  f.tm_year = static_cast<int>(year - 1900);
  f.tm_mon = month - 1;
  f.tm_mday = day;
  return static_cast<std::int64_t>(timegm(&f)) / kSecondsPerDay;
}

// Each form's first and last days, and the leap days beside them: every day within a week
// of each, read by the form that serves it and by every form that can.
TEST(CivilDays, WhereTheFormsMeet) {
  using namespace timepkg::civil;
  struct Case {
    const char* label;
    std::int64_t days;
  };
  const Case cases[] = {
      {"tables start, 1800-01-01", timegm_days(1800, 1, 1)},
      {"1800-02-28, a common century year", timegm_days(1800, 2, 28)},
      {"2000-02-29, a leap century year", timegm_days(2000, 2, 29)},
      {"2100-03-01, after a common century year", timegm_days(2100, 3, 1)},
      {"tables end, 2399-12-31", timegm_days(2399, 12, 31)},
      {"after the tables, 2400-01-01", timegm_days(2400, 1, 1)},
      {"2400-02-29", timegm_days(2400, 2, 29)},
      {"1970-01-01", 0},
      {"0000-03-01, after the leap day of year 0", timegm_days(0, 3, 1)},
      {"-0001-12-31", timegm_days(-1, 12, 31)},
      {"-0100-03-01, a common century year before 0", timegm_days(-100, 3, 1)},
      {"-0400-02-29, a leap century year before 0", timegm_days(-400, 2, 29)},
      {"narrow form's first day", -kNarrowShift},
      {"narrow form's last day", kNarrowLast},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (std::int64_t days = c.days - 7; days <= c.days + 7; ++days) {
      const bool narrow = days >= -kNarrowShift && days <= kNarrowLast;
      if (narrow) {
        ASSERT_TRUE(is_gmtime_day(days, civil_of_days_near(days)));
        ASSERT_TRUE(is_gmtime_day(days, civil_of_days_narrow(days)));
      }
      ASSERT_TRUE(is_gmtime_day(days, civil_of_days(days)));
      ASSERT_TRUE(is_gmtime_day(days, civil_of_days_wide(days)));
      const CivilDay d = civil_of_days_wide(days);
      ASSERT_EQ(days_from_civil(d.year, static_cast<unsigned>(d.month), d.day), days);
      if (d.year >= 0 && d.year <= 9999) {
        ASSERT_EQ(days_before_four_digit_year(static_cast<unsigned>(d.year)) + d.day_of_year, days);
      }
    }
  }
}

// The interface's fields of every day of its span before 0000-03-01 (the span's first day
// included), each at another second of its day, are gmtime_r's.
TEST(CivilDays, InterfaceFieldsOfTheEarliestDaysAreGmtimes) {
  using timepkg::api::kTicksPerDay;
  using timepkg::api::kTicksPerSecond;
  const std::int64_t first_day = timepkg::civil::floor_div(INT64_MIN, kTicksPerDay);
  const std::int64_t march_0000 = timegm_days(0, 3, 1);
  for (std::int64_t days = first_day; days < march_0000; ++days) {
    const std::int64_t second_of_day = static_cast<std::int64_t>(
        static_cast<std::uint64_t>(days) * 0x9e3779b97f4a7c15ULL % kSecondsPerDay);
    const std::int64_t count =
        days == first_day ? INT64_MIN : (days * kSecondsPerDay + second_of_day) * kTicksPerSecond;
    const timepkg::api::Fields f = timepkg::api::fields_of(count);
    const std::time_t t = timepkg::civil::floor_div(count, kTicksPerSecond);
    std::tm expected{};
    ASSERT_NE(gmtime_r(&t, &expected), nullptr) << days;
    if (f.days != days || f.year != expected.tm_year + 1900LL || f.month != expected.tm_mon + 1 ||
        f.day != expected.tm_mday || f.day_of_year != expected.tm_yday + 1 ||
        f.hour != expected.tm_hour || f.minute != expected.tm_min || f.second != expected.tm_sec) {
      FAIL() << "day " << days << ": " << f.year << "-" << f.month << "-" << f.day << " (day "
             << f.day_of_year << ") " << f.hour << ":" << f.minute << ":" << f.second
             << ", gmtime_r " << expected.tm_year + 1900LL << "-" << expected.tm_mon + 1 << "-"
             << expected.tm_mday << " " << expected.tm_hour << ":" << expected.tm_min << ":"
             << expected.tm_sec;
    }
  }
}

}  // namespace
