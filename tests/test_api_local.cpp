// The C++ interface (timepkg.hpp) in time zones: zones by name and from TZ, the local
// notations, repeated and skipped local times, agreement with the legacy local-time
// functions (which read TZ, set here for them), and zones used from many threads at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "api_test_support.h"
#include "test_support.h"
#include "time_utils_pkg.h"
#include "timepkg.hpp"

namespace {

using timepkg::errc;
using timepkg::instant;
using timepkg::notation;

using api_test::kTicksPerSecond;
using api_test::ticks_of;
using api_test::unix_time;
using api_test::zone_of;
// Turns a tick count from ticks_of, which is 0 at 1970-01-01 UTC, into the legacy 64-bit quad:
// quad = ticks + kQuadOffset. The agreement test adds it both when checking quads the legacy
// readers return and when building quads for the legacy writers.
constexpr std::int64_t kQuadOffset = 35066983500351730;

// Zones the two randomized tests loop over: one without changes, two with one-hour changes, one
// whose change is half an hour, and one with a constant offset of +05:30. A fault that shows up
// just with half hours needs the last two.
constexpr const char* kZones[] = {"UTC", "Europe/Berlin", "America/New_York", "Australia/Lord_Howe",
                                  "Asia/Kolkata"};

// ---- zones -----------------------------------------------------------------------------

TEST(ApiZone, NamedAcceptsZonesAndRefusesWhatGlibcWouldReadAsUtc) {
  // One name and its expected outcome. For a refused name, message is a part of the error text and
  // need not be the whole of it; for an accepted one it is unused.
  struct Row {
    const char* name;
    bool accepted;
    const char* message;
  };
  // The accepted names cover three spellings: a database name, an absolute path and a POSIX rule.
  // In a rule the sign counts westward, so "<+0330>-3:30" lies 3:30 east of UTC, and M3.5.0 is the
  // last Sunday of March (month, week, weekday 0-6). Hence M13 and M99 fail on the month and
  // M3.5.7 on the weekday. Case matters: "Europe/berlin" is no match for Europe/Berlin.
  const Row rows[] = {
      {"Europe/Berlin", true, ""},
      {"UTC", true, ""},
      {"/usr/share/zoneinfo/Asia/Tokyo", true, ""},
      {"CET-1CEST,M3.5.0,M10.5.0/3", true, ""},
      {"<+0330>-3:30", true, ""},
      {"Nowhere/Land", false, "no zone file of that name"},
      {"Europe/Berln", false, "no zone file"},
      {"", false, "empty"},
      {"/etc/passwd", false, "not a zone file"},
      {"/dev/zero", false, "not a zone file"},
      {"/usr/share/zoneinfo", false, "not a zone file"},
      {"Europe/berlin", false, "no zone file of that name, nor a time-zone rule"},
      {"garbage", false, "no zone file of that name, nor a time-zone rule"},
      {"Europe/Berlin\n", false, "a control character"},
      {"UTC\n", false, "a control character"},
      {"<>5", false, "the zone's abbreviation needs three letters"},
      {"ABC+99", false, "an offset from UTC beyond 24:59:59"},
      {"CET-1:99", false, "an offset from UTC beyond 24:59:59"},
      {"EST5EDT,M13.1.0,M11.1.0", false, "a date of change out of range"},
      {"CET-1CEST,M99.5.0,M10.5.0/3", false, "a date of change out of range"},
      {"CET-1CEST,M3.5.7,M10.5.0/3", false, "a date of change out of range"},
      {"CET-1CEST,M3.5.0,M10.5.0/3,", false, "unexpected text after the rule"},
      {"CET-1CEST", false, "without the dates of its changes"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto z = timepkg::zone::named(row.name);
    // Fatal on purpose: the lines below use either the zone or the error, and which of them exists
    // depends on this result.
    ASSERT_EQ(z.has_value(), row.accepted) << z.error().message();
    if (row.accepted) {
      // The zone keeps the name as it was given, so a path or a rule comes back unchanged and is
      // not turned into a database name.
      EXPECT_EQ(z->name(), row.name);
    } else {
      EXPECT_EQ(z.error().code(), errc::unknown_zone);
      EXPECT_FALSE(z.error().message().empty());
      EXPECT_NE(z.error().message().find(row.message), std::string_view::npos)
          << z.error().message();
    }
  }
  EXPECT_EQ(timepkg::zone::utc().name(), "UTC");
  // A default-constructed zone is UTC; other tests here pass timepkg::zone() relying on that.
  EXPECT_TRUE(timepkg::zone() == timepkg::zone::utc());
}

// Files that glibc reads as no zone, made for the test: each refused, none opened to wait.
TEST(ApiZone, NamedRefusesFilesThatAreNoZoneFilesWithoutBlocking) {
  // mkdtemp overwrites the six X characters in place, so this has to be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/timepkg_named_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  std::FILE* source = std::fopen("/usr/share/zoneinfo/Europe/Berlin", "rb");
  ASSERT_NE(source, nullptr);
  char zone_file[4096];
  const std::size_t size = std::fread(zone_file, 1, sizeof zone_file, source);
  std::fclose(source);
  // Makes sure the source file is long enough for the cuts below to differ: the 44-byte cut has to
  // stay well short of the one at half the size.
  ASSERT_GT(size, 200u);
  // Writes the first bytes of the Berlin file under the given name and returns the path. It checks
  // with EXPECT because the fatal ASSERT macros return void and do not compile in a lambda that
  // returns a string.
  const auto write = [&](const char* name, std::size_t bytes) {
    const std::string path = dir + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_EQ(std::fwrite(zone_file, 1, bytes, f), bytes);
    std::fclose(f);
    return path;
  };
  const std::string whole = write("whole", size);
  // Three kinds of damage with one expected answer: no bytes at all, a bare TZif header (44 bytes)
  // with no data after it, and data that stops halfway.
  const std::string paths[] = {write("empty", 0), write("header", 44), write("cut", size / 2)};
  // Loses just the last two bytes, so the tables of changes are whole and the damage sits in the
  // rule at the end of the file. That is why it is kept apart from the other cuts: it is refused
  // with another message.
  const std::string cut_footer = write("cut_footer", size - 2);
  // Opening a FIFO for reading normally blocks until a writer appears, and none does here. If
  // zone::named opened it that way, the test would hang at the call below instead of failing.
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The control case: it shows that the copies are refused for their missing bytes, and not for
  // lying in /tmp or for the way they were written.
  EXPECT_TRUE(timepkg::zone::named(whole)) << "the whole file is a zone";
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const auto z = timepkg::zone::named(path);
    ASSERT_FALSE(z);
    EXPECT_EQ(z.error().message(), "not a zone file");
  }
  // glibc reads what is left of the rule at the end ("...,M10.5.0/3" cut to "...,M10.5.0").
  const auto cut = timepkg::zone::named(cut_footer);
  ASSERT_FALSE(cut);
  EXPECT_NE(cut.error().message().find("a zone file cut short"), std::string_view::npos);
  const auto from_fifo = timepkg::zone::named(fifo);
  ASSERT_FALSE(from_fifo);
  EXPECT_EQ(from_fifo.error().message(), "not a zone file");
  for (const std::string& path : paths)
    std::remove(path.c_str());
  // rmdir removes just empty directories, so the files and the FIFO have to go before it.
  std::remove(whole.c_str());
  std::remove(cut_footer.c_str());
  std::remove(fifo.c_str());
  rmdir(dir.c_str());
}

TEST(ApiZone, CurrentKeepsTheZoneTzNamedAtTheCall) {
  const instant summer = unix_time(1115129109);  // 2005-05-03 14:05:09 UTC
  // Declared outside the block so that it outlives the TZ setting it is taken under. The two
  // formats below then use the same instant with TZ at New York: tokyo still gives 14:05:09 + 9 h
  // = 23:05:09, while a fresh current() gives 14:05:09 - 4 h = 10:05:09.
  timepkg::zone tokyo;
  {
    ScopedTZ tz("Asia/Tokyo");
    tokyo = timepkg::zone::current();
  }
  ScopedTZ tz("America/New_York");
  EXPECT_EQ(tokyo.name(), "Asia/Tokyo");
  EXPECT_EQ(timepkg::format(notation::tpipe, summer, tokyo)->view(), "20050503230509");
  EXPECT_EQ(timepkg::format(notation::tpipe, summer, timepkg::zone::current())->view(),
            "20050503100509");
  // A rule without the dates of its changes, which glibc completes from its posixrules file:
  // the zone gives what localtime_r gives, as the legacy functions do.
  ScopedTZ rule("CET-1CEST");
  // What this rule means depends on the posixrules file of the machine, so the expected values
  // below are computed with the legacy functions and localtime_r under the same TZ, not written
  // out as literals.
  const timepkg::zone dateless = timepkg::zone::current();
  EXPECT_EQ(dateless.name(), "CET-1CEST");
  char stamp[] = "20050503160509";
  EXPECT_EQ(ticks_of(*timepkg::parse(notation::tpipe, stamp, dateless)),
            TPIPE_to_time_t(stamp) * kTicksPerSecond);
  time_t t = 1115129109;
  EXPECT_EQ(timepkg::format(notation::tpipe, summer, dateless)->view(), TPIPE_from_time_t(&t));
  std::tm fields{};
  // localtime_r works in the zone TZ names, here still the dateless rule, which makes it a
  // reference independent of both the package and the legacy functions.
  ASSERT_NE(localtime_r(&t, &fields), nullptr);
  char expected[16];
  std::strftime(expected, sizeof expected, "%Y%m%d%H%M%S", &fields);
  EXPECT_EQ(timepkg::format(notation::tpipe, summer, dateless)->view(), expected);
}

// Offsets are seconds east of UTC: 7200 is +02:00 in summer and 3600 is +01:00 in winter. The
// abbreviation is a C string, so it is compared by content with EXPECT_STREQ.
TEST(ApiZone, OffsetAtNamesTheOffsetAndItsAbbreviation) {
  const timepkg::zone berlin = zone_of("Europe/Berlin");
  const auto summer = timepkg::offset_at(berlin, unix_time(1115129109));
  ASSERT_TRUE(summer);
  EXPECT_EQ(summer->utc_offset.count(), 7200);
  EXPECT_TRUE(summer->daylight_saving);
  EXPECT_STREQ(summer->abbreviation, "CEST");
  const auto winter = timepkg::offset_at(berlin, unix_time(1104580800));  // 2005-01-01 12:00
  EXPECT_EQ(winter->utc_offset.count(), 3600);
  EXPECT_FALSE(winter->daylight_saving);
  EXPECT_STREQ(winter->abbreviation, "CET");
  EXPECT_STREQ(timepkg::offset_at(timepkg::zone(), unix_time(0))->abbreviation, "UTC");
}

// ---- local notations -----------------------------------------------------------------------

struct LocalRow {
  const char* label;
  notation n;
  const char* text;
  // errc::none marks a text that must be read; the result is then compared with unix_seconds. With
  // another code, message has to occur in the error text and unix_seconds is not looked at.
  errc code;
  const char* message;
  std::int64_t unix_seconds;
};

// Runs one table through parse in Berlin with the default options. Several rows spell the same
// moment: 16:05:09 on 2005-05-03 is 14:05:09 UTC at +02:00, or 1115129109. Forms that stop at the
// date give local midnight, 16:05:09 (57909 s) earlier: 1115071200. Day 123 is 3 May, since 120
// days precede May in 2005.
TEST(ApiLocal, ReadsEachLocalFormInItsZone) {
  const timepkg::zone berlin = zone_of("Europe/Berlin");
  constexpr errc kOk = errc::none;
  // The refusals separate two kinds of error. A text of the wrong shape (letters, a blank, a sign,
  // too few or too many digits) is malformed, while a well-shaped text with an impossible value is
  // field_out_of_range: year "999" is malformed, year "0999" is out of range.
  const LocalRow rows[] = {
      {"TPIPE stamp", notation::tpipe, "20050503160509", kOk, "", 1115129109},
      {"TPIPE stamp in winter", notation::tpipe, "20050101130000", kOk, "", 1104580800},
      {"TPIPE stamp with letters", notation::tpipe, "2008XX31235959", errc::malformed,
       "expected 14 digits YYYYMMDDHHMMSS", 0},
      {"TPIPE stamp, month 13", notation::tpipe, "20081301000000", errc::field_out_of_range,
       "month must be 01-12", 0},
      {"TPIPE stamp, hour 24", notation::tpipe, "20081231240000", errc::field_out_of_range,
       "hour must be 00-23", 0},
      {"TPIPE stamp, year 0999", notation::tpipe, "09990101000000", errc::field_out_of_range,
       "year must be 1000-9999", 0},
      {"local time string", notation::local_time_string, "2005.123:16:05:09", kOk, "", 1115129109},
      {"local time string, cut", notation::local_time_string, "2005.123", kOk, "", 1115071200},
      {"time vector", notation::time_vector, "2005,5,3,16,5,9,0", kOk, "", 1115129109},
      {"time vector with blanks", notation::time_vector, "2005, 5,3,16,5,9,0", errc::malformed,
       "expected a time vector of 7 numbers", 0},
      {"time vector, two-digit fields", notation::time_vector, "2005,05,03,16,05,09,00", kOk, "",
       1115129109},
      {"time vector, five-digit year", notation::time_vector, "02005,5,3,16,5,9,0", errc::malformed,
       "expected a time vector of 7 numbers", 0},
      {"time vector of 6 numbers", notation::time_vector, "2005,5,3,16,5,9", errc::malformed,
       "expected a time vector of 7 numbers", 0},
      {"time vector with a fraction", notation::time_vector, "2005,5,3,16,5,9,5",
       errc::field_out_of_range, "the fraction element of a time vector is always 0", 0},
      {"time vector, negative minute", notation::time_vector, "2005,5,3,16,-5,9,0", errc::malformed,
       "expected a time vector of 7 numbers", 0},
      {"time vector, year 999", notation::time_vector, "999,5,3,16,5,9,0", errc::malformed,
       "expected a time vector of 7 numbers", 0},
      {"time vector, year 0999", notation::time_vector, "0999,5,3,16,5,9,0",
       errc::field_out_of_range, "year must be 1000-9999", 0},
      {"FITS date", notation::fits_date, "2005-05-03", kOk, "", 1115071200},
      {"FITS date of the old form", notation::fits_date, "03/05/05", errc::malformed,
       "expected YYYY-MM-DD", 0},
      {"local compact string", notation::local_compact, "2005123160509", kOk, "", 1115129109},
      {"database form", notation::database, "05/03/2005 16:05:09", kOk, "", 1115129109},
      {"database form, day 32", notation::database, "05/32/2005 16:05:09", errc::field_out_of_range,
       "day of the month", 0},
      {"VMS absolute time", notation::vms_absolute, "2005.123:16:05:09", kOk, "", 1115129109},
      {"VMS absolute time with thousandths", notation::vms_absolute, "2005.123:16:05:09.000",
       errc::malformed, "expected a VMS absolute time", 0},
      {"ISO 8601 with an offset", notation::iso8601_offset, "2005-05-03T16:05:09+02:00", kOk, "",
       1115129109},
      {"skipped hour", notation::tpipe, "20050327023000", errc::skipped_local_time,
       "no such local time: skipped by a daylight-saving change", 0},
      {"repeated hour: the earlier", notation::tpipe, "20051030023000", kOk, "", 1130632200},
  };
  for (const LocalRow& row : rows) {
    SCOPED_TRACE(row.label);
    // No options are passed, so the last two rows also fix the defaults: a skipped local time is
    // refused, and a repeated one is read as the earlier of its two instants.
    const auto r = timepkg::parse(row.n, row.text, berlin);
    // error() may be asked on a successful result too and then reports errc::none, so one
    // comparison serves both kinds of row.
    EXPECT_EQ(r.error().code(), row.code) << r.error().message();
    if (row.code == kOk) {
      EXPECT_EQ(ticks_of(*r), row.unix_seconds * kTicksPerSecond);
    } else {
      EXPECT_NE(r.error().message().find(row.message), std::string_view::npos)
          << r.error().message();
    }
  }
}

// A time of day without a date takes today's date in the given zone. Kolkata suits this because
// its offset is +05:30 all year, so the expected text can end in a fixed offset whatever day the
// test runs on.
TEST(ApiLocal, VmsTimeOfDayAloneIsToday) {
  const timepkg::zone kolkata = zone_of("Asia/Kolkata");
  const auto noon = timepkg::parse(notation::vms_absolute, "12:00:00", kolkata);
  ASSERT_TRUE(noon);
  // The system clock may count in another unit than the package; the cast brings its value to the
  // tick resolution that format takes.
  const auto now = std::chrono::time_point_cast<timepkg::ticks>(std::chrono::system_clock::now());
  const auto today = timepkg::format(notation::fits_date, now, kolkata);
  // Puts the expected text together from today's local date and noon. The instant has no fraction,
  // and the ISO form then leaves it out, so nothing stands between the seconds and the offset.
  EXPECT_EQ(timepkg::format(notation::iso8601_offset, *noon, kolkata)->view(),
            std::string(today->view()) + "T12:00:00+05:30");
  // The time of day alone keeps the usual range of hours: 24:00:00 is refused and not taken as the
  // start of tomorrow.
  EXPECT_EQ(timepkg::parse(notation::vms_absolute, "24:00:00", kolkata).error().code(),
            errc::field_out_of_range);
}

TEST(ApiLocal, RepeatedAndSkippedTimesFollowTheOptions) {
  struct Row {
    const char* label;
    const char* zone;
    const char* stamp;
    timepkg::repeated_time repeated;
    timepkg::skipped_time skipped;
    errc code;
    std::int64_t unix_seconds;
  };
  using R = timepkg::repeated_time;
  using S = timepkg::skipped_time;
  // Berlin goes from +01:00 to +02:00 at 01:00 UTC on 2005-03-27. Read with the offset before,
  // 02:30 is 01:30 UTC (1111887000), which Berlin shows as 03:30; with the offset after it is
  // 00:30 UTC (1111883400), shown as 01:30. On Lord Howe Island the clock jumps from 02:00 to
  // 02:30 on 2005-10-30, so 02:15 is skipped though 02:30 is not.
  const Row rows[] = {
      // 2005-10-30 02:30 is shown at 00:30 and at 01:30 UTC in Berlin.
      {"repeated, earliest", "Europe/Berlin", "20051030023000", R::earliest, S::reject, errc::none,
       1130632200},
      {"repeated, latest", "Europe/Berlin", "20051030023000", R::latest, S::reject, errc::none,
       1130635800},
      {"repeated, refused", "Europe/Berlin", "20051030023000", R::reject, S::reject,
       errc::repeated_local_time, 0},
      // 2005-03-27 02:30 does not exist in Berlin.
      {"skipped, refused", "Europe/Berlin", "20050327023000", R::earliest, S::reject,
       errc::skipped_local_time, 0},
      {"skipped, offset before", "Europe/Berlin", "20050327023000", R::earliest, S::offset_before,
       errc::none, 1111887000},
      {"skipped, offset after", "Europe/Berlin", "20050327023000", R::earliest, S::offset_after,
       errc::none, 1111883400},
      // Lord Howe Island changes by half an hour.
      {"half-hour change, skipped", "Australia/Lord_Howe", "20051030021500", R::earliest, S::reject,
       errc::skipped_local_time, 0},
      {"half-hour change, repeated", "Australia/Lord_Howe", "20050327011500", R::latest, S::reject,
       errc::none, 1111846500},
      {"a unique time is unique", "Europe/Berlin", "20050503160509", R::reject, S::reject,
       errc::none, 1115129109},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Both choices are set for each row, so no row depends on the defaults. The last row refuses
    // repeated and skipped times alike and must still be read, as its local time occurs exactly
    // once.
    timepkg::read_options options;
    options.repeated = row.repeated;
    options.skipped = row.skipped;
    const auto r = timepkg::parse(notation::tpipe, row.stamp, zone_of(row.zone), options);
    EXPECT_EQ(r.error().code(), row.code) << r.error().message();
    if (row.code == errc::none) {
      EXPECT_EQ(ticks_of(*r), row.unix_seconds * kTicksPerSecond);
    }
  }
}

// A local date is read as the first instant of the day, whatever the options say of local
// times: every date written reads back, also where a change skips or repeats its 00:00.
TEST(ApiLocal, LocalDatesReadAsTheFirstInstantOfTheDay) {
  struct Row {
    const char* label;
    const char* zone;
    const char* date;
    std::int64_t unix_seconds;
  };
  // In São Paulo 2018-11-04 begins at 01:00 at offset -02:00, which is 03:00 UTC (1541300400). In
  // Havana 2012-03-11 begins at 01:00 at -04:00, 05:00 UTC. On 2012-11-04 Havana shows 00:00
  // twice, and the first, still at -04:00, is 04:00 UTC (1352001600).
  const Row rows[] = {
      {"a plain day", "Europe/Berlin", "2005-05-03", 1115071200},
      {"00:00 skipped, the day starts at the change", "America/Sao_Paulo", "2018-11-04",
       1541300400},
      {"00:00 skipped in Havana", "America/Havana", "2012-03-11", 1331442000},
      {"00:00 repeated, its first time", "America/Havana", "2012-11-04", 1352001600},
  };
  // The strictest options there are: if the date reader treated 00:00 as an ordinary local time,
  // the skipped and the repeated midnights below would be refused.
  timepkg::read_options refuse;
  refuse.repeated = timepkg::repeated_time::reject;
  refuse.skipped = timepkg::skipped_time::reject;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const timepkg::zone z = zone_of(row.zone);
    const auto r = timepkg::parse(notation::fits_date, row.date, z, refuse);
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(ticks_of(*r), row.unix_seconds * kTicksPerSecond);
    // Guards the other direction: the instant chosen for the day must still lie in that day, so
    // that writing its date gives the text that was read.
    EXPECT_EQ(timepkg::format(notation::fits_date, *r, z)->view(), row.date);
  }
}

