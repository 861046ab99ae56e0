// Core: time-string parser, formatter, seconds since 1980 and the current time.
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "reference/notation.h"
#include "time_pkg.h"
#include "time_utils_pkg.h"

namespace {

using reference::kJul1980;
// Accepted texts give values of about 209 billion and more, so this negative number can only mean
// that the output was not written.
constexpr double kSentinel = -12345.0;

// Parses `text` through a writable copy that is checked unchanged afterwards.
int parse(const std::string& text, double* jul) {
  // The parser takes a non-const pointer, so it gets a copy and the original stays available for
  // the comparison. The status is 0 for an accepted text and 1 for a rejected one.
  std::string copy = text;
  const int status = time_str_2_jul(copy.data(), jul);
  EXPECT_EQ(copy, text) << "the parser changed its input";
  return status;
}

std::string format_jul(double jul) {
  char out[32];
  // With the whole buffer filled, the byte after the 22 belonging to a time string must still be Z
  // after the call. A single extra byte written there would show.
  std::memset(out, 'Z', sizeof out);
  EXPECT_EQ(time_jul_2_str(&jul, out), 0);
  EXPECT_EQ(out[21], '\0');
  EXPECT_EQ(out[22], 'Z') << "wrote past the 22 bytes of a time string";
  return out;
}

std::string format_secs(double seconds) {
  char out[22];
  EXPECT_EQ(time_dbl_2_str(&seconds, out), 0);
  return out;
}

}  // namespace

TEST(MonthTable, ExportedValues) {
  // The first index is 1 for leap years. The second is the number of full months gone by, and the
  // entry counts their days: index 2 stands for January and February, 59 days or 60.
  EXPECT_EQ(imonth[0][1], 31);
  EXPECT_EQ(imonth[0][2], 59);
  EXPECT_EQ(imonth[1][2], 60);
  EXPECT_EQ(imonth[0][11], 334);
  EXPECT_EQ(imonth[1][11], 335);
  // From March on, the leap day puts the leap row exactly one ahead, so a wrong entry in either
  // row breaks the step.
  for (int m = 3; m < 12; ++m)
    EXPECT_EQ(imonth[1][m], imonth[0][m] + 1) << m;
}

