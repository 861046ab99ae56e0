// The C++ interface's readers and writers (timepkg.hpp) on any text. The first byte picks
// the notation, the second the zone (UTC, Europe/Berlin, Australia/Lord_Howe) and the read
// options, the rest is the text, which parse() sees as a string_view of exactly its bytes
// (no NUL).
// - parse() gives an instant or an error with a message, never both nor neither;
// - what parse() accepts, format() writes (the ISO 8601 form with an offset aside: its
//   offset is the text's, not the zone's), and that text reads back to an instant whose text
//   is the same again; for the notations that keep everything they read, to the same instant;
// - a text that the legacy readers read as well gives the same instant: time strings
//   (time_str_2_jul, within its span), TPIPE stamps (TPIPE_to_time_t in UTC, where the
//   process's zone is the one parse() is given);
// - durations: what parse_duration() accepts, format_duration() writes and reads back;
// - an error's offset lies within the text (its length at most); parse() without a zone
//   reads as in UTC, or, for a local notation, refuses with errc::zone_required;
// - an ISO 8601 text with an offset +HH:MM reads the same as +HHMM, and as +HH for minutes 00;
// - the instant read: its civil time in the zone reads back to it (a repeated time: as one
//   of its two readings), and the zone's changes around it lie on the right sides of it.
#include <cmath>
#include <iterator>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "time_pkg.h"
#include "time_utils_pkg.h"
#include "timepkg.hpp"

namespace {

using timepkg::notation;

std::int64_t ticks_of(timepkg::instant t) { return t.time_since_epoch().count(); }

// The notations whose texts hold everything their reader took from a text.
bool keeps_what_it_reads(notation n) {
  switch (n) {
    case notation::julian_seconds:
    case notation::seconds_since_1980:
    case notation::unix_seconds:
    case notation::mjd:
    case notation::julian_date:
    case notation::iso8601_offset:
      return false;
    default:
      return true;
  }
}

const timepkg::zone& zone_number(unsigned k) {
  static const timepkg::zone zones[] = {timepkg::zone::utc(),
                                        timepkg::zone::named("Europe/Berlin").value(),
                                        timepkg::zone::named("Australia/Lord_Howe").value()};
  return zones[k % std::size(zones)];
}

void check_duration(notation n, std::string_view text) {
  const auto d = timepkg::parse_duration(n, text);
  FUZZ_CHECK(d.has_value() != !d.error().message().empty(), "a value and an error, or neither");
  if (!d) return;
  const auto written = timepkg::format_duration(n, *d);
  FUZZ_CHECK(written.has_value(), "a duration read has no text");
  const auto back = timepkg::parse_duration(n, written->view());
  FUZZ_CHECK(back && *back == *d, "a duration's text does not read back");
}

// The short forms of an ISO 8601 text's offset +HH:MM read as the long one.
void check_short_offsets(notation n, const std::string& text, std::int64_t ticks) {
  const std::size_t size = text.size();
  if (size < 6 || (text[size - 6] != '+' && text[size - 6] != '-') || text[size - 3] != ':') {
    return;
  }
  std::string compact = text;
  compact.erase(size - 3, 1);
  const auto read = timepkg::parse(n, compact, timepkg::zone::utc());
  FUZZ_CHECK(read && ticks_of(read.value()) == ticks, "+HHMM reads otherwise than +HH:MM");
  if (text.compare(size - 2, 2, "00") == 0) {
    const auto hours = timepkg::parse(n, text.substr(0, size - 3), timepkg::zone::utc());
    FUZZ_CHECK(hours && ticks_of(hours.value()) == ticks, "+HH reads otherwise than +HH:00");
  }
}

// The civil time of `t` in `z` and back, and the zone's changes either side of `t`.
void check_civil_and_changes(timepkg::instant t, const timepkg::zone& z,
                             const timepkg::read_options& options) {
  const auto civil = timepkg::to_civil(t, z);
  FUZZ_CHECK(civil.has_value(), "an instant read has no civil time");
  timepkg::read_options earliest = options, latest = options;
  earliest.repeated = timepkg::repeated_time::earliest;
  latest.repeated = timepkg::repeated_time::latest;
  const auto first = timepkg::from_civil(civil.value(), z, earliest);
  const auto second = timepkg::from_civil(civil.value(), z, latest);
  FUZZ_CHECK(first && second && (first.value() == t || second.value() == t),
             "a civil time does not read back to its instant");
  const auto next = z.next_change(t);
  const auto prev = z.prev_change(t);
  FUZZ_CHECK(!next || next->at > t, "the next change is not after the instant");
  FUZZ_CHECK(!prev || prev->at <= t, "the previous change is after the instant");
  if (next) {
    const auto back = z.prev_change(next->at);
    FUZZ_CHECK(back && back->at == next->at, "a change is not the last at or before itself");
  }
}

}  // namespace

