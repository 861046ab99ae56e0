// The C++ interface's values around the conversions: chaining results, the zone a local
// notation needs, where an error lies in its text, the notations' fixed widths and the
// legacy readings the options keep, durations of any std::chrono type, and streams.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

#include "timepkg.hpp"

namespace {

using timepkg::errc;
using timepkg::instant;
using timepkg::notation;

// A tick is 100 ns counted from 1970-01-01 UTC, so 1115129109.25 s times 10,000,000 gives this
// count. The quarter second is deliberate data: the tests below see whether a notation keeps it,
// cuts it or refuses it.
constexpr instant kSample = instant(timepkg::ticks(11151291092500000));  // 2005-05-03 14:05:09.25

// Reduces an instant to its plain tick count, so that expectations compare and print integers. It
// also serves as the function handed to transform() below.
std::int64_t ticks_of(instant t) { return t.time_since_epoch().count(); }

// EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
// returns a zone. If the name cannot be resolved the test is marked failed and goes on in UTC,
// where later expectations that rely on Berlin time may fail as well.
timepkg::zone berlin() {
  const auto z = timepkg::zone::named("Europe/Berlin");
  EXPECT_TRUE(z) << z.error().message();
  return z.value_or(timepkg::zone::utc());
}

// ---- chaining ------------------------------------------------------------------------------

TEST(ApiChain, AndThenTransformAndOrElseAsStdExpected) {
  const timepkg::zone z = berlin();
  // Returns a result of its own, as and_then needs; transform further down takes a function that
  // returns a plain value.
  const auto iso = [](instant t) { return timepkg::format(notation::iso8601, t); };
  // Berlin is on summer time in May, two hours ahead of UTC, so the local 16:05:09 must come out
  // as 14:05:09Z.
  const auto written = timepkg::parse(notation::tpipe, "20050503160509", z).and_then(iso);
  ASSERT_TRUE(written) << written.error().message();
  EXPECT_EQ(written.value().view(), "2005-05-03T14:05:09Z");

  // Counts the calls through the reference capture. Checking the error alone would not show
  // whether the function had been run and its outcome dropped.
  int calls = 0;
  const auto refused =
      timepkg::parse(notation::tpipe, "20051303160509", z).and_then([&](instant t) {
        ++calls;
        return iso(t);
      });
  EXPECT_EQ(calls, 0) << "the function is not called on an error";
  EXPECT_EQ(refused.error().code(), errc::field_out_of_range);
  EXPECT_EQ(refused.error().message(), "month must be 01-12");
  EXPECT_EQ(refused.error().offset(), 4u) << "the error keeps its offset through the chain";

  // transform wraps the plain integer in a result again: 1.5 s becomes 15,000,000 ticks. The
  // static_assert pins that type, with decay_t removing the const of the variable.
  const auto count = timepkg::parse(notation::unix_seconds, "1.5").transform(ticks_of);
  static_assert(std::is_same_v<std::decay_t<decltype(count)>, timepkg::result<std::int64_t>>);
  EXPECT_EQ(count.value(), 15000000);
  EXPECT_EQ(timepkg::parse(notation::unix_seconds, "x").transform(ticks_of).error().code(),
            errc::malformed);

  // The fallback must return a result of the same type as the one it stands in for. It replaces
  // the refused "x" with kSample, while the valid "1" must pass through untouched as 10,000,000
  // ticks.
  const auto fallback = [](const timepkg::error&) { return timepkg::result<instant>(kSample); };
  EXPECT_EQ(ticks_of(timepkg::parse(notation::unix_seconds, "x").or_else(fallback).value()),
            ticks_of(kSample));
  EXPECT_EQ(ticks_of(timepkg::parse(notation::unix_seconds, "1").or_else(fallback).value()),
            10000000);
}

// ---- the zone of a local notation ----------------------------------------------------------

TEST(ApiZoneRequired, LocalNotationsWithoutAZoneAreRefused) {
  for (const notation n : timepkg::all_notations) {
    SCOPED_TRACE(std::string(timepkg::notation_name(n)));
    // Written once without a zone and once with UTC, so that the two outcomes can be compared for
    // every notation in the list.
    const auto written = timepkg::format(n, kSample);
    const auto in_utc = timepkg::format(n, kSample, timepkg::zone::utc());
    if (timepkg::zone_of(n) == timepkg::zone_use::local) {
      EXPECT_EQ(written.error().code(), errc::zone_required);
      // If the notation could not be written even in UTC, a default text is parsed instead. The
      // expected code stays zone_required, so the missing zone has to be reported ahead of
      // anything wrong with the text.
      EXPECT_EQ(timepkg::parse(n, in_utc.value_or(timepkg::text())).error().code(),
                errc::zone_required);
    } else {
      // For the other notations a zone must change nothing. Comparing codes and then texts with a
      // default covers a notation that is written and one that is refused in the same two lines.
      EXPECT_EQ(written.error().code(), in_utc.error().code());
      EXPECT_EQ(written.value_or(timepkg::text()).view(), in_utc.value_or(timepkg::text()).view());
    }
    if (timepkg::zone_of(n) != timepkg::zone_use::local && in_utc && timepkg::is_readable(n)) {
      const auto read = timepkg::parse(n, in_utc.value().view());
      ASSERT_TRUE(read) << read.error().message();
      // The two readings are compared with each other and not with kSample, because a notation
      // without decimals would lose the quarter second.
      EXPECT_EQ(ticks_of(read.value()),
                ticks_of(timepkg::parse(n, in_utc.value().view(), timepkg::zone::utc()).value()));
    }
  }
}

// ---- where the error lies -------------------------------------------------------------------

TEST(ApiErrorOffset, NamesTheFirstWrongCharacter) {
  // Offsets count characters from zero. A field out of range is reported where the field starts,
  // as with month 13 in "20051303160509" at 4, and a text cut short at its length, as with
  // "2005050316" at 10.
  struct Row {
    const char* label;
    notation n;
    std::string_view text;
    errc code;
    std::size_t offset;
    std::string_view message;  // a part of it; "" for any
  };
  // Some offsets are easy to misjudge. An ISO 8601 zone offset of 24 hours is reported at its
  // sign, 22, not at its digits. With ten decimals the error is at the tenth, 29. Day 287 of 1582
  // is October 14: its fields are all valid and only the whole date is refused, hence offset 0.
  const Row rows[] = {
      {"stamp, month 13", notation::tpipe, "20051303160509", errc::field_out_of_range, 4, "month"},
      {"stamp, a letter", notation::tpipe, "2005050316050x", errc::malformed, 13, ""},
      {"stamp, cut short", notation::tpipe, "2005050316", errc::malformed, 10, ""},
      {"stamp, carriage return", notation::tpipe, "20050503160509\r", errc::malformed, 14,
       "unexpected carriage return"},
      {"stamp, carriage return inside", notation::tpipe, "2005\r503160509", errc::malformed, 4,
       "unexpected carriage return"},
      {"time string, hour 25", notation::time_string, "2005.123:25", errc::field_out_of_range, 9,
       "hour"},
      {"time string, day 366", notation::time_string, "2005.366", errc::field_out_of_range, 5,
       "day of the year"},
      {"time string, two decimals", notation::time_string, "2005.123:14:05:09.25", errc::malformed,
       20, "3 digits"},
      {"time string, carriage return", notation::time_string, "2005.123:14:05:09.250\r",
       errc::malformed, 21, "unexpected carriage return"},
      {"time string before 1582-10-15", notation::time_string, "1582.287", errc::outside_span, 0,
       ""},
      {"database form, day 32", notation::database, "05/32/2005 16:05:09", errc::field_out_of_range,
       3, "day of the month"},
      {"VMS time of day, minute 60", notation::vms_absolute, "12:60:00", errc::field_out_of_range,
       3, "minute"},
      {"ISO 8601, month 13", notation::iso8601, "2005-13-03T14:05:09Z", errc::field_out_of_range, 5,
       "month"},
      {"ISO 8601, minute 65", notation::iso8601, "2005-05-03T14:65:09Z", errc::field_out_of_range,
       14, "minute"},
      {"ISO 8601, offset hour 24", notation::iso8601, "2005-05-03T14:05:09.25+24:00",
       errc::field_out_of_range, 22, "offset"},
      {"ISO 8601, text after Z", notation::iso8601, "2005-05-03T14:05:09.25Zx", errc::malformed, 23,
       "after the zone"},
      {"ISO 8601, a slash", notation::iso8601, "2005/05/03T14:05:09Z", errc::malformed, 4, "date"},
      {"ISO 8601, 10 decimals", notation::iso8601, "2005-05-03T14:05:09.0123456789Z",
       errc::malformed, 29, "decimals"},
      {"ISO 8601, carriage return", notation::iso8601, "2005-05-03T14:05:09.25Z\r", errc::malformed,
       23, "unexpected carriage return"},
      {"ISO 8601, cut in the offset", notation::iso8601, "2005-05-03T14:05:09+0", errc::malformed,
       21, "offset"},
      {"time vector, month 13", notation::time_vector, "2005,13,3,16,5,9,0",
       errc::field_out_of_range, 5, "month"},
      {"time vector, fraction", notation::time_vector, "2005,5,3,16,5,9,5",
       errc::field_out_of_range, 16, "fraction"},
      {"time vector, carriage return", notation::time_vector, "2005,5,3,16,5,9,0\r",
       errc::malformed, 17, "unexpected carriage return"},
      {"time vector, a blank", notation::time_vector, "2005, 5,3,16,5,9,0", errc::malformed, 5, ""},
      {"Unix seconds, a letter", notation::unix_seconds, "1.5x", errc::malformed, 3, ""},
      {"Unix seconds, point last", notation::unix_seconds, "12.", errc::malformed, 3, "point"},
      {"Unix seconds, point first", notation::unix_seconds, "-.5", errc::malformed, 1, "point"},
      {"Unix seconds, carriage return", notation::unix_seconds, "12\r", errc::malformed, 2,
       "unexpected carriage return"},
      {"blackboard, a g", notation::blackboard, "495c077g", errc::malformed, 7, ""},
      {"quadword, a blank", notation::quadword, "1 2", errc::malformed, 1, ""},
  };
  // A zone goes to every row, since a local notation without one would fail with zone_required
  // before its text mattered.
  const timepkg::zone z = berlin();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const auto r = timepkg::parse(row.n, row.text, z);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code(), row.code) << r.error().message();
    EXPECT_EQ(r.error().offset(), row.offset) << r.error().message();
    // Searching for an empty string succeeds at position 0, so rows with an empty message accept
    // any wording.
    EXPECT_NE(r.error().message().find(row.message), std::string_view::npos) << r.error().message();
  }
}

