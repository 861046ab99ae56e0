// VMS quadword times, time vectors, quadword texts and VMS absolute and delta times.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "reference/notation.h"
#include "reference/stamps.h"
#include "reference/vms.h"
#include "test_support.h"
#include "time_utils_pkg.h"

namespace {

constexpr std::int64_t kOffset = reference::kQuadOffset;
constexpr std::int64_t kTicksPerSecond = reference::kQuadTicksPerSecond;
// UTC, a zone with daylight-saving time, and one at 5 h 30 min, where an offset taken in whole
// hours would fail.
constexpr const char* kZones[] = {"UTC", "Europe/Berlin", "Asia/Kolkata"};

using reference::quad_of_unix;

using reference::vms::QuadBox;

// A time vector followed by one guard element.
using Vec = std::array<short, 7>;
// The library gets a bare short*, so a write past element 6 lands in the guard, inside the array,
// and can be detected. The fill constructor gives the vector a known start value, so that an
// element left unwritten stands out.
struct VecBox {
  static constexpr short kGuard = 0x5a5a;
  std::array<short, 8> elements;
  explicit VecBox(short fill) {
    elements.fill(fill);
    elements[7] = kGuard;
  }
  explicit VecBox(const Vec& v) {
    std::copy(v.begin(), v.end(), elements.begin());
    elements[7] = kGuard;
  }
  short* data() { return elements.data(); }
  Vec vec() const {
    Vec v;
    std::copy(elements.begin(), elements.begin() + 7, v.begin());
    return v;
  }
};

std::string show(const Vec& v) {
  char text[80];
  std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d .%d", v[0], v[1], v[2], v[3], v[4], v[5],
                v[6]);
  return text;
}

// The text in a heap block of exactly its size, so that any read past its NUL is caught
// by the address sanitizer.
std::vector<char> heap_text(const char* text) {
  // The NUL is copied as well, so even an empty text is a block of one byte with a valid pointer.
  return std::vector<char>(text, text + std::strlen(text) + 1);
}

// The clock the quadword functions read (time() reads a coarser clock that may lag
// behind it by a few milliseconds).
std::time_t now_seconds() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  return tv.tv_sec;
}

std::int64_t now_quad() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  // A microsecond is 10 ticks.
  return quad_of_unix(tv.tv_sec) + tv.tv_usec * 10;
}

// ---------------------------------------------------------------------------------------
// Time vector -> quadword

TEST(VectorToQuad, FixedInstants) {
  struct Row {
    const char* zone;
    Vec vec;
    std::int64_t quad;
  };
  // Each quadword is Unix seconds * 10000000 + kOffset. The rows for 2005-05-03 14:05:09 show the
  // zones: Berlin lies 72000000000 ticks (2 h) below UTC, Kolkata 198000000000 (5 h 30 min). The
  // row one second before 1970 must be an ordinary instant, although its time_t is -1.
  const Row rows[] = {
      {"UTC", {2000, 1, 1, 0, 0, 0, 0}, 44533831500351730},
      {"UTC", {2000, 1, 1, 0, 0, 0, 777}, 44533831500351730},  // element 6 is not read
      {"UTC", {2005, 5, 3, 14, 5, 9, 0}, 46218274590351730},
      {"UTC", {1970, 1, 1, 0, 0, 0, 0}, kOffset},
      {"UTC", {1969, 12, 31, 23, 59, 59, 0}, 35066983490351730},
      {"UTC", {2008, 1, 15, 3, 4, 5, 0}, 47070645950351730},
      {"UTC", {1000, 1, 1, 0, 0, 0, 0}, -271035256499648270},
      {"UTC", {9999, 12, 31, 23, 59, 59, 0}, 2569089991490351730},
      // Carries through the stamp: month 13, day 30 of February, second -1.
      {"UTC", {2008, 13, 1, 0, 0, 0, 0}, 47374663500351730},
      {"UTC", {2004, 2, 30, 0, 0, 0, 0}, 45847975500351730},
      {"UTC", {2005, 5, 3, 14, 5, -1, 0}, 46218274490351730},
      // A second of 100 is three characters: the stamp is cut after "...140510".
      {"UTC", {2005, 5, 3, 14, 5, 100, 0}, 46218274600351730},
      {"Europe/Berlin", {2005, 5, 3, 14, 5, 9, 0}, 46218202590351730},  // CEST
      {"Europe/Berlin", {2005, 1, 1, 0, 0, 0, 0}, 46112323500351730},   // CET
      {"Asia/Kolkata", {2005, 5, 3, 14, 5, 9, 0}, 46218076590351730},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.zone) + " " + show(row.vec));
    ScopedTZ tz(row.zone);
    VecBox in(row.vec);
    QuadBox out;
    EXPECT_EQ(TIME_unix_tvec2quad(in.data(), out.quad()), 0);
    EXPECT_EQ(out.value(), row.quad);
    EXPECT_TRUE(out.guard_intact());
    // The function takes a writable pointer, so the test also makes sure that the input comes back
    // unchanged.
    EXPECT_EQ(in.vec(), row.vec);
  }
}

