// current(): the zone TZ names at each call, from a per-thread cache. A change of TZ is
// followed at the next call; TZDIR is read when TZ changes; with TZ unset a replaced system
// zone file is noticed within about a second; the caches stay bounded whatever TZ texts a
// process goes through; and threads share zones without a data race.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "zone/zone.h"
#include "zone/zone_cache.h"
#include "zone_support.h"

namespace {

using timepkg::tz::current;
using timepkg::tz::zone_of_tz_text;

// The abbreviation the zone shows at 2010-01-01 00:00 UTC.
std::string abbreviation(const timepkg::tz::Zone* zone) {
  std::tm fields{};
  if (zone == nullptr || !zone->to_local(1262304000, &fields)) return "?";
  return fields.tm_zone;
}

// A zone of one offset named `name` (the footer is empty: the type rules).
std::string one_type_file(const char* name, int offset) {
  const zone_test::TzifBlock block =
      zone_test::tzif_block({}, {}, {{offset, 0, 0}}, std::string(name) + '\0');
  return zone_test::tzif('2', block, block, "\n\n");
}

class ZoneCacheTest : public ::testing::Test {
 protected:
  ScopedTZ restore_{"UTC"};
};

TEST_F(ZoneCacheTest, FollowsEveryChangeOfTzAtTheNextCall) {
  // More zones than a thread keeps, forward and back, so that each is met again after it
  // has left the thread's cache and while it is still in it.
  const char* const zones[] = {"JST-9",      "EST5",          "<+0530>-5:30", "UTC",
                               "Asia/Tokyo", "Europe/Berlin", "HST10"};
  const char* const shown[] = {"JST", "EST", "+0530", "UTC", "JST", "CET", "HST"};
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 7; ++i) {
      const int k = round == 0 ? i : 6 - i;
      setenv("TZ", zones[k], 1);  // no tzset: the engine reads TZ itself
      EXPECT_EQ(abbreviation(current()), shown[k]) << zones[k];
      EXPECT_EQ(current()->name(), zones[k]);
    }
  }
  EXPECT_LE(timepkg::tz::thread_cache_size(), timepkg::tz::kThreadZones);
}

// current() finds TZ without scanning the environment while it is unchanged; every way a
// program changes its environment must still be seen at the next call.
TEST_F(ZoneCacheTest, SeesEveryChangeOfTheEnvironment) {
  static char in_place[] = "TZ=JST-9";  // putenv keeps the caller's text itself
  struct Step {
    const char* label;
    void (*change)();
    const char* expected;  // the zone's name; null: TZ unset (the system zone)
  };
  const Step steps[] = {
      {"setenv TZ", [] { setenv("TZ", "EST5", 1); }, "EST5"},
      {"another variable added", [] { setenv("TIMEPKG_TEST_A", "1", 1); }, "EST5"},
      {"TZ replaced", [] { setenv("TZ", "HST10", 1); }, "HST10"},
      {"a variable before it removed", [] { unsetenv("TIMEPKG_TEST_A"); }, "HST10"},
      {"TZ unset", [] { unsetenv("TZ"); }, nullptr},
      {"another variable added while unset", [] { setenv("TIMEPKG_TEST_B", "1", 1); }, nullptr},
      {"TZ added at the end", [] { setenv("TZ", "UTC", 1); }, "UTC"},
      {"TZ by putenv", [] { putenv(in_place); }, "JST-9"},
      {"putenv's text changed in place", [] { std::memcpy(in_place + 3, "EST5\0", 5); }, "EST5"},
      {"putenv's text no longer TZ", [] { in_place[0] = 'X'; }, nullptr},
      {"the variable removed again", [] { unsetenv("TIMEPKG_TEST_B"); }, nullptr},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.label);
    step.change();
    const char* tz = std::getenv("TZ");
    ASSERT_EQ(tz == nullptr, step.expected == nullptr);
    const timepkg::tz::Zone* zone = current();
    ASSERT_NE(zone, nullptr);
    if (step.expected != nullptr) {
      EXPECT_EQ(zone->name(), step.expected);
    } else {
      EXPECT_EQ(zone, current());  // the system zone, found again without a scan
    }
  }
  unsetenv("XZ");
  unsetenv("TZ");
}