TEST(TimeStrToJul, AcceptedTexts) {
  struct Case {
    const char* text;
    const char* same_as;  // the full text it must equal
    double jul;           // or, when same_as is null, the expected value
  };
  // A short text is completed from the tail of .001:00:00:00.000, character by character. So
  // 2005.1 takes the last two characters of 001 and becomes day 101, not day 1, and 2005.12
  // becomes day 121. Number fields are read as far as they make sense: 1x3 gives 1, and 6.e01 is
  // 60 seconds, which carries into the next minute.
  const Case cases[] = {
      {"2005.123:14:05:09.250", nullptr, 211981889109.25},
      {"1980.001:00:00:00.000", nullptr, kJul1980},
      {"1980", nullptr, kJul1980},
      {"1911.347:20:45:52.000", nullptr, kJul1980 - 2147483648.0},
      {"2048.019:03:14:07.000", nullptr, kJul1980 + 2147483647.0},
      {"2000.001:12:00:00.000", nullptr, 211813488000.0},
      // completion by position
      {"2005.1", "2005.101:00:00:00.000", 0},
      {"2005.12", "2005.121:00:00:00.000", 0},
      {"2005.123:1", "2005.123:10:00:00.000", 0},
      {"2005.123:14:5", "2005.123:14:50:00.000", 0},
      {"2005.123:14:05", "2005.123:14:05:00.000", 0},
      // reading stops at the first blank and after 21 characters
      {"2005.123 12:00:00", "2005.123:00:00:00.000", 0},
      {"2005.123:14:05:09.2501234", "2005.123:14:05:09.250", 0},
      // day 366 of a common year, hour 24 and second 60 carry
      {"2005.366:00:00:00.000", "2006.001:00:00:00.000", 0},
      {"2005.123:24:00:00.000", "2005.124:00:00:00.000", 0},
      {"2005.123:23:59:60.000", "2005.124:00:00:00.000", 0},
      {"2004.366:00:00:00.000", nullptr, 2453370.5 * 86400.0},  // 31 December 2004
      // leap years
      {"2004.060", "2004.060:00:00:00.000", 0},
      {"2000.060:12:00:00.000", nullptr, 211813488000.0 + 59 * 86400.0},
      // lenient fields
      {"2005.+12:00:00:00.000", "2005.012:00:00:00.000", 0},
      {"2005.1x3:00:00:00.000", "2005.001:00:00:00.000", 0},
      {"1911.35::00:00:00.000", nullptr, 2419071.5 * 86400.0},  // day 35 of 1911, below the bound
      {"2005.123:14:05:06.e01", "2005.123:14:06:00.000", 0},
      {"2005.123:14:05:\t9.250", "2005.123:14:05:09.250", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double jul = kSentinel;
    ASSERT_EQ(parse(c.text, &jul), 0);
    double expected = c.jul;
    if (c.same_as != nullptr) {
      // The full text goes through the same parser, so these rows prove only that the two texts
      // are equal. The rows with a number tie the parser to absolute values.
      ASSERT_EQ(parse(c.same_as, &expected), 0);
    }
    EXPECT_EQ(jul, expected);
  }
}

TEST(TimeStrToJul, LeapYearsDecideTheYearsLength) {
  // Day 366 of a common year is day 1 of the next; in a leap year it is the day before.
  const struct {
    int year;
    bool leap;
  } cases[] = {{2004, true},  {2000, true},  {1912, true}, {2005, false},
               {1999, false}, {2047, false}, {1980, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.year);
    // In 2005 both texts name the same midnight and the difference is 0. In 2004 day 366 is 31
    // December, one day earlier. The only century year inside the parser's span is 2000, which is
    // a leap year.
    double day366 = 0, next_year = 0;
    ASSERT_EQ(parse(std::to_string(c.year) + ".366", &day366), 0);
    ASSERT_EQ(parse(std::to_string(c.year + 1) + ".001", &next_year), 0);
    EXPECT_EQ(next_year - day366, c.leap ? 86400.0 : 0.0);
    EXPECT_EQ(format_jul(day366), c.leap ? std::to_string(c.year) + ".366:00:00:00.000"
                                         : std::to_string(c.year + 1) + ".001:00:00:00.000");
  }
}

TEST(TimeStrToJul, RejectedTextsLeaveOutputUnwritten) {
  // The limits are those of a 32-bit count of seconds around 1980: -2147483648 falls on 20:45:52
  // of day 347 of 1911, and 2147483647 on 03:14:07 of day 19 of 2048. A millisecond beyond either
  // is refused. Second 60 and hour 24 are allowed only as exact ends, so 60.001 fails, and day 367
  // fails where day 366 of a common year would carry.
  const char* const cases[] = {
      "1911.347:20:45:51.999",  // one millisecond below the lower bound
      "2048.019:03:14:07.001",  // one millisecond above the upper bound
      "1910.365:00:00:00.000",
      "2049.001:00:00:00.000",
      "",
      " 2005.123:14:05:09.250",  // a leading blank leaves only the template
      "2005.123\n",              // a line end is no stop: wrong separator at 8
      "2005-123:14:05:09.250",
      "2005.123-14:05:09.250",
      "2005.123:14-05:09.250",
      "2005.123:14:05-09.250",
      "2005.123:14:05:09,250",
      "2005.367:00:00:00.000",
      "2005.000:00:00:00.000",
      "2005.123:25:00:00.000",
      "2005.123:14:60:00.000",
      "2005.123:23:59:60.001",
      "2005.-12:00:00:00.000",
      "2005.123:xx:00:00.000",  // field without a number
      "2005.123:14:05:.x.000",
      "19x5.123:14:05:09.250",  // year reads as 19
      "2005.123:14:05:99.000",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    double jul = kSentinel;
    EXPECT_EQ(parse(text, &jul), 1);
    EXPECT_EQ(jul, kSentinel);
  }
}

TEST(TimeStrToJul, SecondsIgnoreTheProgramsLocale) {
  // A program that sets a locale with a decimal comma still reads "09.250" as 9.25.
  const char* const candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
  const char* chosen = nullptr;
  for (const char* name : candidates) {
    // setlocale returns null for a locale that is not installed and changes nothing then. The
    // first success is already in force when the loop ends.
    if (std::setlocale(LC_NUMERIC, name) != nullptr) {
      chosen = name;
      break;
    }
  }
  if (chosen == nullptr) GTEST_SKIP() << "no locale with a decimal comma is installed";
  // Plain digits, and a sign that sends the seconds through the general reader.
  for (const char* text : {"2005.123:14:05:09.250", "2005.123:14:05:+9.250"}) {
    SCOPED_TRACE(text);
    double jul = 0;
    // The checks here are EXPECT and not ASSERT, because an early return would skip the reset
    // below. A reader that followed the locale would stop at the point and give 9 seconds instead
    // of 9.25.
    EXPECT_EQ(parse(text, &jul), 0);
    EXPECT_EQ(jul, 211981889109.25);
  }
  // The locale belongs to the whole process, so it has to be put back before other tests run.
  std::setlocale(LC_NUMERIC, "C");
}

TEST(TimeJulToStr, Examples) {
  const struct {
    double jul;
    const char* text;
  } cases[] = {
      {kJul1980, "1980.001:00:00:00.000"},
      {211981889109.25, "2005.123:14:05:09.250"},
      {213329776447.0, "2048.019:03:14:07.000"},
      {209034809152.0, "1911.347:20:45:52.000"},
      {211813488000.0, "2000.001:12:00:00.000"},
      {kJul1980 + 0.0004, "1980.001:00:00:00.000"},
      {kJul1980 + 0.0006, "1980.001:00:00:00.001"},
      {kJul1980 + 0.9994, "1980.001:00:00:00.999"},
      {kJul1980 + 0.9996, "1980.001:00:00:01.000"},
      {kJul1980 + 86399.9996, "1980.002:00:00:00.000"},
      {2299159.5 * 86400.0, "1582.277:00:00:00.000"},  // 4 October 1582, Julian calendar
      {2299160.5 * 86400.0, "1582.288:00:00:00.000"},  // 15 October 1582
      {1721423.5 * 86400.0, "0001.001:00:00:00.000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(format_jul(c.jul), c.text);
  }
}

TEST(TimeJulToStr, RoundingCarryStopsAtTheYear) {
  const struct {
    const char* last_ms;
    const char* expected;
  } cases[] = {
      {"2005.365:23:59:59.999", "2005.366:00:00:00.000"},
      {"2004.366:23:59:59.999", "2004.367:00:00:00.000"},
      {"1999.365:23:59:59.999", "1999.366:00:00:00.000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last_ms);
    double jul = 0;
    ASSERT_EQ(parse(c.last_ms, &jul), 0);
    EXPECT_EQ(format_jul(jul), c.last_ms);
    // Adding 0.0006 s to .999 gives .9996, which rounds to a full second and starts the carry.
    EXPECT_EQ(format_jul(jul + 0.0006), c.expected);
  }
}

TEST(TimeJulToStr, UnprintableValuesKeepTheLayout) {
  const double cases[] = {
      std::numeric_limits<double>::quiet_NaN(),
      std::numeric_limits<double>::infinity(),
      -std::numeric_limits<double>::infinity(),
      1e300,
      -1e300,
      5373484.5 * 86400.0,        // 10000-01-01
      1721057.5 * 86400.0 - 1.0,  // before year 0
      -86400.0,
  };
  for (double jul : cases) {
    SCOPED_TRACE(jul);
    const std::string text = format_jul(jul);
    // The stars keep the separators and the length of 21 characters, so code that picks fields by
    // position still works. The parser refuses the text, so such a value cannot come back as an
    // instant.
    EXPECT_EQ(text, "****.***:**:**:**.***");
    double back = kSentinel;
    EXPECT_EQ(parse(text, &back), 1);
  }
  // The edges of the printable span still print.
  EXPECT_EQ(format_jul(5373484.5 * 86400.0 - 1.0), "9999.365:23:59:59.000");
  // The lower edge belongs to the span and prints as year 0000; one second earlier gives stars.
  // The upper edge, the start of year 10000, does not belong to it.
  EXPECT_EQ(format_jul(1721057.5 * 86400.0), "0000.001:00:00:00.000");
}

// Every whole second of the int range formats and reads back to itself; here on a stride
// that also visits every day boundary (the full sweep is a long test).
TEST(TimeJulToStr, RoundTripOfWholeSecondsStrided) {
  char text[22];
  double back = 0;
  // An ASSERT inside a lambda leaves only the lambda, so after a failure the loops go on with the
  // next second.
  auto check = [&](long long n) {
    double jul = kJul1980 + static_cast<double>(n);
    time_jul_2_str(&jul, text);
    ASSERT_EQ(time_str_2_jul(text, &back), 0) << n << " " << text;
    ASSERT_EQ(back, jul) << n << " " << text;
  };
  // The counter is wider than int because the last step goes past INT_MAX. The stride shares no
  // factor with 86400, so successive samples move through the times of day. It visits about
  // 542,000 seconds.
  for (long long n = INT_MIN; n <= INT_MAX; n += 7919)
    check(n);
  // Day boundaries: 00:00:00 and 23:59:59 of every day, and the two ends.
  const long long first_midnight = -2147483648LL + (86400 - 75152);  // 1911.348:00:00:00
  for (long long n = first_midnight; n <= INT_MAX; n += 86400) {
    check(n);
    check(n - 1);
  }
  check(INT_MIN);
  // The stride starts at INT_MIN but ends 2617 seconds short of INT_MAX, so the upper end needs
  // its own call.
  check(INT_MAX);
}

TEST(SecondsSince1980, Conversions) {
  double out = 0;
  double in = 0.0;
  EXPECT_EQ(time_dbl_2_jul(&in, &out), 0);
  EXPECT_EQ(out, kJul1980);
  in = kJul1980;
  EXPECT_EQ(time_jul_2_dbl(&in, &out), 0);
  EXPECT_EQ(out, 0.0);
  int whole = 86400;
  EXPECT_EQ(time_int_2_jul(&whole, &out), 0);
  EXPECT_EQ(out, kJul1980 + 86400.0);
}

TEST(SecondsSince1980, TruncationToInt) {
  const struct {
    double seconds;
    int expected;
  } cases[] = {
      {-0.5, 0},
      {-1.5, -1},
      {1.999, 1},
      {2147483647.9, INT_MAX},
      {-2147483648.9, INT_MIN},
      {1e12, INT_MAX},
      {-1e12, INT_MIN},
      {std::numeric_limits<double>::infinity(), INT_MAX},
      {-std::numeric_limits<double>::infinity(), INT_MIN},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    // Near 2e11 a double has steps of about 0.00003 s, fine enough for 1.999 to stay below 2 after
    // the shift.
    double jul = kJul1980 + c.seconds;
    // 7 is not among the expected results, so an unwritten output is noticed.
    int out = 7;
    EXPECT_EQ(time_jul_2_int(&jul, &out), 0);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(SecondsSince1980, FromTimeStrings) {
  const struct {
    const char* text;
    double seconds;
    int whole;
  } cases[] = {
      {"2005.123:14:05:09.250", 799596309.25, 799596309},
      {"2048.019:03:14:07.000", 2147483647.0, INT_MAX},
      {"1911.347:20:45:52.000", -2147483648.0, INT_MIN},
      {"1979.365:23:59:59.500", -0.5, 0},
      {"1979.365:23:59:58.500", -1.5, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    double seconds = kSentinel;
    int whole = 7;
    EXPECT_EQ(time_str_2_dbl(text.data(), &seconds), 0);
    EXPECT_EQ(seconds, c.seconds);
    EXPECT_EQ(time_str_2_int(text.data(), &whole), 0);
    EXPECT_EQ(whole, c.whole);
  }
  // A text the parser refuses must be refused here as well, with status 1 and with both outputs
  // unwritten.
  std::string rejected = "2048.019:03:14:07.001";
  double seconds = kSentinel;
  int whole = 7;
  EXPECT_EQ(time_str_2_dbl(rejected.data(), &seconds), 1);
  EXPECT_EQ(time_str_2_int(rejected.data(), &whole), 1);
  EXPECT_EQ(seconds, kSentinel);
  EXPECT_EQ(whole, 7);
}

TEST(SecondsSince1980, ToTimeStrings) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0.5, "1980.001:00:00:00.500"},
      {-0.0004, "1979.366:00:00:00.000"},  // the carry stops at the year
      {-0.0006, "1979.365:23:59:59.999"},
      {31622400.0, "1981.001:00:00:00.000"},
      {799596309.25, "2005.123:14:05:09.250"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(format_secs(c.seconds), c.text);
  }
  const struct {
    int seconds;
    const char* text;
  } whole_cases[] = {
      {0, "1980.001:00:00:00.000"},
      {INT_MAX, "2048.019:03:14:07.000"},
      {INT_MIN, "1911.347:20:45:52.000"},
      {799596309, "2005.123:14:05:09.000"},
  };
  for (const auto& c : whole_cases) {
    SCOPED_TRACE(c.text);
    char out[22];
    int seconds = c.seconds;
    EXPECT_EQ(time_int_2_str(&seconds, out), 0);
    EXPECT_STREQ(out, c.text);
  }
}

TEST(CurrentTime, AllFormsAgreeWithTheClock) {
  // Two readings of the clock enclose the four calls. Each form may see a different second, so
  // each is checked against the bounds and not against the others.
  const std::time_t before = std::time(nullptr);
  char text[32];
  std::memset(text, 'Z', sizeof text);
  ASSERT_EQ(time_current_str(text), 0);
  double jul = 0, seconds = 0;
  int whole = 0;
  ASSERT_EQ(time_current_jul(&jul), 0);
  ASSERT_EQ(time_current_dbl(&seconds), 0);
  ASSERT_EQ(time_current_int(&whole), 0);
  const std::time_t after = std::time(nullptr);

  EXPECT_EQ(std::strlen(text), 21u);
  EXPECT_EQ(text[22], 'Z');
  EXPECT_EQ(std::string(text + 17), ".000");
  // atoi stops at the decimal point, so this reads just the two digits of the seconds.
  EXPECT_LE(std::atoi(text + 15), 59);
  double parsed = 0;
  ASSERT_EQ(parse(text, &parsed), 0);
  const double unix_jul = reference::kJul1970;  // Unix time 0
  // Unix time has no zone, so these bounds also show that the current-time text is in UTC, unlike
  // the compact local time of TIME_get_YYYYDDDHHMMSS_c.
  for (double value : {parsed, jul}) {
    EXPECT_GE(value, unix_jul + static_cast<double>(before));
    EXPECT_LE(value, unix_jul + static_cast<double>(after));
    EXPECT_EQ(value, std::floor(value));
  }
  // The counts since 1980 are moved back to Julian seconds, so all forms are held to the same two
  // bounds.
  EXPECT_GE(seconds + kJul1980, unix_jul + static_cast<double>(before));
  EXPECT_LE(seconds + kJul1980, unix_jul + static_cast<double>(after));
  EXPECT_GE(static_cast<double>(whole) + kJul1980, unix_jul + static_cast<double>(before));
  EXPECT_LE(static_cast<double>(whole) + kJul1980, unix_jul + static_cast<double>(after));
}