// Every day of sampled years across 1000-9999 at a few times of day (none inside a
// daylight-saving change): vector -> quadword -> vector is the identity, the quadword is a
// whole second, and in UTC it equals the proleptic Gregorian count of timegm.
TEST(VectorToQuad, RoundTripOverSampledYears) {
  // The sample holds 1900 and 2100, which are not leap years, 2000 and 2400, which are, both sides
  // of 1970, and the first and last year with four digits.
  const short years[] = {1000, 1583, 1899, 1900, 1969, 1970, 1971,
                         2000, 2004, 2038, 2100, 2400, 4321, 9999};
  const short times[][3] = {{0, 0, 0}, {1, 23, 45}, {12, 34, 56}, {23, 59, 59}};
  for (const char* zone : kZones) {
    ScopedTZ tz(zone);
    const bool utc = std::strcmp(zone, "UTC") == 0;
    for (short year : years) {
      // Reset for each year, because the sampled years are not adjacent and the step from one to
      // the next is not a day.
      std::int64_t previous_midnight = 0;
      bool first_day = true;
      for (short month = 1; month <= 12; ++month) {
        const auto days = static_cast<short>(reference::days_in_month(year, month));
        for (short day = 1; day <= days; ++day) {
          for (const auto& t : times) {
            const Vec vec = {year, month, day, t[0], t[1], t[2], 0};
            SCOPED_TRACE(std::string(zone) + " " + show(vec));
            VecBox in(vec);
            QuadBox quad;
            ASSERT_EQ(TIME_unix_tvec2quad(in.data(), quad.quad()), 0);
            // A remainder of 0 is right for quadwords below kOffset too, where % gives negative
            // remainders.
            ASSERT_EQ((quad.value() - kOffset) % kTicksPerSecond, 0);
            // Filled with -1, which is not a valid value for any element here, so one that is not
            // written fails the comparison.
            VecBox back(static_cast<short>(-1));
            ASSERT_EQ(TIME_unix_quad2tvec(back.data(), quad.quad()), 0);
            ASSERT_EQ(back.vec(), vec);
            ASSERT_EQ(back.elements[7], VecBox::kGuard);
            // The checks below hold only in UTC: timegm reads the fields as UTC, and local
            // midnights are 23 or 25 hours apart when daylight-saving time starts or ends.
            if (!utc) continue;
            std::tm tm{};
            tm.tm_year = year - 1900;
            tm.tm_mon = month - 1;
            tm.tm_mday = day;
            tm.tm_hour = t[0];
            tm.tm_min = t[1];
            tm.tm_sec = t[2];
            ASSERT_EQ(quad.value(), quad_of_unix(timegm(&tm)));
            if (t[0] == 0 && t[1] == 0 && t[2] == 0) {
              if (!first_day) {
                // Successive midnights must differ by exactly one day, which catches a lost or
                // doubled day at a month's end, also on 29 February.
                ASSERT_EQ(quad.value() - previous_midnight, 86400 * kTicksPerSecond);
              }
              previous_midnight = quad.value();
              first_day = false;
            }
          }
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------------------
// Quadword -> time vector

TEST(QuadToVector, WholeSecondsTowardZero) {
  struct Row {
    const char* zone;
    std::int64_t quad;
    Vec vec;
  };
  // The distance from kOffset is divided toward zero. One tick before 1970 is -1 / 10000000 = 0
  // and still reads as 1970; a full second before gives -1 and 23:59:59. At INT64_MIN the distance
  // itself does not fit in 64 bits, so a plain subtraction of kOffset would overflow; the row
  // demands the true year -27369.
  const Row rows[] = {
      {"UTC", kOffset, {1970, 1, 1, 0, 0, 0, 0}},
      {"UTC", kOffset - 1, {1970, 1, 1, 0, 0, 0, 0}},  // one tick before 1970
      {"UTC", kOffset + kTicksPerSecond - 1, {1970, 1, 1, 0, 0, 0, 0}},
      {"UTC", kOffset + kTicksPerSecond, {1970, 1, 1, 0, 0, 1, 0}},
      {"UTC", kOffset - kTicksPerSecond, {1969, 12, 31, 23, 59, 59, 0}},
      {"UTC", kOffset - kTicksPerSecond - 1, {1969, 12, 31, 23, 59, 59, 0}},
      {"UTC", kOffset - kTicksPerSecond + 1, {1970, 1, 1, 0, 0, 0, 0}},
      {"UTC", 46218274590351730 + 9999999, {2005, 5, 3, 14, 5, 9, 0}},
      {"UTC", 0, {1858, 11, 17, 5, 7, 30, 0}},  // 05:07:29.9648270, toward zero
      {"UTC", INT64_MAX, {31086, 7, 31, 7, 55, 35, 0}},
      {"UTC", INT64_MIN, {-27369, 3, 6, 2, 19, 25, 0}},
      {"UTC", INT64_MIN + 1, {-27369, 3, 6, 2, 19, 25, 0}},
      {"Europe/Berlin", kOffset, {1970, 1, 1, 1, 0, 0, 0}},
      {"Europe/Berlin", 46218274590351730, {2005, 5, 3, 16, 5, 9, 0}},
      {"Europe/Berlin", 46112359500351730, {2005, 1, 1, 1, 0, 0, 0}},
      {"Asia/Kolkata", kOffset - 1, {1970, 1, 1, 5, 30, 0, 0}},
      {"Asia/Kolkata", kOffset - kTicksPerSecond - 1, {1970, 1, 1, 5, 29, 59, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.zone) + " " + std::to_string(row.quad));
    ScopedTZ tz(row.zone);
    QuadBox in(row.quad);
    // No row expects a 99, so an element the function leaves alone, such as the last one, is
    // noticed.
    VecBox out(static_cast<short>(99));
    EXPECT_EQ(TIME_unix_quad2tvec(out.data(), in.quad()), 0);
    EXPECT_EQ(out.vec(), row.vec);
    EXPECT_EQ(out.elements[7], VecBox::kGuard);
    EXPECT_EQ(in.value(), row.quad);
  }
}

TEST(QuadToVector, NullIsTheCurrentLocalTime) {
  for (const char* zone : kZones) {
    SCOPED_TRACE(zone);
    ScopedTZ tz(zone);
    // The clock is read before and after the call and the result must lie between, both ends
    // included. Whole seconds are enough as bounds, because the vector carries no fraction.
    const std::time_t before = now_seconds();
    VecBox out(static_cast<short>(99));
    ASSERT_EQ(TIME_unix_quad2tvec(out.data(), nullptr), 0);
    const std::time_t after = now_seconds();
    QuadBox back;
    TIME_unix_tvec2quad(out.data(), back.quad());
    EXPECT_GE(back.value(), quad_of_unix(before));
    EXPECT_LE(back.value(), quad_of_unix(after));
    EXPECT_EQ(out.elements[6], 0);
  }
}

// ---------------------------------------------------------------------------------------
// Clock

TEST(UnixQuad, CurrentTimeInMicroseconds) {
  const std::int64_t before = now_quad();
  QuadBox quad;
  ASSERT_EQ(TIME_unixquad(quad.quad()), 0);
  const std::int64_t after = now_quad();
  EXPECT_GE(quad.value(), before);
  EXPECT_LE(quad.value(), after);
  // The clock gives microseconds, and neither kOffset nor a whole second leaves a remainder when
  // divided by 10, so the last decimal digit stays 0.
  EXPECT_EQ(quad.value() % 10, 0);
  EXPECT_TRUE(quad.guard_intact());

  // Through a vector the microseconds are dropped.
  ScopedTZ tz("Asia/Kolkata");
  VecBox vec(static_cast<short>(0));
  ASSERT_EQ(TIME_unix_quad2tvec(vec.data(), quad.quad()), 0);
  QuadBox back;
  TIME_unix_tvec2quad(vec.data(), back.quad());
  // The expected value is the quadword less its part of a second: a fraction of 0.25 s would take
  // off 2500000 ticks.
  EXPECT_EQ(back.value(), quad.value() - (quad.value() - kOffset) % kTicksPerSecond);
}

// ---------------------------------------------------------------------------------------
// Time string -> quadword

TEST(TimeStringToQuad, FixedQuadwords) {
  struct Row {
    const char* zone;
    const char* text;
    std::int64_t quad;
  };
  // The fraction ".250" leaves no trace in the quadword. Between the first two rows lie
  // 507090000000 ticks, which is 50709 s or 14:05:09.
  const Row rows[] = {
      {"UTC", "2005.123:14:05:09.250", 46218274590351730},
      {"UTC", "2005.123", 46217767500351730},
      {"UTC", "2005", 46084711500351730},  // month 0, day 0: 2004-11-30
      {"UTC", "2005.1", 46112359500351730},
      {"Europe/Berlin", "2005.123:14:05:09.250", 46218202590351730},
      {"Europe/Berlin", "2005.001", 46112323500351730},
      {"Asia/Kolkata", "2005.123:14:05:09.250", 46218076590351730},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.zone) + " \"" + row.text + "\"");
    ScopedTZ tz(row.zone);
    std::vector<char> text = heap_text(row.text);
    QuadBox out;
    TIME_tzabe2quad_c(text.data(), out.quad());
    EXPECT_EQ(out.value(), row.quad);
    EXPECT_TRUE(out.guard_intact());
  }
}

// Fields read by number from fixed positions, each only when the text reaches it; the
// expected local time is carried by mktime.
// A text and the local time its quadword must name.
struct TextRow {
  const char* text;
  int year, month, day, hour, minute, second;
};

// Runs every row through `reader` in every zone: the quadword names the row's local time,
// the 8 bytes after it are untouched and the text is unchanged.
template <std::size_t N>
void expect_text_rows(void (*reader)(char*, int*), const TextRow (&rows)[N]) {
  for (const char* zone : kZones) {
    ScopedTZ tz(zone);
    for (const TextRow& row : rows) {
      SCOPED_TRACE(std::string(zone) + " \"" + row.text + "\"");
      std::vector<char> text = heap_text(row.text);
      QuadBox out;
      reader(text.data(), out.quad());
      EXPECT_EQ(out.value(), quad_of_unix(reference::stamps::mktime_of(
                                 row.year, row.month, row.day, row.hour, row.minute, row.second)));
      EXPECT_TRUE(out.guard_intact());
      EXPECT_STREQ(text.data(), row.text);
    }
  }
}

TEST(TimeStringToQuad, FieldsByPosition) {
  // A field is read when the text reaches its first character, so "2005.12" is day 12 and
  // "2005.123:1" is hour 1. Day 433 is December 99 and carries to 9 March 2006; day 434 is
  // December 100, whose third digit pushes the stamp past 14 characters. Hour 25, minute 61 and
  // second 61 carry to 02:02:01 on the next day.
  const TextRow rows[] = {
      {"2005.123:14:05:09.250", 2005, 5, 3, 14, 5, 9},
      {"2005.123:14:05:09", 2005, 5, 3, 14, 5, 9},
      {"2005.123:14:05:09.999junk", 2005, 5, 3, 14, 5, 9},
      {"2005/123 14-05-09", 2005, 5, 3, 14, 5, 9},  // separators are not checked
      // Shortened: a number is not completed by position.
      {"2005.123:14:05", 2005, 5, 3, 14, 5, 0},
      {"2005.123:14:05:", 2005, 5, 3, 14, 5, 0},
      {"2005.123:14:5", 2005, 5, 3, 14, 5, 0},
      {"2005.123:14", 2005, 5, 3, 14, 0, 0},
      {"2005.123:1", 2005, 5, 3, 1, 0, 0},
      {"2005.123:", 2005, 5, 3, 0, 0, 0},
      {"2005.123", 2005, 5, 3, 0, 0, 0},
      {"2005.12", 2005, 1, 12, 0, 0, 0},
      {"2005.1", 2005, 1, 1, 0, 0, 0},
      {"2005.", 2005, 0, 0, 0, 0, 0},
      {"2005", 2005, 0, 0, 0, 0, 0},
      {"20", 1999, 11, 30, 0, 0, 0},  // year "  20" in the stamp reads as 2000
      // Padded fields.
      {"2005.  7: 4: 5: 6", 2005, 1, 7, 4, 5, 6},
      {" 2005.123", 2004, 12, 31, 0, 0, 0},  // positions stay: the day is read from ".12"
      // Day of the year.
      {"2005.031", 2005, 1, 31, 0, 0, 0},
      {"2005.032", 2005, 2, 1, 0, 0, 0},
      {"2005.059", 2005, 2, 28, 0, 0, 0},
      {"2005.060", 2005, 3, 1, 0, 0, 0},
      {"2004.060", 2004, 2, 29, 0, 0, 0},
      {"2005.365", 2005, 12, 31, 0, 0, 0},
      {"2004.366", 2004, 12, 31, 0, 0, 0},
      {"2005.366", 2006, 1, 1, 0, 0, 0},
      {"2005.400", 2006, 2, 4, 0, 0, 0},
      {"2005.433", 2006, 3, 9, 0, 0, 0},
      {"2005.434", 2005, 12, 10, 0, 0, 0},  // December 100 is cut to "...121000000"
      // Day of the year below 1 or without a number: that day of January.
      {"2005.000", 2004, 12, 31, 0, 0, 0},
      {"2005.abc", 2004, 12, 31, 0, 0, 0},
      {"2005.-05", 2004, 12, 26, 0, 0, 0},
      {"2004.000:12", 2003, 12, 31, 12, 0, 0},
      // Out-of-range and unreadable time fields.
      {"2005.123:25:61:61", 2005, 5, 4, 2, 2, 1},
      {"2005.123:-1:00:00", 2005, 5, 2, 23, 0, 0},
      {"2005.123:xx:05:09", 2005, 5, 3, 0, 5, 9},
      {"2005.123:14:05:60", 2005, 5, 3, 14, 6, 0},
  };
  expect_text_rows(TIME_tzabe2quad_c, rows);
}

// A year field without a number is year 0, whatever the stamp then makes of it.
TEST(TimeStringToQuad, YearWithoutNumberIsYearZero) {
  ScopedTZ tz("UTC");
  // The two results are compared with each other and not with a fixed number: a year of 0 is
  // padded with blanks in the stamp, and a scan that skips them takes the digits behind it into
  // the year.
  const char* pairs[][2] = {{"abcd.123:14:05:09", "0000.123:14:05:09"}, {"x", "0"}};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair[0]);
    std::vector<char> odd = heap_text(pair[0]);
    std::vector<char> zero = heap_text(pair[1]);
    QuadBox odd_quad, zero_quad;
    TIME_tzabe2quad_c(odd.data(), odd_quad.quad());
    TIME_tzabe2quad_c(zero.data(), zero_quad.quad());
    EXPECT_EQ(odd_quad.value(), zero_quad.value());
  }
}

// ---------------------------------------------------------------------------------------
// TPIPE stamp -> quadword

TEST(StampToQuad, FieldsByWidth) {
  // Blanks may pad a field. A missing field is 0, which becomes 1 for month and day but stays 0
  // for the time, and a field without a number ends the reading: after "2005XX" nothing more is
  // taken. Digits behind the seconds are ignored.
  const TextRow rows[] = {
      {"20050503140509", 2005, 5, 3, 14, 5, 9},
      {"20050503140509123", 2005, 5, 3, 14, 5, 9},
      {"2005 5 3 14 5 9", 2005, 5, 3, 14, 5, 9},
      {"200505031405", 2005, 5, 3, 14, 5, 0},
      {"2005050314050", 2005, 5, 3, 14, 5, 0},
      // Month and day of 0, or missing, become 1.
      {"20050000000000", 2005, 1, 1, 0, 0, 0},
      {"2005", 2005, 1, 1, 0, 0, 0},
      {"2005XX03140509", 2005, 1, 1, 0, 0, 0},
      {"20050500140509", 2005, 5, 1, 14, 5, 9},
      // Other fields carry.
      {"20051232000000", 2006, 1, 1, 0, 0, 0},
      {"20051301000000", 2006, 1, 1, 0, 0, 0},
      {"20050503240000", 2005, 5, 4, 0, 0, 0},
      {"20050503235960", 2005, 5, 4, 0, 0, 0},
  };
  expect_text_rows(TIME_tpipe2quad_c, rows);
  // The rows above take their expected value from mktime; this fixed quadword ties the result to
  // an absolute number. The stamp is an array because the reader wants a writable char*.
  ScopedTZ tz("UTC");
  char stamp[] = "20050503140509";
  QuadBox out;
  TIME_tpipe2quad_c(stamp, out.quad());
  EXPECT_EQ(out.value(), 46218274590351730);
}

TEST(TextToQuad, NullIsNowWithMicroseconds) {
  ScopedTZ tz("Europe/Berlin");
  // Both readers share one signature and one rule for null. The bounds are in microseconds and do
  // not depend on the zone, since a quadword counts from a UTC instant, so a result shifted by
  // Berlin's offset would fall outside them.
  for (auto* reader : {&TIME_tzabe2quad_c, &TIME_tpipe2quad_c}) {
    const std::int64_t before = now_quad();
    QuadBox out;
    reader(nullptr, out.quad());
    const std::int64_t after = now_quad();
    EXPECT_GE(out.value(), before);
    EXPECT_LE(out.value(), after);
    EXPECT_TRUE(out.guard_intact());
  }
}

// ---------------------------------------------------------------------------------------
// Quadword -> time string and TPIPE stamp

TEST(QuadToText, LocalTexts) {
  struct Row {
    const char* zone;
    std::int64_t quad;
    const char* time_string;
    const char* stamp;
  };
  // Milliseconds are always 000, even 9999999 ticks into a second. The year is padded with zeros
  // in the time string and with a blank in the stamp: "0999" against " 999", one day before year
  // 1000. Years of more than four characters widen both texts.
  const Row rows[] = {
      {"UTC", 46218274590351730, "2005.123:14:05:09.000", "20050503140509"},
      {"UTC", 46218274590351730 + 9999999, "2005.123:14:05:09.000", "20050503140509"},
      {"UTC", 46084711500351730, "2004.335:00:00:00.000", "20041130000000"},
      {"UTC", 46111495500351730, "2004.366:00:00:00.000", "20041231000000"},
      {"UTC", quad_of_unix(1136073600), "2006.001:00:00:00.000", "20060101000000"},
      {"UTC", kOffset - 1, "1970.001:00:00:00.000", "19700101000000"},
      {"UTC", kOffset - kTicksPerSecond, "1969.365:23:59:59.000", "19691231235959"},
      {"UTC", 0, "1858.321:05:07:30.000", "18581117050730"},
      {"UTC", -271036120499648270, "0999.365:00:00:00.000", " 9991231000000"},
      {"UTC", INT64_MAX, "31086.212:07:55:35.000", "310860731075535"},
      {"UTC", INT64_MIN, "-27369.065:02:19:25.000", "-273690306021925"},
      {"Europe/Berlin", 46218274590351730, "2005.123:16:05:09.000", "20050503160509"},
      {"Europe/Berlin", 46112359500351730, "2005.001:01:00:00.000", "20050101010000"},
      {"Asia/Kolkata", 46218274590351730, "2005.123:19:35:09.000", "20050503193509"},
      {"Asia/Kolkata", kOffset - 1, "1970.001:05:30:00.000", "19700101053000"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.zone) + " " + std::to_string(row.quad));
    ScopedTZ tz(row.zone);
    QuadBox in(row.quad);
    const char* time_string = TIME_quad2tzabe_c(in.quad());
    ASSERT_NE(time_string, nullptr);
    EXPECT_STREQ(time_string, row.time_string);
    EXPECT_STREQ(TIME_quad2tpipe_c(in.quad()), row.stamp);
    EXPECT_EQ(in.value(), row.quad);
  }
}

