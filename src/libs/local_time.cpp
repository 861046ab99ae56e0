// Local time: the library's only use of the platform's zone rules (tzset, localtime_r,
// mktime). Instants to local fields as localtime_r gives them; local fields to instants the
// same whatever the process converted before, from the offsets on either side of the local
// time; zones of a single offset read by arithmetic once their file has been checked.
#include "local_time.h"

#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>

#include "civil.h"

namespace timepkg::local {
namespace {

using civil::floor_mod;
using civil::utc_seconds_of;

// Every UTC offset, local mean times included, lies within 16 hours of UTC, so the offsets
// in force 17 hours either side of a local time bound every reading of it (no zone changes
// its offset twice within that span).
constexpr long long kReach = 17 * 3600LL;
// Local times probed: far inside the time_t range.
constexpr long long kProbeRange = 1LL << 60;
// Local times whose probes localtime_r can always express (2^55 s is about 1.1 billion
// years; its years stop at INT_MAX): the range in which a single-offset zone needs none.
constexpr long long kSingleOffsetRange = 1LL << 55;

struct Probe {
  long offset;
  bool describes;  // the local fields at the instant are exactly instant + offset
};

// The offset in force at `t`. Zones counting leap seconds show fields that differ from
// t + offset by the leap seconds so far (under a day), which the time of day reveals.
Probe probe_offset(long long t) {
  const std::time_t instant = t;
  std::tm fields;
  if (localtime_r(&instant, &fields) == nullptr) return {0, false};
  const long long shifted = t + fields.tm_gmtoff;
  const long long seconds_of_day = fields.tm_hour * 3600LL + fields.tm_min * 60LL + fields.tm_sec;
  return {fields.tm_gmtoff, floor_mod(shifted, 86400) == seconds_of_day};
}

bool reads_as_local(long long t, long long local) {
  const std::time_t instant = t;
  std::tm fields;
  return localtime_r(&instant, &fields) != nullptr && utc_seconds_of(fields) == local;
}

// ---- Zones of a single offset ---------------------------------------------------------
// A zone file without transitions or leap seconds and with one local time type (UTC,
// Etc/GMT-5, ...) has the same offset at every instant, so its local times need no probing.
// The file is found as glibc finds it for a TZ that names one: "" is "Universal", a
// leading ':' is dropped, a relative name lies under $TZDIR (or /usr/share/zoneinfo). A TZ
// that names no readable file, an unset TZ (whose /etc/localtime glibc re-reads when it
// changes), and set-user-ID programs are left to the probes.

constexpr std::size_t kTzifHeaderSize = 44;

std::uint32_t big_endian_32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

bool read_fully(int fd, unsigned char* out, std::size_t size) {
  while (size > 0) {
    const ssize_t got = read(fd, out, size);
    if (got <= 0) {
      if (got < 0 && errno == EINTR) continue;
      return false;
    }
    out += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// The UTC offset of the TZif file at `path` when it describes a single offset; glibc reads
// the 64-bit block that follows the 32-bit one when the version byte is set.
bool tzif_single_offset(const char* path, long* offset) {
  // Never waits on a FIFO or a device that TZ may name: only a regular file is read.
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat status;
  unsigned char header[kTzifHeaderSize];
  bool single = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                read_fully(fd, header, sizeof header) && std::memcmp(header, "TZif", 4) == 0;
  if (single && header[4] != '\0') {
    // isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt of the 32-bit block.
    const std::uint64_t skip = big_endian_32(header + 20) + big_endian_32(header + 24) +
                               big_endian_32(header + 28) * 8ULL +
                               big_endian_32(header + 32) * 5ULL +
                               big_endian_32(header + 36) * 6ULL + big_endian_32(header + 40);
    single = lseek(fd, static_cast<off_t>(skip), SEEK_CUR) >= 0 &&
             read_fully(fd, header, sizeof header) && std::memcmp(header, "TZif", 4) == 0;
  }
  unsigned char type[6];
  single = single && big_endian_32(header + 28) == 0 && big_endian_32(header + 32) == 0 &&
           big_endian_32(header + 36) == 1 && read_fully(fd, type, sizeof type);
  close(fd);
  if (!single) return false;
  *offset = static_cast<std::int32_t>(big_endian_32(type));
  return true;
}

// The file glibc reads for the TZ text `tz`, into `path`; false when it names none.
bool zone_file_of(const char* tz, char* path, std::size_t size) {
  if (*tz == '\0') tz = "Universal";
  if (*tz == ':') ++tz;
  if (*tz == '\0') return false;
  int length;
  if (*tz == '/') {
    length = std::snprintf(path, size, "%s", tz);
  } else {
    const char* dir = std::getenv("TZDIR");
    if (dir == nullptr || *dir == '\0') dir = "/usr/share/zoneinfo";
    length = std::snprintf(path, size, "%s/%s", dir, tz);
  }
  return length > 0 && static_cast<std::size_t>(length) < size;
}

// Instants from year 1 to 9999, summers and winters, at which the platform must show the
// file's offset before it is trusted for every instant.
constexpr long long kCheckInstants[] = {
    -62135596800, -5364662400, -2208988800, -631152000, 0,           946684800,   962409600,
    1704067200,   1719792000,  4102444800,  4118083200, 32503680000, 253402300799};

bool platform_shows_offset(long offset) {
  return std::all_of(std::begin(kCheckInstants), std::end(kCheckInstants), [offset](long long t) {
    const Probe p = probe_offset(t);
    return p.describes && p.offset == offset;
  });
}

struct ZoneMemo {
  char tz[256];  // the TZ text the answer was found for; empty slot when !known
  bool known;
  bool single;
  long offset;
};

// The single offset of the zone in force (tzset() already called); false when the zone
// may have more than one or cannot be told. The answer is kept per thread for its TZ text.
bool single_zone_offset(long* offset) {
  // tzset() sets `daylight` when the zone's latest rules have two offsets: no need to look.
  if (daylight != 0) return false;
  const char* tz = std::getenv("TZ");
  if (tz == nullptr) return false;
  thread_local ZoneMemo memo{};
  const std::size_t length = strnlen(tz, sizeof memo.tz);
  if (length == sizeof memo.tz) return false;
  if (!memo.known || std::memcmp(memo.tz, tz, length + 1) != 0) {
    char path[4096];
    long file_offset = 0;
    memo.single = getauxval(AT_SECURE) == 0 && zone_file_of(tz, path, sizeof path) &&
                  tzif_single_offset(path, &file_offset) && platform_shows_offset(file_offset);
    memo.offset = file_offset;
    std::memcpy(memo.tz, tz, length + 1);
    memo.known = true;
  }
  *offset = memo.offset;
  return memo.single;
}

}  // namespace

bool local_time(std::time_t t, std::tm* out) {
  tzset();
  return localtime_r(&t, out) != nullptr;
}

std::time_t local_mktime(const std::tm& fields) {
  tzset();
  const long long local = utc_seconds_of(fields);
  if (local > -kProbeRange && local < kProbeRange) {
    long offset = 0;
    if (local > -kSingleOffsetRange && local < kSingleOffsetRange && single_zone_offset(&offset))
      return static_cast<std::time_t>(local - offset);
    const Probe before = probe_offset(local - kReach);
    const Probe after = probe_offset(local + kReach);
    if (before.describes && after.describes) {
      // One offset on both sides: no change near, `local` has exactly one reading.
      if (before.offset == after.offset) return static_cast<std::time_t>(local - before.offset);
      const long long early = local - before.offset, late = local - after.offset;
      const bool early_reads = reads_as_local(early, local);
      const bool late_reads = reads_as_local(late, local);
      if (early_reads && late_reads) return static_cast<std::time_t>(early < late ? early : late);
      if (early_reads || !late_reads) return static_cast<std::time_t>(early);
      return static_cast<std::time_t>(late);
    }
  }
  std::tm resolved = fields;
  resolved.tm_isdst = -1;
  return mktime(&resolved);
}

std::time_t mktime_with_dst_hint(std::tm* fields) { return std::mktime(fields); }

}  // namespace timepkg::local
