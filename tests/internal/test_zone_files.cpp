// Which file the engine reads for a TZ text and how, against glibc: the forms of TZ (unset,
// empty, ':', names under TZDIR, absolute paths, names glibc cannot open), files that are not
// regular (a FIFO never blocks), and zone files written for the test in each layout and
// with each defect that glibc refuses, reads oddly, or reads past.
#include <gtest/gtest.h>
#include <sys/auxv.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

#include "test_support.h"
#include "time_utils_pkg.h"
#include "zone/zone.h"
#include "zone/zone_cache.h"
#include "civil/zone_calendar.h"
#include "zone/zone_file.h"
#include "zone_support.h"

namespace {

using timepkg::tz::FileVerdict;
using timepkg::tz::zone_of_tz_text;
using zone_test::same_local;
using zone_test::ScopedTzdir;
using zone_test::TempDir;
using zone_test::TzifBlock;

// 2010-06-01 and 2010-09-01 00:00 UTC, and instants around them and far from them.
constexpr long long kJune2010 = 1275350400;
constexpr long long kSeptember2010 = 1283299200;
const long long kInstants[] = {-62135596800LL,
                               -2208988800LL,
                               -1,
                               0,
                               kJune2010 - 1,
                               kJune2010,
                               kJune2010 + 1,
                               kSeptember2010 - 1,
                               kSeptember2010,
                               1700000000,
                               2200000000LL,
                               4102444800LL,
                               253402300799LL};

// One offset, ONE, an hour east of UTC.
TzifBlock one_offset() {
  return zone_test::tzif_block({}, {}, {{3600, 0, 0}}, std::string("ONE\0", 4));
}

// ONE, and TWO (daylight saving, two hours east) in the summer of 2010.
TzifBlock one_summer() {
  return zone_test::tzif_block({kJune2010, kSeptember2010}, {1, 0}, {{3600, 0, 0}, {7200, 1, 4}},
                               std::string("ONE\0TWO\0", 8));
}

// glibc's and the engine's zone for TZ = `text` agree at kInstants and around every
// change the engine sees between them.
void expect_same_as_glibc(const char* text) {
  SCOPED_TRACE(std::string("TZ='") + text + "'");
  ScopedTZ tz(text);
  const auto zone = zone_of_tz_text(text);
  ASSERT_NE(zone, nullptr);
  for (long long t : kInstants)
    EXPECT_TRUE(same_local(*zone, t));
  std::int64_t change = kInstants[0];
  for (int i = 0; i < 40 && zone->next_change(change, &change) && change < 4102444800LL; ++i) {
    for (const std::int64_t t : {change - 1, change})
      EXPECT_TRUE(same_local(*zone, t));
  }
}

TEST(ZoneTzText, EveryFormGlibcReads) {
  TempDir dir;
  const TzifBlock one = one_offset();
  const TzifBlock summer = one_summer();
  dir.write("One", zone_test::tzif('2', one, one, "\nONE-1\n"));
  dir.write("Summer", zone_test::tzif('2', summer, summer, "\nONE-1\n"));
  const std::string summer_path = dir.path() + "/Summer";
  const std::string directory = dir.make_directory("Region");
  struct Case {
    const char* label;
    std::string text;
    bool in_dir;  // TZDIR set to the test's directory
  };
  const Case cases[] = {
      {"empty: Universal", "", false},
      {"a lone colon: UTC", ":", false},
      {"colon dropped", ":Europe/Paris", false},
      {"absolute path", "/usr/share/zoneinfo/Asia/Tokyo", false},
      {"system file by name", "/etc/localtime", false},
      {"system file with colon", ":/etc/localtime", false},
      {"name under TZDIR", "Summer", true},
      {"colon and name under TZDIR", ":One", true},
      {"absolute path beside TZDIR", summer_path, false},
      {"system zone missing from TZDIR", "Europe/Berlin", true},
      {"a directory", "Region", true},
      {"a device", "/dev/null", false},
      {"no such file: the name's letters", "Nowhere", true},
      {"no such file, a rule", "ONE-1TWO,M3.5.0,M10.5.0/3", true},
      {"file beats rule", "EST5EDT", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedTzdir tzdir(c.in_dir ? dir.path().c_str() : nullptr);
    expect_same_as_glibc(c.text.c_str());
  }
}

TEST(ZoneTzText, UnsetIsTheSystemZoneFile) {
  const char* old = std::getenv("TZ");
  const std::string saved = old == nullptr ? "" : old;
  unsetenv("TZ");
  tzset();
  const auto zone = zone_of_tz_text(nullptr);
  ASSERT_NE(zone, nullptr);
  for (long long t : kInstants)
    EXPECT_TRUE(same_local(*zone, t));
  if (old != nullptr) setenv("TZ", saved.c_str(), 1);
  tzset();
}

// A FIFO (or any file that is not regular) is never opened for reading, so nothing waits;
// it reads as a name glibc cannot open. glibc itself would wait forever, so it is asked
// once the FIFO is gone and the name is one it cannot open.
TEST(ZoneTzText, AFifoNeverBlocks) {
  TempDir dir;
  const std::string fifo = dir.make_fifo("Pipe");
  for (const std::string& text : {fifo, ":" + fifo}) {
    const auto zone = zone_of_tz_text(text.c_str());
    ASSERT_NE(zone, nullptr);
    unlink(fifo.c_str());
    ScopedTZ tz(text.c_str());
    for (long long t : kInstants)
      EXPECT_TRUE(same_local(*zone, t));
    mkfifo(fifo.c_str(), 0600);
  }
  ScopedTzdir tzdir(dir.path().c_str());
  const auto by_name = zone_of_tz_text("Pipe");
  ASSERT_NE(by_name, nullptr);
  std::tm fields{};
  ASSERT_TRUE(by_name->to_local(0, &fields));
  EXPECT_STREQ(fields.tm_zone, "Pipe");  // UTC named by the name's letters
  EXPECT_EQ(fields.tm_gmtoff, 0);
}

// In a set-user-ID program glibc reads no zone file outside the zone directory and none
// named with "../" (the loader also drops TZDIR). Run as root, the test runs a copy of
// itself owned by nobody and set-user-ID, which compares the engine with glibc.
constexpr char kSecureChild[] = "TIMEPKG_SECURE_CHILD";

TEST(ZoneTzText, SetUserIdChild) {
  if (std::getenv(kSecureChild) == nullptr) GTEST_SKIP() << "run by SetUserIdProgramsAsGlibc";
  if (getauxval(AT_SECURE) == 0) std::exit(77);  // the copy did not run set-user-ID
  const std::string copy = std::getenv(kSecureChild);
  for (const std::string& text :
       {std::string("Asia/Tokyo"), std::string("/usr/share/zoneinfo/Asia/Tokyo"), copy, ":" + copy,
        std::string("../zoneinfo/Asia/Tokyo"), std::string("Asia/../Asia/Tokyo"),
        std::string("/etc/localtime"), std::string("/usr/share/zoneinfoX")}) {
    expect_same_as_glibc(text.c_str());
  }
  // Ends here, past the exit handlers: LeakSanitizer cannot work in a set-user-ID process.
  std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

TEST(ZoneTzText, SetUserIdProgramsAsGlibc) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a set-user-ID copy";
  TempDir dir;
  chmod(dir.path().c_str(), 0755);
  const std::string program = dir.path() + "/secure_child";
  const std::string zone = dir.path() + "/Tokyo";
  const std::string command = "cp /proc/" + std::to_string(getpid()) + "/exe " + program +
                              " && cp /usr/share/zoneinfo/Asia/Tokyo " + zone + " && chmod 644 " +
                              zone + " && chown nobody " + program + " && chmod 4755 " + program;
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "cannot make the copy";
  const std::string run = std::string(kSecureChild) + "=" + zone + " " + program +
                          " --gtest_filter=ZoneTzText.SetUserIdChild > /dev/null 2>&1";
  const int status = std::system(run.c_str());
  std::remove(program.c_str());
  std::remove(zone.c_str());
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no set-user-ID here";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the set-user-ID copy failed";
}

// Zone files in every layout glibc reads, and with the defects it refuses (then TZ reads as
// a rule).
TEST(ZoneFiles, WrittenFilesAsGlibcReadsThem) {
  const TzifBlock one = one_offset();
  const TzifBlock summer = one_summer();
  // The first type a daylight-saving one: before the first transition glibc takes the
  // first standard type, not type 0.
  const TzifBlock dst_first =
      zone_test::tzif_block({kJune2010}, {2}, {{7200, 1, 0}, {3600, 0, 4}, {10800, 0, 8}},
                            std::string("TWO\0ONE\0THR\0", 12));
  // Leap seconds at the end of 2008-12-31 and 2016-12-31 (their instants counting the
  // leap seconds before them), one removed in 2020.
  TzifBlock leaps = summer;
  leaps.leaps = {{1230768000 + 23, 24}, {1483228800 + 26, 27}, {1593561600 + 27, 26}};
  TzifBlock two_in_a_row = summer;
  two_in_a_row.leaps = {{1230768023, 24}, {1230768024, 25}};
  TzifBlock indicators = summer;
  indicators.indicators = 2;
  TzifBlock bad_type_index = summer;
  bad_type_index.transition_types = {1, 2};
  TzifBlock bad_dst_flag = summer;
  bad_dst_flag.types[1].is_dst = 2;
  TzifBlock bad_name_index = summer;
  bad_name_index.types[1].name_index = 9;
  TzifBlock all_dst = summer;
  all_dst.transition_types = {1, 1};
  TzifBlock two_types_no_transitions = summer;
  two_types_no_transitions.transitions.clear();
  two_types_no_transitions.transition_types.clear();
  const std::string rule = "\nONE-1TWO,M3.5.0,M10.5.0/3\n";
  const std::string whole = zone_test::tzif('2', summer, summer, rule);
  // A first header whose counts glibc reads as int: 2^32 - 1 types and 6 bytes of text are
  // a skip of -6 + 6 bytes, so that the second header follows the first at once.
  std::string no_first_block = "TZif2" + std::string(15, '\0');
  for (const std::uint32_t count : {0U, 0U, 0U, 0U, 0xffffffffU, 6U})
    zone_test::put_big_endian(&no_first_block, count, 4);
  zone_test::put_block(&no_first_block, '2', summer, 8);
  no_first_block += rule;

  struct Case {
    const char* label;
    std::string bytes;
  };
  const Case cases[] = {
      {"version 1", zone_test::tzif_v1(summer)},
      {"version 1 ignores what follows", zone_test::tzif_v1(summer) + "garbage"},
      {"version 2, one type", zone_test::tzif('2', one, one, "\nONE-1\n")},
      {"version 3 and 4", zone_test::tzif('4', summer, summer, rule)},
      {"any version byte reads the 64-bit block", zone_test::tzif('9', one, summer, "\n\n")},
      {"the 32-bit block is skipped", zone_test::tzif('2', one, summer, "\nONE-1\n")},
      {"footer rule after the last transition", whole},
      {"footer's last byte dropped, whatever it is",
       zone_test::tzif('2', summer, summer, "\n<+03>-3")},
      {"empty footer", zone_test::tzif('2', summer, summer, "\n\n")},
      {"footer without its newline unused", zone_test::tzif('2', summer, summer, "ONE-1\n")},
      {"footer cut at a NUL", zone_test::tzif('2', summer, summer, std::string("\nJST-9\0x\n", 9))},
      {"footer ignored without transitions", zone_test::tzif('2', one, one, "\nJST-9\n")},
      {"first type daylight saving", zone_test::tzif('2', dst_first, dst_first, "\n\n")},
      {"leap seconds", zone_test::tzif('2', leaps, leaps, rule)},
      {"two leap seconds in a row", zone_test::tzif('2', two_in_a_row, two_in_a_row, "\n\n")},
      {"indicators", zone_test::tzif('2', indicators, indicators, rule)},
      {"one footer byte: refused", zone_test::tzif('2', summer, summer, "\n")},
      {"no footer: refused", zone_test::tzif('2', summer, summer, "")},
      {"bad magic: refused", "TZjf" + whole.substr(4)},
      {"truncated: refused", whole.substr(0, 100)},
      {"second header missing: refused", zone_test::tzif_v1(summer) + std::string(60, '\0')},
      {"type index past the types: refused", zone_test::tzif('2', summer, bad_type_index, rule)},
      {"DST flag 2: refused", zone_test::tzif('2', summer, bad_dst_flag, rule)},
      {"name index past the text: refused", zone_test::tzif('2', summer, bad_name_index, rule)},
      {"empty file: refused", ""},
      {"first block skipped by counts read as int", no_first_block},
      {"transitions only to daylight-saving types", zone_test::tzif('2', summer, all_dst, rule)},
      {"two types and no transitions",
       zone_test::tzif('2', summer, two_types_no_transitions, rule)},
  };
  TempDir dir;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = dir.write("zone" + std::to_string(n++), c.bytes);
    expect_same_as_glibc(path.c_str());
  }
}

// What glibc makes of TZ = `text` in a child process, against `zone` at `instants`: the
// child dies where glibc crashes or stops on an assertion (under AddressSanitizer a crash
// ends it with status 1).
enum class Glibc { agrees, differs, dies };

Glibc glibc_in_child(const timepkg::tz::Zone& zone, const std::string& text,
                     const std::vector<long long>& instants) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    setenv("TZ", text.c_str(), 1);
    tzset();
    for (long long t : instants) {
      if (!same_local(zone, t)) _exit(3);
    }
    _exit(0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return Glibc::dies;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return Glibc::agrees;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) return Glibc::differs;
  return Glibc::dies;
}