// Each text function returns its own buffer, the same address on every call, and each
// thread has its own.
TEST(QuadToText, OneBufferPerFunctionAndThread) {
  ScopedTZ tz("UTC");
  QuadBox first(46218274590351730);
  QuadBox second(kOffset);
  using Writer = char* (*)(int*);
  const Writer writers[] = {&TIME_quad2tzabe_c, &TIME_quad2tpipe_c};
  for (Writer write : writers) {
    char* a = write(first.quad());
    // The text is copied at once, because the next call of the same function overwrites the buffer
    // that a points to.
    const std::string first_text = a;
    char* b = write(second.quad());
    EXPECT_EQ(a, b);
    EXPECT_NE(std::string(b), first_text);

    // Puts the first text back, so that a write by the other thread into this buffer would be seen
    // afterwards.
    a = write(first.quad());
    char* other = nullptr;
    std::string other_text;
    std::thread([&] {
      other = write(second.quad());
      // Copied inside the thread, as its buffer ends with it. After the join the pointer is only
      // compared, not read; both buffers existed at the same time, so their addresses must differ.
      other_text = other;
    }).join();
    EXPECT_NE(other, a);
    EXPECT_STREQ(a, first_text.c_str());
    // This call overwrites the buffer behind a, so it has to come after the check that the thread
    // left a's text alone.
    EXPECT_EQ(other_text, std::string(write(second.quad())));
  }
}

