// Local time of the zone that TZ names, as the platform's localtime_r and mktime see it,
// computed by the zone engine (zone.h): no tzset, no lock, no call of the platform's.
#ifndef TIMEPKG_LOCAL_TIME_H
#define TIMEPKG_LOCAL_TIME_H

#include <cstdint>
#include <ctime>

#include "civil/civil.h"
#include "zone/zone.h"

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

// The readings of the local time `local_seconds` (see tz::Zone::from_local) in the zone TZ
// names at this call; false out of range.
bool local_readings(std::int64_t local_seconds, tz::Zone::Readings* out);

// The instant of the local time `fields` (its tm_isdst is not used), the same whatever the
// process converted before: a local time that exists once is that instant; one that an
// offset change repeats is the earlier of its two instants (daylight-saving time still in
// force); one that a change skips is read with the offset in force before the change
// (02:30 on the night of a one-hour spring-forward change is 03:30). Fields beyond their
// ranges carry as mktime carries them. -1 when the time cannot be represented. (glibc's
// mktime with tm_isdst = -1 resolves repeated and skipped times from the offset of its
// previous conversion.) In a zone that counts leap seconds an inserted second and the one
// after it both read as the next minute's 00, as timepkg::parse reads them.
std::time_t local_mktime(const std::tm& fields);

// local_mktime of the local time `local_seconds` (utc_seconds_of its fields); false where it
// cannot be represented.
bool engine_instant(long long local_seconds, std::time_t* instant);

// The local instant of the fields as local_mktime reads them (daylight-saving time decided
// by the zone rules).
inline std::time_t instant_of(const civil::CivilTime& fields) {
  const std::tm local = civil::tm_of(fields);
  std::time_t instant;
  return engine_instant(civil::utc_seconds_of(local), &instant) ? instant : -1;
}

// mktime(3) of `fields` with the daylight-saving flag it holds, as glibc's mktime reads it
// wherever its answer does not depend on its previous call: -1 as local_mktime; 0 or 1 the
// reading with that flag where the local time has one (of a repeated time, the one with the
// flag; of two with it, the earlier), otherwise the local time read with the offset of the
// nearest instant that has the flag (looked for a week at a time within 268828200 s, the
// earlier side first; none: an hour's difference), as on the day of a change a time of day
// on its other side is read with the flag in force now. A time that a change skips with the
// flag asked for on both sides is -1, as for glibc. Normalises `fields` as mktime does.
std::time_t mktime_with_dst_hint(std::tm* fields);

}  // namespace timepkg::local

#endif  // TIMEPKG_LOCAL_TIME_H
