// The zone engine against glibc itself: for a sample of the machine's zone files and a
// table of POSIX rules, every change of 1900-2040 (of 1900-2210 for zone files, whose
// footer rule the engine looks up in a table until 2200) (the second before, at and after
// it, and local times at and inside the span it skips or repeats) and random instants of the
// years 1-9999 give localtime_r's fields exactly, and local times read as the library's
// rule reads them (computed from localtime_r alone). All zones: long_zone_all.cpp.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "legacy/local_time.h"
#include "test_support.h"
#include "zone/zone.h"
#include "civil/zone_calendar.h"
#include "zone_support.h"

namespace {

using timepkg::tz::zone_of_tz_text;
using zone_test::compare_with_glibc;
using zone_test::Coverage;
using zone_test::same_local;

constexpr long long k1900 = -2208988800LL;
constexpr long long k2040 = 2208988800LL;
constexpr long long k2200 = 7258118400LL;
constexpr long long k2210 = 7573651200LL;

std::string test_name(const std::string& text) {
  std::string name;
  for (char c : text)
    name += (std::isalnum(static_cast<unsigned char>(c)) != 0) ? c : '_';
  return name;
}

bool have_zone(const char* name) {
  return access((std::string("/usr/share/zoneinfo/") + name).c_str(), R_OK) == 0;
}

// Zones of every kind of history: daylight-saving time north and south, half-hour and
// negative daylight saving time, local mean times, date-line moves, a zone of two
// changes a year into the future by its footer rule, leap seconds.
const char* const kZoneFiles[] = {
    "UTC",
    "Europe/Berlin",
    "America/New_York",
    "Australia/Lord_Howe",
    "Asia/Kathmandu",
    "Africa/Casablanca",
    "Europe/Dublin",
    "America/St_Johns",
    "Pacific/Apia",
    "Pacific/Kiritimati",
    "Antarctica/Troll",
    "America/Sao_Paulo",
    "Asia/Tehran",
    "Europe/Moscow",
    "right/Europe/Berlin",
    "right/UTC",
};

class ZoneFileTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ZoneFileTest, AgreesWithGlibc) {
  const char* name = GetParam();
  if (!have_zone(name)) GTEST_SKIP() << "no zone file " << name;
  ScopedTZ tz(name);
  const auto zone = zone_of_tz_text(name);
  ASSERT_NE(zone, nullptr);
  const Coverage coverage = compare_with_glibc(*zone, k1900, k2210, 3000, 1);
  if (std::string(name) != "UTC") {
    EXPECT_GT(coverage.changes, 0) << "no change looked at";
  }
}

// The calendar fields that the legacy local-time writers take from a look at the
// transitions are localtime_r's, at every change of 1900-2210 and around it and at random
// instants; for a zone file without leap seconds the look answers for all of 1900-2199.
TEST_P(ZoneFileTest, ListedCivilTimesAreGlibcs) {
  const char* name = GetParam();
  if (!have_zone(name)) GTEST_SKIP() << "no zone file " << name;
  ScopedTZ tz(name);
  const bool listed = std::string(name).rfind("right/", 0) != 0;
  std::vector<long long> instants = zone_test::glibc_changes(k1900, k2210, 6 * 3600);
  for (std::size_t i = 0, changes = instants.size(); i < changes; ++i) {
    instants.push_back(instants[i] - 1);
    instants.push_back(instants[i] + 1);
  }
  std::mt19937_64 random(5);
  std::uniform_int_distribution<long long> any(k1900, k2200 - 1);
  for (int i = 0; i < 3000; ++i)
    instants.push_back(any(random));
  for (const long long t : instants) {
    timepkg::civil::CivilTime got;
    const bool found = timepkg::local::listed_civil_time(t, &got);
    if (t >= k1900 && t < k2200) {
      ASSERT_EQ(found, listed) << t;
    }
    if (!found) continue;
    const zone_test::GlibcLocal expected = zone_test::glibc_local(t);
    ASSERT_TRUE(expected.ok) << t;
    const std::tm& f = expected.fields;
    ASSERT_TRUE(got.year == f.tm_year + 1900 && got.month == f.tm_mon + 1 && got.day == f.tm_mday &&
                got.hour == f.tm_hour && got.minute == f.tm_min && got.second == f.tm_sec)
        << t << ": " << got.year << "-" << got.month << "-" << got.day << " " << got.hour << ":"
        << got.minute << ":" << got.second << ", glibc " << zone_test::describe(f);
  }
}

