// Civil time in a timepkg::zone: the local fields of an instant and the instant of local
// fields, through the same wall times as the local notations.
#include <cstdint>

#include "api/api_layouts.h"
#include "api/api_local.h"
#include "api/api_support.h"
#include "timepkg.hpp"

namespace timepkg {
namespace {

constexpr error kBadSubsecond = api::out_of_range("subsecond must be 0 to 9999999 ticks");
// Beyond a billion years either side the day count alone would leave the arithmetic; far
// beyond the span anyway.
constexpr long long kFarYears = 1000000000;

}  // namespace

result<civil_time> to_civil(instant t, const zone& z) noexcept {
  api::Fields f;
  int offset_seconds = 0;
  if (const error* e = api::local::fields_of_instant(t, z, &f, &offset_seconds)) return *e;
  civil_time c;
  c.year = f.year;
  c.month = f.month;
  c.day = f.day;
  c.hour = f.hour;
  c.minute = f.minute;
  c.second = f.second;
  c.subsecond = ticks(f.fraction);
  return c;
}

result<instant> from_civil(const civil_time& c, const zone& z,
                           const read_options& options) noexcept {
  if (c.year < -kFarYears || c.year > kFarYears) return api::kOutsideReadSpan;
  if (const error* e = api::check_date(c.year, c.month, c.day)) return *e;
  if (c.hour < 0 || c.hour > 23) return api::kBadHour;
  if (c.minute < 0 || c.minute > 59) return api::kBadMinute;
  if (c.second < 0 || c.second > 60) return api::kBadSecond;
  const std::int64_t fraction = c.subsecond.count();
  if (fraction < 0 || fraction >= api::kTicksPerSecond) return kBadSubsecond;
  const long long seconds =
      civil::days_from_civil(c.year, static_cast<unsigned>(c.month), c.day) * api::kSecondsPerDay +
      civil::seconds_of_clock(c.hour, c.minute, c.second);
  api::layouts::Wall wall;
  // Second 60 as the readers take it: the next minute's 00, a leap second where the zone
  // inserts one, an error elsewhere.
  wall.leap_second = c.second == 60;
  // The local second itself, not its ticks: a zone behind UTC has local times before the
  // earliest tick at the start of the span.
  return api::local::instant_of_local(wall, seconds, fraction, z, options, false);
}

}  // namespace timepkg
