// The C++ interface's civil times, zone changes and zones as keys: to_civil against glibc's
// localtime_r, from_civil's round trip and its choices, the changes against offset_at, zone
// equality and hashing, and the list of zone names.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "api_test_support.h"
#include "test_support.h"
#include "timepkg.hpp"

namespace {

using timepkg::civil_time;
using timepkg::errc;
using timepkg::instant;

using api_test::kTicksPerSecond;
using api_test::ticks_of;

using api_test::unix_time;
using api_test::zone_of;

// Puts the fields in as given, with no range check, so that rows such as month 13 or minute -1
// reach from_civil unchanged. The time of day defaults to midnight; ticks is the part below a
// second, so 2500000 is a quarter of a second.
civil_time civil(long long y, int mo, int d, int h = 0, int mi = 0, int s = 0,
                 std::int64_t ticks = 0) {
  civil_time c;
  c.year = y;
  c.month = mo;
  c.day = d;
  c.hour = h;
  c.minute = mi;
  c.second = s;
  c.subsecond = timepkg::ticks(ticks);
  return c;
}

// ---- civil time ------------------------------------------------------------------------------

// Random instants of 1800-2200 in zones of every kind: the fields are glibc's localtime_r
// fields, and from_civil gives the instant back (a repeated time: as one of its choices).
TEST(ApiCivil, FieldsAreGlibcsAndReadBack) {
  // The seed is fixed, so a failing instant comes up again on the next run; the generator is
  // shared by the zones, which therefore get different instants.
  std::mt19937_64 random(25);
  std::uniform_int_distribution<std::int64_t> seconds(-5364662400, 7258118400);
  // The largest fraction is one tick short of a second, so adding it never carries into the next
  // second and s stays the whole second handed to localtime_r.
  std::uniform_int_distribution<std::int64_t> fraction(0, kTicksPerSecond - 1);
  for (const char* name : {"UTC", "Europe/Berlin", "America/New_York", "Australia/Lord_Howe",
                           "Asia/Kolkata", "right/Europe/Berlin"}) {
    SCOPED_TRACE(name);
    // localtime_r takes no zone argument, so the process's zone must be the same one that z names.
    ScopedTZ tz(name);
    const timepkg::zone z = zone_of(name);
    timepkg::read_options latest;
    // Only the choice for repeated times needs setting: each civil time read back below came from
    // an instant, so it exists in the zone and is never a skipped one.
    latest.repeated = timepkg::repeated_time::latest;
    for (int i = 0; i < 20000; ++i) {
      const std::int64_t s = seconds(random);
      const instant t = unix_time(s, fraction(random));
      const auto c = timepkg::to_civil(t, z);
      ASSERT_TRUE(c) << c.error().message();
      const std::time_t time = static_cast<std::time_t>(s);
      std::tm fields;
      ASSERT_NE(localtime_r(&time, &fields), nullptr);
      // The subtraction leaves the fraction, not negative even before 1970: for s = -1 and a
      // fraction of 2500000 the instant is -7500000 ticks, and -7500000 + 10000000 gives 2500000
      // again.
      const civil_time glibc =
          civil(fields.tm_year + 1900LL, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
                fields.tm_min, fields.tm_sec, ticks_of(t) - s * kTicksPerSecond);
      ASSERT_EQ(c.value(), glibc) << s;
      const auto earliest = timepkg::from_civil(c.value(), z);
      const auto later = timepkg::from_civil(c.value(), z, latest);
      ASSERT_TRUE(earliest && later) << earliest.error().message();
      // A repeated local time stands for two instants and does not tell which one it came from, so
      // a match with either reading is enough; at other times both readings should be the same
      // instant.
      ASSERT_TRUE(ticks_of(earliest.value()) == ticks_of(t) ||
                  ticks_of(later.value()) == ticks_of(t))
          << s;
    }
  }
}

// The instants at the ends of the span read back from their civil times, in UTC and in zones
// ahead of and behind it: the first second of the span starts before its earliest tick.
TEST(ApiCivil, EndsOfTheSpanReadBack) {
  constexpr std::int64_t kEarliest = INT64_MIN;
  constexpr std::int64_t kLatest = INT64_MAX - 35066983500351730;  // the quadwords' last tick
  // INT64_MIN is -9223372036854775808, so its second starts at -9223372036860000000, below the
  // int64 range, and the tick lies 5224192 into it. A reader that multiplied the seconds out in 64
  // bits before adding the subsecond would overflow. The -1 checks rounding down across 1970: it
  // is 23:59:59 UTC on 31 December 1969 with 9999999 ticks.
  const std::int64_t kTicks[] = {kEarliest,
                                 kEarliest + 1,
                                 kEarliest + kTicksPerSecond - 1,
                                 kEarliest + kTicksPerSecond,
                                 kEarliest + 86400 * kTicksPerSecond,
                                 -1,
                                 kLatest - kTicksPerSecond,
                                 kLatest};
  for (const char* name : {"UTC", "Europe/Berlin", "America/New_York"}) {
    const timepkg::zone z = zone_of(name);
    for (const std::int64_t count : kTicks) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(count));
      const instant t{timepkg::ticks(count)};
      const auto c = timepkg::to_civil(t, z);
      ASSERT_TRUE(c) << c.error().message();
      const auto back = timepkg::from_civil(c.value(), z);
      ASSERT_TRUE(back) << back.error().message();
      EXPECT_EQ(ticks_of(back.value()), count);
    }
  }
}

