// Local time of the zone that TZ names, by the zone engine: instants to local fields as
// localtime_r gives them, local fields to instants the same whatever the process converted
// before, and mktime's reading of a local time with a daylight-saving flag.
#include "legacy/local_time.h"

#include <cstdlib>
#include <ctime>
#include <memory>

#include "civil/civil.h"
#include "civil/zone_calendar.h"
#include "zone/zone.h"

namespace timepkg::local {
namespace {

using civil::utc_seconds_of;

// The zone TZ names, for a thread whose caches are gone (it is ending): looked up for the
// call alone, off the path of every other call.
[[gnu::noinline]] std::shared_ptr<const tz::Zone> zone_of_environment() {
  return tz::zone_of_tz_text(std::getenv("TZ"));
}

// glibc's mktime looks this far (in steps of a week) either side of an instant for one with
// the daylight-saving flag asked for, and otherwise assumes a one-hour difference.
constexpr std::int64_t kFlagStride = 601200;
constexpr std::int64_t kFlagReach = 536454000 / 2 + kFlagStride;

bool is_dst_at(const tz::Zone& zone, std::int64_t t, bool* dst) {
  std::tm fields;
  if (!zone.to_local(t, &fields)) return false;
  *dst = fields.tm_isdst > 0;
  return true;
}

// glibc's mktime of the local time `local` with the flag `want`, starting from the instant
// `base`, whose flag is the other one: the offset of the nearest instant with the flag
// (a week at a time, the earlier side first), else an hour's difference. False where a
// probe has no local time.
bool read_with_other_flag(const tz::Zone& zone, std::int64_t local, std::int64_t base, bool want,
                          std::int64_t* instant) {
  for (std::int64_t delta = kFlagStride; delta < kFlagReach; delta += kFlagStride) {
    for (const std::int64_t probe : {base - delta, base + delta}) {
      std::tm fields;
      if (!zone.to_local(probe, &fields)) return false;
      if ((fields.tm_isdst > 0) == want) {
        *instant = probe + (local - utc_seconds_of(fields));
        return true;
      }
    }
  }
  *instant = base + (want ? -3600 : 3600);
  return true;
}

}  // namespace

bool local_time(std::time_t t, std::tm* out) {
  if (const tz::Zone* zone = tz::current()) return zone->to_local(t, out);
  return zone_of_environment()->to_local(t, out);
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

bool local_readings(std::int64_t local_seconds, tz::Zone::Readings* out) {
  if (const tz::Zone* zone = tz::current()) return zone->from_local(local_seconds, out);
  return zone_of_environment()->from_local(local_seconds, out);
}

bool engine_instant(long long local_seconds, std::time_t* instant) {
  tz::Zone::Readings readings;
  // `before` is the documented reading of all three kinds: the instant, the earlier of two,
  // or the local time read with the offset before the change that skips it.
  if (!local_readings(local_seconds, &readings)) return false;
  *instant = static_cast<std::time_t>(readings.before);
  return true;
}

std::time_t local_mktime(const std::tm& fields) {
  std::time_t instant;
  return engine_instant(utc_seconds_of(fields), &instant) ? instant : -1;
}

std::time_t mktime_with_dst_hint(std::tm* fields) {
  const long long local = utc_seconds_of(*fields);
  std::shared_ptr<const tz::Zone> kept;
  const tz::Zone* zone = tz::current();
  if (zone == nullptr) {
    kept = zone_of_environment();
    zone = kept.get();
  }
  tz::Zone::Readings readings;
  if (!zone->from_local(local, &readings)) return -1;
  std::int64_t instant = readings.before;
  if (fields->tm_isdst >= 0) {
    const bool want = fields->tm_isdst > 0;
    bool dst_before = false;
    bool dst_after = false;
    if (!is_dst_at(*zone, readings.before, &dst_before) ||
        !is_dst_at(*zone, readings.after, &dst_after)) {
      return -1;
    }
    using Kind = tz::Zone::Readings::Kind;
    if (readings.kind != Kind::skipped && (dst_before == want || dst_after == want)) {
      // A reading with the flag asked for (the earlier of two that both have it).
      instant = dst_before == want ? readings.before : readings.after;
    } else if (readings.kind == Kind::skipped && dst_before == want && dst_after == want) {
      return -1;  // glibc's search for the flag's side of the gap finds none
    } else {
      // From a reading with the other flag (of a gap, the side glibc settles on).
      const std::int64_t base =
          readings.kind == Kind::skipped && dst_before == want ? readings.after : readings.before;
      if (!read_with_other_flag(*zone, local, base, want, &instant)) return -1;
    }
  }
  if (!zone->to_local(instant, fields)) return -1;
  return static_cast<std::time_t>(instant);
}

}  // namespace timepkg::local
