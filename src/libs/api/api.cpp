// The exported functions of timepkg.hpp: each notation is a row of the notation table
// (api_notations), a layout (api_layouts) or a number (api_numbers). A layout's reading goes
// text -> wall time -> instant, its writing instant -> rounded instant -> fields in the
// zone -> text. The time string and ISO 8601 are read and written before the table is asked.
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "api/api_durations.h"
#include "api/api_layouts.h"
#include "api/api_local.h"
#include "api/api_notations.h"
#include "api/api_numbers.h"
#include "api/api_offsets.h"
#include "api/api_support.h"
#include "timepkg.hpp"

namespace timepkg {
namespace {

using api::layouts::Leniency;
using api::layouts::Wall;
using Row = api::notations::Info;
using api::notations::kCount;
using api::notations::Kind;
using api::notations::kNotations;
using api::notations::WallAt;

constexpr error kNotReadable(errc::not_readable,
                             "written only: no instant can be read back from it");
constexpr error kUnknownNotation(errc::unknown_notation, "not a notation of timepkg");
constexpr error kNotDecimal(errc::wrong_kind,
                            "not a decimal notation (julian, since1980, unix, mjd, jd)");
constexpr error kUnknownNotationName(errc::unknown_notation,
                                     "unknown notation (see timepkg::all_notations)");
constexpr error kZoneRequired(errc::zone_required,
                              "a local notation: give the zone (zone::utc() for UTC)");
constexpr error kBarePoint =
    error(errc::malformed, "a decimal point needs a digit on each side (12.0, 0.5)");

// The error of a reader of `n` for `text`, with its offset.
__attribute__((noinline, cold)) error located(notation n, std::string_view text, const error& e,
                                              std::uint32_t reader_at = 0) {
  return api::offsets::located(n, text, e, reader_at);
}

constexpr std::int64_t kTicksPerSecond = api::kTicksPerSecond;
// 0000-01-01 and 10000-01-01 00:00:00 UTC, the span of ISO 8601 texts.
constexpr std::int64_t kFirstIsoTicks = api::ticks_of_ordinal(0, 1, 0, 0, 0);
constexpr std::int64_t kEndIsoTicks = api::ticks_of_ordinal(10000, 1, 0, 0, 0);

// Where a decimal point lacks a digit on one side ("12.", ".5", "-.5"): the index of the
// character that should be a digit, plus 1; 0 for a text without such a point.
std::uint32_t bare_point_of(std::string_view text) {
  const std::size_t sign = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (text.size() > sign && text[sign] == '.') return static_cast<std::uint32_t>(sign + 1);
  if (text.size() > sign + 1 && text.back() == '.') {
    return static_cast<std::uint32_t>(text.size() + 1);
  }
  return 0;
}

// The decimal notations: the strict reading wants a digit on each side of the point.
template <std::size_t i>
result<instant> parse_decimal(std::string_view text, bool lenient) {
  constexpr const Row& row = kNotations[i];
  result<instant> r = row.read_number(text);
  if (!r) return located(row.value, text, r.error());
  if (!lenient) {
    if (const std::uint32_t at = bare_point_of(text)) {
      return located(row.value, text, kBarePoint, at);
    }
  }
  return r;
}

// The other numbers.
template <std::size_t i>
result<instant> parse_count(std::string_view text) {
  constexpr const Row& row = kNotations[i];
  result<instant> r = row.read_number(text);
  if (!r) return located(row.value, text, r.error());
  return r;
}

// The numbers take the forms of the legacy readers with either leniency.
constexpr bool lenient_numbers(const read_options& options) {
  return options.carries || options.legacy_span;
}

// The common case, kept short.
result<instant> parse_time_string(std::string_view text, const Leniency& leniency) {
  Wall wall;
  if (const error* e = api::layouts::read_time_string(text, leniency, &wall)) {
    return located(notation::time_string, text, *e, wall.error_at);
  }
  if (wall.leap_second) {  // UTC inserts none
    if (const error* e = api::layouts::unless_carried(wall, leniency.carries)) return *e;
  }
  return api::instant_of(wall.ticks);
}

// The instants outside the tables' years, through the fields: a call of its own, so that
// format_time_string keeps only what the tables' years need.
__attribute__((noinline)) const error* write_time_string_of_fields(std::int64_t count, text* out) {
  return api::layouts::write_time_string(api::fields_of(count), false, out);
}

// Writes the text in the result the caller receives (see result_access in api_support.h).
result<text> format_time_string(instant t) {
  result<text> written{text()};
  std::int64_t count = 0;
  const error* e = &api::kOutsideYears;
  text& chars = api::result_access::value(written);
  if (api::round_ticks(api::ticks_of(t), api::kTicksPerMilli, &count)) {
    if (api::layouts::write_table_time_string(count, &chars)) return written;
    e = write_time_string_of_fields(count, &chars);
  }
  if (e != nullptr) api::result_access::set_error(written, *e);
  return written;
}

// Writes the fields of a layout at the instant, rounded to its resolution, in its zone
// (`z` given for a local layout).
template <std::size_t i>
const error* write_layout_at(instant t, const zone* z, text* out) {
  constexpr const Row& row = kNotations[i];
  std::int64_t count = api::ticks_of(t);
  if constexpr (row.resolution.nearest) {
    if (!api::round_ticks(count, row.resolution.unit, &count)) return &api::kOutsideYears;
  }
  if constexpr (row.zone == zone_use::local) {
    api::Fields fields;
    int offset_seconds = 0;
    if (const error* e =
            api::local::fields_of_instant(api::instant_of(count), *z, &fields, &offset_seconds)) {
      return e;
    }
    return row.write_layout(fields, offset_seconds, out);
  } else {
    // Built where the writer reads them (see result_access in api_support.h).
    const api::Fields fields = api::fields_of(count);
    return row.write_layout(fields, 0, out);
  }
}

// The text of a layout, written where the caller receives it, as the time string's.
template <std::size_t i>
result<text> format_layout(instant t, const zone* z) {
  result<text> written{text()};
  if (const error* e = write_layout_at<i>(t, z, &api::result_access::value(written))) {
    api::result_access::set_error(written, *e);
  }
  return written;
}

// The instants outside the tables' years, through the fields (write_layout_at's way for a
// UTC layout that keeps every tick).
__attribute__((noinline)) const error* write_iso8601_of_fields(instant t, text* out) {
  return api::layouts::write_iso8601(api::fields_of(api::ticks_of(t)), false, 0, out);
}

// The UTC ISO 8601 text, written where the caller receives it as the time string's, from
// the calendar tables where they hold the instant.
result<text> format_iso8601(instant t) {
  result<text> written{text()};
  text& chars = api::result_access::value(written);
  if (api::layouts::write_table_iso8601(api::ticks_of(t), &chars)) return written;
  if (const error* e = write_iso8601_of_fields(t, &chars)) {
    api::result_access::set_error(written, *e);
  }
  return written;
}

// A local date reads as the first instant of the day: its first 00:00, or, where a change
// skips 00:00, the offset before the change (for a change at midnight, the change itself).
constexpr read_options kDayStart{repeated_time::earliest, skipped_time::offset_before, false,
                                 false};

// The instant of an ISO 8601 text, at the offset it gives. The UTC form reads only what
// it writes: instants of the years 0000-9999 (an offset can carry 0000-01-01 or 9999-12-31
// across them); the form with an offset writes in another zone's offset, and takes them all.
result<instant> instant_of_iso8601(zone_use zone, const Wall& wall) {
  const std::int64_t count = wall.ticks - wall.offset_seconds * kTicksPerSecond;
  if (zone == zone_use::utc && (count < kFirstIsoTicks || count >= kEndIsoTicks)) {
    return api::kOutsideYears;
  }
  return api::instant_of(count);
}

// The UTC ISO 8601 form, a layout that takes no options: the writer's form inline (a year
// of four digits at offset 0 lies in the span), the others through the general reader. A
// function of its own, so that parse() keeps only what its other notations need.
__attribute__((noinline)) result<instant> parse_iso8601(std::string_view text) {
  if (std::int64_t count = 0; api::layouts::read_written_iso8601(text, &count)) {
    return api::instant_of(count);
  }
  Wall wall;
  if (const error* e = api::layouts::read_iso8601(text, &wall)) {
    return located(notation::iso8601, text, *e, wall.error_at);
  }
  return instant_of_iso8601(zone_use::utc, wall);
}

// A layout's text. Flattened: its reader and the choice of the zone's readings in one
// function, up to the zone engine's call.
template <std::size_t i>
__attribute__((flatten)) result<instant> parse_layout(std::string_view text, const zone* z,
                                                      const read_options& options) {
  constexpr const Row& row = kNotations[i];
  Wall wall;
  if (const error* e =
          row.read_layout(text, Leniency{options.carries, options.legacy_span}, &wall)) {
    return located(row.value, text, *e, wall.error_at);
  }
  const bool carries = row.carries && options.carries;
  if constexpr (row.wall_at == WallAt::utc) {
    if (wall.leap_second) {
      if (const error* e = api::layouts::unless_carried(wall, carries)) return *e;
    }
    return api::instant_of(wall.ticks);
  } else if constexpr (row.wall_at == WallAt::zone) {
    return api::local::instant_of_wall(wall, *z, options, carries);
  } else if constexpr (row.wall_at == WallAt::day_start) {
    return api::local::instant_of_wall(wall, *z, kDayStart, false);
  } else {
    static_assert(row.wall_at == WallAt::text_offset, "every place of a wall time");
    return instant_of_iso8601(row.zone, wall);
  }
}

// parse() of the notation of row `i`, in `*z` (nullptr: no zone given).
template <std::size_t i>
result<instant> parse_entry(std::string_view text, const zone* z, const read_options& options) {
  constexpr const Row& row = kNotations[i];
  if constexpr (row.kind == Kind::layout || row.kind == Kind::written) {
    if constexpr (row.zone == zone_use::local) {
      if (z == nullptr) return kZoneRequired;
    }
    if constexpr (row.kind == Kind::written) {
      return kNotReadable;
    } else {
      return parse_layout<i>(text, z, options);
    }
  } else if constexpr (row.kind == Kind::decimal) {
    return parse_decimal<i>(text, lenient_numbers(options));
  } else if constexpr (row.kind == Kind::count) {
    return parse_count<i>(text);
  } else {
    static_assert(row.kind == Kind::duration, "every kind of notation");
    return api::kWrongKindInstant;
  }
}

// format() of the notation of row `i`, in `*z` (nullptr: no zone given).
template <std::size_t i>
result<text> format_entry(instant t, const zone* z) {
  constexpr const Row& row = kNotations[i];
  if constexpr (row.kind == Kind::layout || row.kind == Kind::written) {
    if constexpr (row.zone == zone_use::local) {
      if (z == nullptr) return kZoneRequired;
    }
    return format_layout<i>(t, z);
  } else if constexpr (row.kind == Kind::decimal || row.kind == Kind::count) {
    return row.write_number(t);
  } else {
    static_assert(row.kind == Kind::duration, "every kind of notation");
    return api::kWrongKindInstant;
  }
}

using ParseEntry = result<instant> (*)(std::string_view text, const zone* z,
                                       const read_options& options);
using FormatEntry = result<text> (*)(instant t, const zone* z);

template <std::size_t... i>
constexpr std::array<ParseEntry, sizeof...(i)> parse_entries(std::index_sequence<i...> /*rows*/) {
  return {{&parse_entry<i>...}};
}
template <std::size_t... i>
constexpr std::array<FormatEntry, sizeof...(i)> format_entries(std::index_sequence<i...> /*rows*/) {
  return {{&format_entry<i>...}};
}
constexpr std::array<ParseEntry, kCount> kParseEntries =
    parse_entries(std::make_index_sequence<kCount>());
constexpr std::array<FormatEntry, kCount> kFormatEntries =
    format_entries(std::make_index_sequence<kCount>());

constexpr read_options kDefaultOptions{};

// Any notation's row, once. A call of its own, so that parse() keeps only what the time
// string needs.
__attribute__((noinline)) result<instant> parse_row(notation n, std::string_view text,
                                                    const zone* z, const read_options& options) {
  const auto index = static_cast<std::size_t>(n);
  if (index >= kCount) return kUnknownNotation;
  return kParseEntries[index](text, z, options);
}

// The default options, in `*z` (nullptr: no zone given); the plain time string (tested
// against the general reader, which the overload with options always takes) without a
// further call.
__attribute__((always_inline)) inline result<instant> parse_by_default(notation n,
                                                                       std::string_view text,
                                                                       const zone* z) {
  if (n == notation::time_string) {
    std::int64_t count = 0;
    if (api::layouts::read_plain_time_string(text, &count)) return api::instant_of(count);
    return parse_time_string(text, Leniency());
  }
  if (n == notation::iso8601) return parse_iso8601(text);
  return parse_row(n, text, z, kDefaultOptions);
}

}  // namespace

result<instant> parse(notation n, std::string_view text) noexcept {
  return parse_by_default(n, text, nullptr);
}

result<instant> parse(notation n, std::string_view text, const zone& z) noexcept {
  return parse_by_default(n, text, &z);
}

result<instant> parse(notation n, std::string_view text, const zone& z,
                      const read_options& options) noexcept {
  if (n == notation::time_string) {
    return parse_time_string(text, Leniency{options.carries, options.legacy_span});
  }
  return parse_row(n, text, &z, options);
}

namespace {

// format() in `*z` (nullptr: no zone given).
__attribute__((always_inline)) inline result<text> format_in(notation n, instant t, const zone* z) {
  if (n == notation::time_string) return format_time_string(t);  // the common case, first
  if (n == notation::iso8601) return format_iso8601(t);
  const auto index = static_cast<std::size_t>(n);
  if (index >= kCount) return kUnknownNotation;
  return kFormatEntries[index](t, z);
}

}  // namespace

result<text> format(notation n, instant t) noexcept { return format_in(n, t, nullptr); }

result<text> format(notation n, instant t, const zone& z) noexcept { return format_in(n, t, &z); }

result<text> format_decimals(notation n, instant t, int decimals) noexcept {
  const Row& row = api::notations::info(n);
  if (row.kind != Kind::decimal) return kNotDecimal;
  return row.write_decimal_cut(t, decimals);
}

result<std::chrono::seconds> parse_duration(notation n, std::string_view text) noexcept {
  if (api::notations::info(n).kind != Kind::duration) return api::kWrongKindDuration;
  return api::durations::read(n, text);
}

result<text> format_duration(notation n, std::chrono::seconds d) noexcept {
  if (api::notations::info(n).kind != Kind::duration) return api::kWrongKindDuration;
  return api::durations::write(n, d);
}

result<instant> from_quadword(std::int64_t quad) noexcept {
  return api::numbers::instant_of_quadword(quad);
}

result<std::int64_t> to_quadword(instant t) noexcept { return api::numbers::quadword_of(t); }

double to_julian_seconds(instant t) noexcept { return api::numbers::julian_seconds_of(t); }

result<instant> from_julian_seconds(double jul_secs) noexcept {
  return api::numbers::instant_of_julian_seconds(jul_secs);
}

result<notation> notation_named(std::string_view name) noexcept {
  notation n = notation::time_string;
  if (!api::notations::named(name, &n)) return kUnknownNotationName;
  return n;
}

std::string_view notation_name(notation n) noexcept { return api::notations::info(n).name; }
zone_use zone_of(notation n) noexcept { return api::notations::info(n).zone; }
bool is_readable(notation n) noexcept {
  return api::notations::is_readable(api::notations::info(n));
}
bool is_duration(notation n) noexcept { return api::notations::info(n).kind == Kind::duration; }

}  // namespace timepkg
