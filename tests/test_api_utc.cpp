// The C++ interface (timepkg.hpp) on the notations without a zone or in UTC: its strict
// readers, its writers and their spans, the round trip of every such notation, the
// durations, and agreement with the legacy functions wherever both read a text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "time_pkg.h"
#include "time_utils_pkg.h"
#include "timepkg.hpp"

namespace {

using timepkg::errc;
using timepkg::instant;
using timepkg::notation;

// The test's own constants and calendar, so that a wrong one in the library shows.
constexpr std::int64_t kTicksPerSecond = 10000000;
// A quadword is an instant's tick count plus this number, both in units of 100 ns. For kSample,
// 11151291092500000 + 35066983500351730 = 46218274592851730. Quadword 0 therefore falls on
// 1858-11-17 at 05:07:29.9648270 and not on midnight, which the reader's rows below expect.
constexpr std::int64_t kQuadOffset = 35066983500351730;
// Julian seconds at the start of 1970: day 2440587.5 times 86400. The value is whole, so a double
// holds it exactly and subtracting it adds no error of its own.
constexpr double kJulianSecs1970 = 210866760000.0;

// Days from 1970-01-01 to a date of the Gregorian calendar, extended backwards without a gap,
// negative before 1970. It does not check its arguments: month and day must be valid, since an
// impossible date would give the number of some other day.
constexpr long long days_from_civil(long long y, long long m, long long d) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day comes last. No later month's offset then depends on whether the year is a leap year.
  y -= m <= 2;
  // Division truncates toward zero, so a negative year is first lowered by 399 to make the
  // quotient a floor. Year -1 gives -400 / 400 = -1, which keeps yoe within 0 to 399. The tests
  // need this for year -1 and for the Julian epoch in -4713.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  // The factor 153 / 5 spreads the 31- and 30-day months from March on. January is month 10 of
  // such a year: (153 * 10 + 2) / 5 = 306 days lie before it.
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Each 400-year era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
  // Check for 1970-01-01: era 4 gives 584388, doe is 135080, the sum is 719468 and the result 0.
  return era * 146097 + doe - 719468;
}

// Builds an expected instant from UTC fields without the library's own calendar. The ticks are
// always added forward, also before 1970: the instant 0.6 ms before 1980 is written as 23:59:59 of
// the last day of 1979 plus 9994000 ticks.
instant at(long long y, int mo, int d, int h = 0, int mi = 0, int s = 0, std::int64_t ticks = 0) {
  // The LL factors widen the products to 64 bits, and the sum stays in whole seconds until the
  // return line scales it to ticks. Leap seconds do not exist in this count: each day has 86400
  // seconds.
  const long long seconds = days_from_civil(y, mo, d) * 86400 + h * 3600LL + mi * 60LL + s;
  return instant(timepkg::ticks(seconds * kTicksPerSecond + ticks));
}

// The tests compare plain tick counts, so a failed comparison prints two integers that can be
// subtracted by hand.
std::int64_t ticks_of(instant t) { return t.time_since_epoch().count(); }

// Text for a failure message. It tests the result before it dereferences it, because operator* on
// an error ends the program in a debug build.
std::string shown(const timepkg::result<instant>& r) {
  if (!r) return "error: " + std::string(r.error().message());
  return std::to_string(ticks_of(*r));
}

// 1115129109.25 s after 1970, or day 123 of 2005. The quarter second is exact in binary, so this
// instant can also be compared for equality as a double of Julian seconds.
constexpr instant kSample = instant(timepkg::ticks(11151291092500000));  // 2005-05-03 14:05:09.25

// ---- the vocabulary ----------------------------------------------------------------------

TEST(ApiResult, EveryAccessorIsDefinedInBothStates) {
  // The good state must answer error() too, with the code none and an empty message. The table
  // tests below depend on this, as they ask for the error code before they know whether the read
  // succeeded.
  const timepkg::result<instant> good = timepkg::parse(notation::unix_seconds, "1.5");
  ASSERT_TRUE(good.has_value());
  EXPECT_TRUE(static_cast<bool>(good));
  EXPECT_EQ(good.error().code(), errc::none);
  EXPECT_EQ(good.error().message(), "");
  EXPECT_EQ(ticks_of(good.value()), 15000000);

  // The same number with one letter after it: the reader must refuse the whole text and not return
  // the 1.5 it could read up to there.
  const timepkg::result<instant> bad = timepkg::parse(notation::unix_seconds, "1.5x");
  EXPECT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().code(), errc::malformed);
#ifdef NDEBUG
  // With NDEBUG defined, dereferencing an error yields a default instant, 0 ticks. Without it the
  // program stops with a message, so the two kinds of build need different checks here.
  EXPECT_EQ(ticks_of(*bad), 0) << "operator* gives the default value";
#else
  // EXPECT_DEATH runs the statement in a child process, so the abort does not end the test run.
  // Its second argument is a regular expression, hence the escaped star.
  EXPECT_DEATH((void)ticks_of(*bad), "operator\\* of a timepkg::result that holds an error");
  // The first instant lies far before year 0 and has no ISO 8601 text, which makes this an easy
  // source of an error result for operator->.
  const auto text = timepkg::format(notation::iso8601, instant::min());
  EXPECT_DEATH((void)text->c_str(), "operator-> of a timepkg::result that holds an error");
#endif
  // The fallback must come back unchanged; kSample differs from the default of 0 ticks, so a
  // default returned by mistake would show.
  EXPECT_EQ(ticks_of(bad.value_or(kSample)), ticks_of(kSample));
  try {
    (void)bad.value();
    // Reached only if value() returns normally. Without this line a missing exception would let
    // the test pass.
    ADD_FAILURE() << "value() of an error did not throw";
  } catch (const timepkg::bad_result_access& e) {
    // The exception carries the same error as the result it came from, so a caller that catches it
    // can still say why the text was refused.
    EXPECT_EQ(e.error().message(), "expected a decimal number");
  }
}

TEST(ApiText, HoldsWhatFormatWrote) {
  const timepkg::result<timepkg::text> t = timepkg::format(notation::week, kSample);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->view(), "2005/05/02 to 2005/05/08");
  // size() leaves out the terminating null, and c_str() must have one at exactly that place. This
  // matters wherever a text is handed to a C function, as the duration tests do.
  EXPECT_EQ(t->size(), std::strlen(t->c_str()));
  EXPECT_TRUE(*t == "2005/05/02 to 2005/05/08");
  // A default text must also be a valid empty C string, not one with an undefined first character.
  const timepkg::text empty;
  EXPECT_TRUE(empty.empty());
  EXPECT_STREQ(empty.c_str(), "");
}

TEST(ApiNotations, NamesRoundTripAndUnknownNamesAreErrors) {
  // Walking all_notations means a newly listed notation is covered without a change here. It must
  // have a name that is not empty and that leads back to the same enumerator, so no two notations
  // can share a name.
  for (notation n : timepkg::all_notations) {
    const std::string name(timepkg::notation_name(n));
    SCOPED_TRACE(name);
    ASSERT_FALSE(name.empty());
    const auto back = timepkg::notation_named(name);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, n);
  }
  // Names match exactly: the empty name, another letter case and a trailing blank are refused. The
  // last one shows that an enumerator's spelling is not necessarily the name that notation_named
  // takes.
  for (const char* name : {"", "nosuch", "TPIPE", "tpipe ", "time_string"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(timepkg::notation_named(name).error().code(), errc::unknown_notation);
  }
  // A value outside the enumeration gives an empty name, so a notation cast from an unchecked
  // number is still defined here.
  EXPECT_EQ(timepkg::notation_name(static_cast<notation>(200)), "");
}

// Three independent properties decide how a notation may be used: whether a zone matters, whether
// parse or parse_duration has a reader for it, and whether it holds a length of time. A readable
// of false does not mean unreadable for durations: vms_delta has false here, yet parse_duration
// reads it.
TEST(ApiNotations, KindsAndZones) {
  struct Row {
    notation n;
    timepkg::zone_use zone;
    bool readable;
    bool duration;
  };
  const Row rows[] = {
      {notation::time_string, timepkg::zone_use::utc, true, false},
      {notation::tpipe, timepkg::zone_use::local, true, false},
      {notation::quadword, timepkg::zone_use::none, true, false},
      {notation::weekday, timepkg::zone_use::utc, false, false},
      {notation::week, timepkg::zone_use::utc, false, false},
      {notation::iso8601_offset, timepkg::zone_use::local, true, false},
      {notation::vms_delta, timepkg::zone_use::none, false, true},
      {notation::blackboard_delta, timepkg::zone_use::none, false, true},
      {notation::local_weekday, timepkg::zone_use::local, false, false},
      {notation::local_week, timepkg::zone_use::local, false, false},
      {notation::seconds, timepkg::zone_use::none, false, true},
  };
  // The trace adds the notation's name to each failure, as the checks alone would show only
  // enumerator and bool values.
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(timepkg::notation_name(row.n)));
    EXPECT_EQ(timepkg::zone_of(row.n), row.zone);
    EXPECT_EQ(timepkg::is_readable(row.n), row.readable);
    EXPECT_EQ(timepkg::is_duration(row.n), row.duration);
  }
}

