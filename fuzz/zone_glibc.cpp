// The zone engine against glibc on fuzzed zone files and POSIX rules. The first byte picks
// the kind: even, the rest is a zone file, written to a file of its own that TZ names; odd,
// the rest is a TZ text (up to its first NUL; a text with a '/' is skipped, so that nothing
// but the fuzzer's own files and an empty TZDIR is ever named).
// - the file reader never reads outside the file's bytes (it is given an exact-size copy);
// - every TZ text makes a zone; a file the reader refuses reads as a path that names no file;
// - localtime_r gives exactly the zone's fields (tm_year to tm_sec, tm_wday, tm_yday,
//   tm_isdst, tm_gmtoff, the tm_zone text, or NULL for both) at fixed instants, at instants
//   taken from the input, and around every change the engine sees;
// - the readings of the local times around those changes are instants whose glibc fields
//   read as the local time (unique: one, repeated: the earliest and the latest), and a
//   skipped local time's readings are not.
// glibc is not asked where it would crash or read past its tables (a refused file, a rule
// date it looks up outside its table), where its answer depends on its earlier calls (a
// file whose footer names daylight-saving time without dates), nor where a version 1 header
// declares far more data than the file holds, which glibc allocates before it reads
// (gigabytes: the sanitizer's allocator would stop the run).
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "zone/zone.h"
#include "civil/zone_calendar.h"
#include "zone/zone_file.h"
#include "zone/zone_rule.h"

namespace {

using timepkg::tz::Zone;

std::string g_directory;  // the fuzzer's files; TZDIR is its empty subdirectory
long long g_files = 0;

bool same_fields(const std::tm& a, const std::tm& b) {
  return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday &&
         a.tm_hour == b.tm_hour && a.tm_min == b.tm_min && a.tm_sec == b.tm_sec &&
         a.tm_wday == b.tm_wday && a.tm_yday == b.tm_yday && a.tm_isdst == b.tm_isdst &&
         a.tm_gmtoff == b.tm_gmtoff && std::strcmp(a.tm_zone, b.tm_zone) == 0;
}

void print_fields(const char* who, bool ok, const std::tm& f) {
  if (!ok) {
    std::fprintf(stderr, "  %s: NULL\n", who);
    return;
  }
  std::fprintf(stderr, "  %s: %lld-%02d-%02d %02d:%02d:%02d wday %d yday %d dst %d off %ld '%s'\n",
               who, f.tm_year + 1900LL, f.tm_mon + 1, f.tm_mday, f.tm_hour, f.tm_min, f.tm_sec,
               f.tm_wday, f.tm_yday, f.tm_isdst, f.tm_gmtoff, f.tm_zone);
}

// glibc's fields at `t` as seconds counted as if UTC; false where localtime_r fails.
bool glibc_carried(std::int64_t t, long long* carried) {
  const std::time_t instant = t;
  std::tm fields;
  if (localtime_r(&instant, &fields) == nullptr) return false;
  *carried = timepkg::civil::utc_seconds_of(fields);
  return true;
}

void check_instant(const Zone& zone, std::int64_t t) {
  const std::time_t instant = t;
  std::tm expected{}, got{};
  const bool glibc_ok = localtime_r(&instant, &expected) != nullptr;
  const bool ok = zone.to_local(t, &got);
  if (glibc_ok != ok || (ok && !same_fields(expected, got))) {
    std::fprintf(stderr, "t = %lld\n", static_cast<long long>(t));
    print_fields("glibc", glibc_ok, expected);
    print_fields("engine", ok, got);
    FUZZ_CHECK(false, "the engine's local time differs from localtime_r");
  }
}

void check_readings(const Zone& zone, long long local) {
  Zone::Readings readings;
  const bool ok = zone.from_local(local, &readings);
  // Local times of years far inside tm_year's range always have readings.
  if (local > -(1LL << 50) && local < (1LL << 50)) FUZZ_CHECK(ok, "no readings of a local time");
  if (!ok) return;
  long long before = 0, after = 0;
  FUZZ_CHECK(glibc_carried(readings.before, &before) && glibc_carried(readings.after, &after),
             "a reading glibc cannot convert");
  switch (readings.kind) {
    case Zone::Readings::Kind::unique:
      FUZZ_CHECK(readings.before == readings.after && before == local, "unique reading");
      break;
    case Zone::Readings::Kind::repeated:
      FUZZ_CHECK(readings.before < readings.after && before == local && after == local,
                 "repeated readings");
      break;
    case Zone::Readings::Kind::skipped:
      FUZZ_CHECK(readings.before > readings.after && before != local && after != local,
                 "skipped readings");
      break;
  }
}

void compare(const Zone& zone, const std::uint8_t* data, std::size_t size) {
  using timepkg::tz::year_start;
  const std::int64_t fixed[] = {INT64_MIN,
                                INT64_MIN + 1,
                                -(std::int64_t{1} << 40),
                                year_start(INT_MIN + 1900LL) - 1,
                                year_start(INT_MIN + 1900LL),
                                -62135596800,
                                -2208988800,
                                -1,
                                0,
                                1,
                                INT32_MAX,
                                std::int64_t{INT32_MAX} + 1,
                                4102444800,
                                253402300799,
                                year_start(5881581),
                                year_start(INT_MAX + 1900LL) + 86399,
                                year_start(INT_MAX + 1901LL) - 1,
                                year_start(INT_MAX + 1901LL),
                                std::int64_t{1} << 40,
                                INT64_MAX};
  for (std::int64_t t : fixed)
    check_instant(zone, t);
  // Instants from the input's bytes, as they are and brought nearer the present.
  fuzz::Bytes bytes(data, size);
  for (int i = 0; i < 8 && bytes.rest_size() >= 8; ++i) {
    const auto t = bytes.take<std::int64_t>();
    check_instant(zone, t);
    check_instant(zone, t >> 28);
  }
  // Around the changes the engine sees, from the far past and from 1900 on.
  for (std::int64_t start : {INT64_MIN + 1, std::int64_t{-2208988800}}) {
    std::int64_t change = start;
    for (int i = 0; i < 48 && zone.next_change(change, &change); ++i) {
      check_instant(zone, change - 1);
      check_instant(zone, change);
      if (change < INT64_MAX) check_instant(zone, change + 1);
      long long local_before = 0, local_after = 0;
      if (i < 24 && glibc_carried(change - 1, &local_before) &&
          glibc_carried(change, &local_after)) {
        for (long long local : {local_before, local_before + 1, local_after - 1, local_after,
                                local_before / 2 + local_after / 2}) {
          check_readings(zone, local);
        }
      }
    }
  }
}

// The bytes of data a version 1 header at `p` declares, when the file is one.
std::uint64_t declared_version1_data(const std::uint8_t* p, std::size_t size) {
  if (size < 44 || std::memcmp(p, "TZif", 4) != 0 || p[4] != '\0') return 0;
  std::uint64_t count[6];
  for (int i = 0; i < 6; ++i) {
    const std::uint8_t* q = p + 20 + 4 * i;
    count[i] =
        std::uint64_t{q[0]} << 24 | std::uint64_t{q[1]} << 16 | std::uint64_t{q[2]} << 8 | q[3];
  }
  // isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt as glibc allocates for them.
  return count[2] * 16 + count[3] * 9 + count[4] * 16 + count[5];
}

void set_tz(const char* text) {
  setenv("TZ", text, 1);
  tzset();
}

}  // namespace