// Files that glibc crashes on, or reads from past its tables or in an order it assumes,
// are refused and read as a file glibc cannot open: the TZ text as a rule
// (for a path, UTC without a name), exactly as a path that names no file. glibc itself,
// asked in a child process, reads them otherwise.
TEST(ZoneFiles, HostileFilesAreRefused) {
  const TzifBlock summer = one_summer();
  const std::string rule = "\nONE-1TWO,M3.5.0,M10.5.0/3\n";
  // Etc/GMT-7 as zic writes it, its version-2 header claiming no types.
  const TzifBlock gmt7 = zone_test::tzif_block({}, {}, {{25200, 0, 0}}, std::string("+07\0", 4));
  std::string gmt7_no_types = zone_test::tzif('2', gmt7, gmt7, "\n<+07>-7\n");
  gmt7_no_types[54 + 36 + 3] = 0;  // the second header's type count
  TzifBlock no_types = gmt7;
  no_types.types.clear();
  TzifBlock name_at_end = summer;
  name_at_end.types[1].name_index = 8;
  TzifBlock unterminated = summer;
  unterminated.names = std::string("ONE\0TWO", 7);
  TzifBlock decreasing = summer;
  decreasing.transitions = {kSeptember2010, kJune2010};
  TzifBlock leaps_out_of_order = summer;
  leaps_out_of_order.leaps = {{1483228800 + 26, 27}, {1230768000 + 23, 24}};
  struct Case {
    const char* label;
    std::string bytes;
  };
  const Case cases[] = {
      {"no types (Etc/GMT-7, version 2 header's count 0)", gmt7_no_types},
      {"no types, version 1", zone_test::tzif_v1(no_types)},
      {"abbreviation index at the text's end", zone_test::tzif('2', summer, name_at_end, rule)},
      {"abbreviation without its NUL", zone_test::tzif('2', summer, unterminated, rule)},
      {"transitions out of order", zone_test::tzif('2', summer, decreasing, rule)},
      {"leap seconds out of order", zone_test::tzif('2', summer, leaps_out_of_order, rule)},
  };
  TempDir dir;
  const std::vector<long long> instants(std::begin(kInstants), std::end(kInstants));
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = dir.write("hostile" + std::to_string(n++), c.bytes);
    timepkg::tz::ZoneFileData data;
    const std::vector<unsigned char> bytes(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(timepkg::tz::read_zone_file(bytes.data(), bytes.size(), &data), FileVerdict::refused);
    const auto zone = zone_of_tz_text(path.c_str());
    const auto missing = zone_of_tz_text((path + "-missing").c_str());
    ASSERT_NE(zone, nullptr);
    ASSERT_NE(missing, nullptr);
    for (long long t : instants) {
      std::tm got{}, expected{};
      ASSERT_TRUE(zone->to_local(t, &got) && missing->to_local(t, &expected));
      EXPECT_TRUE(zone_test::same_fields(got, expected)) << t << ": " << zone_test::describe(got);
    }
    // glibc reads these files otherwise (dying on some, as its heap happens to lie).
    EXPECT_NE(glibc_in_child(*zone, path, instants), Glibc::agrees);
  }
}