// ---- strict readers ----------------------------------------------------------------------

struct ReadRow {
  // Printed through SCOPED_TRACE when a row fails; it takes no part in the check.
  const char* label;
  notation n;
  const char* text;
  errc code;            // errc::none: read as `expected`
  // Searched for with find, so any stretch of the message will do. An empty string is found in
  // every message, which leaves only the code tested for that row.
  const char* message;  // a part of the error's message
  // Compared only when code is none. Rows that expect a refusal leave it as {}, which is the start
  // of 1970.
  instant expected;
};

// Shortens the rows; it is the same value that error().code() gives for a successful read.
constexpr errc kOk = errc::none;

// Three kinds of refusal are kept apart: malformed for a text of the wrong shape,
// field_out_of_range for a right shape with an impossible value, and outside_span for a valid time
// that the notation or the tick count cannot hold. A change that moves a text from one kind to
// another fails here even if the text is still refused.
TEST(ApiRead, AcceptsEachFormAndSaysWhyItRefusesOne) {
  // Decimals finer than a tick are rounded to the nearest one, halves away from zero. So
  // .123456789 s becomes 1234568 ticks, .999999950 s carries into the next day, and -1.00000005 s
  // becomes -10000001 ticks, written below as 23:59:58 plus 9999999 ticks. An offset is subtracted
  // to reach UTC: 16:05:09.25+02:00 is 14:05:09.25. For iso8601 the year is checked after that
  // step, so a text of year 0 can be refused for its offset, while iso8601_offset accepts the same
  // text.
  const ReadRow rows[] = {
      // time strings, whole and cut after a field
      {"time string", notation::time_string, "2005.123:14:05:09.250", kOk, "", kSample},
      {"cut after the day", notation::time_string, "2005.123", kOk, "", at(2005, 5, 3)},
      {"cut after the hour", notation::time_string, "2005.123:14", kOk, "", at(2005, 5, 3, 14)},
      {"tenths",
       notation::time_string,
       "2005.123:14:05:09.2",
       errc::malformed,
       "the milliseconds have 3 digits",
       {}},
      {"hundredths",
       notation::time_string,
       "2005.123:14:05:09.25",
       errc::malformed,
       "the milliseconds have 3 digits",
       {}},
      {"whole seconds", notation::time_string, "2005.123:14:05:09", kOk, "",
       at(2005, 5, 3, 14, 5, 9)},
      {"year alone", notation::time_string, "1980", kOk, "", at(1980, 1, 1)},
      {"day 366 of a leap year", notation::time_string, "2004.366", kOk, "", at(2004, 12, 31)},
      {"last instant", notation::time_string, "9999.365:23:59:59.999", kOk, "",
       at(9999, 12, 31, 23, 59, 59, 9990000)},
      {"Gregorian start", notation::time_string, "1582.288", kOk, "", at(1582, 10, 15)},
      {"day before the Gregorian start",
       notation::time_string,
       "1582.287",
       errc::outside_span,
       "calendar dates start at 1582-10-15",
       {}},
      {"letter",
       notation::time_string,
       "2005.1x3",
       errc::malformed,
       "expected a time string YYYY.DDD:HH:MM:SS.sss",
       {}},
      {"cut inside a field",
       notation::time_string,
       "2005.1",
       errc::malformed,
       "ends after a whole field",
       {}},
      {"four decimals",
       notation::time_string,
       "2005.123:14:05:09.2501",
       errc::malformed,
       "longer than a time string",
       {}},
      {"empty", notation::time_string, "", errc::malformed, "expected a time string", {}},
      {"blank before", notation::time_string, " 2005.123", errc::malformed, "expected", {}},
      {"blank after", notation::time_string, "2005.123 ", errc::malformed, "", {}},
      {"day 366 of a common year",
       notation::time_string,
       "2005.366",
       errc::field_out_of_range,
       "day of the year must be 001-365 (366 in a leap year)",
       {}},
      {"day 000",
       notation::time_string,
       "2005.000",
       errc::field_out_of_range,
       "day of the year",
       {}},
      {"hour 24",
       notation::time_string,
       "2005.123:24",
       errc::field_out_of_range,
       "hour must be 00-23",
       {}},
      {"minute 60",
       notation::time_string,
       "2005.123:14:60",
       errc::field_out_of_range,
       "minute must be 00-59",
       {}},
      {"second 60",
       notation::time_string,
       "2005.123:23:59:60",
       errc::field_out_of_range,
       "second must be 00-59",
       {}},
      // compact strings and the colon form
      {"compact", notation::compact, "2005123140509", kOk, "", at(2005, 5, 3, 14, 5, 9)},
      {"compact minute 60",
       notation::compact,
       "2005123146009",
       errc::field_out_of_range,
       "minute must be 00-59",
       {}},
      {"compact day 366 of 2005",
       notation::compact,
       "2005366120000",
       errc::field_out_of_range,
       "001-365 (366 in a leap year)",
       {}},
      {"compact of 12 digits",
       notation::compact,
       "200512314050",
       errc::malformed,
       "expected 13 digits YYYYDDDHHMMSS",
       {}},
      {"colon form", notation::colon, "2005:123:14:05:09", kOk, "", at(2005, 5, 3, 14, 5, 9)},
      {"colon form with a point",
       notation::colon,
       "2005:123:14:05.09",
       errc::malformed,
       "expected YYYY:DDD:HH:MM:SS",
       {}},
      // dates
      {"compact date", notation::yyyymmdd, "20050503", kOk, "", at(2005, 5, 3)},
      {"29 February", notation::yyyymmdd, "20040229", kOk, "", at(2004, 2, 29)},
      {"29 February of 1900",
       notation::yyyymmdd,
       "19000229",
       errc::field_out_of_range,
       "day of the month out of range",
       {}},
      {"month 13",
       notation::yyyymmdd,
       "20051301",
       errc::field_out_of_range,
       "month must be 01-12",
       {}},
      {"month 00", notation::slash_date, "2005/00/10", errc::field_out_of_range, "month", {}},
      {"slash date", notation::slash_date, "2005/05/03", kOk, "", at(2005, 5, 3)},
      {"slash date with dashes",
       notation::slash_date,
       "2005-05-03",
       errc::malformed,
       "expected YYYY/MM/DD",
       {}},
      // ISO 8601
      {"ISO 8601", notation::iso8601, "2005-05-03T14:05:09.25Z", kOk, "", kSample},
      {"ISO 8601, 7 decimals", notation::iso8601, "2005-05-03T14:05:09.0000001Z", kOk, "",
       at(2005, 5, 3, 14, 5, 9, 1)},
      {"ISO 8601, year 0", notation::iso8601, "0000-01-01T00:00:00Z", kOk, "", at(0, 1, 1)},
      {"ISO 8601, 8 decimals, rounded down", notation::iso8601, "2005-05-03T14:05:09.00000004Z",
       kOk, "", at(2005, 5, 3, 14, 5, 9)},
      {"ISO 8601, 8 decimals, half up", notation::iso8601, "2005-05-03T14:05:09.00000005Z", kOk, "",
       at(2005, 5, 3, 14, 5, 9, 1)},
      {"ISO 8601, 9 decimals", notation::iso8601, "2005-05-03T14:05:09.123456789Z", kOk, "",
       at(2005, 5, 3, 14, 5, 9, 1234568)},
      {"ISO 8601, 9 decimals up to the next day", notation::iso8601,
       "2005-12-31T23:59:59.999999950Z", kOk, "", at(2006, 1, 1)},
      {"ISO 8601, 10 decimals",
       notation::iso8601,
       "2005-05-03T14:05:09.1234567891Z",
       errc::malformed,
       "1 to 9 decimals",
       {}},
      {"ISO 8601, comma decimals", notation::iso8601, "2005-05-03T14:05:09,25Z", kOk, "", kSample},
      {"ISO 8601, lower-case t and z", notation::iso8601, "2005-05-03t14:05:09.25z", kOk, "",
       kSample},
      {"ISO 8601, no seconds", notation::iso8601, "2005-05-03T14:05Z", kOk, "",
       at(2005, 5, 3, 14, 5)},
      {"ISO 8601, no seconds, an offset", notation::iso8601, "2005-05-03T16:05+02", kOk, "",
       at(2005, 5, 3, 14, 5)},
      {"ISO 8601, decimals without seconds",
       notation::iso8601,
       "2005-05-03T14:05.5Z",
       errc::malformed,
       "expected Z, z or an offset",
       {}},
      {"ISO 8601, offset +hhmm", notation::iso8601, "2005-05-03T16:05:09.25+0200", kOk, "",
       kSample},
      {"ISO 8601, offset -hh", notation::iso8601, "2005-05-03T10:05:09.25-04", kOk, "", kSample},
      {"ISO 8601, offset +hhm",
       notation::iso8601,
       "2005-05-03T16:05:09+020",
       errc::malformed,
       "expected an offset +HH:MM, +HHMM, +HH or +HH:MM:SS",
       {}},
      {"ISO 8601, offset +hh:mmss",
       notation::iso8601,
       "2005-05-03T16:05:09+02:0000",
       errc::malformed,
       "unexpected text after the zone",
       {}},
      {"ISO 8601, point alone",
       notation::iso8601,
       "2005-05-03T14:05:09.Z",
       errc::malformed,
       "1 to 9 decimals",
       {}},
      {"ISO 8601 without Z",
       notation::iso8601,
       "2005-05-03T14:05:09",
       errc::malformed,
       "expected Z, z or an offset +HH:MM, +HHMM or +HH after the time",
       {}},
      {"ISO 8601 UTC with an offset", notation::iso8601, "2005-05-03T16:05:09.25+02:00", kOk, "",
       kSample},
      {"ISO 8601, a blank for the T", notation::iso8601, "2005-05-03 14:05:09.25Z", kOk, "",
       kSample},
      {"ISO 8601, a blank and an offset", notation::iso8601_offset, "2005-05-03 10:05:09.25-04:00",
       kOk, "", kSample},
      {"ISO 8601, two blanks",
       notation::iso8601,
       "2005-05-03  14:05:09Z",
       errc::malformed,
       "expected the time HH:MM:SS or HH:MM",
       {}},
      {"ISO 8601, offset into year -1",
       notation::iso8601,
       "0000-01-01T00:59:59+01:00",
       errc::outside_span,
       "its year lies outside 0000-9999",
       {}},
      {"ISO 8601, offset out of year 9999",
       notation::iso8601,
       "9999-12-31T23:00:00-01:00",
       errc::outside_span,
       "its year lies outside 0000-9999",
       {}},
      {"ISO 8601, offset to the first instant of year 0", notation::iso8601,
       "0000-01-01T01:00:00+01:00", kOk, "", at(0, 1, 1)},
      {"ISO 8601 with an offset, into year -1", notation::iso8601_offset,
       "0000-01-01T00:59:59+01:00", kOk, "", at(-1, 12, 31, 23, 59, 59)},
      {"ISO 8601, lower-case t", notation::iso8601, "2005-05-03t14:05:09Z", kOk, "",
       at(2005, 5, 3, 14, 5, 9)},
      {"ISO 8601 with an offset", notation::iso8601_offset, "2005-05-03T16:05:09.25+02:00", kOk, "",
       kSample},
      {"ISO 8601, negative offset", notation::iso8601_offset, "2005-05-03T10:05:09.25-04:00", kOk,
       "", kSample},
      {"ISO 8601, offset with seconds", notation::iso8601_offset, "1858-11-17T00:53:28+00:53:28",
       kOk, "", at(1858, 11, 17)},
      {"ISO 8601, Z for an offset", notation::iso8601_offset, "2005-05-03T14:05:09.25Z", kOk, "",
       kSample},
      {"ISO 8601, offset hour 24",
       notation::iso8601_offset,
       "2005-05-03T14:05:09+24:00",
       errc::field_out_of_range,
       "offset must be",
       {}},
      {"ISO 8601, offset cut",
       notation::iso8601_offset,
       "2005-05-03T14:05:09+0",
       errc::malformed,
       "expected an offset",
       {}},
      {"ISO 8601, 30 February",
       notation::iso8601,
       "2005-02-30T00:00:00Z",
       errc::field_out_of_range,
       "day of the month",
       {}},
      // numbers
      {"Julian seconds", notation::julian_seconds, "211981889109.25", kOk, "", kSample},
      {"seconds since 1980", notation::seconds_since_1980, "799596309.25", kOk, "", kSample},
      {"negative seconds since 1980", notation::seconds_since_1980, "-0.0006", kOk, "",
       at(1979, 12, 31, 23, 59, 59, 9994000)},
      {"Unix seconds", notation::unix_seconds, "1115129109.25", kOk, "", kSample},
      {"Unix seconds, sign", notation::unix_seconds, "+1.5", kOk, "",
       at(1970, 1, 1, 0, 0, 1, 5000000)},
      {"Unix seconds, point first",
       notation::unix_seconds,
       ".5",
       errc::malformed,
       "a decimal point needs a digit on each side",
       {}},
      {"Unix seconds, point last",
       notation::unix_seconds,
       "211813488000.",
       errc::malformed,
       "a decimal point needs a digit on each side",
       {}},
      {"Unix seconds, negative", notation::unix_seconds, "-1.5", kOk, "",
       at(1969, 12, 31, 23, 59, 58, 5000000)},
      {"8th decimal rounds up", notation::unix_seconds, "1.00000005", kOk, "",
       at(1970, 1, 1, 0, 0, 1, 1)},
      {"8th decimal rounds down", notation::unix_seconds, "1.00000004999999999", kOk, "",
       at(1970, 1, 1, 0, 0, 1, 0)},
      {"half away from zero", notation::unix_seconds, "-1.00000005", kOk, "",
       at(1969, 12, 31, 23, 59, 58, kTicksPerSecond - 1)},
      {"exponent", notation::unix_seconds, "1e9", errc::malformed, "expected a decimal number", {}},
      {"sign alone", notation::unix_seconds, "-", errc::malformed, "expected a decimal number", {}},
      {"25 decimals",
       notation::unix_seconds,
       "1.0000000000000000000000001",
       errc::malformed,
       "more than 24 decimals",
       {}},
      {"beyond a quadword",
       notation::unix_seconds,
       "999999999999",
       errc::outside_span,
       "outside the span of a VMS quadword",
       {}},
      {"far beyond",
       notation::julian_seconds,
       "1000000000000000000000",
       errc::outside_span,
       "outside the span of a VMS quadword",
       {}},
      {"MJD", notation::mjd, "53493.58691262", kOk, "", at(2005, 5, 3, 14, 5, 9, 2503680)},
      {"MJD 0", notation::mjd, "0", kOk, "", at(1858, 11, 17)},
      {"JD", notation::julian_date, "2451545", kOk, "", at(2000, 1, 1, 12)},
      {"JD 0", notation::julian_date, "0", kOk, "", at(-4713, 11, 24, 12)},
      // blackboard times and quadwords
      {"blackboard", notation::blackboard, "495c077f", kOk, "", at(2008, 12, 31, 23, 59, 59)},
      {"blackboard, 0x", notation::blackboard, "0x495c077f", kOk, "", at(2008, 12, 31, 23, 59, 59)},
      {"blackboard, upper case", notation::blackboard, "0X495C077F", kOk, "",
       at(2008, 12, 31, 23, 59, 59)},
      {"blackboard, last", notation::blackboard, "ffffffff", kOk, "", at(2106, 2, 7, 6, 28, 15)},
      {"blackboard of 7 digits",
       notation::blackboard,
       "0x495c077",
       errc::malformed,
       "expected 8 hexadecimal digits",
       {}},
      {"blackboard with a g", notation::blackboard, "495c077g", errc::malformed, "hexadecimal", {}},
      {"quadword", notation::quadword, "46218274592851730", kOk, "", kSample},
      {"quadword 0", notation::quadword, "0", kOk, "", at(1858, 11, 17, 5, 7, 29, 9648270)},
      {"quadword, negative", notation::quadword, "-1", kOk, "",
       at(1858, 11, 17, 5, 7, 29, 9648269)},
      {"quadword beyond 64 bits",
       notation::quadword,
       "9223372036854775808",
       errc::outside_span,
       "outside the 64-bit range of a quadword",
       {}},
      {"quadword before any instant",
       notation::quadword,
       "-9223372036854775808",
       errc::outside_span,
       "has no instant",
       {}},
      {"quadword with a blank",
       notation::quadword,
       "1 2",
       errc::malformed,
       "expected the decimal digits of a quadword",
       {}},
      // what parse does not read
      {"weekday", notation::weekday, "Tuesday", errc::not_readable, "written only", {}},
      {"week", notation::week, "2005/05/02 to 2005/05/08", errc::not_readable, "written only", {}},
      {"a duration", notation::vms_delta, "1:00:00:00", errc::wrong_kind, "parse_duration", {}},
      {"no notation", static_cast<notation>(200), "1", errc::unknown_notation, "", {}},
  };
  for (const ReadRow& row : rows) {
    SCOPED_TRACE(row.label);
    // The zone is fixed to UTC, so no row depends on the time zone of the machine that runs the
    // test.
    const timepkg::result<instant> r = timepkg::parse(row.n, row.text, timepkg::zone::utc());
    // Only an expectation, not an assertion, so one bad row does not hide the rows after it. The
    // text from shown() tells what was read when the codes differ.
    EXPECT_EQ(r.error().code(), row.code) << shown(r);
    if (row.code == kOk) {
      // value_or keeps a row whose read failed from ending the program in a debug build; it then
      // fails as a mismatch against the default instant.
      EXPECT_EQ(ticks_of(r.value_or(instant())), ticks_of(row.expected));
    } else {
      EXPECT_NE(r.error().message().find(row.message), std::string_view::npos) << shown(r);
    }
  }
}