TEST(ApiLocal, WritesEachLocalFormOrSaysWhyNot) {
  const timepkg::zone berlin = zone_of("Europe/Berlin");
  // A quarter of a second past the whole one (2500000 of 10000000 ticks), to show which forms
  // carry a fraction.
  const instant t = unix_time(1115129109, 2500000);
  struct Row {
    notation n;
    const char* expected;
  };
  // Just the local time string and the ISO form write the .250; the others drop it. The time
  // vector has an element for the fraction, yet it stays 0, which is also the one value its reader
  // accepts.
  const Row rows[] = {
      {notation::local_time_string, "2005.123:16:05:09.250"},
      {notation::tpipe, "20050503160509"},
      {notation::time_vector, "2005,5,3,16,5,9,0"},
      {notation::fits_date, "2005-05-03"},
      {notation::local_compact, "2005123160509"},
      {notation::database, "05/03/2005 16:05:09"},
      {notation::vms_absolute, "2005.123:16:05:09"},
      {notation::iso8601_offset, "2005-05-03T16:05:09.250+02:00"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(timepkg::notation_name(row.n)));
    EXPECT_EQ(timepkg::format(row.n, t, berlin)->view(), row.expected);
  }
  // Late on a Sunday in UTC, early on a Monday in Berlin: the weekday and week of each date.
  const instant sunday_night = unix_time(1115595000);  // 2005-05-08 23:30 UTC
  // Berlin is passed for all four, but weekday and week go by the UTC date and just the local_
  // pair by the zone: 23:30 UTC on Sunday 8 May is 01:30 on Monday 9 May in Berlin. Weeks run from
  // Monday to Sunday, so the two weeks differ as well.
  const Row dates[] = {
      {notation::weekday, "Sunday"},
      {notation::week, "2005/05/02 to 2005/05/08"},
      {notation::local_weekday, "Monday"},
      {notation::local_week, "2005/05/09 to 2005/05/15"},
  };
  for (const Row& row : dates) {
    SCOPED_TRACE(std::string(timepkg::notation_name(row.n)));
    EXPECT_EQ(timepkg::format(row.n, sunday_night, berlin)->view(), row.expected);
  }
  // A weekday names no single instant, so this form can be written but not read, even though the
  // text itself is valid.
  EXPECT_EQ(timepkg::parse(notation::local_weekday, "Monday", berlin).error().code(),
            errc::not_readable);
  // Local mean time of Berlin before 1893 has an offset with seconds.
  EXPECT_EQ(timepkg::format(notation::iso8601_offset, unix_time(-3000000000), berlin)->view(),
            "1874-12-07T19:33:28+00:53:28");
  // About 1014 years before 1970, thus in the year 955, which a TPIPE stamp cannot hold; format
  // reports an error and writes no text.
  const auto early = timepkg::format(notation::tpipe, unix_time(-32000000000), berlin);
  ASSERT_FALSE(early);
  EXPECT_NE(early.error().message().find("its local year lies outside 1000-9999"),
            std::string_view::npos);
  // The last second of 9999 in UTC. Berlin is an hour ahead and already in the year 10000, so the
  // limit is checked on the local year and not on the UTC one.
  EXPECT_EQ(timepkg::format(notation::local_time_string, unix_time(253402300799), berlin)
                .error()
                .message(),
            "its local year lies outside 0000-9999");
}
// A zone that counts leap seconds shows second 60 at each inserted second, as glibc's
// localtime_r does: the local forms write it, read it back as that second, refuse second
// 60 where none is inserted, and give ISO 8601 texts an offset that names the instant.
TEST(ApiLocal, LeapSecondsOfAZoneThatCountsThem) {
  // In this zone the seconds since 1970 include the inserted ones. TZ is set to the same zone so
  // that localtime_r can serve as the reference for it.
  const timepkg::zone right = zone_of("right/UTC");
  ScopedTZ tz("right/UTC");
  // The seconds around the ones inserted at the end of 1972-06-30, 1998 and 2016.
  for (const std::int64_t leap : {78796800LL, 915148821LL, 1483228826LL}) {
    for (std::int64_t t = leap - 2; t <= leap + 2; ++t) {
      SCOPED_TRACE(t);
      const time_t seconds = static_cast<time_t>(t);
      std::tm fields;
      ASSERT_NE(localtime_r(&seconds, &fields), nullptr);
      char stamp[32];
      std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &fields);
      // Checks the reference first: glibc must show second 60 at the inserted second and at none
      // of its four neighbours. If the machine's zone data lacked leap seconds, this would tell it
      // apart from a fault in the package.
      EXPECT_EQ(fields.tm_sec == 60, t == leap);
      for (notation n : {notation::tpipe, notation::local_time_string, notation::time_vector,
                         notation::vms_absolute, notation::database, notation::iso8601_offset}) {
        SCOPED_TRACE(std::string(timepkg::notation_name(n)));
        // Half a second is added so that the round trip also covers a fraction inside second 60.
        const auto text = timepkg::format(n, unix_time(t, 5000000), right);
        ASSERT_TRUE(text) << text.error().message();
        // Just the TPIPE stamp has the layout strftime was asked for; the other forms are checked
        // by reading them back.
        if (n == notation::tpipe) {
          EXPECT_EQ(text->view(), stamp);
        }
        const auto back = timepkg::parse(n, text->view(), right);
        ASSERT_TRUE(back) << text->view() << ": " << back.error().message();
        // What the round trip may lose: the local time string and the ISO form keep the half
        // second, the other forms come back at the whole second.
        const std::int64_t kept = n == notation::local_time_string || n == notation::iso8601_offset
                                      ? ticks_of(unix_time(t, 5000000))
                                      : ticks_of(unix_time(t));
        EXPECT_EQ(ticks_of(*back), kept) << text->view();
      }
    }
  }
  // Local time minus offset has to give the instant in the plain count. 23:59:59 minus -1 s is
  // 00:00:00 on 1 July, which is 78796800, so the inserted second needs no second 60 here. By 2005
  // the zone runs 22 seconds behind: 14:04:47 plus 22 s is 14:05:09.
  EXPECT_EQ(timepkg::format(notation::iso8601_offset, unix_time(78796800), right)->view(),
            "1972-06-30T23:59:59-00:00:01");
  EXPECT_EQ(timepkg::format(notation::iso8601_offset, unix_time(1115129109), right)->view(),
            "2005-05-03T14:04:47-00:00:22");
  timepkg::read_options carries;
  carries.carries = true;
  // Where the zone really has a second 60, the carries option must not push it into the next
  // minute: the text names the inserted second and its half.
  EXPECT_EQ(ticks_of(*timepkg::parse(notation::local_time_string, "1972.182:23:59:60.500", right,
                                     carries)),
            ticks_of(unix_time(78796800, 5000000)));
  // Second 60 where no second is inserted, and in zones that insert none.
  struct Row {
    const char* label;
    const timepkg::zone z;
    notation n;
    const char* text;
  };
  // Second 60 needs both a form read in local time and a zone that inserts one at that moment. The
  // last two rows name the right day, since day 182 of 1972 is 30 June, but those forms are read
  // as UTC and the zone passed with them does not help.
  const Row refused[] = {
      {"no leap second that day", right, notation::tpipe, "19720101235960"},
      {"a zone without leap seconds", zone_of("Europe/Berlin"), notation::tpipe, "19720701015960"},
      {"UTC time strings", right, notation::time_string, "1972.182:23:59:60"},
      {"compact strings", right, notation::compact, "1972182235960"},
  };
  for (const Row& row : refused) {
    SCOPED_TRACE(row.label);
    const auto r = timepkg::parse(row.n, row.text, row.z);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "second must be 00-59");
  }
  // Carries are the time strings' alone: second 60 of other forms stays an error.
  EXPECT_EQ(timepkg::parse(notation::database, "12/31/9999 23:59:60", timepkg::zone(), carries)
                .error()
                .message(),
            "second must be 00-59");
  // With carries, second 60.000 is the next minute's 00 wherever no second is inserted.
  EXPECT_EQ(ticks_of(*timepkg::parse(notation::time_string, "1972.182:23:59:60", right, carries)),
            ticks_of(unix_time(78796800)));
  // The carry ends at exactly 60.000; half a second more is out of range and is not carried
  // further.
  EXPECT_EQ(timepkg::parse(notation::time_string, "1972.182:23:59:60.5", right, carries)
                .error()
                .message(),
            "seconds must be 00.000-60.000");
}

