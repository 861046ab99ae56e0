// Which file the engine reads for a TZ text and how, against glibc: the forms of TZ (unset,
// empty, ':', names under TZDIR, absolute paths, names glibc cannot open), files that are not
// regular (a FIFO never blocks), and zone files written for the test in each layout and
// with each defect that glibc refuses, reads oddly, or reads past.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.h"
#include "zone.h"
#include "zone_cache.h"
#include "zone_file.h"
#include "zone_support.h"

namespace {

using timepkg::tz::FileVerdict;
using timepkg::tz::zone_of_tz_text;
using zone_test::same_local;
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

// Sets TZDIR for the object's lifetime (nullptr: unset), restoring what there was.
class ScopedTzdir {
 public:
  explicit ScopedTzdir(const char* dir) {
    const char* old = std::getenv("TZDIR");
    had_old_ = old != nullptr;
    if (had_old_) old_ = old;
    if (dir == nullptr) {
      unsetenv("TZDIR");
    } else {
      setenv("TZDIR", dir, 1);
    }
  }
  ~ScopedTzdir() {
    if (had_old_) {
      setenv("TZDIR", old_.c_str(), 1);
    } else {
      unsetenv("TZDIR");
    }
  }
  ScopedTzdir(const ScopedTzdir&) = delete;
  ScopedTzdir& operator=(const ScopedTzdir&) = delete;

 private:
  bool had_old_ = false;
  std::string old_;
};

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

// Zone files in every layout glibc reads, and with the defects it refuses (then TZ reads as
// a rule) or reads in a way the engine leaves to the platform.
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
  TzifBlock name_at_end = summer;
  name_at_end.types[1].name_index = 8;
  TzifBlock unterminated = summer;
  unterminated.names = std::string("ONE\0TWO", 7);
  TzifBlock decreasing = summer;
  decreasing.transitions = {kSeptember2010, kJune2010};
  TzifBlock all_dst = summer;
  all_dst.transition_types = {1, 1};
  const std::string rule = "\nONE-1TWO,M3.5.0,M10.5.0/3\n";
  const std::string whole = zone_test::tzif('2', summer, summer, rule);

  struct Case {
    const char* label;
    std::string bytes;
    bool modelled;
  };
  const Case cases[] = {
      {"version 1", zone_test::tzif_v1(summer), true},
      {"version 1 ignores what follows", zone_test::tzif_v1(summer) + "garbage", true},
      {"version 2, one type", zone_test::tzif('2', one, one, "\nONE-1\n"), true},
      {"version 3 and 4", zone_test::tzif('4', summer, summer, rule), true},
      {"any version byte reads the 64-bit block", zone_test::tzif('9', one, summer, "\n\n"), true},
      {"the 32-bit block is skipped", zone_test::tzif('2', one, summer, "\nONE-1\n"), true},
      {"footer rule after the last transition", whole, true},
      {"footer's last byte dropped, whatever it is",
       zone_test::tzif('2', summer, summer, "\n<+03>-3"), true},
      {"empty footer", zone_test::tzif('2', summer, summer, "\n\n"), true},
      {"footer without its newline unused", zone_test::tzif('2', summer, summer, "ONE-1\n"), true},
      {"footer cut at a NUL", zone_test::tzif('2', summer, summer, std::string("\nJST-9\0x\n", 9)),
       true},
      {"footer ignored without transitions", zone_test::tzif('2', one, one, "\nJST-9\n"), true},
      {"first type daylight saving", zone_test::tzif('2', dst_first, dst_first, "\n\n"), true},
      {"leap seconds", zone_test::tzif('2', leaps, leaps, rule), true},
      {"two leap seconds in a row", zone_test::tzif('2', two_in_a_row, two_in_a_row, "\n\n"), true},
      {"indicators", zone_test::tzif('2', indicators, indicators, rule), true},
      {"one footer byte: refused", zone_test::tzif('2', summer, summer, "\n"), true},
      {"no footer: refused", zone_test::tzif('2', summer, summer, ""), true},
      {"bad magic: refused", "TZjf" + whole.substr(4), true},
      {"truncated: refused", whole.substr(0, 100), true},
      {"second header missing: refused", zone_test::tzif_v1(summer) + std::string(60, '\0'), true},
      {"type index past the types: refused", zone_test::tzif('2', summer, bad_type_index, rule),
       true},
      {"DST flag 2: refused", zone_test::tzif('2', summer, bad_dst_flag, rule), true},
      {"name index past the text: refused", zone_test::tzif('2', summer, bad_name_index, rule),
       true},
      {"empty file: refused", "", true},
      {"name index at the text's end", zone_test::tzif('2', summer, name_at_end, rule), false},
      {"name without its NUL", zone_test::tzif('2', summer, unterminated, rule), false},
      {"transitions out of order", zone_test::tzif('2', summer, decreasing, rule), false},
      {"transitions only to DST, two types", zone_test::tzif('2', summer, all_dst, rule), false},
      {"footer needing posixrules", zone_test::tzif('2', summer, summer, "\nONE-1TWO\n"), false},
  };
  TempDir dir;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = dir.write("zone" + std::to_string(n++), c.bytes);
    if (!c.modelled) {
      EXPECT_EQ(zone_of_tz_text(path.c_str()), nullptr);
      continue;
    }
    expect_same_as_glibc(path.c_str());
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