// Two separate options are set together here. With carries, hour 24, second 60 and day 366 of a
// common year move on into the next unit instead of being refused, though only for time strings:
// compact keeps its strict ranges. With legacy_span, instants outside 1911 to 2048 are refused.
TEST(ApiRead, LegacyOptionsCarryAndKeepToTheLegacySpan) {
  timepkg::read_options legacy;
  legacy.carries = true;
  legacy.legacy_span = true;
  // The span's ends are 1980-01-01 minus 2147483648 s and plus 2147483647 s, a signed 32-bit count
  // of seconds. Both ends are included, and one millisecond beyond either is refused. A compact
  // date means midnight, and midnight of 1911-12-13 comes before 20:45:52, so the first date
  // accepted is 1911-12-14. A carried text is judged by where it lands: 2048.018:24:00:00 is
  // midnight of the 19th and still inside.
  const ReadRow rows[] = {
      {"hour 24", notation::time_string, "2005.123:24:00:00", kOk, "", at(2005, 5, 4)},
      {"second 60", notation::time_string, "2005.123:23:59:60", kOk, "", at(2005, 5, 4)},
      {"day 366 of a common year", notation::time_string, "2005.366", kOk, "", at(2006, 1, 1)},
      {"second 60.5",
       notation::time_string,
       "2005.123:23:59:60.5",
       errc::field_out_of_range,
       "seconds must be 00.000-60.000",
       {}},
      {"hour 25",
       notation::time_string,
       "2005.123:25",
       errc::field_out_of_range,
       "hour must be 00-24",
       {}},
      {"day 367",
       notation::time_string,
       "2005.367",
       errc::field_out_of_range,
       "day of the year must be 001-366",
       {}},
      {"first instant", notation::time_string, "1911.347:20:45:52", kOk, "",
       at(1911, 12, 13, 20, 45, 52)},
      {"before the span",
       notation::time_string,
       "1911.347:20:45:51.999",
       errc::outside_span,
       "outside the span 1911.347:20:45:52 to 2048.019:03:14:07 UTC",
       {}},
      {"last instant", notation::time_string, "2048.019:03:14:07", kOk, "",
       at(2048, 1, 19, 3, 14, 7)},
      {"after the span",
       notation::time_string,
       "2048.019:03:14:07.001",
       errc::outside_span,
       "outside the span",
       {}},
      {"carried into the span's end", notation::time_string, "2048.018:24:00:00", kOk, "",
       at(2048, 1, 19)},
      {"compact after the span",
       notation::compact,
       "2049001000000",
       errc::outside_span,
       "outside the span 1911.347",
       {}},
      {"compact date after the span",
       notation::yyyymmdd,
       "20480120",
       errc::outside_span,
       "outside the span 1911-12-14 to 2048-01-19",
       {}},
      {"compact date, first", notation::yyyymmdd, "19111214", kOk, "", at(1911, 12, 14)},
      {"compact date before the span",
       notation::yyyymmdd,
       "19111213",
       errc::outside_span,
       "1911-12-14",
       {}},
      {"compact keeps strict ranges",
       notation::compact,
       "2005123240000",
       errc::field_out_of_range,
       "hour must be 00-23",
       {}},
      {"compact refuses second 60 where no second is inserted",
       notation::compact,
       "2005123235960",
       errc::field_out_of_range,
       "second must be 00-59",
       {}},
      {"local time string, second 60", notation::local_time_string, "2005.123:23:59:60", kOk, "",
       at(2005, 5, 4)},
      {"local time string, second 60.5",
       notation::local_time_string,
       "2005.123:23:59:60.5",
       errc::field_out_of_range,
       "seconds must be 00.000-60.000",
       {}},
  };
  for (const ReadRow& row : rows) {
    SCOPED_TRACE(row.label);
    // The default zone reads the local_time_string rows as UTC, which is why they expect the same
    // instants as the plain time strings.
    const timepkg::result<instant> r = timepkg::parse(row.n, row.text, timepkg::zone(), legacy);
    EXPECT_EQ(r.error().code(), row.code) << shown(r);
    if (row.code == kOk) {
      EXPECT_EQ(ticks_of(*r), ticks_of(row.expected));
    } else {
      EXPECT_NE(r.error().message().find(row.message), std::string_view::npos) << shown(r);
    }
  }
}

