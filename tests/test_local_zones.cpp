// Local times read back in zones of a single offset, which need no probing of the zone,
// against zones the platform resolves differently: files under TZDIR, files whose 64-bit
// block differs from the 32-bit one, TZ texts that name no file, and leap-second zones.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "test_support.h"
#include "time_utils_pkg.h"
#include "timepkg.hpp"

namespace {

struct LocalType {
  std::int32_t offset;
  bool is_dst;
  std::uint8_t name_index;
};

struct ZoneData {
  std::vector<std::int64_t> transitions;
  std::vector<std::uint8_t> transition_types;
  std::vector<LocalType> types;
  std::string names;  // NUL-separated abbreviations
};

void put_be(std::string* out, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i)
    out->push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// One TZif block: header and data, with transition times of `time_bytes` bytes.
void put_block(std::string* out, const ZoneData& zone, int time_bytes) {
  out->append("TZif2");
  out->append(15, '\0');
  put_be(out, 0, 4);  // isutcnt
  put_be(out, 0, 4);  // isstdcnt
  put_be(out, 0, 4);  // leapcnt
  put_be(out, zone.transitions.size(), 4);
  put_be(out, zone.types.size(), 4);
  put_be(out, zone.names.size(), 4);
  for (std::int64_t t : zone.transitions)
    put_be(out, static_cast<std::uint64_t>(t), time_bytes);
  for (std::uint8_t type : zone.transition_types)
    out->push_back(static_cast<char>(type));
  for (const LocalType& type : zone.types) {
    put_be(out, static_cast<std::uint32_t>(type.offset), 4);
    out->push_back(type.is_dst ? 1 : 0);
    out->push_back(static_cast<char>(type.name_index));
  }
  out->append(zone.names);
}

// A version-2 zone file: `block32` for 32-bit readers, `block64` for the others.
std::string tzif(const ZoneData& block32, const ZoneData& block64, const std::string& footer) {
  std::string out;
  put_block(&out, block32, 4);
  put_block(&out, block64, 8);
  out += "\n" + footer + "\n";
  return out;
}

// A directory of zone files made for the test; `use()` sets it as TZDIR, `leave()` restores
// the TZDIR there was.
class ZoneDir {
 public:
  ZoneDir() {
    char pattern[] = "/tmp/timepkg_zones_XXXXXX";
    dir_ = mkdtemp(pattern);
    const ZoneData one{{}, {}, {{3600, false, 0}}, std::string("ONE\0", 4)};
    // 2010-06-01 and 2010-09-01 00:00 UTC: two hours east for one summer.
    const ZoneData summer{{1275350400, 1283299200},
                          {1, 0},
                          {{3600, false, 0}, {7200, false, 4}},
                          std::string("ONE\0TWO\0", 8)};
    write("One", tzif(one, one, "ONE-1"));
    write("Hidden", tzif(one, summer, "ONE-1"));  // the change only in the 64-bit block
    write("Summer", tzif(summer, summer, "ONE-1"));
    const char* old = std::getenv("TZDIR");
    had_old_ = old != nullptr;
    if (had_old_) old_ = old;
  }
  ~ZoneDir() {
    leave();
    for (const std::string& file : files_)
      std::remove(file.c_str());
    rmdir(dir_.c_str());
  }
  ZoneDir(const ZoneDir&) = delete;
  ZoneDir& operator=(const ZoneDir&) = delete;
  const std::string& path() const { return dir_; }
  void use() const { setenv("TZDIR", dir_.c_str(), 1); }
  void leave() const {
    if (had_old_) {
      setenv("TZDIR", old_.c_str(), 1);
    } else {
      unsetenv("TZDIR");
    }
  }

 private:
  void write(const char* name, const std::string& bytes) {
    const std::string file = dir_ + "/" + name;
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    files_.push_back(file);
  }

  std::string dir_;
  std::vector<std::string> files_;
  bool had_old_ = false;
  std::string old_;
};

std::string local_stamp(time_t t) {
  std::tm fields;
  if (localtime_r(&t, &fields) == nullptr) return "?";
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &fields);
  return text;
}

// The platform's mktime of the 14-digit stamp's fields, daylight-saving time left to it.
time_t platform_mktime(const std::string& stamp) {
  std::tm fields{};
  fields.tm_year = std::stoi(stamp.substr(0, 4)) - 1900;
  fields.tm_mon = std::stoi(stamp.substr(4, 2)) - 1;
  fields.tm_mday = std::stoi(stamp.substr(6, 2));
  fields.tm_hour = std::stoi(stamp.substr(8, 2));
  fields.tm_min = std::stoi(stamp.substr(10, 2));
  fields.tm_sec = std::stoi(stamp.substr(12, 2));
  fields.tm_isdst = -1;
  return mktime(&fields);
}

