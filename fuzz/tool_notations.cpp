// timeconv's readers and writers (src/tools/notations.cpp, on timepkg.hpp), every notation
// in both directions, strict and --lenient, in zones with changes of an hour, of half an
// hour, at midnight and far east of UTC. The first byte picks the notation A, the second
// B, the third the zone, --lenient and what the rest is: a text in A, or 8 bytes of an
// instant's ticks (or of a duration's seconds) written in A.
// - every text the tool writes reads back, through the tool, to the same instant at the
//   notation's resolution (a local time that a change repeats: to one of its instants,
//   the earlier for the tool), and is written again the same; a duration to the same
//   seconds;
// - a text read in A and written in B (same kind) reads back in B the same way;
// - reading never gives both a value and a reason, nor neither.
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "notations.h"
#include "timepkg.hpp"

namespace {

using timeconv::Instant;
using timeconv::Notation;
using timepkg::notation;

constexpr std::int64_t kTicksPerMilli = 10000;
constexpr std::int64_t kTicksPerDay = 86400 * fuzz::kTicksPerSecond;

const char* const kZones[] = {"UTC",
                              "Europe/Berlin",
                              "Australia/Lord_Howe",
                              "America/Sao_Paulo",
                              "Pacific/Kiritimati",
                              "America/St_Johns",
                              "right/UTC"};

const timepkg::zone& zone_number(unsigned k) {
  static const timepkg::zone* const zones = [] {
    auto* all = new timepkg::zone[std::size(kZones)];
    for (std::size_t i = 0; i < std::size(kZones); ++i)
      all[i] = timepkg::zone::named(kZones[i]).value();
    return all;
  }();
  return zones[k % std::size(kZones)];
}

std::int64_t ticks_of(timepkg::instant t) { return t.time_since_epoch().count(); }

fuzz::wide_int floor_to(std::int64_t t, std::int64_t unit) {
  const fuzz::wide_int q = t / unit - (t % unit < 0 ? 1 : 0);
  return q * unit;
}

// How a notation's text keeps an instant: to the nearest `unit` (halves up) or cut to it;
// unit 0 for the local date, whose day is the zone's.
struct Resolution {
  std::int64_t unit;
  bool nearest;
};

Resolution resolution_of(notation n) {
  switch (n) {
    case notation::time_string:
    case notation::local_time_string:
    case notation::julian_seconds:
    case notation::seconds_since_1980:
    case notation::unix_seconds:
      return {kTicksPerMilli, true};
    case notation::mjd:
    case notation::julian_date:
      return {864, true};
    case notation::compact:
      return {fuzz::kTicksPerSecond, true};
    case notation::quadword:
    case notation::iso8601:
    case notation::iso8601_offset:
      return {1, false};
    case notation::yyyymmdd:
    case notation::slash_date:
      return {kTicksPerDay, false};
    case notation::fits_date:
      return {0, false};
    default:
      return {fuzz::kTicksPerSecond, false};
  }
}

// The instant the text of `t` names: `t` at the resolution, halves up (possibly beyond the
// int64 range, where the writer has no text).
fuzz::wide_int kept_of(notation n, std::int64_t t) {
  const Resolution r = resolution_of(n);
  if (r.unit <= 1) return t;
  const fuzz::wide_int below = floor_to(t, r.unit);
  if (!r.nearest) return below;
  return t - below < r.unit - r.unit / 2 ? below : below + r.unit;
}

// `text` was written by the tool in `n` for the instant `t`: it reads back to it.
void check_instant_text(const Notation& n, std::string_view text, std::int64_t t,
                        const timepkg::zone& z) {
  Instant back{};
  const char* reason = timeconv::read(n, text, &back);
  FUZZ_CHECK(reason == nullptr, "a text the tool writes, the tool refuses");
  char again[timeconv::kValueSize];
  FUZZ_CHECK(timeconv::write(n, back, again) == nullptr && text == again,
             "a text read back is written otherwise");
  const std::int64_t got = ticks_of(back.time);
  if (resolution_of(n.id).unit == 0) {
    // The first instant of the local day of `t`: at or before it, within a day and the
    // largest change of offset.
    FUZZ_CHECK(got <= t && t - got < kTicksPerDay + 3 * 3600 * fuzz::kTicksPerSecond,
               "a local date reads as another day");
    return;
  }
  const fuzz::wide_int kept = kept_of(n.id, t);
  if (got == kept) return;
  // A repeated local time: the tool reads the earlier instant, the later one is `t`'s.
  FUZZ_CHECK(timepkg::zone_of(n.id) == timepkg::zone_use::local && got < kept,
             "a text written reads as another instant");
  timepkg::read_options latest;
  latest.repeated = timepkg::repeated_time::latest;
  const auto later = timepkg::parse(n.id, text, z, latest);
  FUZZ_CHECK(later && ticks_of(*later) == kept, "a repeated local time reads as neither");
}

void check_duration_text(const Notation& n, std::string_view text, long long seconds) {
  long long back = 0;
  FUZZ_CHECK(timeconv::read_duration(n, text, &back) == nullptr,
             "a duration the tool writes, the tool refuses");
  FUZZ_CHECK(back == seconds, "a duration's text reads as another duration");
}

// Writes the instant in `n` and checks its text, when it has one.
void write_instant(const Notation& n, std::int64_t t, const timepkg::zone& z) {
  if (!n.writable) return;
  char value[timeconv::kValueSize];
  const Instant instant{timepkg::instant(timepkg::ticks(t)), false};
  if (timeconv::write(n, instant, value) != nullptr) return;
  FUZZ_CHECK(std::strlen(value) > 0, "an empty text written");
  if (n.readable) check_instant_text(n, value, t, z);
}

void write_duration(const Notation& n, long long seconds) {
  char value[timeconv::kValueSize];
  if (timeconv::write_duration(n, seconds, value) != nullptr) return;
  check_duration_text(n, value, seconds);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::set_zone_from_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const std::size_t count =
      static_cast<std::size_t>(timeconv::notations_end() - timeconv::notations_begin());
  const Notation& a = timeconv::notations_begin()[data[0] % count];
  const Notation& b = timeconv::notations_begin()[data[1] % count];
  const unsigned choice = data[2];
  const timepkg::zone& z = zone_number(choice);
  timeconv::set_local_zone(z, kZones[choice % std::size(kZones)]);
  timeconv::set_lenient((choice / std::size(kZones)) % 2 == 1);
  const bool from_value = (choice / std::size(kZones) / 2) % 2 == 1;
  data += 3;
  size -= 3;

  if (from_value) {
    fuzz::Bytes bytes(data, size);
    const auto value = bytes.take<std::int64_t>();
    if (timeconv::is_duration(a)) {
      write_duration(a, value);
    } else {
      write_instant(a, value, z);
    }
    return 0;
  }

  const std::string copy(reinterpret_cast<const char*>(data), size);  // exact length
  if (!a.readable) return 0;
  if (timeconv::is_duration(a)) {
    long long seconds = 0;
    if (timeconv::read_duration(a, copy, &seconds) != nullptr) return 0;
    write_duration(a, seconds);
    if (timeconv::is_duration(b)) write_duration(b, seconds);
    return 0;
  }
  Instant read{};
  if (timeconv::read(a, copy, &read) != nullptr) return 0;
  const std::int64_t t = ticks_of(read.time);
  write_instant(a, t, z);
  if (!timeconv::is_duration(b)) write_instant(b, t, z);
  return 0;
}