TEST(QuadToText, NullIsTheCurrentLocalTime) {
  for (const char* zone : kZones) {
    SCOPED_TRACE(zone);
    ScopedTZ tz(zone);
    const std::time_t before = now_seconds();
    const std::string stamp = TIME_quad2tpipe_c(nullptr);
    const char* time_string = TIME_quad2tzabe_c(nullptr);
    const std::time_t after = now_seconds();
    ASSERT_NE(time_string, nullptr);
    // One flag per text: the two calls may fall on different sides of a second's change, so each
    // text is matched on its own against the seconds from before to after.
    bool stamp_matched = false, string_matched = false;
    for (std::time_t t = before; t <= after; ++t) {
      reference::vms::QuadReading want;
      ASSERT_TRUE(reference::vms::localtime_quad(quad_of_unix(t), &want));
      stamp_matched = stamp_matched || stamp == want.stamp;
      string_matched = string_matched || want.time_string == time_string;
    }
    EXPECT_TRUE(stamp_matched) << stamp;
    EXPECT_TRUE(string_matched) << time_string;
  }
}

// ---------------------------------------------------------------------------------------
// VMS delta time

TEST(VmsDeltaTime, Texts) {
  // A value that no row expects, so a rejected text that still wrote to the output is noticed.
  constexpr time_t kUntouched = 424242;
  struct Row {
    const char* text;
    bool accepted;
    time_t seconds;
  };
  // Three colons mean a day count in front: "1:2:3:4" is 86400 + 7200 + 180 + 4. A sign applies to
  // the days only. 24855 days are the last whole count whose seconds fit in an int; the next rows
  // need 64 bits, while the count itself must stay in the int range. Hours end at 23, but a second
  // of 60 is accepted.
  const Row rows[] = {
      {"10:20:30", true, 37230},
      {"2:10:20:30", true, 210030},
      {"1:2:3", true, 3723},
      {"10:20:30.50", true, 37230},
      {"10:20:30 and more", true, 37230},
      {"00:00:60", true, 60},
      {"23:59:59", true, 86399},
      {"1:2:3:4", true, 86400 + 7384},
      {"-1:00:00:00", true, -86400},
      {"abc:01:02:03", true, 3723},
      {":01:02:03", true, 3723},
      {" +3:00:00:01", true, 259201},
      {"24855:00:00:00", true, 2147472000},
      // The day count in 64 bits: beyond the int range of seconds.
      {"24856:00:00:00", true, 2147558400},
      {"-24856:00:00:00", true, -2147558400},
      {"2147483647:23:59:59", true, 185542587187199},
      {"-2147483648:00:00:00", true, -185542587187200},
      // Not accepted.
      {"2147483648:00:00:00", false, 0},
      {"-2147483649:00:00:00", false, 0},
      {"99999999999999999999:00:00:00", false, 0},
      {"10:20", false, 0},
      {"1 10:20:30", false, 0},
      {"24:00:00", false, 0},
      {"1:24:00:00", false, 0},
      {"10:60:00", false, 0},
      {"10:20:", false, 0},
      {"1:10:20:", false, 0},
      {"1:2:3:4:5", false, 0},
      {"102030", false, 0},
      {"", false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("\"") + row.text + "\"");
    const std::vector<char> text = heap_text(row.text);
    time_t out = kUntouched;
    const int status = TIME_vms_delta_2_time_t(text.data(), &out);
    if (row.accepted) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(out, row.seconds);
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(out, kUntouched);
    }
  }
}