// A file past the size bound is refused without being read: Berlin's file made a sparse
// file of 2 GiB reads as the path's rule (UTC), at once and without the memory to hold it.
TEST(ZoneFiles, AHugeFileIsRefusedUnread) {
  const std::string bytes = zone_test::system_zone_bytes("Europe/Berlin");
  if (bytes.empty()) GTEST_SKIP() << "no Europe/Berlin";
  TempDir dir;
  const std::string path = dir.write("Huge", bytes);
  ASSERT_EQ(truncate(path.c_str(), off_t{1} << 31), 0);
  struct rusage before {};
  getrusage(RUSAGE_SELF, &before);
  ScopedTZ tz(":/no/such/zone");  // glibc is not asked for the huge file
  const std::string text = path;
  const auto zone = zone_of_tz_text(text.c_str());
  ASSERT_NE(zone, nullptr);
  std::tm fields{};
  ASSERT_TRUE(zone->to_local(1719835200, &fields));  // 2024-07-01 12:00 UTC
  EXPECT_EQ(fields.tm_gmtoff, 0);
  EXPECT_EQ(fields.tm_hour, 12);
  EXPECT_STREQ(fields.tm_zone, "");
  struct rusage after {};
  getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "KiB more at the peak";
  ASSERT_EQ(truncate(path.c_str(), 0), 0);
}

