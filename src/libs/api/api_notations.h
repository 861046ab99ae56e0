// The notation table of the C++ interface, for the library's own use: one row per notation
// with everything parse() and format() need of it (its kind, zone, resolution, reader and
// writer), so that adding a notation is adding its row.
#ifndef TIMEPKG_API_NOTATIONS_H
#define TIMEPKG_API_NOTATIONS_H

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "api/api_layouts.h"
#include "api/api_numbers.h"
#include "api/api_support.h"
#include "timepkg.hpp"

namespace timepkg::api::notations {

enum class Kind : std::uint8_t {
  none,      // a value outside the enumeration
  layout,    // a calendar text: read to a wall time, written from the fields in its zone
  written,   // a calendar text written only (weekdays, weeks): no instant is read from it
  decimal,   // a decimal count from an epoch, read and written without a zone
  count,     // another number (blackboard time, quadword, integer count since 1970)
  duration,  // read and written by parse_duration() and format_duration() alone
};

// Where a layout's wall time lies.
enum class WallAt : std::uint8_t {
  utc,          // in UTC
  zone,         // in the zone given, a repeated or skipped time resolved by the options
  day_start,    // a date in the zone given: the first instant of that day
  text_offset,  // at the offset the text gives (a UTC notation: years 0000-9999 only)
};

// The unit a layout's writer rounds the instant to (1: kept in full), and whether it
// rounds to the nearest (true) or cuts.
struct Resolution {
  std::int64_t unit;
  bool nearest;
};

using LayoutReader = const error* (*)(std::string_view text, const layouts::Leniency& leniency,
                                      layouts::Wall* out);
using LayoutWriter = const error* (*)(const Fields& f, int offset_seconds, text* out);
using NumberReader = result<instant> (*)(std::string_view text) noexcept;
using NumberWriter = result<text> (*)(instant t) noexcept;
using DecimalCutWriter = result<text> (*)(instant t, int decimals) noexcept;

struct Info {
  notation value;
  std::string_view name;  // "" for a value outside the enumeration
  zone_use zone;
  Kind kind;
  // Layouts. `fields`: a field letter for each digit
  // (Y year, M month, D day of the month, J day of the year, h hour, m minute, s second,
  // f decimals), other characters as they stand, for the offsets of the reader's errors.
  WallAt wall_at;
  bool carries;  // read_options::carries takes second 60 into the next minute
  Resolution resolution;
  std::string_view fields;
  LayoutReader read_layout;
  LayoutWriter write_layout;
  // Numbers.
  NumberReader read_number;
  NumberWriter write_number;
  DecimalCutWriter write_decimal_cut;  // decimals only
};

constexpr bool is_readable(const Info& row) {
  return row.kind == Kind::layout || row.kind == Kind::decimal || row.kind == Kind::count;
}

inline constexpr std::size_t kCount = std::size(all_notations);

namespace rows {

using layouts::Leniency;
using layouts::Wall;

inline constexpr Resolution kMillisNearest{kTicksPerMilli, true};
inline constexpr Resolution kSecondNearest{kTicksPerSecond, true};
inline constexpr Resolution kSecondCut{kTicksPerSecond, false};
inline constexpr Resolution kEveryTick{1, false};

constexpr Info layout(notation n, std::string_view name, zone_use zone, WallAt wall_at,
                      Resolution resolution, std::string_view fields, LayoutReader read,
                      LayoutWriter write) {
  return {n,      name, zone,  Kind::layout, wall_at, false,  resolution,
          fields, read, write, nullptr,      nullptr, nullptr};
}

// A time string: the only layout whose fields carry.
constexpr Info time_string_layout(notation n, std::string_view name, zone_use zone, WallAt wall_at,
                                  LayoutWriter write) {
  Info row = layout(n, name, zone, wall_at, kMillisNearest, "YYYY.JJJ:hh:mm:ss.fff",
                    layouts::read_time_string, write);
  row.carries = true;
  return row;
}

constexpr Info written_only(notation n, std::string_view name, zone_use zone, LayoutWriter write) {
  Info row = layout(n, name, zone, zone == zone_use::local ? WallAt::zone : WallAt::utc, kSecondCut,
                    "", nullptr, write);
  row.kind = Kind::written;
  return row;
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
  return {n,  name,    zone_use::none, Kind::count, WallAt::utc, false,  kEveryTick,
          "", nullptr, nullptr,        read,        write,       nullptr};
}

template <notation n>
constexpr Info unix_count(std::string_view name) {
  return count(n, name, numbers::read_unix_count<n>, numbers::write_unix_count<n>);
}

constexpr Info duration(notation n, std::string_view name) {
  return {n,  name,    zone_use::none, Kind::duration, WallAt::utc, false,  kEveryTick,
          "", nullptr, nullptr,        nullptr,        nullptr,     nullptr};
}

// The readers and writers whose layouts take a parameter or ignore one.
inline const error* read_yyyymmdd(std::string_view text, const Leniency& leniency, Wall* out) {
  return layouts::read_date(text, '\0', leniency, out);
}
inline const error* read_slash_date(std::string_view text, const Leniency& leniency, Wall* out) {
  return layouts::read_date(text, '/', leniency, out);
}
inline const error* read_fits_date(std::string_view text, const Leniency& leniency, Wall* out) {
  return layouts::read_date(text, '-', leniency, out);
}
inline const error* read_stamp(std::string_view text, const Leniency& /*leniency*/, Wall* out) {
  return layouts::read_stamp(text, out);
}
inline const error* read_database(std::string_view text, const Leniency& /*leniency*/, Wall* out) {
  return layouts::read_database(text, out);
}
inline const error* read_vms_absolute(std::string_view text, const Leniency& /*leniency*/,
                                      Wall* out) {
  return layouts::read_vms_absolute(text, out);
}
inline const error* read_iso8601(std::string_view text, const Leniency& /*leniency*/, Wall* out) {
  return layouts::read_iso8601(text, out);
}

inline const error* write_time_string(const Fields& f, int /*offset_seconds*/, text* out) {
  return layouts::write_time_string(f, false, out);
}
inline const error* write_local_time_string(const Fields& f, int /*offset_seconds*/, text* out) {
  return layouts::write_time_string(f, true, out);
}
inline const error* write_compact(const Fields& f, int /*offset_seconds*/, text* out) {
  return layouts::write_compact(f, false, out);
}
inline const error* write_local_compact(const Fields& f, int /*offset_seconds*/, text* out) {
  return layouts::write_compact(f, true, out);
}
inline const error* write_colon(const Fields& f, int /*offset_seconds*/, text* out) {
  return layouts::write_colon(f, out);
}
inline const error* write_yyyymmdd(const Fields& f, int /*offset_seconds*/, text* out) {
  return layouts::write_date(f, '\0', false, out);
}
inline const error* write_slash_date(const Fields& f, int /*offset_seconds*/, text* out) {
  return layouts::write_date(f, '/', false, out);
}
inline const error* write_fits_date(const Fields& f, int /*offset_seconds*/, text* out) {
  return layouts::write_date(f, '-', true, out);
}
inline const error* write_weekday(const Fields& f, int /*offset_seconds*/, text* out) {
  return layouts::write_weekday(f, out);
}
inline const error* write_week(const Fields& f, int /*offset_seconds*/, text* out) {
  return layouts::write_week(f, out);
}
inline const error* write_stamp(const Fields& f, int /*offset_seconds*/, text* out) {
  return layouts::write_stamp(f, out);
}
inline const error* write_time_vector(const Fields& f, int /*offset_seconds*/, text* out) {
  return layouts::write_time_vector(f, out);
}
inline const error* write_database(const Fields& f, int /*offset_seconds*/, text* out) {
  return layouts::write_database(f, out);
}
inline const error* write_vms_absolute(const Fields& f, int /*offset_seconds*/, text* out) {
  return layouts::write_vms_absolute(f, out);
}
inline const error* write_iso8601(const Fields& f, int /*offset_seconds*/, text* out) {
  return layouts::write_iso8601(f, false, 0, out);
}
inline const error* write_iso8601_offset(const Fields& f, int offset_seconds, text* out) {
  return layouts::write_iso8601(f, true, offset_seconds, out);
}

inline constexpr zone_use kUtc = zone_use::utc;
inline constexpr zone_use kLocal = zone_use::local;

inline constexpr Info kTable[] = {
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
    layout(notation::yyyymmdd, "yyyymmdd", kUtc, WallAt::utc, kSecondCut, "YYYYMMDD", read_yyyymmdd,
           write_yyyymmdd),
    layout(notation::slash_date, "slash", kUtc, WallAt::utc, kSecondCut, "YYYY/MM/DD",
           read_slash_date, write_slash_date),
    written_only(notation::weekday, "weekday", kUtc, write_weekday),
    written_only(notation::week, "week", kUtc, write_week),
    time_string_layout(notation::local_time_string, "localstring", kLocal, WallAt::zone,
                       write_local_time_string),
    layout(notation::tpipe, "tpipe", kLocal, WallAt::zone, kSecondCut, "YYYYMMDDhhmmss", read_stamp,
           write_stamp),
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

}  // namespace rows

// One row per notation, in the enumeration's order.
inline constexpr const Info (&kNotations)[kCount] = rows::kTable;

constexpr bool table_follows_enumeration() {
  for (std::size_t i = 0; i < kCount; ++i) {
    if (kNotations[i].value != all_notations[i] ||
        static_cast<std::size_t>(all_notations[i]) != i || kNotations[i].kind == Kind::none) {
      return false;
    }
  }
  return true;
}
static_assert(table_follows_enumeration(), "one row per notation, in the enumeration's order");

inline constexpr Info kNoNotation = {notation::time_string,
                                     "",
                                     zone_use::none,
                                     Kind::none,
                                     WallAt::utc,
                                     false,
                                     {1, false},
                                     "",
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr};

// Asked for every value a notation reads or writes: inline.
inline const Info& info(notation n) {
  const auto index = static_cast<std::size_t>(n);
  return index < kCount ? kNotations[index] : kNoNotation;
}

// The notation of a name; false for none.
bool named(std::string_view name, notation* out);

}  // namespace timepkg::api::notations

#endif  // TIMEPKG_API_NOTATIONS_H
