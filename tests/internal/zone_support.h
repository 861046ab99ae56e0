// Shared by the zone engine's tests: glibc's own answers for the zone TZ names (localtime_r,
// nothing of the engine), the comparison of a Zone with them, and zone files written for a
// test.
#ifndef TIMEPKG_TESTS_ZONE_SUPPORT_H
#define TIMEPKG_TESTS_ZONE_SUPPORT_H

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "civil/civil.h"
#include "zone/zone.h"

namespace zone_test {

using timepkg::tz::Zone;

// ---- glibc's answers --------------------------------------------------------------------

struct GlibcLocal {
  bool ok;
  std::tm fields;
  long long carried;  // the fields as seconds counted as if they were UTC (second 60 carried)
};

// localtime_r(&t) in the zone of the last tzset().
inline GlibcLocal glibc_local(long long t) {
  const std::time_t instant = t;
  GlibcLocal local{};
  local.ok = localtime_r(&instant, &local.fields) != nullptr;
  if (local.ok) local.carried = timepkg::civil::utc_seconds_of(local.fields);
  return local;
}

inline std::string describe(const std::tm& f) {
  char text[160];
  std::snprintf(
      text, sizeof text, "%lld-%02d-%02d %02d:%02d:%02d wday %d yday %d dst %d off %ld %s",
      f.tm_year + 1900LL, f.tm_mon + 1, f.tm_mday, f.tm_hour, f.tm_min, f.tm_sec, f.tm_wday,
      f.tm_yday, f.tm_isdst, f.tm_gmtoff, f.tm_zone == nullptr ? "(null)" : f.tm_zone);
  return text;
}

inline bool same_fields(const std::tm& a, const std::tm& b) {
  return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday &&
         a.tm_hour == b.tm_hour && a.tm_min == b.tm_min && a.tm_sec == b.tm_sec &&
         a.tm_wday == b.tm_wday && a.tm_yday == b.tm_yday && a.tm_isdst == b.tm_isdst &&
         a.tm_gmtoff == b.tm_gmtoff && a.tm_zone != nullptr && b.tm_zone != nullptr &&
         std::strcmp(a.tm_zone, b.tm_zone) == 0;
}

// What tells glibc's local time at one instant from that at another: the seconds the
// fields lie east of the instant, the daylight-saving flag and the abbreviation.
inline std::string glibc_state(long long t) {
  const GlibcLocal local = glibc_local(t);
  if (!local.ok) return "-";
  return std::to_string(local.carried - t) + " " + std::to_string(local.fields.tm_isdst) + " " +
         local.fields.tm_zone;
}

// The instants in [from, to) at which glibc's local time changes, found by looking every
// `step` seconds and pinning each change by bisection (two changes within one step that
// cancel out are missed).
inline std::vector<long long> glibc_changes(long long from, long long to, long long step) {
  std::vector<long long> changes;
  std::string before = glibc_state(from);
  for (long long t = from; t < to; t += step) {
    const long long next = std::min(t + step, to);
    const std::string after = glibc_state(next);
    if (after == before) continue;
    long long low = t, high = next;  // state(low) == before != state(high)
    while (high - low > 1) {
      const long long middle = low + (high - low) / 2;
      (glibc_state(middle) == before ? low : high) = middle;
    }
    changes.push_back(high);
    before = glibc_state(high);
    t = high - step;  // look on from the change, so that a second one in the step is seen
  }
  return changes;
}

// The readings of the local time `local` by the library's rule, from localtime_r alone:
// the instants whose fields read as it (one: unique; several: repeated, the earliest and
// the latest), or for a skipped one the local time read with the offsets on either side of
// the first change that skips it. Offsets and changes are looked for within 30 hours.
inline bool glibc_readings(long long local, Zone::Readings* out) {
  constexpr long long kWindow = 30 * 3600LL;
  std::set<long long> shifts;
  for (long long t = local - kWindow; t <= local + kWindow; t += 900) {
    const GlibcLocal l = glibc_local(t);
    if (!l.ok) return false;
    shifts.insert(l.carried - t);
  }
  const std::vector<long long> changes = glibc_changes(local - kWindow, local + kWindow, 900);
  for (long long change : changes) {
    for (long long t : {change - 1, change})
      shifts.insert(glibc_local(t).carried - t);
  }
  std::vector<long long> readings;
  for (long long shift : shifts) {
    const GlibcLocal l = glibc_local(local - shift);
    if (l.ok && l.carried == local) readings.push_back(local - shift);
  }
  std::sort(readings.begin(), readings.end());
  if (!readings.empty()) {
    *out = {readings.size() == 1 ? Zone::Readings::Kind::unique : Zone::Readings::Kind::repeated,
            readings.front(), readings.back()};
    return true;
  }
  for (long long change : changes) {
    const long long shift_before = glibc_local(change - 1).carried - (change - 1);
    const long long shift_after = glibc_local(change).carried - change;
    if (local >= change + shift_before && local < change + shift_after) {
      *out = {Zone::Readings::Kind::skipped, local - shift_before, local - shift_after};
      return true;
    }
  }
  return false;
}

// ---- comparisons ------------------------------------------------------------------------

inline ::testing::AssertionResult same_local(const Zone& zone, long long t) {
  const GlibcLocal expected = glibc_local(t);
  std::tm fields{};
  const bool ok = zone.to_local(t, &fields);
  if (ok == expected.ok && (!ok || same_fields(fields, expected.fields))) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "t=" << t << ": glibc " << (expected.ok ? describe(expected.fields) : "NULL")
         << ", engine " << (ok ? describe(fields) : "false");
}

inline const char* kind_name(Zone::Readings::Kind kind) {
  switch (kind) {
    case Zone::Readings::Kind::unique:
      return "unique";
    case Zone::Readings::Kind::repeated:
      return "repeated";
    case Zone::Readings::Kind::skipped:
      return "skipped";
  }
  return "?";
}

inline ::testing::AssertionResult same_readings(const Zone& zone, long long local) {
  Zone::Readings expected{};
  Zone::Readings got{};
  const bool expected_ok = glibc_readings(local, &expected);
  const bool ok = zone.from_local(local, &got);
  if (ok == expected_ok && (!ok || (got.kind == expected.kind && got.before == expected.before &&
                                    got.after == expected.after))) {
    return ::testing::AssertionSuccess();
  }
  const auto text = [](bool found, const Zone::Readings& r) {
    return found ? std::string(kind_name(r.kind)) + " " + std::to_string(r.before) + " " +
                       std::to_string(r.after)
                 : std::string("none");
  };
  return ::testing::AssertionFailure()
         << "local " << local << ": glibc " << text(expected_ok, expected) << ", engine "
         << text(ok, got);
}

// What a thorough comparison of one zone with glibc looked at.
struct Coverage {
  long long changes = 0;
  long long instants = 0;
  long long local_times = 0;
};

// Compares `zone` with glibc's zone of the last tzset() (the same TZ): at every change of
// `from`..`to` (glibc's, and the engine's own) the second before, at and after it, and the
// local times at both ends of each of glibc's changes and inside the span it skips or
// repeats; and at `random_instants` instants of the years 1 to 9999. Stops at the first
// failure.
inline Coverage compare_with_glibc(const Zone& zone, long long from, long long to,
                                   int random_instants, std::uint64_t seed) {
  Coverage coverage;
  std::mt19937_64 random(seed);
  const std::vector<long long> changes = glibc_changes(from, to, 6 * 3600);
  for (long long change : changes) {
    ++coverage.changes;
    for (long long t : {change - 1, change, change + 1}) {
      EXPECT_TRUE(same_local(zone, t));
      ++coverage.instants;
    }
    const long long before = glibc_local(change - 1).carried;
    const long long after = glibc_local(change).carried;
    std::vector<long long> locals = {before, before + 1, after - 1, after};
    const long long low = std::min(before, after), high = std::max(before, after);
    if (high - low > 2) {
      std::uniform_int_distribution<long long> inside(low + 1, high - 1);
      for (int i = 0; i < 3; ++i)
        locals.push_back(inside(random));
    }
    for (long long local : locals) {
      EXPECT_TRUE(same_readings(zone, local));
      ++coverage.local_times;
    }
    if (::testing::Test::HasFailure()) return coverage;
  }
  // The changes the engine itself sees, in case glibc's were missed between two looks.
  std::int64_t change = from;
  while (zone.next_change(change, &change) && change < to) {
    for (const std::int64_t t : {change - 1, change, change + 1}) {
      EXPECT_TRUE(same_local(zone, t));
      ++coverage.instants;
    }
    if (::testing::Test::HasFailure()) return coverage;
  }
  std::uniform_int_distribution<long long> any(-62135596800LL, 253402300799LL);  // years 1-9999
  for (int i = 0; i < random_instants; ++i) {
    const long long t = any(random);
    EXPECT_TRUE(same_local(zone, t));
    ++coverage.instants;
    if (::testing::Test::HasFailure()) return coverage;
  }
  return coverage;
}

// ---- zone files -------------------------------------------------------------------------

// One data block of a TZif file.
struct TzifType {
  std::int32_t offset;
  std::uint8_t is_dst;
  std::uint8_t name_index;
};
struct TzifLeap {
  std::int64_t transition;
  std::int32_t correction;
};
struct TzifBlock {
  std::vector<std::int64_t> transitions;
  std::vector<std::uint8_t> transition_types;
  std::vector<TzifType> types;
  std::string names;  // NUL-separated abbreviations
  std::vector<TzifLeap> leaps;
  std::uint32_t indicators = 0;  // isstdcnt and isutcnt, each that many zero bytes
};

inline TzifBlock tzif_block(std::vector<std::int64_t> transitions,
                            std::vector<std::uint8_t> transition_types, std::vector<TzifType> types,
                            std::string names) {
  TzifBlock block;
  block.transitions = std::move(transitions);
  block.transition_types = std::move(transition_types);
  block.types = std::move(types);
  block.names = std::move(names);
  return block;
}

inline void put_big_endian(std::string* out, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i)
    out->push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A header with version byte `version` and the block, times of `time_bytes` bytes.
inline void put_block(std::string* out, char version, const TzifBlock& block, int time_bytes) {
  out->append("TZif");
  out->push_back(version);
  out->append(15, '\0');
  for (std::uint64_t count :
       {std::uint64_t{block.indicators}, std::uint64_t{block.indicators},
        std::uint64_t{block.leaps.size()}, std::uint64_t{block.transitions.size()},
        std::uint64_t{block.types.size()}, std::uint64_t{block.names.size()}}) {
    put_big_endian(out, count, 4);
  }
  for (std::int64_t t : block.transitions)
    put_big_endian(out, static_cast<std::uint64_t>(t), time_bytes);
  for (std::uint8_t type : block.transition_types)
    out->push_back(static_cast<char>(type));
  for (const TzifType& type : block.types) {
    put_big_endian(out, static_cast<std::uint32_t>(type.offset), 4);
    out->push_back(static_cast<char>(type.is_dst));
    out->push_back(static_cast<char>(type.name_index));
  }
  out->append(block.names);
  for (const TzifLeap& leap : block.leaps) {
    put_big_endian(out, static_cast<std::uint64_t>(leap.transition), time_bytes);
    put_big_endian(out, static_cast<std::uint32_t>(leap.correction), 4);
  }
  out->append(2 * std::size_t{block.indicators}, '\0');
}

// A version-1 file of one block, or a version 2+ file: `block32` for 32-bit readers, then
// `block64` and the footer bytes exactly as given (normally "\n" rule "\n").
inline std::string tzif_v1(const TzifBlock& block) {
  std::string out;
  put_block(&out, '\0', block, 4);
  return out;
}
inline std::string tzif(char version, const TzifBlock& block32, const TzifBlock& block64,
                        const std::string& footer) {
  std::string out;
  put_block(&out, version, block32, 4);
  put_block(&out, version, block64, 8);
  return out + footer;
}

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

// The bytes of the machine's zone file `name` (empty when there is none).
inline std::string system_zone_bytes(const char* name) {
  std::string bytes;
  std::FILE* f = std::fopen((std::string("/usr/share/zoneinfo/") + name).c_str(), "rb");
  if (f == nullptr) return bytes;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
    bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

// A directory of files made for one test, removed with it.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/timepkg_zone_test_XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made != nullptr) path_ = made;
  }
  ~TempDir() {
    for (auto it = names_.rbegin(); it != names_.rend(); ++it)
      std::remove((path_ + "/" + *it).c_str());
    rmdir(path_.c_str());
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string file = path_ + "/" + name;
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (f != nullptr) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    names_.push_back(name);
    return file;
  }
  std::string make_fifo(const std::string& name) {
    const std::string file = path_ + "/" + name;
    mkfifo(file.c_str(), 0600);
    names_.push_back(name);
    return file;
  }
  std::string make_directory(const std::string& name) {
    const std::string file = path_ + "/" + name;
    mkdir(file.c_str(), 0700);
    names_.push_back(name);
    return file;
  }

 private:
  std::string path_;
  std::vector<std::string> names_;
};

}  // namespace zone_test

#endif  // TIMEPKG_TESTS_ZONE_SUPPORT_H