INSTANTIATE_TEST_SUITE_P(Sample, ZoneFileTest, ::testing::ValuesIn(kZoneFiles),
                         [](const auto& info) { return test_name(info.param); });

// POSIX rules (no such zone file), each form of the standard and each quirk of glibc's.
struct Rule {
  const char* label;
  const char* text;
};
const Rule kRules[] = {
    {"fixed", "JST-9"},
    {"fixed_west_minutes", "<-0330>3:30"},
    {"fixed_seconds", "ABC-5:06:07"},
    {"capped_offset", "ABC+25:70:70"},
    {"eu", "CET-1CEST,M3.5.0,M10.5.0/3"},
    {"us", "EST5EDT,M3.2.0,M11.1.0"},
    {"south", "AEST-10AEDT,M10.1.0,M4.1.0/3"},
    {"half_hour_dst", "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0"},
    {"dst_offset_given", "XST3XDT1,M4.1.0/0,M9.5.6/23:59:59"},
    {"julian_without_leap", "ABC5DEF,J60/1:30,J300/3"},
    {"day_of_year", "ABC5DEF,0/0,365/25"},
    {"negative_time", "<-03>3<-02>,M3.5.0/-2,M10.5.0/-1"},
    {"hour_167", "<-02>2<-01>,M1.1.0/-167,M12.5.6/167"},
    {"hour_beyond_167", "ABC5DEF,M3.1.0/300,M10.1.0/1000"},
    {"first_week_fifth_week", "ABC5DEF,M2.5.6,M8.1.1"},
    {"permanent_dst", "EST5EDT,0/0,J365/25"},
    {"negative_dst", "IST-1GMT0,M10.5.0,M3.5.0/1"},
    {"comma_optional_end_default", "EST5EDT,M3.2.0"},
    {"trailing_text_ignored", "EST5EDT,M3.2.0,M11.1.0/2:00:00,junk"},
    {"no_dst_name", "EST5,M3.2.0,M11.1.0"},
    {"default_time_kept", "EST5EDT,M3.2.0/,M11.1.0/x"},
    {"name_only", "Europe/Nowhere"},
    {"short_name", "ab"},
    {"no_name", "/tmp/no/such/zone"},
    {"name_without_offset", "EST+"},
    // Numbers as glibc's sscanf reads them: after white space or a second sign.
    {"sign_after_the_sign", "EST+-5"},
    {"plus_after_minus", "EST-+5"},
    {"space_before_a_time", "EST5EDT,M3.2.0/ 2,M11.1.0"},
    {"space_before_a_time_twice_a_day", "AAA5BBB,M3.2.0/ 2,M3.2.0/20"},
    {"tab_before_the_dst_offset", "EST5EDT\t4,M3.2.0,M11.1.0"},
    {"sign_inside_a_date", "EST5EDT,M+3.2.0,M11.1.0"},
    {"space_inside_a_date", "EST5EDT,M3. 2.0,M11.1.0"},
    {"negative_minutes_wrap", "EST5EDT,M3.2.0/1:-30,M11.1.0"},
    {"saturated_hours", "EST5EDT,M3.2.0/99999999999999999999,M11.1.0"},
    {"sign_alone_default_time", "EST5EDT,M3.2.0/-,M11.1.0"},
    {"std_offset_after_space_fails", "EST 5"},
    // Rules glibc reads in part, keeping what it has written so far.
    {"month_13", "EST5EDT,M13.1.0"},
    {"month_13_both", "EST5EDT,M13.1.0,M11.1.0"},
    {"weekday_9", "EST5EDT,M3.2.9,M11.1.0"},
    {"week_0", "EST5EDT,M3.0.0,M11.1.0"},
    {"two_numbers_of_three", "EST5EDT,M3.2,M11.1.0"},
    {"julian_0", "EST5EDT,J0,M11.1.0"},
    {"day_beyond_365", "EST5EDT,400,M11.1.0"},
    {"second_date_missing_its_number", "EST5EDT,M3.2.0,J"},
    {"second_date_out_of_range", "EST5EDT,M3.2.0,M11.6.0"},
    {"space_before_a_date", "EST5EDT, M3.2.0,M11.1.0"},
    {"space_before_a_dot", "EST5EDT,M3 .2.0,M11.1.0"},
    {"slash_at_the_end", "EST5EDT,M3.2.0/"},
    {"text_where_a_date_belongs", "EST5x"},
    {"dst_name_too_short", "EST5E,M3.2.0,M11.1.0"},
};