// Each local time reads as its instant, in zones named every way the platform names them;
// the zones run forward and back so that each follows one of another kind.
TEST(LocalZones, StampsReadAsTheirInstants) {
  ZoneDir zones;
  const std::string one_path = zones.path() + "/One";
  const struct {
    std::string tz;
    bool in_dir;  // a name under the test's own TZDIR
    const char* stamp;
    time_t expected;
  } cases[] = {
      {"UTC", false, "20240229120000", 1709208000},
      {"", false, "20240229120000", 1709208000},  // the empty TZ is Universal
      {":UTC", false, "20240229120000", 1709208000},
      {"Etc/GMT-14", false, "20240101000000", 1704067200 - 50400},
      {"Etc/GMT+12", false, "99991231235959", 253402300799 + 43200},
      {"/usr/share/zoneinfo/Etc/GMT-5", false, "10000101000000", -30610224000 - 18000},
      {"One", true, "20240101000000", 1704067200 - 3600},
      {":One", true, "20100715120000", 1279195200 - 3600},
      {one_path, false, "20100715120000", 1279195200 - 3600},
      {"Hidden", true, "20100515120000", 1273924800 - 3600},
      {"Hidden", true, "20100715120000", 1279195200 - 7200},  // the 64-bit block rules
      {"Summer", true, "20100715120000", 1279195200 - 7200},
      {"Summer", true, "20101015120000", 1287144000 - 3600},
      {"UTC0", false, "20240229120000", 1709208000},  // no such file: a POSIX rule
      {"XYZ-3", false, "20240229120000", 1709208000 - 10800},
      {"/dev/null", false, "20240229120000", 1709208000},  // not a zone file: UTC
      {"Etc", false, "20240229120000", 1709208000},        // a directory
      {"Europe/Berlin", false, "20240701120000", 1719828000},
      {"Asia/Kathmandu", false, "19860601120000", 517990500},
  };
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < std::size(cases); ++i)
    order.push_back(i);
  for (std::size_t i = std::size(cases); i-- > 0;)
    order.push_back(i);
  for (std::size_t i : order) {
    const auto& c = cases[i];
    SCOPED_TRACE("TZ='" + c.tz + "' " + c.stamp);
    if (c.in_dir) {
      zones.use();
    } else {
      zones.leave();
    }
    ScopedTZ zone(c.tz.c_str());
    std::string stamp = c.stamp;
    EXPECT_EQ(TPIPE_to_time_t(stamp.data()), c.expected);
    EXPECT_EQ(local_stamp(c.expected), stamp);  // the platform agrees with the case
    EXPECT_EQ(platform_mktime(stamp), c.expected);
  }
}

// A zone counting leap seconds shows fields that are not instant + offset. A local time
// that exists once reads as the platform's mktime reads it; one that a change repeats reads
// as timepkg::parse reads it (the earlier instant), whatever the process read before (glibc's
// mktime answers from its previous call).
TEST(LocalZones, LeapSecondZonesAsParse) {
  for (const char* name : {"right/UTC", "right/Europe/Berlin"}) {
    if (access((std::string("/usr/share/zoneinfo/") + name).c_str(), R_OK) != 0) {
      GTEST_SKIP() << "no " << name;
    }
  }
  {
    ScopedTZ zone("right/UTC");
    for (const char* text : {"19700101000000", "19850101000000", "20240101000000"}) {
      SCOPED_TRACE(text);
      std::string stamp = text;
      const time_t expected = platform_mktime(stamp);
      EXPECT_EQ(TPIPE_to_time_t(stamp.data()), expected);
      EXPECT_EQ(local_stamp(expected), stamp);
    }
  }
  ScopedTZ zone("right/Europe/Berlin");
  const auto berlin = timepkg::zone::named("right/Europe/Berlin");
  ASSERT_TRUE(berlin);
  const auto parsed = timepkg::parse(timepkg::notation::tpipe, "20241027023000", *berlin);
  ASSERT_TRUE(parsed);
  const time_t by_parse = static_cast<time_t>(
      std::chrono::duration_cast<std::chrono::seconds>(parsed->time_since_epoch()).count());
  EXPECT_EQ(by_parse, 1729989027);  // 02:30 CEST, 27 leap seconds counted
  for (const char* before : {"20240701120000", "20241201120000", "20241027023000"}) {
    SCOPED_TRACE(std::string("after ") + before);
    std::string earlier = before;
    (void)TPIPE_to_time_t(earlier.data());
    std::string repeated = "20241027023000";
    EXPECT_EQ(TPIPE_to_time_t(repeated.data()), by_parse);
  }
}

}  // namespace