// ---------------------------------------------------------------------------------------
// VMS absolute time

TEST(VmsAbsoluteTime, DatedTexts) {
  constexpr time_t kUntouched = 424242;
  // Status 1 covers two cases that differ in the output: a rejected text leaves it alone, while an
  // instant of -1 is stored.
  enum Outcome { kAccepted, kRejected, kNoTime };  // kNoTime: mktime gave -1
  struct Row {
    const char* zone;
    const char* text;
    Outcome outcome;
    time_t value;
  };
  // The day of the year must be 1 to 366. Thus 366 is accepted in 2005 and carries to 1 January
  // 2006, while 000 and 367 are rejected, unlike in the quadword reader, which carries day 0 back
  // to 31 December. A text with a dot is read as dated, so "14:05:09.5" fails although its clock
  // is valid.
  const Row rows[] = {
      {"UTC", "2005.123:14:05:09.250", kAccepted, 1115129109},
      {"UTC", "2005.123:14:05:09", kAccepted, 1115129109},
      {"UTC", "1970.001:00:00:00", kAccepted, 0},
      {"UTC", "2005.031:00:00:00", kAccepted, 1107129600},
      {"UTC", "2005.032:00:00:00", kAccepted, 1107216000},
      {"UTC", "2004.060:00:00:00", kAccepted, 1078012800},
      {"UTC", "2005.060:00:00:00", kAccepted, 1109635200},
      {"UTC", "2004.366:00:00:00", kAccepted, 1104451200},
      {"UTC", "2005.366:00:00:00", kAccepted, 1136073600},
      {"UTC", "2005.365:23:59:60", kAccepted, 1136073600},
      {"UTC", "1969.365:23:59:59", kNoTime, -1},
      {"UTC", "2005.000:00:00:00", kRejected, 0},
      {"UTC", "2005.367:00:00:00", kRejected, 0},
      {"UTC", "2005.123:14:05", kRejected, 0},
      {"UTC", "2005.123 14:05:09", kRejected, 0},
      {"UTC", "2005.123:24:00:00", kRejected, 0},
      {"UTC", "14:05:09.5", kRejected, 0},
      {"UTC", "2005.", kRejected, 0},
      {"Europe/Berlin", "2005.123:14:05:09", kAccepted, 1115121909},
      {"Europe/Berlin", "2005.001:00:00:00", kAccepted, 1104534000},
      {"Asia/Kolkata", "2005.123:14:05:09", kAccepted, 1115109309},
      {"Asia/Kolkata", "1970.001:05:30:00", kAccepted, 0},
      {"Asia/Kolkata", "1970.001:05:29:59", kNoTime, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.zone) + " \"" + row.text + "\"");
    ScopedTZ tz(row.zone);
    const std::vector<char> text = heap_text(row.text);
    time_t out = kUntouched;
    const int status = TIME_vms_absolut_2_time_t(text.data(), &out);
    EXPECT_EQ(status, row.outcome == kAccepted ? 0 : 1);
    // The -1 of the kNoTime rows is expected here through row.value.
    EXPECT_EQ(out, row.outcome == kRejected ? kUntouched : row.value);
  }
}