// Every local text written reads back as one of the readings of its local time, and as
// the instant itself where the zone shows that local time once.
TEST(ApiLocal, EveryLocalTextWrittenReadsBack) {
  // The date-only form is left out because it reads back as the start of the day, so the time of
  // day would be lost and the comparison below would not hold.
  const notation kNotations[] = {notation::local_time_string, notation::tpipe,
                                 notation::time_vector,       notation::local_compact,
                                 notation::database,          notation::vms_absolute,
                                 notation::iso8601_offset};
  // A fixed seed gives the same instants on each run, so a failure can be repeated.
  std::mt19937_64 random(29);
  // About 380 years to either side of 1970, well inside the years 1000-9999 that the forms can
  // write, so a refused text is a real failure. The range also reaches back to local mean times,
  // with offsets in seconds.
  std::uniform_int_distribution<std::int64_t> seconds(-12000000000, 12000000000);
  for (const char* name : kZones) {
    SCOPED_TRACE(name);
    const timepkg::zone z = zone_of(name);
    timepkg::read_options latest;
    latest.repeated = timepkg::repeated_time::latest;
    for (int i = 0; i < 4000; ++i) {
      const instant t = unix_time(seconds(random), 2500000);
      for (notation n : kNotations) {
        const auto text = timepkg::format(n, t, z);
        ASSERT_TRUE(text) << timepkg::notation_name(n) << ": " << text.error().message();
        // The forms without a fraction come back at the start of the second the instant lies in.
        // Subtracting the added 2500000 ticks gives that start before 1970 too: -1 s + 0.25 s lies
        // in second -1.
        const std::int64_t kept = n == notation::local_time_string || n == notation::iso8601_offset
                                      ? ticks_of(t)
                                      : ticks_of(t) - 2500000;
        const auto earliest = timepkg::parse(n, text->view(), z);
        const auto last = timepkg::parse(n, text->view(), z, latest);
        ASSERT_TRUE(earliest && last) << text->view();
        // A text without an offset cannot tell which pass through a repeated hour it was written
        // in, so either reading may be the original. Where the local time occurs once, both
        // readings are the same and the check is exact.
        ASSERT_TRUE(ticks_of(*earliest) == kept || ticks_of(*last) == kept) << text->view();
      }
    }
  }
}