TEST(ApiCivil, ChoicesAndErrors) {
  const timepkg::zone berlin = zone_of("Europe/Berlin");
  const timepkg::zone right_utc = zone_of("right/UTC");
  // Each of these departs from the defaults in a single choice, so a row's outcome can be put down
  // to that choice.
  timepkg::read_options before, after, latest, reject;
  before.skipped = timepkg::skipped_time::offset_before;
  after.skipped = timepkg::skipped_time::offset_after;
  latest.repeated = timepkg::repeated_time::latest;
  reject.repeated = timepkg::repeated_time::reject;
  struct Row {
    const char* label;
    civil_time c;
    // A reference, so berlin and right_utc have to outlive the rows.
    const timepkg::zone& z;
    timepkg::read_options options;
    errc code;
    std::int64_t unix_ticks;   // the instant when code is errc::none
    // An empty text is found in any message, so error rows with "" check the code alone.
    std::string_view message;  // a part of the error's
  };
  const timepkg::read_options plain;
  // Berlin goes from +1 to +2 hours on 27 March 2005, skipping 02:00 to 03:00. With the offset
  // before, 02:30 is 01:30Z, or 1111887000 s; with the offset after, it is 00:30Z, or 1111883400
  // s. On 30 October 02:30 occurs twice, at 00:30Z and 01:30Z, 3600 s apart. The right/ zone
  // counts leap seconds: 23:59:60 is 1483228826, which is 1483228800 plus the 26 inserted before
  // it.
  const Row rows[] = {
      {"a local time", civil(2005, 5, 3, 16, 5, 9, 2500000), berlin, plain, errc::none,
       11151291092500000, ""},
      {"skipped", civil(2005, 3, 27, 2, 30), berlin, plain, errc::skipped_local_time, 0, "skipped"},
      {"skipped, the offset before", civil(2005, 3, 27, 2, 30), berlin, before, errc::none,
       11118870000000000, ""},
      {"skipped, the offset after", civil(2005, 3, 27, 2, 30), berlin, after, errc::none,
       11118834000000000, ""},
      {"repeated, the earliest", civil(2005, 10, 30, 2, 30), berlin, plain, errc::none,
       11306322000000000, ""},
      {"repeated, the latest", civil(2005, 10, 30, 2, 30), berlin, latest, errc::none,
       11306358000000000, ""},
      {"repeated, refused", civil(2005, 10, 30, 2, 30), berlin, reject, errc::repeated_local_time,
       0, "repeated"},
      {"an inserted leap second", civil(2016, 12, 31, 23, 59, 60), right_utc, plain, errc::none,
       14832288260000000, ""},
      {"second 60 where none is inserted", civil(2016, 12, 31, 23, 59, 60), berlin, plain,
       errc::field_out_of_range, 0, "second must be 00-59"},
      {"month 13", civil(2005, 13, 3), berlin, plain, errc::field_out_of_range, 0,
       "month must be 01-12"},
      {"31 April", civil(2005, 4, 31), berlin, plain, errc::field_out_of_range, 0,
       "day of the month"},
      {"hour 24", civil(2005, 5, 3, 24), berlin, plain, errc::field_out_of_range, 0,
       "hour must be 00-23"},
      {"minute -1", civil(2005, 5, 3, 12, -1), berlin, plain, errc::field_out_of_range, 0,
       "minute must be 00-59"},
      {"second 61", civil(2005, 5, 3, 12, 0, 61), berlin, plain, errc::field_out_of_range, 0,
       "second must be 00-59"},
      {"a whole second of ticks", civil(2005, 5, 3, 12, 0, 0, kTicksPerSecond), berlin, plain,
       errc::field_out_of_range, 0, "subsecond"},
      {"negative ticks", civil(2005, 5, 3, 12, 0, 0, -1), berlin, plain, errc::field_out_of_range,
       0, "subsecond"},
      {"year 40000", civil(40000, 1, 1), berlin, plain, errc::outside_span, 0, ""},
      {"year 10^15", civil(1000000000000000LL, 1, 1), berlin, plain, errc::outside_span, 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const auto r = timepkg::from_civil(row.c, row.z, row.options);
    EXPECT_EQ(r.error().code(), row.code) << r.error().message();
    if (row.code == errc::none) {
      // The checks do not stop at a wrong code, so value_or supplies a default instant where there
      // is no value, and the row fails by comparison.
      EXPECT_EQ(ticks_of(r.value_or(instant())), row.unix_ticks);
      const auto back = timepkg::to_civil(r.value_or(instant()), row.z);
      // A skipped time that was moved by an offset cannot read back as itself: 02:30 taken as
      // 01:30Z shows as 03:30 in Berlin, and taken as 00:30Z as 01:30.
      if (row.options.skipped == timepkg::skipped_time::reject) {
        EXPECT_EQ(back.value(), row.c);
      }
    } else {
      EXPECT_NE(r.error().message().find(row.message), std::string_view::npos)
          << r.error().message();
    }
  }
  // The span reaches about 29227.7 years back from 1970, which falls in year -27258 when a year 0
  // is counted.
  EXPECT_EQ(timepkg::to_civil(instant::min(), timepkg::zone::utc()).value().year, -27258);
}

// ---- changes ---------------------------------------------------------------------------------

bool same_offset(const timepkg::local_offset& a, const timepkg::local_offset& b) {
  // The abbreviations are compared as text, not by address. All three parts count, since a zone
  // can change its abbreviation or daylight-saving flag and keep its distance from UTC.
  return a.utc_offset == b.utc_offset && a.daylight_saving == b.daylight_saving &&
         std::string_view(a.abbreviation) == b.abbreviation;
}

// Every change of 1900-2100, walked forward: the offsets either side are offset_at's, the
// offset holds between changes, and prev_change walks the same changes back.
TEST(ApiZoneChange, NextAndPrevWalkTheOffsetsOfOffsetAt) {
  const timepkg::ticks tick(1);
  for (const char* name : {"Europe/Berlin", "America/Sao_Paulo", "Australia/Lord_Howe",
                           "right/Europe/Berlin", "CET-1CEST,M3.5.0,M10.5.0/3"}) {
    SCOPED_TRACE(name);
    const timepkg::zone z = zone_of(name);
    std::vector<timepkg::zone_change> changes;
    // Starts at 1900 and stops at the first change from 2100 on, or when there is none. The walk
    // relies on next_change giving a change strictly after its argument; one that returned the
    // change at c->at again would loop forever.
    for (auto c = z.next_change(unix_time(-2208988800)); c && c->at < unix_time(4102444800);
         c = z.next_change(c->at)) {
      changes.push_back(*c);
    }
    // Without a lower bound, an empty or broken-off walk would pass, as the loop below would have
    // little or nothing to check.
    ASSERT_GT(changes.size(), 50u);
    for (std::size_t i = 0; i < changes.size(); ++i) {
      const timepkg::zone_change& c = changes[i];
      SCOPED_TRACE(ticks_of(c.at));
      EXPECT_FALSE(same_offset(c.before, c.after));
      EXPECT_TRUE(same_offset(timepkg::offset_at(z, c.at - tick).value(), c.before));
      EXPECT_TRUE(same_offset(timepkg::offset_at(z, c.at).value(), c.after));
      if (i + 1 < changes.size()) {
        // Half the distance is added to the first instant, as two instants cannot be summed. A
        // pair of changes missed by the walk could show here as a different offset.
        const instant middle = c.at + (changes[i + 1].at - c.at) / 2;
        EXPECT_TRUE(same_offset(timepkg::offset_at(z, middle).value(), c.after));
      }
      const auto back = z.prev_change(c.at);
      ASSERT_TRUE(back);
      EXPECT_EQ(ticks_of(back->at), ticks_of(c.at)) << "a change at t is the last at or before t";
      if (i > 0) {
        // One tick before a change, that change no longer counts as at or before the argument, so
        // the answer must be the previous one in the list.
        const auto earlier = z.prev_change(c.at - tick);
        ASSERT_TRUE(earlier);
        EXPECT_EQ(ticks_of(earlier->at), ticks_of(changes[i - 1].at));
      }
    }
  }
}

TEST(ApiZoneChange, ZonesWithoutChangesAndTheEnds) {
  const instant t = unix_time(1115129109);
  // Besides the two forms of UTC, these are a file with a fixed offset and a TZ string with no
  // daylight-saving rule, so neither direction has a change to find.
  for (const timepkg::zone& z :
       {timepkg::zone::utc(), zone_of("UTC"), zone_of("Etc/GMT-3"), zone_of("<+05>-5")}) {
    SCOPED_TRACE(std::string(z.name()));
    EXPECT_FALSE(z.next_change(t));
    EXPECT_FALSE(z.prev_change(t));
  }
  const timepkg::zone berlin = zone_of("Europe/Berlin");
  // t is 14:05:09Z on 3 May 2005, within summer time, so the next change is the autumn one, from
  // 7200 s to CET, and the previous one is that of March.
  const auto next = berlin.next_change(t);
  ASSERT_TRUE(next);
  EXPECT_EQ(ticks_of(next->at), 11306340000000000) << "2005-10-30T01:00:00Z";
  EXPECT_EQ(next->before.utc_offset.count(), 7200);
  EXPECT_STREQ(next->after.abbreviation, "CET");
  const auto prev = berlin.prev_change(t);
  ASSERT_TRUE(prev);
  EXPECT_EQ(ticks_of(prev->at), 11118852000000000) << "2005-03-27T01:00:00Z";
  EXPECT_FALSE(berlin.prev_change(unix_time(-5364662400))) << "before the first, in 1893";
  EXPECT_FALSE(berlin.prev_change(instant::min()));
  // The rule repeats without end, but no instant of the span lies after max, so there is nothing
  // to return.
  EXPECT_FALSE(berlin.next_change(instant::max()));
  const auto far = berlin.next_change(unix_time(900000000000));  // year 30489
  ASSERT_TRUE(far) << "the rule goes on";
  EXPECT_GT(far->at, unix_time(900000000000));
}

// ---- zones as keys ---------------------------------------------------------------------------

TEST(ApiZoneKey, EqualWhenTheSameZoneAndHashedAlike) {
  const timepkg::zone a = zone_of("Europe/Berlin"), b = zone_of("Europe/Berlin");
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a != b);
  // Equal zones must hash alike, or the unordered_set below could keep a and b as two entries.
  EXPECT_EQ(std::hash<timepkg::zone>()(a), std::hash<timepkg::zone>()(b));
  EXPECT_NE(a, zone_of("Europe/Paris"));
  EXPECT_NE(a, zone_of("right/Europe/Berlin"));
  EXPECT_EQ(timepkg::zone::utc(), timepkg::zone());
  EXPECT_NE(timepkg::zone::utc(), a);
  EXPECT_NE(timepkg::zone::utc(), zone_of("UTC")) << "the file's rules are not the built-in ones";
  {
    // The block ends the change of TZ before the rest of the test runs.
    ScopedTZ tz("Europe/Berlin");
    EXPECT_EQ(timepkg::zone::current(), a) << "the same name and the same file";
  }
  std::unordered_set<timepkg::zone> set{a, b, zone_of("Europe/Paris"), timepkg::zone::utc()};
  // Four zones go in and a and b fall together, which leaves three.
  EXPECT_EQ(set.size(), 3u);

  // The same name, other rules: a file that changed between the two readings.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("timepkg_key_" + std::to_string(getpid()));
  std::filesystem::copy_file("/usr/share/zoneinfo/Europe/Berlin", file,
                             std::filesystem::copy_options::overwrite_existing);
  const timepkg::zone first = zone_of(file.c_str());
  // Two readings of the unchanged file are equal, so the inequality after the overwrite comes from
  // the file and not from naming a zone by its path.
  EXPECT_EQ(first, zone_of(file.c_str()));
  std::filesystem::copy_file("/usr/share/zoneinfo/Europe/Paris", file,
                             std::filesystem::copy_options::overwrite_existing);
  // first must keep the rules it was read with, and the new reading must notice the replaced file;
  // reusing an earlier result for the same name would make the two equal.
  EXPECT_NE(first, zone_of(file.c_str()));
  std::filesystem::remove(file);
}