void PrintTo(const Rule& rule, std::ostream* out) {
  *out << rule.label << " '" << rule.text << "'";
}

class RuleTest : public ::testing::TestWithParam<Rule> {};

TEST_P(RuleTest, AgreesWithGlibc) {
  const Rule& rule = GetParam();
  SCOPED_TRACE(rule.text);
  ScopedTZ tz(rule.text);
  const auto zone = zone_of_tz_text(rule.text);
  ASSERT_NE(zone, nullptr);
  compare_with_glibc(*zone, k1900, k2040, 3000, 2);
  // Beyond the years of the tz database: glibc's int day count of a rule wraps past the
  // year 5881580, a year past INT_MAX wraps its year, and the UTC year must fit tm_year.
  using timepkg::tz::year_start;
  for (long long year : {5881579LL, 5881580LL, 5881581LL, 5885487LL, 1000000000LL, 2147483647LL,
                         2147483648LL, 2147485547LL, -1000000LL, -2147481748LL}) {
    for (long long day : {0LL, 100LL, 200LL, 364LL}) {
      const long long t = static_cast<long long>(year_start(year)) + day * 86400 + 43200;
      EXPECT_TRUE(same_local(*zone, t)) << "year " << year;
    }
  }
  for (long long t :
       {static_cast<long long>(year_start(2147485548LL)) - 1,
        static_cast<long long>(year_start(2147485548LL)),
        static_cast<long long>(year_start(INT_MIN + 1900LL)),
        static_cast<long long>(year_start(INT_MIN + 1900LL)) - 1, LLONG_MAX, LLONG_MIN}) {
    EXPECT_TRUE(same_local(*zone, t));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, RuleTest, ::testing::ValuesIn(kRules),
                         [](const auto& info) { return std::string(info.param.label); });

// Rules that name daylight-saving time without the dates of its changes: glibc takes
// them from $TZDIR/posixrules (its transitions moved to the rule's offsets, its footer
// rule after them, offsets and abbreviations included), and without a usable file takes
// its default dates M3.2.0 and M11.1.0.
TEST(ZoneOfTzText, DatelessRulesAsGlibcCompletesThem) {
  const char* const rules[] = {"CET-1CEST",  "GMT0BST",     "EST5EDT",
                               "CET-1CEST,", "AEST-10AEDT", "<+0330>-3:30<+0430>-5"};
  zone_test::TempDir dir;
  const zone_test::TzifBlock one =
      zone_test::tzif_block({}, {}, {{3600, 0, 0}}, std::string("ONE\0", 4));
  struct Posixrules {
    const char* label;
    const char* copy_of;  // a zone file copied as posixrules, or nullptr
    std::string bytes;    // else these bytes, or none
  };
  const Posixrules files[] = {
      {"no posixrules", nullptr, ""},
      {"New York's", "America/New_York", ""},
      {"Berlin's", "Europe/Berlin", ""},
      {"London's", "Europe/London", ""},
      {"Sydney's (south)", "Australia/Sydney", ""},
      {"one type only", nullptr, zone_test::tzif('2', one, one, "\nONE-1\n")},
  };
  for (const Posixrules& file : files) {
    SCOPED_TRACE(file.label);
    std::string bytes = file.bytes;
    if (file.copy_of != nullptr) {
      bytes = zone_test::system_zone_bytes(file.copy_of);
      if (bytes.empty()) continue;
    }
    if (!bytes.empty()) dir.write("posixrules", bytes);
    zone_test::ScopedTzdir tzdir(dir.path().c_str());
    for (const char* rule : rules) {
      SCOPED_TRACE(rule);
      ScopedTZ tz(rule);
      const auto zone = zone_of_tz_text(rule);
      ASSERT_NE(zone, nullptr);
      compare_with_glibc(*zone, k1900, k2040, 200, 3);
      if (::testing::Test::HasFailure()) return;
    }
    if (!bytes.empty()) std::remove((dir.path() + "/posixrules").c_str());
  }
}

// mktime with a daylight-saving flag (the time of today of TIME_vms_absolut_2_time_t): on
// the days of changes and on an ordinary day, every half hour read with each flag gives
// glibc's mktime wherever glibc's answer does not depend on its previous call (it is asked
// after a summer and after a winter conversion, and the cases where the two differ are
// left out; they are few).
TEST(LocalMktime, DaylightFlagAsGlibcsMktime) {
  struct Day {
    const char* zone;
    int year, month, day;
  };
  const Day days[] = {
      {"Europe/Berlin", 2024, 3, 31},       {"Europe/Berlin", 2024, 10, 27},
      {"Europe/Berlin", 2024, 7, 1},        {"America/New_York", 2024, 3, 10},
      {"America/New_York", 2024, 11, 3},    {"Australia/Lord_Howe", 2024, 4, 7},
      {"Australia/Lord_Howe", 2024, 10, 6}, {"EST5EDT,M3.2.0,M11.1.0", 2024, 3, 10},
      {"Europe/Dublin", 2024, 3, 31},       {"Pacific/Apia", 2011, 12, 30},
  };
  const auto fields_of = [](const Day& d, int minutes, int flag) {
    std::tm fields{};
    fields.tm_year = d.year - 1900;
    fields.tm_mon = d.month - 1;
    fields.tm_mday = d.day;
    fields.tm_hour = minutes / 60;
    fields.tm_min = minutes % 60;
    fields.tm_isdst = flag;
    return fields;
  };
  const auto glibc_after = [&](const Day& d, int minutes, int flag, int previous_month) {
    std::tm previous = fields_of(d, 12 * 60, -1);
    previous.tm_mon = previous_month;
    (void)std::mktime(&previous);
    std::tm fields = fields_of(d, minutes, flag);
    return std::mktime(&fields);
  };
  int compared = 0;
  for (const Day& d : days) {
    SCOPED_TRACE(d.zone);
    ScopedTZ tz(d.zone);
    for (int minutes = 0; minutes < 24 * 60; minutes += 30) {
      for (int flag : {0, 1}) {
        const std::time_t summer = glibc_after(d, minutes, flag, 6);
        const std::time_t winter = glibc_after(d, minutes, flag, 0);
        if (summer != winter) continue;
        std::tm fields = fields_of(d, minutes, flag);
        EXPECT_EQ(timepkg::local::mktime_with_dst_hint(&fields), summer)
            << d.year << "-" << d.month << "-" << d.day << " minute " << minutes << " flag "
            << flag;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 900);
}

}  // namespace