// ---- agreement with the legacy functions ------------------------------------------------

// Every stamp, local time string, time vector and VMS absolute time the strict readers
// accept reads as the legacy readers read it in the zone TZ names, when skipped times are
// read with the offset before the change as the legacy readers read them; and every text the
// legacy writers write for an instant, the writers write too.
TEST(ApiLegacy, LocalReadersAndWritersAgreeWithTheLegacyFunctions) {
  std::mt19937 random(31);
  // Days stop at 28 so that each drawn date exists in its month. Times may still fall into a
  // skipped or repeated hour, which is wanted here.
  std::uniform_int_distribution<int> year(1950, 2040), month(1, 12), day(1, 28), hour(0, 23),
      sixty(0, 59);
  std::uniform_int_distribution<std::int64_t> seconds(-600000000, 2200000000);
  timepkg::read_options legacy_choice;
  legacy_choice.skipped = timepkg::skipped_time::offset_before;
  for (const char* name : kZones) {
    SCOPED_TRACE(name);
    // The legacy functions take their zone from TZ and the new ones from z, so both have to be set
    // from the same name.
    ScopedTZ tz(name);
    const timepkg::zone z = zone_of(name);
    for (int i = 0; i < 3000; ++i) {
      const int y = year(random), mo = month(random), d = day(random), h = hour(random),
                mi = sixty(random), s = sixty(random);
      char stamp[32];
      std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", y, mo, d, h, mi, s);
      const auto modern = timepkg::parse(notation::tpipe, stamp, z, legacy_choice);
      ASSERT_TRUE(modern) << stamp << ": " << modern.error().message();
      // The first of four comparisons for the same drawn local time: a stamp, a local time string,
      // a time vector and a VMS absolute time, each read by both sides.
      ASSERT_EQ(ticks_of(*modern), TPIPE_to_time_t(stamp) * kTicksPerSecond) << stamp;

      char local_string[32];
      // The day of the year is the number of days before the month plus the day, taken from the
      // leap-year row of the legacy table when the Gregorian rule says so: 2005-05-03 gives 120 +
      // 3 = 123.
      const int day_of_year =
          imonth[(y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) ? 1 : 0][mo - 1] + d;
      std::snprintf(local_string, sizeof local_string, "%04d.%03d:%02d:%02d:%02d.000", y,
                    day_of_year, h, mi, s);
      // The legacy interface passes a quad as a pointer to int, so the 64-bit value is filled
      // through a cast. The same variable takes the result of the time vector below.
      std::int64_t quad = 0;
      TIME_tzabe2quad_c(local_string, reinterpret_cast<int*>(&quad));
      const auto local =
          timepkg::parse(notation::local_time_string, local_string, z, legacy_choice);
      ASSERT_TRUE(local) << local_string;
      ASSERT_EQ(ticks_of(*local) + kQuadOffset, quad) << local_string;

      // Order of the elements: year, month, day, hour, minute, second, fraction. The fraction is 0
      // because the new reader refuses another value.
      short tvec[7] = {static_cast<short>(y),
                       static_cast<short>(mo),
                       static_cast<short>(d),
                       static_cast<short>(h),
                       static_cast<short>(mi),
                       static_cast<short>(s),
                       0};
      TIME_unix_tvec2quad(tvec, reinterpret_cast<int*>(&quad));
      char vector_text[64];
      std::snprintf(vector_text, sizeof vector_text, "%d,%d,%d,%d,%d,%d,0", y, mo, d, h, mi, s);
      const auto vector = timepkg::parse(notation::time_vector, vector_text, z, legacy_choice);
      ASSERT_TRUE(vector) << vector_text;
      ASSERT_EQ(ticks_of(*vector) + kQuadOffset, quad) << vector_text;

      // "2005.123:16:05:09" has 17 characters, so index 17 is the point before the thousandths.
      // The cut has to follow the comparison of the full local time string above, which uses the
      // same buffer.
      local_string[17] = '\0';  // the VMS absolute time: no thousandths
      time_t vms = 0;
      ASSERT_EQ(TIME_vms_absolut_2_time_t(local_string, &vms), 0) << local_string;
      const auto absolute = timepkg::parse(notation::vms_absolute, local_string, z, legacy_choice);
      ASSERT_TRUE(absolute) << local_string;
      ASSERT_EQ(ticks_of(*absolute), vms * kTicksPerSecond) << local_string;

      // The writers, at an instant anywhere in the span.
      // (Before 1970 the legacy writers show the second after a fraction, not the second
      // the instant lies in: whole seconds there.)
      time_t t = static_cast<time_t>(seconds(random));
      // 9999999 is the last tick before the next second, so a writer that rounds instead of
      // cutting off would show the following second and fail.
      const instant at = unix_time(t, t >= 0 ? 9999999 : 0);
      ASSERT_EQ(timepkg::format(notation::tpipe, at, z)->view(), TPIPE_from_time_t(&t));
      std::int64_t at_quad = ticks_of(at) + kQuadOffset;
      std::string legacy_string = TIME_quad2tzabe_c(reinterpret_cast<int*>(&at_quad));
      // The legacy writer adds the thousandths, which the VMS form does not have; the first 17
      // characters are the part the two share.
      legacy_string.resize(17);
      ASSERT_EQ(timepkg::format(notation::vms_absolute, at, z)->view(), legacy_string);
      short written[7];
      ASSERT_EQ(TIME_unix_quad2tvec(written, reinterpret_cast<int*>(&at_quad)), 0);
      char written_text[64];
      std::snprintf(written_text, sizeof written_text, "%d,%d,%d,%d,%d,%d,%d", written[0],
                    written[1], written[2], written[3], written[4], written[5], written[6]);
      // Compares the seventh element as well, so the legacy writer has to give 0 there even for an
      // instant just short of the next second.
      ASSERT_EQ(timepkg::format(notation::time_vector, at, z)->view(), written_text);
    }
  }
}