// ---- the names -------------------------------------------------------------------------------

TEST(ApiZoneNames, SortedNamesThatNamedAccepts) {
  const auto names = timepkg::zone_names();
  ASSERT_TRUE(names) << names.error().message();
  const std::vector<std::string>& list = names.value();
  // The binary searches below are only valid on a sorted list.
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
  for (const char* expected : {"Europe/Berlin", "UTC", "America/Argentina/ComodRivadavia"}) {
    EXPECT_TRUE(std::binary_search(list.begin(), list.end(), expected)) << expected;
  }
  for (const std::string& name : list) {
    SCOPED_TRACE(name);
    // rfind from position 0 can match only at the start, so a result of 0 means that the name has
    // this prefix.
    EXPECT_NE(name.rfind("posix/", 0), 0u);
    EXPECT_NE(name.rfind("right/", 0), 0u);
    EXPECT_TRUE(timepkg::zone::named(name));
  }
  EXPECT_FALSE(std::binary_search(list.begin(), list.end(), "zone.tab"));
}

TEST(ApiZoneNames, ReadUnderTzdir) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("timepkg_names_" + std::to_string(getpid()));
  fs::create_directories(dir / "Area" / "Sub");
  fs::create_directories(dir / "posix");
  fs::create_directories(dir / "right");
  // Two directories deep, so the listing has to descend and give the name relative to TZDIR,
  // "Area/Sub/City".
  fs::copy_file("/usr/share/zoneinfo/Europe/Berlin", dir / "Area" / "Sub" / "City");
  // Real zone files under posix and right: if they are missing from the list, it is because of
  // their directories and not their contents.
  fs::copy_file("/usr/share/zoneinfo/Europe/Berlin", dir / "posix" / "City");
  fs::copy_file("/usr/share/zoneinfo/right/UTC", dir / "right" / "UTC");
  fs::copy_file("/usr/share/zoneinfo/UTC", dir / "Zulu");
  // A text file and an empty file, neither of them a zone, one at the top and one in a
  // subdirectory; both must be left out.
  std::ofstream(dir / "zone.tab") << "# not a zone file\n";
  std::ofstream(dir / "Area" / "empty");
  const char* old = std::getenv("TZDIR");
  // Copied, because the setenv below may invalidate the pointer that getenv returned.
  const std::string kept = old != nullptr ? old : "";
  setenv("TZDIR", dir.c_str(), 1);
  const auto names = timepkg::zone_names();
  setenv("TZDIR", (dir / "missing").c_str(), 1);
  const auto missing = timepkg::zone_names();
  // TZDIR is put back and the tree removed before the first ASSERT, which would leave the test on
  // failure and let later tests look for zones in a deleted directory.
  if (old != nullptr) {
    setenv("TZDIR", kept.c_str(), 1);
  } else {
    // A variable that was not set is removed again, since an empty TZDIR is not the same as none.
    unsetenv("TZDIR");
  }
  fs::remove_all(dir);
  ASSERT_TRUE(names) << names.error().message();
  // The extra parentheses keep the macro from splitting its argument at the comma inside the
  // braces.
  EXPECT_EQ(names.value(), (std::vector<std::string>{"Area/Sub/City", "Zulu"}));
  EXPECT_EQ(missing.error().code(), errc::unknown_zone);
}

}  // namespace