// The reader's inline path for plain time strings (taken without options) against the
// general one (taken with them), on texts around every bound the inline path tests.
TEST(ApiRead, PlainTimeStringsReadAsTheGeneralReaderReadsThem) {
  // A fixed seed repeats the same texts in each run, so a failure can be reproduced.
  std::mt19937 random(5);
  // The years lie on both sides of the calendar's start in 1582, at the ends of the four-digit
  // range, and cover the leap rules: 1900 is a common year, 2000 and 2004 are leap years, 2005 is
  // not.
  const int kYears[] = {0, 1581, 1582, 1583, 1900, 2000, 2004, 2005, 9999};
  // Each range reaches past its limit: days 000 and 367, hours 24 and 25, minutes and seconds 60
  // and 61. Half of the hours, minutes and seconds are valid, so one time of day in eight is
  // acceptable as a whole and both outcomes occur often.
  std::uniform_int_distribution<int> year_index(0, 8), day(0, 367), hour(22, 25), minute(58, 61),
      second(58, 61), millis(0, 999);
  for (int i = 0; i < 200000; ++i) {
    char text[32];
    // The order in which the arguments draw their random numbers is up to the compiler. The texts
    // may thus differ between platforms, which does no harm because no expected value is written
    // down.
    std::snprintf(text, sizeof text, "%04d.%03d:%02d:%02d:%02d.%03d", kYears[year_index(random)],
                  day(random), hour(random), minute(random), second(random), millis(random));
    // The two calls differ only in the arguments after the text; leaving them out is what selects
    // the inline path.
    const auto inline_path = timepkg::parse(notation::time_string, text);
    const auto general = timepkg::parse(notation::time_string, text, {}, timepkg::read_options());
    ASSERT_EQ(inline_path.error().code(), general.error().code()) << text;
    ASSERT_EQ(inline_path.error().message(), general.error().message()) << text;
    // The offset is compared as well, so a refusal must be reported for the same place in the text
    // by both paths. Code, message and offset together leave no visible trace of which path ran.
    ASSERT_EQ(inline_path.error().offset(), general.error().offset()) << text;
    ASSERT_EQ(ticks_of(inline_path.value_or(instant())), ticks_of(general.value_or(instant())))
        << text;
  }
}

// ---- writers -----------------------------------------------------------------------------

struct WriteRow {
  // Printed through SCOPED_TRACE when a row fails.
  const char* label;
  notation n;
  instant t;
  const char* expected;  // nullptr: an error whose message holds `message`
  // Left empty in rows that expect a text, where it is not looked at.
  const char* message;
};

