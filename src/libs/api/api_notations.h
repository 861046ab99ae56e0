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
#include "api/api_support.h"
#include "timepkg.hpp"

namespace timepkg::api::notations {

enum class Kind : std::uint8_t {
  none,      // a value outside the enumeration
  layout,    // a calendar text: read to a wall time, written from the fields in its zone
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
  // Layouts. `read_layout` nullptr: written only. `fields`: a field letter for each digit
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
  return row.read_layout != nullptr || row.read_number != nullptr;
}

// One row per notation, in the enumeration's order (checked in api_notations.cpp).
inline constexpr std::size_t kCount = std::size(all_notations);
extern const Info kNotations[kCount];

inline constexpr Info kNoNotation = {notation::time_string, "", zone_use::none, Kind::none,
                                     WallAt::utc, false, {1, false}, "", nullptr, nullptr,
                                     nullptr, nullptr, nullptr};

// Asked for every value a notation reads or writes: inline.
inline const Info& info(notation n) {
  const auto index = static_cast<std::size_t>(n);
  return index < kCount ? kNotations[index] : kNoNotation;
}

// The notation of a name; false for none.
bool named(std::string_view name, notation* out);

}  // namespace timepkg::api::notations

#endif  // TIMEPKG_API_NOTATIONS_H
