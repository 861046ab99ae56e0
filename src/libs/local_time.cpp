// Local time: instants to local fields as localtime_r gives them, local fields to instants
// the same whatever the process converted before. The zone engine answers wherever it
// models the zone that TZ names; elsewhere the platform (tzset, localtime_r, mktime) does,
// its local times resolved from the offsets on either side of them.
#include "local_time.h"

#include <ctime>

#include "civil.h"
#include "zone.h"
#include "zone_calendar.h"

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

}  // namespace

bool local_time(std::time_t t, std::tm* out) {
  if (const tz::Zone* zone = tz::current()) return zone->to_local(t, out);
  tzset();
  return localtime_r(&t, out) != nullptr;
}

bool listed_local_seconds(std::time_t t, std::int64_t* local) {
  const tz::Zone* zone = tz::current();
  return zone != nullptr && zone->listed_local_seconds(t, local);
}

bool listed_civil_time(std::time_t t, civil::CivilTime* out) {
  std::int64_t local = 0;
  if (!listed_local_seconds(t, &local) || local < tz::kNarrowFirstSecond ||
      local >= tz::kNarrowEndSecond) {
    return false;
  }
  *out = tz::narrow_civil_time(local);
  return true;
}

bool engine_instant(long long local_seconds, std::time_t* instant) {
  const tz::Zone* zone = tz::current();
  tz::Zone::Readings readings;
  // `before` is the documented reading of all three kinds: the instant, the earlier of two,
  // or the local time read with the offset before the change that skips it.
  if (zone == nullptr || zone->counts_leap_seconds() ||
      !zone->from_local(local_seconds, &readings)) {
    return false;
  }
  *instant = static_cast<std::time_t>(readings.before);
  return true;
}

std::time_t local_mktime(const std::tm& fields) {
  const long long local = utc_seconds_of(fields);
  std::time_t instant;
  if (engine_instant(local, &instant)) return instant;
  tzset();
  if (local > -kProbeRange && local < kProbeRange) {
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

std::time_t mktime_with_dst_hint(std::tm* fields) {
  // glibc's mktime with a daylight-saving flag depends on the offset of its previous call
  // where two readings share a flag, so it is asked itself; but not for a zone whose file
  // is a FIFO, device or directory, which its tzset might wait on for ever: that time reads
  // as a dated local time does.
  const tz::Zone* zone = tz::current();
  if (zone == nullptr || !zone->names_special_file()) return std::mktime(fields);
  tz::Zone::Readings readings;
  if (!zone->from_local(utc_seconds_of(*fields), &readings) ||
      !zone->to_local(readings.before, fields)) {
    return -1;
  }
  return static_cast<std::time_t>(readings.before);
}

}  // namespace timepkg::local