// Notations differ in how they drop what they cannot show. Time strings, counts of seconds, day
// numbers and compact strings round to the nearest unit, halves up, while the colon form, the
// dates and blackboard times cut. The span is tested on the result: 9999-12-31 23:59:59.9995 is
// refused as a time string because it rounds into year 10000, yet it still has a slash date.
TEST(ApiFormat, WritesEachNotationAtItsResolutionOrSaysWhyNot) {
  // The ends of the tick count, where a rounding step or an added offset would leave 64 bits. The
  // first instant has a quadword and the last has none, because the offset added is positive.
  const instant kFirstInstant = instant(timepkg::ticks(INT64_MIN));
  const instant kLastInstant = instant(timepkg::ticks(INT64_MAX));
  // Rows with INT64_MIN plus a small number sit at exact limits. Adding 5808 gives
  // -9223372036854770000, the first whole millisecond. The nine decimals of a day number count
  // steps of 864 ticks: from INT64_MIN + 80 the value rounds up to a step inside the span, from
  // INT64_MIN + 79 it rounds down to one below it and has no text. The week row of 1582-10-17, a
  // Sunday, fails because its Monday is the 11th.
  const WriteRow rows[] = {
      {"time string", notation::time_string, kSample, "2005.123:14:05:09.250", ""},
      {"time string rounds half up", notation::time_string, at(2005, 5, 3, 14, 5, 9, 9995000),
       "2005.123:14:05:10.000", ""},
      {"time string rounds down", notation::time_string, at(2005, 5, 3, 14, 5, 9, 9994999),
       "2005.123:14:05:09.999", ""},
      {"time string carries into the year", notation::time_string,
       at(2005, 12, 31, 23, 59, 59, 9999999), "2006.001:00:00:00.000", ""},
      {"time string, 1582-10-15", notation::time_string, at(1582, 10, 15), "1582.288:00:00:00.000",
       ""},
      {"time string before it", notation::time_string, at(1582, 10, 14, 23, 59, 59), nullptr,
       "calendar dates start at 1582-10-15"},
      {"time string of year 10000", notation::time_string, at(10000, 1, 1), nullptr,
       "its year lies outside 0000-9999"},
      {"time string of the last half ms", notation::time_string,
       at(9999, 12, 31, 23, 59, 59, 9995000), nullptr, "its year lies outside 0000-9999"},
      {"time string of the first instant", notation::time_string, kFirstInstant, nullptr,
       "its year lies outside 0000-9999"},
      {"compact rounds to the second", notation::compact, at(2005, 5, 3, 14, 5, 9, 5000000),
       "2005123140510", ""},
      {"compact below 1000", notation::compact, at(999, 12, 31), nullptr,
       "its year lies outside 1000-9999"},
      {"colon form cuts", notation::colon, at(2005, 5, 3, 14, 5, 9, 9999999), "2005:123:14:05:09",
       ""},
      {"compact date", notation::yyyymmdd, kSample, "20050503", ""},
      {"slash date", notation::slash_date, kSample, "2005/05/03", ""},
      {"slash date, last day", notation::slash_date, at(9999, 12, 31, 23, 59, 59, 9999999),
       "9999/12/31", ""},
      {"compact date before 1582-10-15", notation::yyyymmdd, at(1582, 10, 14), nullptr,
       "calendar dates start at 1582-10-15"},
      {"weekday", notation::weekday, kSample, "Tuesday", ""},
      {"weekday of 1970-01-01", notation::weekday, at(1970, 1, 1), "Thursday", ""},
      {"week", notation::week, kSample, "2005/05/02 to 2005/05/08", ""},
      {"week of a Sunday", notation::week, at(2005, 5, 8, 23), "2005/05/02 to 2005/05/08", ""},
      {"week of a Monday", notation::week, at(2005, 5, 9), "2005/05/09 to 2005/05/15", ""},
      {"week ending past 9999", notation::week, at(9999, 12, 31), nullptr,
       "its year lies outside 0000-9999"},
      {"week starting before 1582-10-15", notation::week, at(1582, 10, 17), nullptr,
       "calendar dates start at 1582-10-15"},
      {"ISO 8601, whole second", notation::iso8601, at(2005, 5, 3, 14, 5, 9),
       "2005-05-03T14:05:09Z", ""},
      {"ISO 8601, milliseconds", notation::iso8601, kSample, "2005-05-03T14:05:09.250Z", ""},
      {"ISO 8601, ticks", notation::iso8601, at(2005, 5, 3, 14, 5, 9, 1234567),
       "2005-05-03T14:05:09.1234567Z", ""},
      {"ISO 8601, year 0", notation::iso8601, at(0, 1, 1), "0000-01-01T00:00:00Z", ""},
      {"ISO 8601, year -1", notation::iso8601, at(-1, 12, 31), nullptr,
       "its year lies outside 0000-9999"},
      {"Julian seconds", notation::julian_seconds, kSample, "211981889109.250", ""},
      {"Julian seconds, half ms", notation::julian_seconds, at(1970, 1, 1, 0, 0, 0, 5000),
       "210866760000.001", ""},
      {"seconds since 1980", notation::seconds_since_1980, kSample, "799596309.250", ""},
      {"seconds since 1980, negative", notation::seconds_since_1980,
       at(1979, 12, 31, 23, 59, 59, 7500000), "-0.250", ""},
      {"Unix seconds", notation::unix_seconds, kSample, "1115129109.250", ""},
      {"Unix seconds, negative", notation::unix_seconds, at(1969, 12, 31, 23, 59, 58, 5000000),
       "-1.500", ""},
      {"Unix seconds of the first instant", notation::unix_seconds, kFirstInstant, nullptr,
       "outside the span of a VMS quadword and an instant"},
      {"Unix seconds, first whole millisecond", notation::unix_seconds,
       instant(timepkg::ticks(INT64_MIN + 5808)), "-922337203685.477", ""},
      {"MJD of the first instant", notation::mjd, kFirstInstant, nullptr,
       "outside the span of a VMS quadword and an instant"},
      {"JD rounded below the first instant", notation::julian_date,
       instant(timepkg::ticks(INT64_MIN + 79)), nullptr, "outside the span"},
      {"JD rounded up into the span", notation::julian_date,
       instant(timepkg::ticks(INT64_MIN + 80)), "-8234611.616730064", ""},
      {"MJD", notation::mjd, kSample, "53493.586912616", ""},
      {"JD", notation::julian_date, kSample, "2453494.086912616", ""},
      {"JD before its epoch", notation::julian_date, at(-4713, 11, 24), "-0.500000000", ""},
      {"blackboard", notation::blackboard, kSample, "42778515", ""},
      {"blackboard, first", notation::blackboard, at(1970, 1, 1), "00000000", ""},
      {"blackboard, every hexadecimal letter", notation::blackboard, at(2105, 7, 1, 8, 2, 32),
       "fedcba98", ""},
      {"blackboard, last", notation::blackboard, at(2106, 2, 7, 6, 28, 15), "ffffffff", ""},
      {"blackboard before 1970", notation::blackboard, at(1969, 12, 31, 23, 59, 59, 9999999),
       nullptr, "blackboard times span 1970-01-01 00:00:00 to 2106-02-07 06:28:15 UTC"},
      {"blackboard after 2106", notation::blackboard, at(2106, 2, 7, 6, 28, 16), nullptr,
       "blackboard times span"},
      {"quadword", notation::quadword, kSample, "46218274592851730", ""},
      {"quadword of the first instant", notation::quadword, kFirstInstant, "-9188305053354424078",
       ""},
      {"quadword of the last instant", notation::quadword, kLastInstant, nullptr,
       "outside the span of a VMS quadword"},
      {"a duration", notation::blackboard_delta, kSample, nullptr, "format_duration"},
  };
  for (const WriteRow& row : rows) {
    SCOPED_TRACE(row.label);
    const timepkg::result<timepkg::text> t = timepkg::format(row.n, row.t);
    if (row.expected != nullptr) {
      // An assertion, since the next lines dereference the result. It leaves the whole test, so
      // later rows are not run after such a failure.
      ASSERT_TRUE(t) << t.error().message();
      EXPECT_EQ(t->view(), row.expected);
      EXPECT_EQ(std::strlen(t->c_str()), t->size());
    } else {
      // The streamed part is evaluated only when the assertion fails, that is when t does hold a
      // text. Dereferencing it there is therefore valid.
      ASSERT_FALSE(t) << t->view();
      // The single row with a duration notation is refused for its kind; all other refusals in
      // this table concern the span.
      EXPECT_EQ(t.error().code(),
                row.n == notation::blackboard_delta ? errc::wrong_kind : errc::outside_span);
      EXPECT_NE(t.error().message().find(row.message), std::string_view::npos)
          << t.error().message();
    }
  }
}

// ---- round trips ---------------------------------------------------------------------------

// The instant a notation's text keeps of `t`: rounded (halves up) or cut to its resolution.
std::int64_t at_resolution(notation n, std::int64_t t) {
  // Division truncates toward zero, so a negative remainder needs one unit less to make a floor.
  // With a unit of 10000, -5 gives 0 - 1 = -1 and so -10000, the millisecond that contains it.
  const auto floor_to = [](std::int64_t v, std::int64_t unit) {
    return (v / unit - (v % unit < 0 ? 1 : 0)) * unit;
  };
  switch (n) {
    case notation::time_string:
    case notation::julian_seconds:
    case notation::seconds_since_1980:
    case notation::unix_seconds:
      // A millisecond is 10000 ticks; adding half of it before the floor rounds to the nearest
      // with halves toward the future. -5000 becomes 0 and -5001 becomes -10000.
      return floor_to(t + 5000, 10000);
    case notation::mjd:
    case notation::julian_date:
      // Nine decimals of a day are steps of 86.4 microseconds, or 864 ticks, and 432 is half of
      // that.
      return floor_to(t + 432, 864);
    case notation::compact:
      // The compact form rounds to the second, unlike the colon form, which falls to the default
      // below and is cut.
      return floor_to(t + kTicksPerSecond / 2, kTicksPerSecond);
    case notation::iso8601:
    case notation::quadword:
      // These two keep every tick: ISO 8601 writes up to seven decimals, and a quadword is itself
      // a count of ticks.
      return t;
    case notation::yyyymmdd:
    case notation::slash_date:
      // A date keeps its midnight in UTC. The floor also puts instants before 1970 on their own
      // day and not on the following one.
      return floor_to(t, 86400 * kTicksPerSecond);
    default:
      // Among the notations of the round trip these are the colon form and the blackboard time,
      // both cut to the whole second.
      return floor_to(t, kTicksPerSecond);
  }
}

TEST(ApiRoundTrip, EveryTextWrittenReadsBackAtItsResolution) {
  // Only notations that parse reads back and that need no zone belong here. One added with a
  // resolution other than the second also needs its own case in at_resolution, as the default
  // would quietly expect whole seconds.
  const notation kNotations[] = {
      notation::time_string,
      notation::julian_seconds,
      notation::seconds_since_1980,
      notation::unix_seconds,
      notation::mjd,
      notation::julian_date,
      notation::compact,
      notation::colon,
      notation::yyyymmdd,
      notation::slash_date,
      notation::blackboard,
      notation::quadword,
      notation::iso8601,
  };
  std::mt19937_64 random(20050503);
  // Instants over the whole span, over 1582-10-15 .. 9999, and at the edges of units.
  std::uniform_int_distribution<std::int64_t> anywhere(INT64_MIN, INT64_MAX - kQuadOffset);
  // From the first calendar date up to the last tick of year 9999, so nearly every draw has a text
  // in each notation except blackboard.
  std::uniform_int_distribution<std::int64_t> calendar(ticks_of(at(1582, 10, 15)),
                                                       ticks_of(at(10000, 1, 1)) - 1);
  std::vector<std::int64_t> samples;
  for (int i = 0; i < 20000; ++i) {
    samples.push_back(anywhere(random));
    const std::int64_t t = calendar(random);
    samples.push_back(t);
    // The remainder is taken away first, so the sample lies exactly on a half, where rounding up
    // and rounding down differ. Before 1970 the remainder is negative and the subtraction moves
    // toward 1970, which still ends on a half second.
    samples.push_back(t - t % kTicksPerSecond + kTicksPerSecond / 2);  // a half second
    samples.push_back(t - t % 10000 + 5000);                           // a half millisecond
  }
  for (notation n : kNotations) {
    SCOPED_TRACE(std::string(timepkg::notation_name(n)));
    int written = 0;
    for (std::int64_t t : samples) {
      const auto text = timepkg::format(n, instant(timepkg::ticks(t)));
      // An instant outside a notation's span is skipped, not failed. The count kept below stops a
      // writer that refuses too much from passing unnoticed.
      if (!text) continue;
      ++written;
      const auto back = timepkg::parse(n, text->view());
      ASSERT_TRUE(back) << text->view() << ": " << back.error().message();
      // The text is compared by the instant it reads back as, against a value computed without the
      // library. A writer and a reader with the same wrong rounding would otherwise confirm each
      // other.
      ASSERT_EQ(ticks_of(*back), at_resolution(n, t)) << text->view();
    }
    // Each of the 20000 rounds adds three calendar samples, 60000 in all, and some of the wide
    // draws also fall in years 0 to 9999. Blackboard times cover only 1970 to 2106, so for them it
    // is enough that some were written.
    EXPECT_GT(written, n == notation::blackboard ? 0 : 60000) << "the calendar samples have a text";
  }
}