// ---- threads ----------------------------------------------------------------------------------

// Threads that each convert in their own zone while TZ names another: no thread's zone
// leaks into another's results.
TEST(ApiThreads, EveryThreadUsesItsOwnZone) {
  // Tokyo is none of the zones used below, so a conversion that fell back on TZ would give
  // 23:05:09 and match none of the expected stamps.
  ScopedTZ tz("Asia/Tokyo");
  struct Expected {
    const char* zone;
    const char* stamp;
  };
  const Expected expected[] = {{"UTC", "20050503140509"},
                               {"Europe/Berlin", "20050503160509"},
                               {"America/New_York", "20050503100509"},
                               {"Asia/Kolkata", "20050503193509"}};
  // The threads just count their failures; the single check is made on the main thread after they
  // have ended.
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  // Eight threads over four zones: two threads each load and use the same zone at the same time,
  // next to others in different zones.
  for (int k = 0; k < 8; ++k) {
    const Expected& e = expected[k % 4];
    // The captured e refers to an element of expected, which outlives the threads because they are
    // joined in this function. k changes with the loop, so it is used before the thread starts and
    // is not captured.
    threads.emplace_back([&e, &failures] {
      const auto z = timepkg::zone::named(e.zone);
      if (!z) {
        ++failures;
        return;
      }
      for (int i = 0; i < 2000; ++i) {
        const auto text = timepkg::format(notation::tpipe, unix_time(1115129109), *z);
        const auto back = timepkg::parse(notation::tpipe, e.stamp, *z);
        if (!text || *text != e.stamp || !back || ticks_of(*back) != 1115129109 * kTicksPerSecond) {
          ++failures;
        }
      }
    });
  }
  // Joining comes first for two reasons: the count is final just when the threads have ended, and
  // destroying a std::thread that is still joinable ends the program.
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