// A time of day alone is taken on today's local date (zones without daylight-saving time,
// so that today's flag does not matter).
TEST(VmsAbsoluteTime, TimeOfDayIsToday) {
  struct Row {
    const char* zone;
    long utc_offset;
  };
  const Row zones[] = {{"UTC", 0}, {"Asia/Kolkata", 19800}};
  for (const Row& zone : zones) {
    SCOPED_TRACE(zone.zone);
    ScopedTZ tz(zone.zone);
    const std::time_t before = std::time(nullptr);
    time_t out = 0;
    ASSERT_EQ(TIME_vms_absolut_2_time_t("14:05:09", &out), 0);
    const std::time_t after = std::time(nullptr);
    // Shifts to local time, drops the part of the day, adds 14:05:09 (50709 s) and shifts back. In
    // Kolkata the day therefore begins at 18:30 UTC of the day before.
    auto at_today = [&](std::time_t t) {
      const std::time_t local = t + zone.utc_offset;
      return local - local % 86400 + 50709 - zone.utc_offset;
    };
    // The date may change between the two clock readings, so the result may belong to either day.
    EXPECT_TRUE(out == at_today(before) || out == at_today(after)) << out;

    time_t untouched = 424242;
    EXPECT_EQ(TIME_vms_absolut_2_time_t("24:00:00", &untouched), 1);
    EXPECT_EQ(TIME_vms_absolut_2_time_t("", &untouched), 1);
    EXPECT_EQ(TIME_vms_absolut_2_time_t("14:05", &untouched), 1);
    // One check after the three calls is enough: a value written by one of them would still be
    // there.
    EXPECT_EQ(untouched, 424242);
  }
}

}  // namespace
