// Local time in a timepkg::zone: the instant of a wall time, resolved by the options when
// the zone repeats or skips it, and the local fields of an instant. Both are inline: every
// local reading and writing and every civil time makes one call of one of them.
#ifndef TIMEPKG_API_LOCAL_H
#define TIMEPKG_API_LOCAL_H

#include <chrono>
#include <cstdint>
#include <ctime>

#include "api/api_layouts.h"
#include "api/api_support.h"
#include "api/api_zone.h"

namespace timepkg::api::local {

constexpr error kSkipped(errc::skipped_local_time,
                         "no such local time: skipped by a daylight-saving change");
constexpr error kRepeated(errc::repeated_local_time,
                          "a repeated local time: a daylight-saving change shows it twice");
constexpr error kNoLocalTime(errc::outside_span, "its local year does not fit an int");

// The zone's local date of now, in days since 1970-01-01; false out of range.
bool local_days_now(const zone& z, std::int64_t* days);

// The instant of the local second `local_seconds` and `fraction` ticks into it (0 to a
// second) in zone `z`; `leap_second`: the clock showed second 60. `carries`: second 60
// where the zone inserts none is the next minute's 00, as a time string's carries take it.
__attribute__((always_inline)) inline result<instant> instant_of_local(
    const layouts::Wall& wall, std::int64_t local_seconds, std::int64_t fraction, const zone& z,
    const read_options& options, bool carries) noexcept {
  tz::Zone::Readings readings{};
  if (!zones::from_local(z, local_seconds, &readings)) return kNoLocalTime;
  std::int64_t seconds = readings.before;
  using Kind = tz::Zone::Readings::Kind;
  // An inserted second and the one after it both read as the next minute's 00; the clock
  // shows second 60 at the first, 00 at the second.
  const bool inserted = readings.kind == Kind::repeated && readings.after == readings.before + 1 &&
                        zones::counts_leap_seconds(z);
  if (wall.leap_second && !inserted) {
    if (const error* e = layouts::unless_carried(wall, carries)) {
      return *e;
    }
  }
  if (inserted) {
    seconds = wall.leap_second ? readings.before : readings.after;
  } else if (readings.kind == Kind::repeated) {
    if (options.repeated == repeated_time::reject) return kRepeated;
    if (options.repeated == repeated_time::latest) seconds = readings.after;
  } else if (readings.kind == Kind::skipped) {
    if (options.skipped == skipped_time::reject) return kSkipped;
    if (options.skipped == skipped_time::offset_after) seconds = readings.after;
  }
  std::int64_t count = 0;
  if (__builtin_expect(__builtin_mul_overflow(seconds, kTicksPerSecond, &count) ||
                           count > kLastTicks - fraction,
                       false)) {
    // The span's first second starts before the earliest tick: its ticks in the span are
    // those of the next second less the ones they lack.
    if (seconds >= 0 || __builtin_mul_overflow(seconds + 1, kTicksPerSecond, &count) ||
        __builtin_add_overflow(count, fraction - kTicksPerSecond, &count)) {
      return kOutsideReadSpan;
    }
    return instant_of(count);
  }
  return instant_of(count + fraction);
}

// The instant of the wall time in zone `z`. A wall time of a time of day alone is taken on
// the zone's current date.
__attribute__((always_inline)) inline result<instant> instant_of_wall(const layouts::Wall& wall,
                                                                      const zone& z,
                                                                      const read_options& options,
                                                                      bool carries) noexcept {
  std::int64_t wall_ticks = wall.ticks;
  if (wall.time_of_day) {
    std::int64_t days = 0;
    if (!local_days_now(z, &days)) return kNoLocalTime;
    wall_ticks += days * kTicksPerDay;
  }
  const Split second = floor_split(wall_ticks, kTicksPerSecond);
  return instant_of_local(wall, second.units, second.rest, z, options, carries);
}

// The local fields of `t` in `z` and the offset in force (whole seconds, local - UTC: the
// local clock's fields read as UTC, less `t`; at an inserted leap second, whose fields show
// second 60, those of the next minute's 00).
__attribute__((always_inline)) inline const error* fields_of_instant(instant t, const zone& z,
                                                                     Fields* out,
                                                                     int* offset_seconds) noexcept {
  const std::int64_t count = ticks_of(t);
  const Split second = floor_split(count, kTicksPerSecond);
  const std::int64_t seconds = second.units;
  // Where the local time is the instant moved by its offset, its fields are those of the
  // moved instant: the common case, without the std::tm.
  std::int64_t offset = 0;
  std::int64_t shifted = 0;
  if (zones::plain_offset(z, seconds, &offset) &&
      !__builtin_add_overflow(count, offset * kTicksPerSecond, &shifted)) {
    *out = fields_of(shifted);
    *offset_seconds = static_cast<int>(offset);
    return nullptr;
  }
  std::tm local;
  if (!zones::to_local(z, seconds, &local)) return &kNoLocalTime;
  Fields f;
  f.year = local.tm_year + 1900LL;
  f.month = local.tm_mon + 1;
  f.day = local.tm_mday;
  f.day_of_year = local.tm_yday + 1;
  f.hour = local.tm_hour;
  f.minute = local.tm_min;
  f.second = local.tm_sec;
  f.fraction = second.rest;
  f.days = civil::days_from_civil(f.year, static_cast<unsigned>(f.month), f.day);
  *out = f;
  // The local clock's lead on UTC: tm_gmtoff, less the leap seconds a zone that counts them
  // has inserted (its clock shows t + tm_gmtoff - those seconds).
  *offset_seconds = static_cast<int>(civil::utc_seconds_of(local) - seconds);
  return nullptr;
}

}  // namespace timepkg::api::local

#endif  // TIMEPKG_API_LOCAL_H