// A file that TZ names and that is replaced while TZ names another zone is read again when
// TZ names it again, as glibc reads it again: whether the new file is written in place or
// renamed over the old one.
TEST(ZoneFiles, AReplacedFileIsReadAgain) {
  const std::string berlin = zone_test::system_zone_bytes("Europe/Berlin");
  const std::string new_york = zone_test::system_zone_bytes("America/New_York");
  if (berlin.empty() || new_york.empty()) GTEST_SKIP() << "no Berlin or New York";
  TempDir dir;
  for (const bool renamed : {false, true}) {
    SCOPED_TRACE(renamed ? "renamed over" : "written in place");
    const auto stamp = [&] {
      std::time_t t = 1719835200;  // 2024-07-01 12:00 UTC
      return std::string(TPIPE_from_time_t(&t));
    };
    std::string path;
    {
      ScopedTZ tz("UTC");  // the library sees TZ change to the file's name below
      EXPECT_EQ(stamp(), "20240701120000");
      path = dir.write("Zone", berlin);
    }
    {
      ScopedTZ tz(path.c_str());
      EXPECT_EQ(stamp(), "20240701140000");
    }
    {
      ScopedTZ tz("UTC");
      EXPECT_EQ(stamp(), "20240701120000");
      if (renamed) {
        dir.write("Zone.new", new_york);
        ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
      } else {
        dir.write("Zone", new_york);
      }
    }
    ScopedTZ tz(path.c_str());
    EXPECT_EQ(stamp(), "20240701080000");
    const zone_test::GlibcLocal glibc = zone_test::glibc_local(1719835200);
    EXPECT_EQ(glibc.fields.tm_hour, 8);
  }
}

