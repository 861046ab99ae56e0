// MJD, compact day-of-year strings, month/day dates and weeks.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "reference/common.h"
#include "reference/notation.h"
#include "test_support.h"
#include "time_utils_pkg.h"

namespace {

using reference::at_page_end;
using reference::Guarded;

// Reference value for the other tests, taken from the core parser rather than from the calendar
// functions. A rejected text is reported as a failure but does not stop the test: gtest's ASSERT
// macros need a void function, and this one returns a value.
double jul_of(const char* time_string) {
  char* text = at_page_end(time_string);
  double jul = 0.0;
  EXPECT_EQ(time_str_2_jul(text, &jul), 0) << time_string;
  return jul;
}

// Fourteen bytes hold the 13 characters YYYYDDDHHMMSS and the terminator. The guards around them
// show a write outside that size even when the text itself is right, which matters for years that
// need more than four digits.
std::string compact_of(const std::string& time_string) {
  char* text = at_page_end(time_string);
  Guarded<14> out;
  TIME_str_2_YYYYDDDHHMMSS(text, out.data());
  EXPECT_TRUE(out.terminated()) << time_string;
  EXPECT_TRUE(out.guards_intact()) << time_string;
  return out.text();
}

// A time string takes 22 bytes: 21 characters and the terminator, which must stand at index 21
// whatever the length of the compact text.
std::string time_string_of_compact(const std::string& compact) {
  char* text = at_page_end(compact);
  Guarded<22> out;
  TIME_YYYYDDDHHMMSS_2_str(text, out.data());
  EXPECT_EQ(out.data()[21], '\0') << compact;
  EXPECT_TRUE(out.guards_intact()) << compact;
  return out.text();
}

// ---- MJD --------------------------------------------------------------------------------

TEST(Mjd, ConvertsBothWays) {
  struct Case {
    double mjd;
    double jul;
  };
  // Both directions follow jul = (mjd + 2400000.5) * 86400. For 44239.0 that is 2444239.5 * 86400
  // = 211182292800. Days ending in .0 or .5 give whole seconds that a double holds exactly, so the
  // results are compared without a tolerance.
  const Case cases[] = {
      {44239.0, 211182292800.0},  // 1980-01-01 00:00
      {60000.5, 212544086400.0},  // 2023-02-25 12:00
      {51544.5, 211813488000.0},  // JD 2451545.0
      {0.0, 207360043200.0},      // JD 2400000.5
      {-2400000.5, 0.0},          // JD 0
      {1.0e9, 86607360043200.0},  // no range limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mjd);
    // Neither start value is an expected result, so an output left unwritten fails even in the
    // rows that expect 0.0.
    double jul = -1.0, mjd = -1.0;
    TIME_mjd_2_jul(c.mjd, &jul);
    EXPECT_EQ(jul, c.jul);
    TIME_jul_2_mjd(c.jul, &mjd);
    EXPECT_EQ(mjd, c.mjd);
  }
  // Non-finite input passes through the arithmetic instead of being rejected. NaN is unequal even
  // to itself, hence isnan here and a plain comparison for infinity.
  double out = 0.0;
  TIME_mjd_2_jul(NAN, &out);
  EXPECT_TRUE(std::isnan(out));
  TIME_jul_2_mjd(INFINITY, &out);
  EXPECT_EQ(out, INFINITY);
}

// The colon form cuts the seconds; the compact form rounds them.
TEST(Mjd, FormatsColonAndCompactStrings) {
  struct Case {
    double mjd;
    const char* colon;
    const char* compact;
  };
  const double quarter_second = 0.25 / 86400.0;
  // The fourth row is 23:59:59.75 on the last day of 2023. Cutting leaves second 59 of day 365,
  // while rounding carries through minute, hour, day and year to 2024001000000. A year below 1000
  // is padded with a zero in the colon form and with a blank in the compact form.
  const Case cases[] = {
      {44239.0, "1980:001:00:00:00", "1980001000000"},
      {60000.5, "2023:056:12:00:00", "2023056120000"},
      {60000.5 + 45.6 / 86400.0, "2023:056:12:00:45", "2023056120046"},
      {60310.0 - quarter_second, "2023:365:23:59:59", "2024001000000"},
      {-400000.0, "0763:258:00:00:00", " 763258000000"},  // 15 September 763 (Julian calendar)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colon);
    Guarded<22> colon;
    TIME_mjd_2_pemo(c.mjd, colon.data());
    EXPECT_EQ(colon.text(), c.colon);
    EXPECT_TRUE(colon.guards_intact());
    Guarded<14> compact;
    EXPECT_EQ(TIME_mjd_2_YYYYDDDHHMMSS(c.mjd, compact.data()), 1);
    EXPECT_EQ(compact.text(), c.compact);
    EXPECT_TRUE(compact.guards_intact());
  }
}

// Instants the formatter has no digits for: the compact form reports failure.
TEST(Mjd, UnprintableInstants) {
  const double values[] = {NAN, INFINITY, -INFINITY, 1.0e12, -1.0e12};
  for (double mjd : values) {
    SCOPED_TRACE(mjd);
    Guarded<22> colon;
    TIME_mjd_2_pemo(mjd, colon.data());
    EXPECT_EQ(colon.text(), "****:***:**:**:**");
    Guarded<14> compact;
    // Old text is put in the buffer first, so the empty string expected below proves that a failed
    // call clears the output and does not merely leave it alone.
    std::memcpy(compact.data(), "previous", 9);
    EXPECT_EQ(TIME_mjd_2_YYYYDDDHHMMSS(mjd, compact.data()), 0);
    EXPECT_EQ(compact.text(), "");
    // The same instant given as Julian seconds must fail in the same way, so the buffer is filled
    // again before the second call.
    double jul;
    TIME_mjd_2_jul(mjd, &jul);
    std::memcpy(compact.data(), "previous", 9);
    EXPECT_EQ(TIME_jul_2_YYYYDDDHHMMSS(jul, compact.data()), 0);
    EXPECT_EQ(compact.text(), "");
    EXPECT_TRUE(compact.guards_intact());
  }
}

// ---- Julian seconds and time strings to compact strings ----------------------------------

TEST(JulToCompact, RoundsTheFormattersMilliseconds) {
  struct Case {
    const char* label;
    double jul;
    const char* compact;
  };
  const double jul_1980 = reference::kJul1980;
  // Rounding happens twice, first to the millisecond and then to the second. 0.4996 s becomes
  // .500, which then rounds up to 1, although 0.4996 alone is below the half. At the end of 2005
  // the formatter carries to day 366 of a common year, and the compact step turns that into day 1
  // of 2006.
  const Case cases[] = {
      {"whole second", jul_1980, "1980001000000"},
      {"0.4994 s prints .499", jul_1980 + 0.4994, "1980001000000"},
      {"0.4996 s prints .500", jul_1980 + 0.4996, "1980001000001"},
      {"last half ms of 2005", jul_of("2005.365:23:59:59.999") + 0.0006, "2006001000000"},
      {"last half ms of 2004", jul_of("2004.366:23:59:59.999") + 0.0006, "2005001000000"},
      {"worked example", 211981889109.25, "2005123140509"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Guarded<14> out;
    EXPECT_EQ(TIME_jul_2_YYYYDDDHHMMSS(c.jul, out.data()), 1);
    EXPECT_EQ(out.text(), c.compact);
    EXPECT_TRUE(out.guards_intact());
  }
}

TEST(StrToCompact, RoundsAndCarries) {
  struct Case {
    const char* label;
    const char* time_string;
    const char* compact;
  };
  // A field past its limit is set to its lowest value and adds one to the next field; the excess
  // is dropped. So 12:75 gives 13:00 and not 13:15, and day 999 of 2024 gives day 1 of 2025. Years
  // are padded with blanks to four places, and output beyond 13 characters is cut: 9999 carried to
  // 10000 gives 10000001000000, which loses its last zero. Fields that cannot be read count as 0.
  const Case cases[] = {
      {"just below the half", "2024.075:12:30:45.499", "2024075123045"},
      {"half rounds up", "2024.075:12:30:45.500", "2024075123046"},
      {"carry into next year", "2023.365:23:59:59.500", "2024001000000"},
      {"leap year keeps day 366", "2024.365:23:59:59.500", "2024366000000"},
      {"carry out of a leap year", "2024.366:23:59:59.600", "2025001000000"},
      {"day 366 of a common year", "2023.366:08:00:00.000", "2024001080000"},
      {"day 367 of a leap year", "2024.367:08:00:00.000", "2025001080000"},
      {"far past the year: one year", "2024.999:08:00:00.000", "2025001080000"},
      {"second 60", "2024.075:12:30:60.000", "2024075123100"},
      {"hour 24", "2024.075:24:00:00.000", "2024076000000"},
      {"each carry once", "2024.075:12:75:00.000", "2024075130000"},
      {"century rule", "1900.365:23:59:59.500", "1901001000000"},
      {"400-year rule", "2000.366:00:00:00.000", "2000366000000"},
      {"leading zeros are decimal", "2024.075:08:09:00.000", "2024075080900"},
      {"text after the 21st character", "2024.075:12:30:45.4999", "2024075123045"},
      {"seconds read as a number", "2024.075:12:30:45.499e1", "2024075123100"},
      {"no milliseconds", "2024.075:12:30:45", "2024075123045"},
      {"too short for seconds", "2024.075:12:30", "2024075123000"},
      {"year and day only", "2024.075", "2024075000000"},
      {"three-digit year", "0999.075:12:30:45.000", " 999075123045"},
      {"five-digit year is cut", "10000.075:12:30:45.000", "1000007512300"},
      {"carry to a five-digit year", "9999.365:23:59:59.999", "1000000100000"},
      {"negative field is cut", "2024.075:-1:30:45.000", "2024075-13045"},
      {"no overflow at INT_MAX", "2024.075:23:2147483647:59.600", "2024076000000"},
      {"formatter's unprintable text", "****.***:**:**:**.***", "   0000000000"},
      {"not a time string", "abc", "   0000000000"},
      {"empty", "", "   0000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(compact_of(c.time_string), c.compact);
  }
}

// ---- compact strings to time strings -------------------------------------------------------

TEST(CompactToStr, MovesCharactersByPosition) {
  struct Case {
    const char* label;
    const char* compact;
    const char* time_string;
  };
  // Characters are copied to fixed places without a look at their value, so letters pass through.
  // Missing time digits become 0: a lone second digit 4 gives 40. An incomplete day is dropped as
  // a whole and replaced by 001, so 20240 gives day 001 and not day 000, which the core parser
  // would reject.
  const Case cases[] = {
      {"example", "2024075123045", "2024.075:12:30:45.000"},
      {"characters past the 13th", "2024075123045999", "2024.075:12:30:45.000"},
      {"not tested", "abcdefghijklm", "abcd.efg:hi:jk:lm.000"},
      {"space-padded year", " 999075123045", " 999.075:12:30:45.000"},
      {"one short", "202407512304", "2024.075:12:30:40.000"},
      {"date only", "2024075", "2024.075:00:00:00.000"},
      {"part of the day", "20240", "2024.001:00:00:00.000"},
      {"year only", "2024", "2024.001:00:00:00.000"},
      {"empty", "", "0000.001:00:00:00.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(time_string_of_compact(c.compact), c.time_string);
  }
}

// Compact -> time string -> compact, and the core reads the time string as the same instant.
TEST(CompactToStr, RoundTripsThroughTheTimeString) {
  // 1911 and 2048 lie only partly inside the span of the core parser, while 2100 and 9999 lie
  // outside it. 2000 and 2100 take the two sides of the century rule.
  const int years[] = {1911, 1999, 2000, 2023, 2024, 2048, 2100, 9999};
  for (int year : years) {
    for (int day = 1; day <= (reference::is_leap_year(year) ? 366 : 365); ++day) {
      // 7919 shares no factor with 86400, so each day of a year gets a different time of day. Day
      // 11, for example, gives 87109 % 86400 = 709, which is 00:11:49.
      const int second_of_day = (day * 7919) % 86400;
      char compact[32];
      std::snprintf(compact, sizeof compact, "%04d%03d%02d%02d%02d", year, day,
                    second_of_day / 3600, second_of_day / 60 % 60, second_of_day % 60);
      const std::string time_string = time_string_of_compact(compact);
      ASSERT_EQ(compact_of(time_string), compact) << time_string;
      // The text round trip above holds for every year in the list. The path through Julian
      // seconds can be checked only where the core parser accepts the time string.
      double jul = 0.0;
      char* text = at_page_end(time_string);
      if (time_str_2_jul(text, &jul) != 0) continue;  // outside the core's span
      Guarded<14> again;
      ASSERT_EQ(TIME_jul_2_YYYYDDDHHMMSS(jul, again.data()), 1);
      ASSERT_EQ(again.text(), compact) << time_string;
    }
  }
}

// ---- the current time ---------------------------------------------------------------------

std::string local_compact(std::time_t t) {
  std::tm local;
  // localtime_r need not look at TZ again, so the caller must have the wanted zone loaded before
  // this runs.
  localtime_r(&t, &local);
  char text[32];
  // %j is the day of the year with three digits, counted from 001, so a four-digit year gives the
  // same 13-character layout as the library.
  std::strftime(text, sizeof text, "%Y%j%H%M%S", &local);
  return text;
}

// Calls TIME_get_YYYYDDDHHMMSS_c until the clock stays on one second around the call;
// returns that second.
std::time_t current_compact(Guarded<14>* out) {
  for (;;) {
    const std::time_t before = std::time(nullptr);
    TIME_get_YYYYDDDHHMMSS_c(out->data());
    // If the clock ticked between the two readings, the buffer could hold either second and there
    // would be nothing definite to compare it with, so the call is repeated.
    if (std::time(nullptr) == before) return before;
  }
}

TEST(CurrentCompact, IsLocalTime) {
  // POSIX zone strings count westward: UTC-14 is 14 hours ahead of UTC and UTC+12 is 12 hours
  // behind. These two are 26 hours apart, so their local dates differ at every moment and a result
  // in the wrong zone cannot pass in both.
  const char* zones[] = {"UTC", "Asia/Tokyo", "America/Los_Angeles", "UTC-14", "UTC+12"};
  for (const char* zone : zones) {
    SCOPED_TRACE(zone);
    ScopedTZ tz(zone);
    Guarded<14> out;
    const std::time_t now = current_compact(&out);
    EXPECT_EQ(out.text(), local_compact(now));
    EXPECT_EQ(out.text().size(), 13u);
    EXPECT_TRUE(out.guards_intact());
  }
}

TEST(CurrentCompact, RereadsTheZoneOnEveryCall) {
  ScopedTZ tz("UTC");
  setenv("TZ", "UTC-14", 1);  // no tzset: the library must re-read it
  Guarded<14> out;
  const std::time_t now = current_compact(&out);
  // Only now is the new zone loaded for the expected text. Called before the library, tzset would
  // hide a library that keeps using the old zone.
  tzset();
  EXPECT_EQ(out.text(), local_compact(now));
}

// ---- month/day dates ------------------------------------------------------------------------

TEST(Day2Month, SplitsTheDayOfTheYear) {
  struct Case {
    int year;
    int day;
    const char* date;
  };
  // The day is reduced by the days before its month, and nothing wraps at either end. Days below 1
  // stay in January unchanged, and days past the year stay in December: day 400 of 2024 gives 400
  // - 335 = 65. The INT_MIN row makes the longest text, 26 characters and a terminator, which the
  // result buffer has to hold.
  const Case cases[] = {
      {2024, 1, "2024/01/01"},
      {2024, 31, "2024/01/31"},
      {2024, 32, "2024/02/01"},
      {2024, 60, "2024/02/29"},
      {2023, 59, "2023/02/28"},
      {2023, 60, "2023/03/01"},
      {1900, 60, "1900/03/01"},
      {2000, 60, "2000/02/29"},
      {2023, 365, "2023/12/31"},
      {2024, 366, "2024/12/31"},
      {2023, 366, "2023/12/32"},
      {2024, 400, "2024/12/65"},
      {2024, 0, "2024/01/00"},
      {2024, -5, "2024/01/-5"},
      {5, 1, "0005/01/01"},
      {INT_MIN, INT_MIN, "-2147483648/01/-2147483648"},
      {INT_MAX, INT_MAX, "2147483647/12/2147483313"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_STREQ(TIME_day2month(c.year, c.day), c.date);
  }
}

TEST(Day2Month, ResultBufferIsPerThread) {
  // Within one thread the same buffer comes back each time, so the second call overwrites the
  // first result. A caller that needs both dates must copy the first one.
  char* first = TIME_day2month(2024, 60);
  char* second = TIME_day2month(2023, 60);
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "2023/03/01");

  // Puts a known date in this thread's buffer before the others start; it is compared again after
  // they have finished.
  TIME_day2month(2000, 1);
  std::atomic<bool> kept{true};
  std::atomic<const char*> buffers[2] = {{nullptr}, {nullptr}};
  auto format_repeatedly = [&](int index, int year, const char* expected) {
    for (int i = 0; i < 20000; ++i) {
      char* text = TIME_day2month(year, 60);
      // Each thread expects its own year. With a shared buffer, the other thread could replace the
      // text between the call and this comparison.
      if (std::strcmp(text, expected) != 0) kept = false;
      buffers[index] = text;
    }
  };
  std::thread a(format_repeatedly, 0, 2024, "2024/02/29");
  std::thread b(format_repeatedly, 1, 2023, "2023/03/01");
  a.join();
  b.join();
  EXPECT_TRUE(kept);
  EXPECT_NE(buffers[0].load(), buffers[1].load());
  EXPECT_NE(buffers[0].load(), first);
  EXPECT_STREQ(first, "2000/01/01");
}

TEST(StrToMmdd, WritesTheCompactDate) {
  struct Case {
    const char* label;
    const char* time_string;
    const char* date;
  };
  // The output is cut to eight characters: year 12345 gives 123450101 and loses its last digit. A
  // day past the end stays in December, so 366 - 334 gives 32 in a common year. A missing or
  // unreadable day counts as 0 and is written as January 00.
  const Case cases[] = {
      {"leap day", "2024.060:12:00:00.000", "20240229"},
      {"common year", "2023.060:12:00:00.000", "20230301"},
      {"first day", "2024.001:00:00:00.000", "20240101"},
      {"last day, leap", "2024.366:00:00:00.000", "20241231"},
      {"past the end, common", "2023.366:00:00:00.000", "20231232"},
      {"past the end, leap", "2024.367:00:00:00.000", "20241232"},
      {"day 0", "2024.000:00:00:00.000", "20240100"},
      {"year and day only", "2024.075", "20240315"},
      {"no day", "2024", "20240100"},
      {"not a time string", "abc", "00000100"},
      {"small year", "0005.032", "00050201"},
      {"five-digit year is cut", "12345.001", "12345010"},
      {"negative year is cut", "-2024.001", "-2024010"},
      {"negative day is cut", "2024.-5", "202401-0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    char* text = at_page_end(c.time_string);
    Guarded<9> out;
    TIME_str_2_mmdd(text, out.data());
    EXPECT_EQ(out.text(), c.date);
    EXPECT_TRUE(out.guards_intact());
  }
}

// Both day-of-year splitters give one calendar, past the ends included.
TEST(StrToMmdd, AgreesWithDay2Month) {
  // The range takes in 1900, 2000 and 2100, and the days run from 0 to 370, so both functions must
  // also agree on dates such as January 00 and December 36.
  for (int year = 1896; year <= 2104; ++year) {
    for (int day = 0; day <= 370; ++day) {
      char time_string[32];
      std::snprintf(time_string, sizeof time_string, "%04d.%03d:00:00:00.000", year, day);
      char date[9];
      TIME_str_2_mmdd(time_string, date);
      std::string slashed = TIME_day2month(year, day);
      // The later slash goes first; removing the one at index 4 would move the other from 7 to 6.
      slashed.erase(7, 1).erase(4, 1);
      ASSERT_EQ(date, slashed) << time_string;
    }
  }
}

// ---- dates to midnight and weeks --------------------------------------------------------------

struct MidnightCase {
  const char* date;
  const char* midnight;  // time string of the expected midnight; nullptr: rejected
  // 0 is Sunday and 6 is Saturday. The weekday is returned even when the midnight is rejected.
  int weekday;
};
// Months and days out of range are carried into the neighbouring month or year. Month 13 is
// January of the next year, day 0 is the last day of the month before, and a bare 2024 reads as
// month 0, day 0, which is 30 November 2023. Midnight of 13 December 1911 is rejected because the
// span of the core starts at 20:45:52 that day.
const MidnightCase kMidnights[] = {
    {"19800101", "1980.001:00:00:00.000", 2}, {"20240229", "2024.060:00:00:00.000", 4},
    {"20240230", "2024.061:00:00:00.000", 5}, {"20240300", "2024.060:00:00:00.000", 4},
    {"20240100", "2023.365:00:00:00.000", 0}, {"20241301", "2025.001:00:00:00.000", 3},
    {"20240001", "2023.335:00:00:00.000", 5}, {"2024", "2023.334:00:00:00.000", 4},
    {"2024 3 5", "2024.065:00:00:00.000", 2}, {"20240715", "2024.197:00:00:00.000", 1},
    {"19111214", "1911.348:00:00:00.000", 4}, {"19111213", nullptr, 3},
    {"20480119", "2048.019:00:00:00.000", 0}, {"20480120", nullptr, 1},
};

void expect_midnights() {
  for (const MidnightCase& c : kMidnights) {
    SCOPED_TRACE(c.date);
    char* text = at_page_end(c.date);
    // No accepted date gives a negative value, so finding this number afterwards proves that a
    // rejected date wrote nothing.
    const double untouched = -12345.0;
    double jul = untouched;
    EXPECT_EQ(TIME_mmdd_2_jul(text, &jul), c.weekday);
    EXPECT_EQ(jul, c.midnight ? jul_of(c.midnight) : untouched);
  }
}

TEST(MmddToJul, GivesMidnightAndWeekday) {
  ScopedTZ tz("UTC");
  expect_midnights();
}

// A plain calendar date: east and west of UTC, in summer and in winter alike.
TEST(MmddToJul, IsTheSameInEveryZone) {
  struct Zone {
    const char* name;
    long offset_1970;  // to see that the zone is in force
  };
  const Zone zones[] = {{"Asia/Tokyo", 9 * 3600}, {"America/Los_Angeles", -8 * 3600}};
  for (const Zone& zone : zones) {
    SCOPED_TRACE(zone.name);
    ScopedTZ tz(zone.name);
    const std::time_t epoch = 0;
    std::tm local;
    ASSERT_NE(localtime_r(&epoch, &local), nullptr);
    // An unknown zone name is commonly treated as UTC without an error. The offset, in seconds
    // east of UTC, makes such a system fail here instead of repeating the UTC test under another
    // name.
    ASSERT_EQ(local.tm_gmtoff, zone.offset_1970);
    expect_midnights();
  }
}

// Every day the core can read: one day apart, weekdays in turn, the date written back by
// TIME_str_2_mmdd, and the week around it from Monday to Sunday.
TEST(MmddToJul, WalksEveryDayAndItsWeek) {
  ScopedTZ tz("UTC");
  // 14 December 1911 is the first day whose midnight the core can express. The walk keeps its own
  // year, month and day, so the library is compared with an independent calendar.
  int year = 1911, month = 12, day = 14;
  double previous_jul = 0.0;
  int previous_weekday = -1;
  while (year < 2048 || (month == 1 && day <= 19)) {
    char date[40];
    std::snprintf(date, sizeof date, "%04d%02d%02d", year, month, day);
    double jul = 0.0;
    const int weekday = TIME_mmdd_2_jul(date, &jul);
    // The first day has no predecessor; -1 marks that, as no weekday is negative.
    if (previous_weekday >= 0) {
      ASSERT_EQ(jul, previous_jul + 86400.0) << date;
      ASSERT_EQ(weekday, (previous_weekday + 1) % 7) << date;
    }
    time_str_type time_string;
    time_jul_2_str(&jul, time_string);
    char back[9];
    TIME_str_2_mmdd(time_string, back);
    ASSERT_STREQ(back, date);

    double monday = 0.0, sunday = 0.0;
    ASSERT_EQ(TIME_jul_2_week(jul, weekday, &monday, &sunday), 1);
    ASSERT_EQ(sunday - monday, 6 * 86400.0) << date;
    ASSERT_LE(monday, jul);
    ASSERT_GE(sunday, jul);
    for (double end : {monday, sunday}) {
      time_str_type end_string;
      time_jul_2_str(&end, end_string);
      char end_date[9];
      TIME_str_2_mmdd(end_string, end_date);
      // The first four days, Thursday to Sunday, belong to a week whose Monday is 11 December
      // 1911, below the core's span. Its midnight is rejected and -1.0 stays, so only its weekday
      // is checked.
      double end_jul = -1.0;
      const int end_weekday = TIME_mmdd_2_jul(end_date, &end_jul);
      ASSERT_EQ(end_weekday, end == monday ? 1 : 0) << date;
      if (end_jul != -1.0) {
        ASSERT_EQ(end_jul, end) << date;
      }
    }

    previous_jul = jul;
    previous_weekday = weekday;
    const int leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    const int month_length[] = {31, 28 + leap, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (++day > month_length[month - 1]) {
      day = 1;
      if (++month > 12) month = 1, ++year;
    }
  }
  // Confirms that the walk reached the last midnight of the span and did not end early.
  EXPECT_EQ(previous_jul, jul_of("2048.019:00:00:00.000"));
}

TEST(JulToWeek, KeepsTheTimeOfDay) {
  struct Case {
    int weekday;
    double days_back_to_monday;
  };
  // The distance back to Monday is (weekday + 6) % 7. Sunday closes the week, so weekday 0 goes
  // back six days and is itself the Sunday returned. All seven weekdays are tried with one
  // instant, because the function goes by the weekday it is given and not by the date.
  const Case cases[] = {{0, 6}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}};
  // A quarter second is exact in binary, so the fraction survives the shifts by whole days and
  // exact comparison holds.
  const double noon = reference::kJul1980 + 43200.25;  // 1980-01-01 (Tuesday) 12:00:00.25
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weekday);
    double monday = 0.0, sunday = 0.0;
    ASSERT_EQ(TIME_jul_2_week(noon, c.weekday, &monday, &sunday), 1);
    EXPECT_EQ(monday, noon - 86400.0 * c.days_back_to_monday);
    EXPECT_EQ(sunday, noon + 86400.0 * (6 - c.days_back_to_monday));
  }
  double monday = 0.0, sunday = 0.0;
  ASSERT_EQ(TIME_jul_2_week(reference::kJul1980, 2, &monday, &sunday), 1);
  EXPECT_EQ(monday, 211182206400.0);  // Monday 1979-12-31
  EXPECT_EQ(sunday, 211182724800.0);  // Sunday 1980-01-06
}

TEST(JulToWeek, RejectsWeekdaysOutOfRange) {
  for (int weekday : {7, -1, INT_MAX, INT_MIN}) {
    SCOPED_TRACE(weekday);
    // A rejected weekday must leave both outputs as they were; these values are what the checks
    // below look for.
    double monday = 1.5, sunday = 2.5;
    EXPECT_EQ(TIME_jul_2_week(reference::kJul1980, weekday, &monday, &sunday), 0);
    EXPECT_EQ(monday, 1.5);
    EXPECT_EQ(sunday, 2.5);
  }
}

}  // namespace
