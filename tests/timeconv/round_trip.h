// The round trip of timeconv's notations, for its test and its fuzz target: every text the
// tool writes reads back, through the tool, to the same instant at the notation's
// resolution (a local time that a change repeats: the tool reads the earlier instant, the
// later one must be the written one), and is written again the same.
#ifndef TIMECONV_ROUND_TRIP_H
#define TIMECONV_ROUND_TRIP_H

#include <cstdint>
#include <cstring>
#include <string_view>

#include "notations.h"
#include "timepkg.hpp"

namespace timeconv::round_trip {

__extension__ typedef __int128 Wide;

constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kTicksPerMilli = 10000;
constexpr std::int64_t kTicksPerDay = 86400 * kTicksPerSecond;

inline std::int64_t ticks_of(timepkg::instant t) { return t.time_since_epoch().count(); }

inline Wide floor_to(std::int64_t t, std::int64_t unit) {
  return (Wide{t} / unit - (t % unit < 0 ? 1 : 0)) * unit;
}

// How a notation's text keeps an instant: to the nearest `unit` (halves up) or cut to it;
// unit 0 for the local date, whose day is the zone's.
struct Resolution {
  std::int64_t unit;
  bool nearest;
};

inline Resolution resolution_of(timepkg::notation n) {
  using timepkg::notation;
  switch (n) {
    case notation::time_string:
    case notation::local_time_string:
    case notation::julian_seconds:
    case notation::seconds_since_1980:
    case notation::unix_seconds:
      return {kTicksPerMilli, true};
    case notation::mjd:
    case notation::julian_date:
      return {864, true};  // 10^-9 days
    case notation::compact:
      return {kTicksPerSecond, true};
    case notation::unix_ms:
      return {kTicksPerMilli, false};
    case notation::unix_us:
      return {10, false};
    case notation::quadword:
    case notation::unix_ns:
    case notation::iso8601:
    case notation::iso8601_offset:
      return {1, false};
    case notation::yyyymmdd:
    case notation::slash_date:
      return {kTicksPerDay, false};
    case notation::fits_date:
      return {0, false};
    default:
      return {kTicksPerSecond, false};
  }
}

// The instant the text of `t` names: `t` at the resolution (beyond the int64 range where
// the writer must refuse it).
inline Wide kept_of(timepkg::notation n, std::int64_t t) {
  const Resolution r = resolution_of(n);
  if (r.unit <= 1) return t;
  const Wide below = floor_to(t, r.unit);
  if (!r.nearest) return below;
  return t - below < r.unit - r.unit / 2 ? below : below + r.unit;
}

// Checks the text `written` that the tool wrote with `run` in the instant notation `n` for
// the instant `t` in zone `z` (the zone of the run). Returns nullptr, or what is wrong.
inline const char* check_instant_text(const Run& run, const Notation& n, std::string_view written,
                                      std::int64_t t, const timepkg::zone& z) {
  if (!n.readable()) return nullptr;
  Instant back{};
  if (run.read(n, written, &back) != nullptr) return "a text the tool writes, the tool refuses";
  const timepkg::result<timepkg::text> again = run.write(n, back);
  if (!again || written != again->view()) return "a text read back is written otherwise";
  const std::int64_t got = ticks_of(back.time);
  if (resolution_of(n.id).unit == 0) {
    // The first instant of the local day of `t`: at or before it, within a day and the
    // largest change of offset.
    const bool same_day = got <= t && t - Wide{got} < kTicksPerDay + 3 * 3600 * kTicksPerSecond;
    return same_day ? nullptr : "a local date reads as another day";
  }
  const Wide kept = kept_of(n.id, t);
  if (got == kept) return nullptr;
  if (timepkg::zone_of(n.id) != timepkg::zone_use::local || got > kept) {
    return "a text written reads as another instant";
  }
  timepkg::read_options latest;
  latest.repeated = timepkg::repeated_time::latest;
  const auto later = timepkg::parse(n.id, written, z, latest);
  return later && ticks_of(*later) == kept ? nullptr : "a repeated local time reads as neither";
}

// Writes `t` in the instant notation `n` and checks its text, when it has one. `*written`
// (if given) tells whether it had.
inline const char* check_instant(const Run& run, const Notation& n, std::int64_t t,
                                 const timepkg::zone& z, bool* written = nullptr) {
  const Instant instant{timepkg::instant(timepkg::ticks(t)), false};
  const timepkg::result<timepkg::text> value = run.write(n, instant);
  if (written != nullptr) *written = value.has_value();
  if (!value) return value.error().message().empty() ? "no text and no reason" : nullptr;
  if (value->empty()) return "an empty text written";
  return check_instant_text(run, n, value->view(), t, z);
}

// Writes `seconds` in the duration notation `n` and checks that it reads back the same.
inline const char* check_duration(const Notation& n, long long seconds) {
  const timepkg::result<timepkg::text> value = write_duration(n, seconds);
  if (!value) return nullptr;
  long long back = 0;
  if (read_duration(n, value->view(), &back) != nullptr) {
    return "a duration the tool writes, the tool refuses";
  }
  return back == seconds ? nullptr : "a duration's text reads as another duration";
}

}  // namespace timeconv::round_trip

#endif  // TIMECONV_ROUND_TRIP_H