// While TZ stays the same the file is not looked at again, however long the text: a file
// replaced meanwhile is read at the next change of TZ.
TEST(ZoneFiles, AFileIsLookedAtOnlyWhenTzChanges) {
  const std::string berlin = zone_test::system_zone_bytes("Europe/Berlin");
  const std::string new_york = zone_test::system_zone_bytes("America/New_York");
  if (berlin.empty() || new_york.empty()) GTEST_SKIP() << "no Berlin or New York";
  TempDir dir;
  const std::string name(80, 'z');  // a text longer than the per-thread fast slot
  const std::string path = dir.write(name, berlin);
  const auto stamp = [] {
    std::time_t t = 1719835200;  // 2024-07-01 12:00 UTC
    return std::string(TPIPE_from_time_t(&t));
  };
  {
    ScopedTZ tz(path.c_str());
    EXPECT_EQ(stamp(), "20240701140000");
    dir.write(name, new_york);
    EXPECT_EQ(stamp(), "20240701140000");
  }
  {
    ScopedTZ tz("UTC");
    EXPECT_EQ(stamp(), "20240701120000");
  }
  ScopedTZ tz(path.c_str());
  EXPECT_EQ(stamp(), "20240701080000");
}

// A footer that glibc reads in part is read afresh at each conversion: a date it did not
// read keeps the memo of its cleared rule, whose change in the UTC year 0 is the instant 0.
TEST(ZoneFiles, FooterReadInPartInYearZero) {
  const TzifBlock early = zone_test::tzif_block({-(std::int64_t{1} << 40)}, {0}, {{3600, 0, 0}},
                                                std::string("ONE\0", 4));
  TempDir dir;
  for (const char* footer : {"\nEST5EDT,M13.1.0\n", "\nEST5EDT,M3.2.0,J\n", "\nEST5E,M3.2.0\n",
                             "\nEST5EDT,M3.2.0,M11.1.0\n"}) {
    SCOPED_TRACE(footer);
    const std::string path = dir.write("Early", zone_test::tzif('2', one_offset(), early, footer));
    ScopedTZ tz(path.c_str());
    const auto zone = zone_of_tz_text(path.c_str());
    ASSERT_NE(zone, nullptr);
    constexpr long long kYearZero = -62167219200;  // 0000-01-01 00:00 UTC
    for (long long day : {0, 1, 100, 200, 365}) {
      for (long long second : {0LL, 3 * 3600LL, 5 * 3600LL, 43200LL}) {
        EXPECT_TRUE(same_local(*zone, kYearZero + day * 86400 + second));
      }
    }
    EXPECT_TRUE(same_local(*zone, kYearZero - 1));
    EXPECT_TRUE(same_local(*zone, 0));
    std::remove(path.c_str());
  }
}

