// The table of the C++ interface's notations: each one's name and zone, and whether it is
// read, and whether it is a duration.
#include "api_notations.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace timepkg::api::notations {
namespace {

// Each row holds the value, name, zone use, readable flag and duration flag. A row's index must
// equal its enumerator's number, because info() indexes by it: mjd stands in row 4, so its
// enumerator is 4.
constexpr Info kNotations[] = {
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
};

constexpr bool table_follows_enumeration() {
  // Equal sizes come first, so that the loop cannot index all_notations past its end.
  if (std::size(kNotations) != std::size(all_notations)) return false;
  for (std::size_t i = 0; i < std::size(kNotations); ++i) {
    // Both tests are needed: if the table and all_notations shared the same wrong order, the first
    // would pass and info() would still return another notation's row.
    if (kNotations[i].value != all_notations[i] ||
        static_cast<std::size_t>(all_notations[i]) != i) {
      return false;
    }
  }
  return true;
}
static_assert(table_follows_enumeration(), "one row per notation, in the enumeration's order");

// The value here is only a filler; the empty name marks the row as no notation.
constexpr Info kNoNotation = {notation::time_string, "", zone_use::none, false, false};

}  // namespace

const Info& info(notation n) {
  // A negative value would turn into a huge index here, so the one upper bound below covers both
  // ends.
  const auto index = static_cast<std::size_t>(n);
  return index < std::size(kNotations) ? kNotations[index] : kNoNotation;
}

// Compares names exactly, case included: "mjd" is found, "MJD" is not. On false, `out` keeps its
// old value.
bool named(std::string_view name, notation* out) {
  const Info* end = std::end(kNotations);
  // The first matching row wins, and the compile-time check does not compare names, so a new row
  // needs a name of its own.
  const Info* found =
      std::find_if(std::begin(kNotations), end, [name](const Info& n) { return n.name == name; });
  if (found == end) return false;
  *out = found->value;
  return true;
}

}  // namespace timepkg::api::notations