// ---- agreement with the legacy functions ----------------------------------------------------

// Every text of the strict reader within the legacy reader's span: both give the same
// instant, to the millisecond.
TEST(ApiLegacy, TimeStringsReadAsTheLegacyReaderReadsThem) {
  // The years are those at the two ends of the legacy span, so a few texts fall outside it, and
  // day 366 is drawn for common years as well. The seed is fixed to make failures repeatable.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> year(1911, 2048), day(1, 366), hour(0, 23), minute(0, 59),
      millis(0, 59999);
  std::uniform_int_distribution<int> cut(0, 7);
  // Lengths after the year, day, hour, minute and second, then after one, two and three decimals.
  // Index 7 cuts at 21, the full length, and leaves the text whole.
  const int kLengths[] = {4, 8, 11, 14, 17, 19, 20, 21};
  int compared = 0;
  for (int i = 0; i < 200000; ++i) {
    char text[32];
    // The two calls on millis are separate draws: the first supplies the seconds, 0 to 59, the
    // second the three decimals.
    std::snprintf(text, sizeof text, "%04d.%03d:%02d:%02d:%02d.%03d", year(random), day(random),
                  hour(random), minute(random), millis(random) / 1000, millis(random) % 1000);
    text[kLengths[cut(random)]] = '\0';
    const auto modern = timepkg::parse(notation::time_string, text);
    double jul = 0;
    // The legacy reader reports success with 0 and stores Julian seconds through the pointer; jul
    // is used below only after a success.
    const int legacy = time_str_2_jul(text, &jul);
    if (!modern) {
      // Strictly refused: a day past the year's end, outside the legacy span, or cut after
      // one or two of the three decimals.
      const std::size_t length = std::strlen(text);
      // A refusal is acceptable in three cases only. The day past the year's end is one the legacy
      // reader may carry into the next year, and the texts of 19 or 20 characters are those with
      // one or two decimals.
      EXPECT_TRUE(modern.error().code() == errc::field_out_of_range || legacy != 0 ||
                  (modern.error().code() == errc::malformed && (length == 19 || length == 20)))
          << text;
      continue;
    }
    // Only the span option is set, without carries. This third read then differs from the first by
    // the span alone, and its success must coincide exactly with the legacy reader's.
    timepkg::read_options legacy_span;
    legacy_span.legacy_span = true;
    const bool within = timepkg::parse(notation::time_string, text, {}, legacy_span).has_value();
    ASSERT_EQ(legacy == 0, within) << text << ": the legacy span differs";
    if (!within) continue;
    ++compared;
    // Near 2.1e11 neighbouring doubles are 2^-15 s apart, about 30 microseconds. A millisecond
    // survives that when rounded, a single tick would not, so the comparison is made in whole
    // milliseconds.
    const long long legacy_millis = std::llround((jul - kJulianSecs1970) * 1000.0);
    ASSERT_EQ(ticks_of(*modern), legacy_millis * 10000) << text;
  }
  // Six of the eight lengths are valid in the strict reader, so around 150000 texts should be
  // compared. The limit catches a change that makes most of them skip the comparison.
  EXPECT_GT(compared, 100000);
}

TEST(ApiLegacy, OtherReadersAgreeWithTheirLegacyPartners) {
  std::mt19937 random(11);
  // The ranges stay inside the legacy span and inside any calendar: no day 366 and no day of the
  // month above 28. Every text is thus valid for both sides, and the assertions below need no
  // exceptions.
  std::uniform_int_distribution<int> year(1912, 2047), day(1, 365), hour(0, 23), sixty(0, 59),
      month(1, 12), day_of_month(1, 28);
  for (int i = 0; i < 20000; ++i) {
    // compact strings through TIME_YYYYDDDHHMMSS_2_str and time_str_2_jul
    char compact[16];
    std::snprintf(compact, sizeof compact, "%04d%03d%02d%02d%02d", year(random), day(random),
                  hour(random), sixty(random), sixty(random));
    time_str_type full;
    // The legacy side needs two steps, first from the compact text to a time string and then to
    // Julian seconds. An error in either one would show in the comparison.
    TIME_YYYYDDDHHMMSS_2_str(compact, full);
    double jul = 0;
    ASSERT_EQ(time_str_2_jul(full, &jul), 0);
    const auto modern = timepkg::parse(notation::compact, compact);
    ASSERT_TRUE(modern) << compact;
    // A compact text holds whole seconds, so rounding the difference to a second removes the rest
    // of the double's error before it is scaled to ticks.
    EXPECT_EQ(ticks_of(*modern), std::llround(jul - kJulianSecs1970) * kTicksPerSecond) << compact;

    // compact dates through TIME_mmdd_2_jul, which also gives the weekday
    char date[16];
    std::snprintf(date, sizeof date, "%04d%02d%02d", year(random), month(random),
                  day_of_month(random));
    double midnight = 0;
    // One call gives two results: the return value is the weekday, with 0 for Sunday as the table
    // below indexes it, and the Julian seconds of midnight go through the pointer.
    const int weekday = TIME_mmdd_2_jul(date, &midnight);
    const auto read_date = timepkg::parse(notation::yyyymmdd, date);
    ASSERT_TRUE(read_date) << date;
    EXPECT_EQ(ticks_of(*read_date), std::llround(midnight - kJulianSecs1970) * kTicksPerSecond);
    static const char* const kNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                         "Thursday", "Friday", "Saturday"};
    // This joins the two libraries: the weekday that format writes for the date it read must carry
    // the name of the legacy weekday number.
    EXPECT_EQ(timepkg::format(notation::weekday, *read_date)->view(), kNames[weekday]) << date;

    // blackboard times: TIME_tzabe_to_BB_int of the time string written for the instant
    const std::uint32_t seconds = static_cast<std::uint32_t>(random());
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08x", seconds);
    const auto bb = timepkg::parse(notation::blackboard, hex);
    ASSERT_TRUE(bb);
    // The drawn count is itself the expected Unix second. For example 495c077f is 1230767999, the
    // last second of 2008.
    EXPECT_EQ(ticks_of(*bb), static_cast<std::int64_t>(seconds) * kTicksPerSecond);
  }
}

// Where the legacy writers write the same notation, the texts are the same.
TEST(ApiLegacy, WritersAgreeWithTheLegacyWriters) {
  std::mt19937_64 random(13);
  // Whole milliseconds only, from the first calendar date to the last millisecond of 9999. The
  // time string's own resolution is then enough, and neither writer has to round a half for it.
  std::uniform_int_distribution<std::int64_t> millis(ticks_of(at(1582, 10, 15)) / 10000,
                                                     ticks_of(at(10000, 1, 1)) / 10000 - 1);
  for (int i = 0; i < 100000; ++i) {
    const instant t = instant(timepkg::ticks(millis(random) * 10000));
    // A variable and not a temporary, because time_jul_2_str takes the address of the value.
    double jul = timepkg::to_julian_seconds(t);
    time_str_type legacy;
    time_jul_2_str(&jul, legacy);
    const auto modern = timepkg::format(notation::time_string, t);
    ASSERT_TRUE(modern);
    ASSERT_EQ(modern->view(), legacy);
    char compact[16];
    // A return of 1 with a first character other than a blank counts as a compact text; other
    // results have nothing to compare. The instants have milliseconds, so equal texts also mean
    // that both writers round to the second alike.
    if (TIME_jul_2_YYYYDDDHHMMSS(jul, compact) == 1 && compact[0] != ' ') {
      const auto modern_compact = timepkg::format(notation::compact, t);
      ASSERT_TRUE(modern_compact) << compact;
      ASSERT_EQ(modern_compact->view(), compact);
    }
  }
}

// ---- typed values --------------------------------------------------------------------------