// At the ends of tm_year's range a local time has readings only where glibc converts every
// instant near it: a skipped time's readings lie on both sides of its change. (The footer
// rule starts only where the UTC year fits tm_year, after the last transition's offset.)
TEST(ZoneFiles, ReadingsAtTheEndsOfTmYear) {
  using timepkg::tz::year_start;
  const TzifBlock far =
      zone_test::tzif_block({-(std::int64_t{1} << 56)}, {0}, {{93, 0, 0}}, std::string("ONE\0", 4));
  TempDir dir;
  const std::string path =
      dir.write("Far", zone_test::tzif('2', one_offset(), far, "\nONE-1TWO,M3.5.0,M10.5.0/3\n"));
  ScopedTZ tz(path.c_str());
  const auto zone = zone_of_tz_text(path.c_str());
  ASSERT_NE(zone, nullptr);
  const std::int64_t start = year_start(INT_MIN + 1900LL);  // where the rule begins
  for (std::int64_t local = start - 7200; local <= start + 7200; ++local) {
    timepkg::tz::Zone::Readings readings{};
    if (!zone->from_local(local, &readings)) continue;
    ASSERT_TRUE(zone_test::glibc_local(readings.before).ok) << local;
    ASSERT_TRUE(zone_test::glibc_local(readings.after).ok) << local;
  }
}

// The reader never looks past the bytes it is given: every prefix of a file is read
// (AddressSanitizer would see a read past the copy) and refused until it is whole.
TEST(ZoneFiles, EveryPrefixIsReadWithinItsBytes) {
  TzifBlock leaps = one_summer();
  leaps.leaps = {{1230768023, 24}};
  leaps.indicators = 2;
  const std::string whole = zone_test::tzif('2', leaps, leaps, "\nONE-1TWO,M3.5.0,M10.5.0/3\n");
  for (std::size_t size = 0; size <= whole.size(); ++size) {
    const std::vector<unsigned char> bytes(whole.begin(), whole.begin() + static_cast<long>(size));
    timepkg::tz::ZoneFileData data;
    const FileVerdict verdict = timepkg::tz::read_zone_file(bytes.data(), bytes.size(), &data);
    // Two bytes of footer at least: the newline and the byte glibc drops.
    const bool whole_enough = size >= whole.size() - 25;
    EXPECT_EQ(verdict, whole_enough ? FileVerdict::zone : FileVerdict::unreadable) << size;
  }
}

}  // namespace
