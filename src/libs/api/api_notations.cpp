// The rows of the notation table, and the notations by name.
#include "api/api_notations.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "api/api_numbers.h"

namespace timepkg::api::notations {
namespace {

namespace layouts = api::layouts;
using layouts::Leniency;
using layouts::Wall;

constexpr Resolution kMillisNearest{kTicksPerMilli, true};
constexpr Resolution kSecondNearest{kTicksPerSecond, true};
constexpr Resolution kSecondCut{kTicksPerSecond, false};
constexpr Resolution kEveryTick{1, false};

constexpr Info layout(notation n, std::string_view name, zone_use zone, WallAt wall_at,
                      Resolution resolution, std::string_view fields, LayoutReader read,
                      LayoutWriter write) {
  return {n,      name,       zone,   Kind::layout, wall_at, false, resolution,
          fields, read,       write,  nullptr,      nullptr, nullptr};
}

// A time string: the only layout whose fields carry.
constexpr Info time_string_layout(notation n, std::string_view name, zone_use zone,
                                  WallAt wall_at, LayoutWriter write) {
  Info row = layout(n, name, zone, wall_at, kMillisNearest, "YYYY.JJJ:hh:mm:ss.fff",
                    layouts::read_time_string, write);
  row.carries = true;
  return row;
}

constexpr Info written_only(notation n, std::string_view name, zone_use zone, LayoutWriter write) {
  return layout(n, name, zone, zone == zone_use::local ? WallAt::zone : WallAt::utc, kSecondCut,
                "", nullptr, write);
}

template <notation n>
constexpr Info decimal(std::string_view name) {
  return {n,
          name,
          zone_use::none,
          Kind::decimal,
          WallAt::utc,
          false,
          kEveryTick,
          "",
          nullptr,
          nullptr,
          numbers::read_decimal<n>,
          numbers::write_decimal<n>,
          numbers::write_decimal_cut<n>};
}

constexpr Info count(notation n, std::string_view name, NumberReader read, NumberWriter write) {
  return {n,       name,    zone_use::none, Kind::count, WallAt::utc, false, kEveryTick, "",
          nullptr, nullptr, read,           write,       nullptr};
}

template <notation n>
constexpr Info unix_count(std::string_view name) {
  return count(n, name, numbers::read_unix_count<n>, numbers::write_unix_count<n>);
}

constexpr Info duration(notation n, std::string_view name) {
  return {n,       name,    zone_use::none, Kind::duration, WallAt::utc, false, kEveryTick, "",
          nullptr, nullptr, nullptr,        nullptr,        nullptr};
}

// The readers and writers whose layouts take a parameter or ignore one.
const error* read_yyyymmdd(std::string_view text, const Leniency& leniency, Wall* out) {
  return layouts::read_date(text, '\0', leniency, out);
}
const error* read_slash_date(std::string_view text, const Leniency& leniency, Wall* out) {
  return layouts::read_date(text, '/', leniency, out);
}
const error* read_fits_date(std::string_view text, const Leniency& leniency, Wall* out) {
  return layouts::read_date(text, '-', leniency, out);
}
const error* read_stamp(std::string_view text, const Leniency&, Wall* out) {
  return layouts::read_stamp(text, out);
}
const error* read_database(std::string_view text, const Leniency&, Wall* out) {
  return layouts::read_database(text, out);
}
const error* read_vms_absolute(std::string_view text, const Leniency&, Wall* out) {
  return layouts::read_vms_absolute(text, out);
}
const error* read_iso8601(std::string_view text, const Leniency&, Wall* out) {
  return layouts::read_iso8601(text, out);
}

const error* write_time_string(const Fields& f, int, text* out) {
  return layouts::write_time_string(f, false, out);
}
const error* write_local_time_string(const Fields& f, int, text* out) {
  return layouts::write_time_string(f, true, out);
}
const error* write_compact(const Fields& f, int, text* out) {
  return layouts::write_compact(f, false, out);
}
const error* write_local_compact(const Fields& f, int, text* out) {
  return layouts::write_compact(f, true, out);
}
const error* write_colon(const Fields& f, int, text* out) { return layouts::write_colon(f, out); }
const error* write_yyyymmdd(const Fields& f, int, text* out) {
  return layouts::write_date(f, '\0', false, out);
}
const error* write_slash_date(const Fields& f, int, text* out) {
  return layouts::write_date(f, '/', false, out);
}
const error* write_fits_date(const Fields& f, int, text* out) {
  return layouts::write_date(f, '-', true, out);
}
const error* write_weekday(const Fields& f, int, text* out) {
  return layouts::write_weekday(f, out);
}
const error* write_week(const Fields& f, int, text* out) { return layouts::write_week(f, out); }
const error* write_stamp(const Fields& f, int, text* out) { return layouts::write_stamp(f, out); }
const error* write_time_vector(const Fields& f, int, text* out) {
  return layouts::write_time_vector(f, out);
}
const error* write_database(const Fields& f, int, text* out) {
  return layouts::write_database(f, out);
}
const error* write_vms_absolute(const Fields& f, int, text* out) {
  return layouts::write_vms_absolute(f, out);
}
const error* write_iso8601(const Fields& f, int, text* out) {
  return layouts::write_iso8601(f, false, 0, out);
}
const error* write_iso8601_offset(const Fields& f, int offset_seconds, text* out) {
  return layouts::write_iso8601(f, true, offset_seconds, out);
}

constexpr zone_use kUtc = zone_use::utc;
constexpr zone_use kLocal = zone_use::local;

}  // namespace

constexpr Info kNotations[kCount] = {
    time_string_layout(notation::time_string, "timestring", kUtc, WallAt::utc, write_time_string),
    decimal<notation::julian_seconds>("julian"),
    decimal<notation::seconds_since_1980>("since1980"),
    decimal<notation::unix_seconds>("unix"),
    decimal<notation::mjd>("mjd"),
    decimal<notation::julian_date>("jd"),
    layout(notation::compact, "compact", kUtc, WallAt::utc, kSecondNearest, "YYYYJJJhhmmss",
           layouts::read_compact, write_compact),
    layout(notation::colon, "colon", kUtc, WallAt::utc, kSecondCut, "YYYY:JJJ:hh:mm:ss",
           layouts::read_colon, write_colon),
    layout(notation::yyyymmdd, "yyyymmdd", kUtc, WallAt::utc, kSecondCut, "YYYYMMDD",
           read_yyyymmdd, write_yyyymmdd),
    layout(notation::slash_date, "slash", kUtc, WallAt::utc, kSecondCut, "YYYY/MM/DD",
           read_slash_date, write_slash_date),
    written_only(notation::weekday, "weekday", kUtc, write_weekday),
    written_only(notation::week, "week", kUtc, write_week),
    time_string_layout(notation::local_time_string, "localstring", kLocal, WallAt::zone,
                       write_local_time_string),
    layout(notation::tpipe, "tpipe", kLocal, WallAt::zone, kSecondCut, "YYYYMMDDhhmmss",
           read_stamp, write_stamp),
    layout(notation::time_vector, "tvec", kLocal, WallAt::zone, kSecondCut, "",
           layouts::read_time_vector, write_time_vector),
    layout(notation::fits_date, "fits", kLocal, WallAt::day_start, kSecondCut, "YYYY-MM-DD",
           read_fits_date, write_fits_date),
    layout(notation::local_compact, "localcompact", kLocal, WallAt::zone, kSecondCut,
           "YYYYJJJhhmmss", layouts::read_compact, write_local_compact),
    layout(notation::database, "db", kLocal, WallAt::zone, kSecondCut, "MM/DD/YYYY hh:mm:ss",
           read_database, write_database),
    count(notation::blackboard, "bb", numbers::read_blackboard, numbers::write_blackboard),
    count(notation::quadword, "quad", numbers::read_quadword, numbers::write_quadword),
    // The fields of "HH:MM:SS" alone, a time of day, are those after the date's.
    layout(notation::vms_absolute, "vms", kLocal, WallAt::zone, kSecondCut, "YYYY.JJJ:hh:mm:ss",
           read_vms_absolute, write_vms_absolute),
    layout(notation::iso8601, "iso8601", kUtc, WallAt::text_offset, kEveryTick,
           "YYYY-MM-DDThh:mm:ss", read_iso8601, write_iso8601),
    layout(notation::iso8601_offset, "iso8601offset", kLocal, WallAt::text_offset, kEveryTick,
           "YYYY-MM-DDThh:mm:ss", read_iso8601, write_iso8601_offset),
    duration(notation::vms_delta, "vmsdelta"),
    duration(notation::blackboard_delta, "bbdelta"),
    written_only(notation::local_weekday, "localweekday", kLocal, write_weekday),
    written_only(notation::local_week, "localweek", kLocal, write_week),
    duration(notation::seconds, "seconds"),
    unix_count<notation::unix_ms>("unixms"),
    unix_count<notation::unix_us>("unixus"),
    unix_count<notation::unix_ns>("unixns"),
};

namespace {

constexpr bool table_follows_enumeration() {
  for (std::size_t i = 0; i < kCount; ++i) {
    if (kNotations[i].value != all_notations[i] || static_cast<std::size_t>(all_notations[i]) != i ||
        kNotations[i].kind == Kind::none) {
      return false;
    }
  }
  return true;
}
static_assert(table_follows_enumeration(), "one row per notation, in the enumeration's order");

}  // namespace

bool named(std::string_view name, notation* out) {
  const Info* end = std::end(kNotations);
  const Info* found =
      std::find_if(std::begin(kNotations), end, [name](const Info& n) { return n.name == name; });
  if (found == end) return false;
  *out = found->value;
  return true;
}

}  // namespace timepkg::api::notations