// The fuzzer's directory, empty by then, goes when the run ends.
void remove_directory() {
  rmdir((g_directory + "/empty").c_str());
  rmdir(g_directory.c_str());
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/timepkg_zone_fuzz_XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  g_directory = pattern;
  const std::string empty = g_directory + "/empty";
  mkdir(empty.c_str(), 0700);
  std::atexit(remove_directory);
  setenv("TZDIR", empty.c_str(), 1);
  set_tz("UTC0");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool is_file = (data[0] & 1) == 0;
  const std::uint8_t* rest = data + 1;
  const std::size_t rest_size = size - 1;
  std::string text;
  std::string path;
  timepkg::tz::FileVerdict verdict = timepkg::tz::FileVerdict::unreadable;
  timepkg::tz::ZoneFileData parsed;
  if (is_file) {
    const std::vector<unsigned char> copy(rest, rest + rest_size);
    verdict = timepkg::tz::read_zone_file(copy.data(), copy.size(), &parsed);
    // A path of its own for each file, so that neither cache takes it for an earlier one.
    path = g_directory + "/zone" + std::to_string(g_files++);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (rest_size > 0) std::fwrite(rest, 1, rest_size, f);
    std::fclose(f);
    text = path;
  } else {
    text.assign(reinterpret_cast<const char*>(rest),
                strnlen(reinterpret_cast<const char*>(rest), rest_size));
    if (text.find('/') != std::string::npos || text.size() > 256) return 0;
  }
  const auto zone = timepkg::tz::zone_of_tz_text(text.c_str());
  FUZZ_CHECK(zone != nullptr, "a TZ text without a zone");
  // A refused file reads as a path that names no file does.
  if (verdict == timepkg::tz::FileVerdict::refused) {
    const auto missing = timepkg::tz::zone_of_tz_text((text + "-missing").c_str());
    std::tm got{}, expected{};
    FUZZ_CHECK(zone->to_local(0, &got) && missing->to_local(0, &expected) &&
                   got.tm_gmtoff == expected.tm_gmtoff &&
                   std::strcmp(got.tm_zone, expected.tm_zone) == 0,
               "a refused file read otherwise than a missing one");
  }
  // glibc is asked where it reads the input soundly: not a refused file (it may crash on it
  // or read its heap), nor a rule whose dates glibc looks up outside its tables.
  timepkg::tz::PosixRule rule;
  const bool glibc_reads_outside =
      !is_file &&
      timepkg::tz::read_glibc_rule(text.c_str() + (text[0] == ':' ? 1 : 0), &rule) ==
          timepkg::tz::RuleDates::given &&
      timepkg::tz::reads_outside_glibc_tables(rule);
  if (is_file && verdict == timepkg::tz::FileVerdict::zone && !parsed.transitions.empty() &&
      !parsed.footer.empty()) {
    timepkg::tz::PosixRule footer;
    if (timepkg::tz::read_glibc_rule(parsed.footer.c_str(), &footer) ==
            timepkg::tz::RuleDates::defaulted ||
        timepkg::tz::reads_outside_glibc_tables(footer)) {
      verdict = timepkg::tz::FileVerdict::refused;  // not compared
    }
  }
  const bool glibc_allocates_too_much =
      is_file && declared_version1_data(rest, rest_size) > timepkg::tz::kMaxZoneFileSize;
  if (verdict != timepkg::tz::FileVerdict::refused && !glibc_reads_outside &&
      !glibc_allocates_too_much) {
    set_tz(text.c_str());
    compare(*zone, rest, rest_size);
  }
  if (is_file) unlink(path.c_str());
  // glibc re-reads a file of the same identity only after a zone without one.
  set_tz("UTC0");
  return 0;
}
