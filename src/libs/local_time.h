// Local time of the zone that TZ names, as the platform's localtime_r and mktime see it:
// computed by the zone engine (zone.h) wherever it models that zone, without tzset.
#ifndef TIMEPKG_LOCAL_TIME_H
#define TIMEPKG_LOCAL_TIME_H

#include <cstdint>
#include <ctime>

#include "civil.h"

namespace timepkg::local {

// Broken-down local time of `t` in the zone TZ names at this call, exactly as tzset() and
// localtime_r give it. Returns false when localtime_r would fail (the year does not fit).
bool local_time(std::time_t t, std::tm* out);

// The calendar fields (year to second) of local_time(t), where the zone engine finds them
// by a look at its transitions (a zone file without leap seconds, an instant before the
// footer rule takes over, a year of the narrow calendar); false elsewhere, and then
// local_time gives them.
bool listed_civil_time(std::time_t t, civil::CivilTime* out);

// The local time of `t` as seconds counted as if it were UTC, where the zone engine finds
// it by a look at its transitions (as listed_civil_time); false elsewhere.
bool listed_local_seconds(std::time_t t, std::int64_t* local);

// The instant of the local time `fields` (its tm_isdst is not used), the same whatever the
// process converted before: a local time that exists once is that instant; one that an
// offset change repeats is the earlier of its two instants (daylight-saving time still in
// force); one that a change skips is read with the offset in force before the change
// (02:30 on the night of a one-hour spring-forward change is 03:30). Fields beyond their
// ranges carry as mktime carries them. -1 when the time cannot be represented.
// glibc's mktime with tm_isdst = -1 resolves repeated and skipped times from the offset of
// its previous conversion, so it is used only where the offsets do not describe the local
// time (zones counting leap seconds) and the engine leaves the zone to the platform.
std::time_t local_mktime(const std::tm& fields);

// local_mktime of the local time `local_seconds` (utc_seconds_of its fields) where the zone
// engine reads it; false where local_mktime asks the platform.
bool engine_instant(long long local_seconds, std::time_t* instant);

// The local instant of the fields as local_mktime reads them (daylight-saving time decided
// by the zone rules).
inline std::time_t instant_of(const civil::CivilTime& fields) {
  const std::tm local = civil::tm_of(fields);
  std::time_t instant;
  if (engine_instant(civil::utc_seconds_of(local), &instant)) return instant;
  return local_mktime(local);
}

// mktime(3) of `fields` with the daylight-saving flag it holds (0 or 1: the time is read
// with that flag's offset; -1: as mktime resolves it). Normalises `fields` as mktime does.
// The platform's mktime (which calls tzset itself), except for a zone whose file TZ names
// is a FIFO, device or directory (tzset might wait on it): read then as local_mktime reads.
std::time_t mktime_with_dst_hint(std::tm* fields);

}  // namespace timepkg::local

#endif  // TIMEPKG_LOCAL_TIME_H