TEST_F(ZoneCacheTest, ReadsTzdirWhenTzChanges) {
  zone_test::TempDir first, second;
  first.write("Here", one_type_file("AAA", 3600));
  second.write("Here", one_type_file("BBB", 7200));
  setenv("TZDIR", first.path().c_str(), 1);
  setenv("TZ", "Here", 1);
  EXPECT_EQ(abbreviation(current()), "AAA");
  setenv("TZ", "UTC", 1);
  EXPECT_EQ(abbreviation(current()), "UTC");
  setenv("TZDIR", second.path().c_str(), 1);
  setenv("TZ", "Here", 1);
  EXPECT_EQ(abbreviation(current()), "BBB");
  // As for glibc's tzset, a change of TZDIR alone, TZ the same text, is not looked at.
  setenv("TZDIR", first.path().c_str(), 1);
  EXPECT_EQ(abbreviation(current()), "BBB");
  setenv("TZ", "UTC", 1);
  EXPECT_EQ(abbreviation(current()), "UTC");
  setenv("TZ", "Here", 1);
  EXPECT_EQ(abbreviation(current()), "AAA");
  unsetenv("TZDIR");
}

// A process that goes through thousands of TZ texts keeps a bounded number of zones: the
// first one is freed once it has left both caches.
TEST_F(ZoneCacheTest, CachesStayBounded) {
  setenv("TZ", "AAA-1", 1);
  std::weak_ptr<const timepkg::tz::Zone> first = zone_of_tz_text("AAA-1");
  ASSERT_EQ(current(), first.lock().get());
  for (int i = 0; i < 3000; ++i) {
    const std::string text = "ABC" + std::to_string(i % 24) + ":" + std::to_string(i / 24 % 60);
    setenv("TZ", text.c_str(), 1);
    ASSERT_NE(current(), nullptr);
    ASSERT_LE(timepkg::tz::thread_cache_size(), timepkg::tz::kThreadZones);
    ASSERT_LE(timepkg::tz::shared_cache_size(), timepkg::tz::kSharedZones);
  }
  EXPECT_TRUE(first.expired());
}

// With TZ unset the system zone file is looked at again at most once a second (the clock's
// second, read without a system call, tells when), so a replaced file shows within a second.
TEST_F(ZoneCacheTest, NoticesAReplacedSystemZoneWithinASecond) {
  zone_test::TempDir dir;
  const std::string system_file = dir.path() + "/localtime";
  const std::string next = dir.write("next", one_type_file("NEW", 7200));
  dir.write("localtime", one_type_file("OLD", 3600));
  timepkg::tz::set_system_zone_path(system_file);
  unsetenv("TZ");
  EXPECT_EQ(abbreviation(current()), "OLD");
  ASSERT_EQ(std::rename(next.c_str(), system_file.c_str()), 0);
  // Once a second has passed the next call looks again, however loaded the machine is.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_EQ(abbreviation(current()), "NEW");
  // A missing system zone file is UTC.
  std::remove(system_file.c_str());
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_EQ(abbreviation(current()), "UTC");
  timepkg::tz::set_system_zone_path("/etc/localtime");
}

// Threads converting at once, each with its own cache and all sharing the zones: every
// result is the single-threaded one (ThreadSanitizer checks the sharing).
TEST_F(ZoneCacheTest, ThreadsShareZones) {
  setenv("TZ", "Europe/Berlin", 1);
  const char* const texts[] = {"Europe/Berlin", "EST5EDT,M3.2.0,M11.1.0", "Asia/Tokyo", "<-03>3",
                               "Australia/Sydney"};
  std::vector<std::string> expected;
  for (const char* text : texts)
    expected.push_back(abbreviation(zone_of_tz_text(text).get()));
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int n = 0; n < 8; ++n) {
    threads.emplace_back([&, n] {
      for (int i = 0; i < 2000; ++i) {
        const int k = (i + n) % 5;
        if (abbreviation(zone_of_tz_text(texts[k]).get()) !=
            expected[static_cast<std::size_t>(k)]) {
          ++mismatches;
        }
        if (abbreviation(current()) != "CET") ++mismatches;
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
