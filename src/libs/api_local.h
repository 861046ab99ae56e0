// Local time in a timepkg::zone: the instant of a wall time, resolved by the options when
// the zone repeats or skips it, and the local fields of an instant.
#ifndef TIMEPKG_API_LOCAL_H
#define TIMEPKG_API_LOCAL_H

#include "api_layouts.h"
#include "api_support.h"

namespace timepkg::api::local {

// The instant of the wall time in zone `z`. A wall time of a time of day alone is taken on
// the zone's current date.
result<instant> instant_of_wall(const layouts::Wall& wall, const zone& z,
                                const read_options& options) noexcept;

// The local fields of `t` in `z` and the offset in force (whole seconds, local - UTC: the
// local clock's fields read as UTC, less `t`; at an inserted leap second, whose fields show
// second 60, those of the next minute's 00).
const error* fields_of_instant(instant t, const zone& z, Fields* out, int* offset_seconds) noexcept;

}  // namespace timepkg::api::local

#endif  // TIMEPKG_API_LOCAL_H