TEST(ApiValues, QuadwordsAndJulianSeconds) {
  // Both directions are checked against the same written number, so an offset wrong in both of
  // them could not cancel out.
  EXPECT_EQ(*timepkg::to_quadword(kSample), 46218274592851730);
  EXPECT_EQ(ticks_of(*timepkg::from_quadword(46218274592851730)), ticks_of(kSample));
  // The lowest quadword with an instant: taking the offset away gives exactly INT64_MIN. One less
  // would leave the 64-bit range, so the next line expects an error.
  EXPECT_EQ(ticks_of(*timepkg::from_quadword(INT64_MIN + kQuadOffset)), INT64_MIN);
  EXPECT_EQ(timepkg::from_quadword(INT64_MIN + kQuadOffset - 1).error().code(), errc::outside_span);
  // The limit at the other end: here adding the offset gives exactly INT64_MAX, and one tick later
  // there is no quadword.
  EXPECT_EQ(*timepkg::to_quadword(instant(timepkg::ticks(INT64_MAX - kQuadOffset))), INT64_MAX);
  EXPECT_FALSE(timepkg::to_quadword(instant(timepkg::ticks(INT64_MAX - kQuadOffset + 1))));

  // Comparing doubles for equality is valid here because a quarter second is exact in binary and
  // the whole value needs far fewer than 53 bits.
  EXPECT_EQ(timepkg::to_julian_seconds(kSample), 211981889109.25);
  EXPECT_EQ(ticks_of(*timepkg::from_julian_seconds(211981889109.25)), ticks_of(kSample));
  // NaN compares false with any bound, so it needs its own row beside the infinities and the
  // values that are merely too large to convert.
  for (double bad : {double{NAN}, double{INFINITY}, -double{INFINITY}, 1e30, -1e30}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(timepkg::from_julian_seconds(bad).error().code(), errc::outside_span);
  }
  // Every millisecond the legacy reader gives comes back exactly.
  char text[] = "2048.019:03:14:06.999";
  double jul = 0;
  ASSERT_EQ(time_str_2_jul(text, &jul), 0);
  // The double for .999 is off by a few microseconds at most, so the instant may not be a whole
  // millisecond. Writing it as a time string rounds to the nearest one and must restore the text.
  EXPECT_EQ(timepkg::format(notation::time_string, *timepkg::from_julian_seconds(jul))->view(),
            text);
}