FUZZ_ZONE_FROM_ENVIRONMENT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const notation n = timepkg::all_notations[data[0] % std::size(timepkg::all_notations)];
  const unsigned choice = data[1] % 11u;                                      // [0, 10]
  const std::string copy(reinterpret_cast<const char*>(data + 2), size - 2);  // exact length
  const std::string_view text(copy);
  if (timepkg::is_duration(n)) {
    check_duration(n, text);
    return 0;
  }
  const timepkg::zone& z = zone_number(choice);
  timepkg::read_options options;
  options.repeated = static_cast<timepkg::repeated_time>(choice % 3);
  options.skipped = static_cast<timepkg::skipped_time>(choice / 3 % 3);
  options.carries = choice >= 9;
  options.legacy_span = choice >= 9;

  const auto read = timepkg::parse(n, text, z, options);
  FUZZ_CHECK(read.has_value() != !read.error().message().empty(),
             "a value and an error, or neither");
  FUZZ_CHECK(read.error().offset() <= text.size(), "an error's offset lies beyond the text");
  const auto without_zone = timepkg::parse(n, text);
  if (timepkg::zone_of(n) == timepkg::zone_use::local) {
    FUZZ_CHECK(without_zone.error().code() == timepkg::errc::zone_required,
               "a local notation read without a zone");
  } else {
    const auto in_utc = timepkg::parse(n, text, timepkg::zone::utc());
    FUZZ_CHECK(without_zone.error().code() == in_utc.error().code() &&
                   without_zone.error().offset() == in_utc.error().offset() &&
                   (!in_utc || without_zone.value() == in_utc.value()),
               "parse() without a zone reads otherwise than in UTC");
  }
  if (!read) return 0;
  if (n == notation::iso8601 || n == notation::iso8601_offset) {
    check_short_offsets(n, copy, ticks_of(*read));
  }
  check_civil_and_changes(*read, z, options);

  const auto written = timepkg::format(n, *read, z);
  if (n == notation::iso8601_offset && !written) return 0;
  FUZZ_CHECK(written.has_value(), "an instant read has no text in its notation");
  FUZZ_CHECK(written->size() <= timepkg::text::capacity &&
                 std::strlen(written->c_str()) == written->size(),
             "the text is not ended by its NUL");
  const auto back = timepkg::parse(n, written->view(), z, options);
  FUZZ_CHECK(back.has_value(), "a text written does not read back");
  const auto again = timepkg::format(n, *back, z);
  FUZZ_CHECK(again && *again == written->view(), "a text read back is written otherwise");
  if (keeps_what_it_reads(n)) {
    FUZZ_CHECK(ticks_of(*back) == ticks_of(*read), "a text written reads as another instant");
  }

  // The legacy readers, where they read the same text.
  if (n == notation::time_string) {
    std::string legacy_text = copy;
    double jul = 0;
    if (time_str_2_jul(legacy_text.data(), &jul) == 0) {
      const long long millis = std::llround((jul - fuzz::kJulianSecs1970) * 1000.0);
      FUZZ_CHECK(ticks_of(*read) == millis * 10000, "the legacy reader reads another instant");
    } else {
      FUZZ_CHECK(!options.legacy_span, "the legacy span accepts what the legacy reader refuses");
    }
  }
  if (n == notation::tpipe && fuzz::g_utc && choice % 3 == 0) {
    std::string stamp = copy;
    FUZZ_CHECK(ticks_of(*read) == TPIPE_to_time_t(stamp.data()) * fuzz::kQuadTicksPerSecond,
               "TPIPE_to_time_t reads another instant");
  }
  return 0;
}