// ---- fixed widths, and the legacy readings for those who ask ------------------------------

TEST(ApiStrictWidths, RefusedStrictlyAndReadWithTheLegacyOptions) {
  struct Row {
    const char* label;
    notation n;
    std::string_view text;
    std::int64_t lenient_ticks;  // what carries and legacy_span read
  };
  // The expected ticks follow from kSample: ".2" lacks 0.05 s, which is 500,000 ticks, and the
  // forms with no fraction lack the whole 0.25 s, which is 2,500,000.
  const Row rows[] = {
      {"time string, two decimals", notation::time_string, "2005.123:14:05:09.25",
       ticks_of(kSample)},
      {"time string, one decimal", notation::time_string, "2005.123:14:05:09.2",
       ticks_of(kSample) - 500000},
      {"time vector with blanks", notation::time_vector, "2005, 5,3,14,5,9 ,0",
       ticks_of(kSample) - 2500000},
      {"time vector, five-digit year", notation::time_vector, "02005,5,3,14,5,9,0",
       ticks_of(kSample) - 2500000},
      {"Unix seconds, a point last", notation::unix_seconds, "1115129109.",
       ticks_of(kSample) - 2500000},
      {"Unix seconds, a point first", notation::unix_seconds, ".5", 5000000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const auto strict = timepkg::parse(row.n, row.text, timepkg::zone::utc());
    EXPECT_EQ(strict.error().code(), errc::malformed) << strict.error().message();
    // Each option is set alone, with the others left at their defaults, to show that either one is
    // enough to admit the looser widths.
    timepkg::read_options carries;
    carries.carries = true;
    timepkg::read_options legacy_span;
    legacy_span.legacy_span = true;
    for (const timepkg::read_options& options : {carries, legacy_span}) {
      const auto lenient = timepkg::parse(row.n, row.text, timepkg::zone::utc(), options);
      ASSERT_TRUE(lenient) << lenient.error().message();
      EXPECT_EQ(ticks_of(lenient.value()), row.lenient_ticks);
    }
  }
}

// ---- durations of any type ------------------------------------------------------------------

TEST(ApiDuration, AnyChronoDurationCutTowardZero) {
  using namespace std::chrono_literals;
  // The durations differ in type and cannot share a column, so each row formats its own while the
  // table is built and stores only the result.
  struct Row {
    const char* label;
    timepkg::result<timepkg::text> written;
    std::string_view expected;  // "" for an error outside the span
  };
  // Cutting toward zero differs from rounding down for negative values: -7 thirds is -2.33 s and
  // gives -2, not -3. The VMS delta of -100 s is -1 day plus 23:58:20, that is -86400 + 86300. The
  // largest unsigned value must be refused, as a bare cast to a signed type would turn it into -1.
  const Row rows[] = {
      {"milliseconds", timepkg::format_duration(notation::vms_delta, 93784999ms), "1:02:03:04"},
      {"negative milliseconds cut toward zero",
       timepkg::format_duration(notation::seconds, -1500ms), "-1"},
      {"-100 s: the sign belongs to the days", timepkg::format_duration(notation::vms_delta, -100s),
       "-1:23:58:20"},
      {"minutes", timepkg::format_duration(notation::blackboard_delta, 90min), "0:01:30:00"},
      {"double seconds",
       timepkg::format_duration(notation::seconds, std::chrono::duration<double>(-2.75)), "-2"},
      {"nanoseconds, the least",
       timepkg::format_duration(notation::seconds, std::chrono::nanoseconds::min()), "-9223372036"},
      {"hours beyond int64 seconds",
       timepkg::format_duration(notation::seconds, std::chrono::hours::max()), ""},
      {"a double that is not a number",
       timepkg::format_duration(notation::seconds, std::chrono::duration<double>(std::nan(""))),
       ""},
      {"unsigned beyond int64",
       timepkg::format_duration(notation::seconds,
                                std::chrono::duration<unsigned long long>(~0ULL)),
       ""},
      {"thirds of a second",
       timepkg::format_duration(notation::seconds,
                                std::chrono::duration<long long, std::ratio<1, 3>>(-7)),
       "-2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    if (row.expected.empty()) {
      EXPECT_EQ(row.written.error().code(), errc::outside_span);
    } else {
      ASSERT_TRUE(row.written) << row.written.error().message();
      EXPECT_EQ(row.written.value().view(), row.expected);
    }
  }
}

// ---- streams --------------------------------------------------------------------------------

TEST(ApiStream, WritesTextsAndInstants) {
  using timepkg::operator<<;
  std::ostringstream out;
  out << timepkg::format(notation::time_string, kSample).value() << ' ' << kSample << ' '
      << instant(timepkg::ticks(1));
  // The decimals of the ISO 8601 text vary with the value: three for the quarter second, seven for
  // a single tick.
  EXPECT_EQ(out.str(),
            "2005.123:14:05:09.250 2005-05-03T14:05:09.250Z 1970-01-01T00:00:00.0000001Z");
  // A separate stream is needed, because once a stream has failed it ignores further output. The
  // failure must set the stream's state and leave nothing half written.
  std::ostringstream beyond;
  beyond << instant::min();
  EXPECT_TRUE(beyond.fail()) << "an instant without an ISO 8601 text";
  EXPECT_EQ(beyond.str(), "");
}

}  // namespace