// Counts of milliseconds, microseconds and nanoseconds since 1970: read exactly (ns to the
// nearest tick), written cut toward the past, as date +%s%3N, %6N and %N write them.
TEST(ApiValues, UnixCountsBothWays) {
  // Each row is used twice: the ticks must give the text, and the text must give the ticks cut to
  // the unit. The values just before 1970 separate a cut toward the past from a cut toward zero:
  // -5 ticks are -1 ms, and -15 ticks, or -1.5 microseconds, are -2.
  struct Row {
    const char* label;
    notation n;
    std::int64_t ticks;
    const char* text;
  };
  const Row rows[] = {
      {"ms", notation::unix_ms, 11151291092500000, "1115129109250"},
      {"us", notation::unix_us, 11151291092500000, "1115129109250000"},
      {"ns", notation::unix_ns, 11151291092500000, "1115129109250000000"},
      {"ms before 1970, cut", notation::unix_ms, -5, "-1"},
      {"us before 1970, cut", notation::unix_us, -15, "-2"},
      {"ns before 1970", notation::unix_ns, -1, "-100"},
      {"ms of 1970", notation::unix_ms, 0, "0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const auto written = timepkg::format(row.n, instant(timepkg::ticks(row.ticks)));
    ASSERT_TRUE(written) << written.error().message();
    EXPECT_EQ(written->view(), row.text);
    const auto read = timepkg::parse(row.n, row.text);
    ASSERT_TRUE(read);
    // The cut toward the past, read back.
    const std::int64_t unit = row.n == notation::unix_ms   ? 10000
                              : row.n == notation::unix_us ? 10
                                                           : 1;
    // The double remainder makes a floor for negative counts as well. For -5 with a unit of 10000:
    // -5 + 10000 = 9995, and -5 - 9995 = -10000, which is the -1 ms of the text.
    EXPECT_EQ(ticks_of(*read), (row.ticks - ((row.ticks % unit) + unit) % unit));
  }
  // Nanoseconds to the nearest tick, halves away from zero; an explicit sign.
  EXPECT_EQ(ticks_of(*timepkg::parse(notation::unix_ns, "149")), 1);
  EXPECT_EQ(ticks_of(*timepkg::parse(notation::unix_ns, "150")), 2);
  EXPECT_EQ(ticks_of(*timepkg::parse(notation::unix_ns, "-150")), -2);
  EXPECT_EQ(ticks_of(*timepkg::parse(notation::unix_ms, "+1")), 10000);
  // Only a sign and decimal digits are accepted: no fraction, exponent, leading blank or
  // hexadecimal prefix.
  for (const char* bad : {"", "-", "1.5", "1e3", " 1", "0x10"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(timepkg::parse(notation::unix_ms, bad).error().code(), errc::malformed);
  }
  // Scaled by 10000 to ticks, this count no longer fits in 64 bits, although the count itself
  // does. The error must come from the scaled value.
  EXPECT_EQ(timepkg::parse(notation::unix_ms, "922337203685477581").error().code(),
            errc::outside_span);
  EXPECT_EQ(timepkg::parse(notation::unix_ns, "99999999999999999999999999").error().code(),
            errc::outside_span);
  // Counts of more than 19 digits: the first instant's nanoseconds, and leading zeros up to
  // 24 digits.
  EXPECT_EQ(ticks_of(*timepkg::parse(notation::unix_ns, "-922337203685477580800")), INT64_MIN);
  EXPECT_EQ(ticks_of(*timepkg::parse(notation::unix_ns, "-922337203685477580849")), INT64_MIN);
  EXPECT_EQ(ticks_of(*timepkg::parse(notation::unix_ms, "000000000000000000000012")), 120000);
  // One more leading zero makes 25 digits, which are refused for their number alone although the
  // value is still 12.
  EXPECT_EQ(timepkg::parse(notation::unix_ms, "0000000000000000000000012").error().code(),
            errc::outside_span);
  // The first instants of the span cut to a count that lies below it: no text.
  EXPECT_EQ(timepkg::format(notation::unix_ms, instant(timepkg::ticks(INT64_MIN))).error().code(),
            errc::outside_span);
  EXPECT_TRUE(timepkg::format(notation::unix_ns, instant(timepkg::ticks(INT64_MIN))));
  // Past the span the readers take (after the year 31086): no text either.
  for (notation n : {notation::unix_ms, notation::unix_us, notation::unix_ns}) {
    SCOPED_TRACE(std::string(timepkg::notation_name(n)));
    EXPECT_EQ(timepkg::format(n, instant(timepkg::ticks(INT64_MAX))).error().code(),
              errc::outside_span);
  }
}

// N decimals cut toward the past, as date +%s and %N cut.
TEST(ApiFormat, DecimalsCutTowardThePast) {
  // Unlike format, which rounds, this function cuts. kSample as a Julian date ends in 616 with
  // format and in 615 here. Before 1970 the cut goes away from zero: -0.25 s becomes -1 with no
  // decimals and -0.3 with one.
  struct Row {
    const char* label;
    notation n;
    std::int64_t ticks;
    int decimals;
    const char* text;
  };
  // A tick has seven decimals of a second, so the last two of nine are zeros: .2599999 is written
  // as .259999900.
  const Row rows[] = {
      {"unix, 0", notation::unix_seconds, 11151291092500000, 0, "1115129109"},
      {"unix, 2", notation::unix_seconds, 11151291092599999, 2, "1115129109.25"},
      {"unix, 7", notation::unix_seconds, 11151291092599999, 7, "1115129109.2599999"},
      {"unix, 9", notation::unix_seconds, 11151291092599999, 9, "1115129109.259999900"},
      {"unix, before 1970", notation::unix_seconds, -2500000, 0, "-1"},
      {"unix, before 1970, 1", notation::unix_seconds, -2500000, 1, "-0.3"},
      {"julian, 1", notation::julian_seconds, 11151291092500000, 1, "211981889109.2"},
      {"since1980, 0", notation::seconds_since_1980, 11151291092500000, 0, "799596309"},
      {"mjd, 2", notation::mjd, 11151291092500000, 2, "53493.58"},
      {"jd, 9", notation::julian_date, 11151291092500000, 9, "2453494.086912615"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const auto written =
        timepkg::format_decimals(row.n, instant(timepkg::ticks(row.ticks)), row.decimals);
    ASSERT_TRUE(written) << written.error().message();
    EXPECT_EQ(written->view(), row.text);
  }
  // 0 to 9 decimals are accepted, and a number outside that range is an error, not silently
  // limited to the nearest one allowed.
  EXPECT_EQ(timepkg::format_decimals(notation::unix_seconds, kSample, 10).error().code(),
            errc::outside_span);
  EXPECT_EQ(timepkg::format_decimals(notation::unix_seconds, kSample, -1).error().code(),
            errc::outside_span);
  // A notation that is not a plain decimal count is refused for its kind, whatever the number of
  // decimals.
  EXPECT_EQ(timepkg::format_decimals(notation::tpipe, kSample, 3).error().code(), errc::wrong_kind);
  // The first instant lies between two whole seconds, and the cut would give one below the span,
  // so there is no text.
  EXPECT_EQ(timepkg::format_decimals(notation::unix_seconds, instant(timepkg::ticks(INT64_MIN)), 0)
                .error()
                .code(),
            errc::outside_span);
}

// ---- durations ------------------------------------------------------------------------------

TEST(ApiDurations, ReadBothNotationsStrictly) {
  // A row expects either a count of seconds or a part of the message, as in the tables for
  // instants; code decides which is looked at.
  struct Row {
    const char* label;
    notation n;
    const char* text;
    errc code;
    long long seconds;  // or a part of the message, below
    const char* message;
  };
  const notation kVms = notation::vms_delta, kBb = notation::blackboard_delta,
                 kSeconds = notation::seconds;
  // Only the days carry a sign, and the time of day is added to them: -1:02:00:00 is -86400 + 7200
  // = -79200 s. The limits on days differ: the VMS form takes what fits an int, the blackboard
  // form up to 10 characters, so 2147483648 days are refused by one and read by the other. Plain
  // seconds cover the whole int64 range, including the minimum, which has no positive counterpart.
  const Row rows[] = {
      {"VMS with days", kVms, "1:02:03:04", kOk, 93784, ""},
      {"VMS without days", kVms, "10:20:30", kOk, 37230, ""},
      {"VMS, one-digit fields", kVms, "1:2:3:4", kOk, 93784, ""},
      {"VMS, negative days", kVms, "-1:02:00:00", kOk, -79200, ""},
      {"VMS, zero fraction", kVms, "0001:02:03:04.00", kOk, 93784, ""},
      {"VMS, a fraction", kVms, "1:02:03:04.50", errc::malformed, 0, "whole seconds"},
      {"VMS, hour 24", kVms, "1:24:00:00", errc::field_out_of_range, 0, "hour must be 00-23"},
      {"VMS, one colon", kVms, "10:20", errc::malformed, 0, "expected a delta time"},
      {"VMS, four colons", kVms, "1:2:3:4:5", errc::malformed, 0, "expected a delta time"},
      {"VMS, empty days", kVms, ":01:02:03", errc::malformed, 0, "expected a delta time"},
      {"VMS, three-digit field", kVms, "1:002:03:04", errc::malformed, 0, "expected"},
      {"VMS, days beyond an int", kVms, "2147483648:00:00:01", errc::outside_span, 0,
       "day count outside the int range"},
      {"VMS, last int day", kVms, "2147483647:00:00:00", kOk, 2147483647LL * 86400, ""},
      {"blackboard", kBb, "1:02:03:04", kOk, 93784, ""},
      {"blackboard, negative days", kBb, "-1:02:00:00", kOk, -79200, ""},
      {"blackboard, days beyond an int", kBb, "2147483648:00:00:01", kOk, 185542587187201, ""},
      {"blackboard, 11 characters of days", kBb, "00000000001:00:00:00", errc::outside_span, 0,
       "more than 10 characters of days"},
      {"blackboard without days", kBb, "10:20:30", errc::malformed, 0, "days:HH:MM:SS"},
      {"blackboard, one-digit fields", kBb, "1:2:3:4", errc::malformed, 0, "days:HH:MM:SS"},
      {"an instant notation", notation::time_string, "1:00:00:00", errc::wrong_kind, 0,
       "not a duration"},
      {"seconds", kSeconds, "93784", kOk, 93784, ""},
      {"seconds, negative", kSeconds, "-79200", kOk, -79200, ""},
      {"seconds, plus", kSeconds, "+5", kOk, 5, ""},
      {"seconds, zero", kSeconds, "-0", kOk, 0, ""},
      {"seconds, least", kSeconds, "-9223372036854775808", kOk, INT64_MIN, ""},
      {"seconds, most", kSeconds, "9223372036854775807", kOk, INT64_MAX, ""},
      {"seconds beyond int64", kSeconds, "9223372036854775808", errc::outside_span, 0,
       "beyond the 64-bit range"},
      {"seconds below int64", kSeconds, "-9223372036854775809", errc::outside_span, 0,
       "beyond the 64-bit range"},
      {"seconds with a fraction", kSeconds, "1.0", errc::malformed, 0,
       "expected a whole number of seconds"},
      {"seconds, sign alone", kSeconds, "-", errc::malformed, 0, "whole number"},
      {"seconds, empty", kSeconds, "", errc::malformed, 0, "whole number"},
      {"seconds, a blank", kSeconds, " 1", errc::malformed, 0, "whole number"},
      {"seconds, a delta text", kSeconds, "1:02:03:04", errc::malformed, 0, "whole number"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const auto r = timepkg::parse_duration(row.n, row.text);
    EXPECT_EQ(r.error().code(), row.code) << r.error().message();
    if (row.code == kOk) {
      // In a debug build this dereference ends the program if a row that should be read is
      // refused; the code check above has already reported the reason by then.
      EXPECT_EQ(r->count(), row.seconds);
    } else {
      EXPECT_NE(r.error().message().find(row.message), std::string_view::npos)
          << r.error().message();
    }
  }
}

TEST(ApiDurations, WrittenTextsReadBackAndAgreeWithTheLegacyReaders) {
  std::mt19937_64 random(17);
  // About 3000 days to either side of zero, which stays well inside the limits of all three
  // notations and of the legacy readers.
  std::uniform_int_distribution<long long> seconds(-3LL * 86400 * 1000, 3LL * 86400 * 1000);
  for (int i = 0; i < 20000; ++i) {
    // The first four values are fixed at -86400, -43200, 0 and 43200 s. They hold the cases that
    // random draws would rarely hit: exactly one negative day, half a day on each side, and zero.
    const std::chrono::seconds d(i < 4 ? (i - 2) * 43200 : seconds(random));
    for (notation n : {notation::vms_delta, notation::blackboard_delta, notation::seconds}) {
      const auto text = timepkg::format_duration(n, d);
      ASSERT_TRUE(text);
      const auto back = timepkg::parse_duration(n, text->view());
      ASSERT_TRUE(back) << text->view();
      ASSERT_EQ(back->count(), d.count()) << text->view();
    }
    const auto text = timepkg::format_duration(notation::vms_delta, d);
    // The legacy reader returns 0 on success and stores the seconds through the pointer, so the
    // assertion comes before vms is used.
    time_t vms = 0;
    ASSERT_EQ(TIME_vms_delta_2_time_t(text->c_str(), &vms), 0) << text->view();
    EXPECT_EQ(vms, d.count()) << text->view();
    // TIME_tdelta_to_BB_int gets a writable copy, because the view refers to text that must stay
    // as it was written.
    std::string copy(text->view());
    EXPECT_EQ(TIME_tdelta_to_BB_int(copy.data()), d.count()) << text->view();
  }
  // Days are rounded down so that the time of day is never negative: minus one hour is minus one
  // day plus 23 hours.
  EXPECT_EQ(timepkg::format_duration(notation::vms_delta, std::chrono::seconds(-3600))->view(),
            "-1:23:00:00");
  // One day more than an int holds, the same limit that the VMS reader applies.
  EXPECT_FALSE(
      timepkg::format_duration(notation::vms_delta, std::chrono::seconds(2147483648LL * 86400)));
  // Ten digits of days still fit the blackboard form. The negative number below has ten digits
  // too, but its sign makes eleven characters, so it has no text.
  EXPECT_EQ(timepkg::format_duration(notation::blackboard_delta,
                                     std::chrono::seconds(9999999999LL * 86400))
                ->view(),
            "9999999999:00:00:00");
  EXPECT_FALSE(timepkg::format_duration(notation::blackboard_delta,
                                        std::chrono::seconds(-1000000000LL * 86400)));
  // A notation for instants is refused for its kind, the counterpart of the checks on parse and
  // format at the end of this test.
  EXPECT_EQ(timepkg::format_duration(notation::quadword, std::chrono::seconds(1)).error().code(),
            errc::wrong_kind);
  EXPECT_EQ(timepkg::format_duration(notation::seconds, std::chrono::seconds(-79200))->view(),
            "-79200");
  // The ends of the range: days beyond both delta texts, and no product past int64.
  for (const long long seconds : {INT64_MIN, INT64_MIN + 86399, INT64_MAX}) {
    SCOPED_TRACE(seconds);
    for (notation n : {notation::vms_delta, notation::blackboard_delta}) {
      EXPECT_EQ(timepkg::format_duration(n, std::chrono::seconds(seconds)).error().code(),
                errc::outside_span);
    }
  }
  // The seconds notation has no day limit, so the minimum must be written in full. Negating it
  // first to write its digits would overflow.
  EXPECT_EQ(timepkg::format_duration(notation::seconds, std::chrono::seconds(INT64_MIN))->view(),
            "-9223372036854775808");
  // parse and format deal with instants only and refuse a duration notation by its kind, even
  // where the text itself, a plain 1, would be valid for parse_duration.
  EXPECT_EQ(timepkg::parse(notation::seconds, "1").error().code(), errc::wrong_kind);
  EXPECT_EQ(timepkg::format(notation::seconds, kSample).error().code(), errc::wrong_kind);
}

}  // namespace
