// The zone engine's calendar: every day from the year -32810 to 12000 read by both the narrow
// (32-bit) and the wide reading, each the inverse of days_from_civil, one day after the
// other; the fields of instants over the whole 64-bit range as glibc's gmtime_r gives them,
// by the general and by the narrow (unsigned) reading, and the calendar fields and TPIPE
// stamps by the tables of the years 1800-2399.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

#include "civil/zone_calendar.h"
#include "legacy/stamps.h"

namespace {

using timepkg::tz::civil_of_days;
using timepkg::tz::civil_of_days_narrow;
using timepkg::tz::civil_of_days_wide;
using timepkg::tz::CivilDay;

bool same_day(const CivilDay& a, const CivilDay& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day &&
         a.day_of_year == b.day_of_year && a.weekday == b.weekday;
}

TEST(ZoneCalendar, EveryDayReadsBackOneAfterTheOther) {
  using timepkg::civil::days_from_civil;
  const std::int64_t first = days_from_civil(-32810, 1, 1);
  const std::int64_t last = days_from_civil(12000, 1, 1);
  CivilDay previous = civil_of_days_wide(first - 1);
  for (std::int64_t days = first; days <= last; ++days) {
    const CivilDay wide = civil_of_days_wide(days);
    const CivilDay day = civil_of_days(days);
    ASSERT_TRUE(same_day(day, wide)) << days;
    ASSERT_EQ(days_from_civil(wide.year, static_cast<unsigned>(wide.month), wide.day), days);
    ASSERT_EQ(wide.day_of_year, days - days_from_civil(wide.year, 1, 1)) << days;
    ASSERT_EQ(wide.weekday, (previous.weekday + 1) % 7) << days;
    previous = wide;
  }
}

TEST(ZoneCalendar, NarrowReadingAgreesToItsEnds) {
  for (std::int64_t end : {-timepkg::tz::kNarrowShift, timepkg::tz::kNarrowLast}) {
    for (std::int64_t days = end - 100000; days <= end + 100000; ++days) {
      const bool narrow = days >= -timepkg::tz::kNarrowShift && days <= timepkg::tz::kNarrowLast;
      if (narrow) {
        ASSERT_TRUE(same_day(civil_of_days_narrow(days), civil_of_days_wide(days))) << days;
      }
      ASSERT_TRUE(same_day(civil_of_days(days), civil_of_days_wide(days))) << days;
    }
  }
}

::testing::AssertionResult same_as_gmtime(std::int64_t t, const std::tm& got) {
  const std::time_t instant = t;
  std::tm expected{};
  if (gmtime_r(&instant, &expected) == nullptr) return ::testing::AssertionFailure() << t;
  if (got.tm_year == expected.tm_year && got.tm_mon == expected.tm_mon &&
      got.tm_mday == expected.tm_mday && got.tm_hour == expected.tm_hour &&
      got.tm_min == expected.tm_min && got.tm_sec == expected.tm_sec &&
      got.tm_wday == expected.tm_wday && got.tm_yday == expected.tm_yday) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << t << ": year " << got.tm_year << " yday " << got.tm_yday << " " << got.tm_hour << ":"
         << got.tm_min << ":" << got.tm_sec;
}

bool same_civil_time(const timepkg::civil::CivilTime& civil, const std::tm& f) {
  return civil.year == f.tm_year + 1900 && civil.month == f.tm_mon + 1 && civil.day == f.tm_mday &&
         civil.hour == f.tm_hour && civil.minute == f.tm_min && civil.second == f.tm_sec;
}

// The unsigned reading of the narrow span of local seconds is gmtime_r too: at both of its
// ends, across midnights, and at random seconds of every magnitude.
TEST(ZoneCalendar, NarrowFieldsAreGmtimes) {
  using timepkg::tz::kNarrowEndSecond;
  using timepkg::tz::kNarrowFirstSecond;
  std::vector<std::int64_t> seconds;
  for (std::int64_t edge : {kNarrowFirstSecond, std::int64_t{0}, kNarrowEndSecond - 86400}) {
    for (std::int64_t t = edge; t < edge + 3 * 86400 && t < kNarrowEndSecond; t += 7)
      seconds.push_back(t);
  }
  std::mt19937_64 random(11);
  std::uniform_int_distribution<std::int64_t> any(kNarrowFirstSecond, kNarrowEndSecond - 1);
  for (int i = 0; i < 200000; ++i)
    seconds.push_back(any(random) >> (i % 24));
  for (const std::int64_t t : seconds) {
    std::tm got{};
    timepkg::tz::narrow_civil_fields(t, &got);
    ASSERT_TRUE(same_as_gmtime(t, got));
    // The calendar fields alone, by the tables where they cover the year.
    ASSERT_TRUE(same_civil_time(timepkg::tz::narrow_civil_time(t), got)) << t;
  }
}

// Every day of the tables' years at its first, its last and one more second, and the
// seconds around the tables' ends, read by the tables as the arithmetic reads them.
TEST(ZoneCalendar, TablesReadEveryDayAsTheArithmetic) {
  using timepkg::tz::kTableEndSecond;
  using timepkg::tz::kTableFirstSecond;
  for (std::int64_t start = kTableFirstSecond; start < kTableEndSecond; start += 86400) {
    const std::int64_t some_second = ((start / 86400 * 7919) % 86400 + 86400) % 86400;
    for (const std::int64_t second : {std::int64_t{0}, some_second, std::int64_t{86399}}) {
      const std::int64_t t = start + second;
      const timepkg::civil::CivilTime got = timepkg::tz::table_civil_time(t);
      const CivilDay day = civil_of_days_wide(start / 86400);
      ASSERT_TRUE(got.year == day.year && got.month == day.month && got.day == day.day &&
                  got.hour * 3600 + got.minute * 60 + got.second == second && got.minute < 60 &&
                  got.second < 60)
          << t;
      // The stamp of the tables' digits is the one of the fields.
      char stamp[16];
      char expected[32];
      timepkg::stamps::write_table_stamp(t, stamp);
      std::snprintf(expected, sizeof expected, "%04lld%02d%02d%02d%02d%02d",
                    static_cast<long long>(day.year), day.month, day.day, got.hour, got.minute,
                    got.second);
      ASSERT_STREQ(stamp, expected);
    }
  }
  for (const std::int64_t edge : {kTableFirstSecond, kTableEndSecond}) {
    for (std::int64_t t = edge - 2 * 86400; t < edge + 2 * 86400; t += 61) {
      std::tm got{};
      timepkg::tz::narrow_civil_fields(t, &got);
      ASSERT_TRUE(same_civil_time(timepkg::tz::narrow_civil_time(t), got)) << t;
    }
  }
}

// civil_fields(t, offset) is gmtime_r(t + offset): every 64-bit instant, tm_year's limits
// included (gmtime_r then fails), offsets of any size a zone can have.
TEST(ZoneCalendar, FieldsAreGmtimes) {
  std::mt19937_64 random(7);
  std::uniform_int_distribution<std::int64_t> any(INT64_MIN, INT64_MAX);
  std::uniform_int_distribution<std::int64_t> offset(-(std::int64_t{1} << 33),
                                                     std::int64_t{1} << 33);
  for (int i = 0; i < 400000; ++i) {
    std::int64_t t = any(random) >> (i % 64);
    const std::int64_t shift = i % 3 == 0 ? 0 : offset(random);
    if ((shift > 0 && t > INT64_MAX - shift) || (shift < 0 && t < INT64_MIN - shift)) t /= 2;
    const std::time_t sum = t + shift;
    std::tm expected{}, got{};
    const bool glibc_ok = gmtime_r(&sum, &expected) != nullptr;
    const bool ok = timepkg::tz::civil_fields(t, shift, &got);
    ASSERT_EQ(ok, glibc_ok) << t << " " << shift;
    if (!ok) continue;
    ASSERT_EQ(got.tm_year, expected.tm_year) << t;
    ASSERT_EQ(got.tm_mon, expected.tm_mon) << t;
    ASSERT_EQ(got.tm_mday, expected.tm_mday) << t;
    ASSERT_EQ(got.tm_hour, expected.tm_hour) << t;
    ASSERT_EQ(got.tm_min, expected.tm_min) << t;
    ASSERT_EQ(got.tm_sec, expected.tm_sec) << t;
    ASSERT_EQ(got.tm_wday, expected.tm_wday) << t;
    ASSERT_EQ(got.tm_yday, expected.tm_yday) << t;
  }
}

}  // namespace
