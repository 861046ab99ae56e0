// timepkg::zone's rules: the engine's zone it shares, or (made without memory to spare) the
// zone TZ names at each conversion; and the two conversions every local notation makes.
#ifndef TIMEPKG_API_ZONE_H
#define TIMEPKG_API_ZONE_H

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "api/api_support.h"
#include "zone/zone.h"

namespace timepkg::detail {

struct zone_data {
  std::shared_ptr<const tz::Zone> engine;  // null: the zone TZ names at each conversion
  std::string name;
  // A zone of one offset over the instants' whole span, no leap seconds counted (a zone
  // file of one type and no transitions, such as UTC): that offset, found once.
  bool fixed = false;
  std::int64_t fixed_offset = 0;

  static zone make(std::shared_ptr<const zone_data> data) {
    return zone(std::shared_ptr<const void>(std::move(data)));
  }
  // The rules of `z`; nullptr for UTC. A zone's data is only ever made by make().
  static const zone_data* of(const zone& z) { return static_cast<const zone_data*>(z.data_.get()); }
};

}  // namespace timepkg::detail

namespace timepkg::api::zones {

// localtime_r's fields of `t` in the zone; false where it fails.
bool to_local(const zone& z, std::int64_t t, std::tm* out);

// The offset of `t` where the zone's local time is exactly t + offset (see
// tz::Zone::plain_offset_at); false where only to_local can tell (leap seconds, a zone
// that reads TZ at each conversion).
bool plain_offset(const zone& z, std::int64_t t, std::int64_t* offset);

// Sets `fixed` and `fixed_offset` of a zone's data whose engine is set: once, when the zone
// is made.
void find_fixed_offset(detail::zone_data* data);

// The readings of a local time in the zone; false out of range.
bool from_local(const zone& z, std::int64_t local_seconds, tz::Zone::Readings* out);

// True for a zone file with leap seconds (right/...), whose clock shows second 60 at each
// inserted second.
bool counts_leap_seconds(const zone& z);

}  // namespace timepkg::api::zones

#endif  // TIMEPKG_API_ZONE_H
