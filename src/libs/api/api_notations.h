// The notation table of the C++ interface, for the library's own use.
#ifndef TIMEPKG_API_NOTATIONS_H
#define TIMEPKG_API_NOTATIONS_H

#include <cstddef>
#include <iterator>
#include <string_view>

#include "timepkg.hpp"

namespace timepkg::api::notations {

struct Info {
  notation value;
  std::string_view name;  // "" for a value outside the enumeration
  zone_use zone;
  bool readable;
  bool duration;
};

// One row per notation, in the enumeration's order.
inline constexpr Info kNotations[] = {
    {notation::time_string, "timestring", zone_use::utc, true, false},
    {notation::julian_seconds, "julian", zone_use::none, true, false},
    {notation::seconds_since_1980, "since1980", zone_use::none, true, false},
    {notation::unix_seconds, "unix", zone_use::none, true, false},
    {notation::mjd, "mjd", zone_use::none, true, false},
    {notation::julian_date, "jd", zone_use::none, true, false},
    {notation::compact, "compact", zone_use::utc, true, false},
    {notation::colon, "colon", zone_use::utc, true, false},
    {notation::yyyymmdd, "yyyymmdd", zone_use::utc, true, false},
    {notation::slash_date, "slash", zone_use::utc, true, false},
    {notation::weekday, "weekday", zone_use::utc, false, false},
    {notation::week, "week", zone_use::utc, false, false},
    {notation::local_time_string, "localstring", zone_use::local, true, false},
    {notation::tpipe, "tpipe", zone_use::local, true, false},
    {notation::time_vector, "tvec", zone_use::local, true, false},
    {notation::fits_date, "fits", zone_use::local, true, false},
    {notation::local_compact, "localcompact", zone_use::local, true, false},
    {notation::database, "db", zone_use::local, true, false},
    {notation::blackboard, "bb", zone_use::none, true, false},
    {notation::quadword, "quad", zone_use::none, true, false},
    {notation::vms_absolute, "vms", zone_use::local, true, false},
    {notation::iso8601, "iso8601", zone_use::utc, true, false},
    {notation::iso8601_offset, "iso8601offset", zone_use::local, true, false},
    {notation::vms_delta, "vmsdelta", zone_use::none, false, true},
    {notation::blackboard_delta, "bbdelta", zone_use::none, false, true},
    {notation::local_weekday, "localweekday", zone_use::local, false, false},
    {notation::local_week, "localweek", zone_use::local, false, false},
    {notation::seconds, "seconds", zone_use::none, false, true},
    {notation::unix_ms, "unixms", zone_use::none, true, false},
    {notation::unix_us, "unixus", zone_use::none, true, false},
    {notation::unix_ns, "unixns", zone_use::none, true, false},
};

constexpr bool table_follows_enumeration() {
  if (std::size(kNotations) != std::size(all_notations)) return false;
  for (std::size_t i = 0; i < std::size(kNotations); ++i) {
    if (kNotations[i].value != all_notations[i] ||
        static_cast<std::size_t>(all_notations[i]) != i) {
      return false;
    }
  }
  return true;
}
static_assert(table_follows_enumeration(), "one row per notation, in the enumeration's order");

inline constexpr Info kNoNotation = {notation::time_string, "", zone_use::none, false, false};

// Asked for every value a notation reads or writes: inline.
inline const Info& info(notation n) {
  const auto index = static_cast<std::size_t>(n);
  return index < std::size(kNotations) ? kNotations[index] : kNoNotation;
}

// The notation of a name; false for none.
bool named(std::string_view name, notation* out);

}  // namespace timepkg::api::notations

#endif  // TIMEPKG_API_NOTATIONS_H
