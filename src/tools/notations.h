// The notations timeconv reads and writes, as the command line presents them: each one's
// label, form and example beside the library's name, zone and readability, the shapes by
// which an input is recognised, and the Run, the zones and readings of one run. Reading
// and writing are the library's (timepkg.hpp); this only chooses how.
#ifndef TIMECONV_NOTATIONS_H
#define TIMECONV_NOTATIONS_H

#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "timepkg.hpp"

namespace timeconv {

// One instant, and whether it was read as "now".
struct Instant {
  timepkg::instant time;
  bool is_now;
};

// A notation as the command line presents it. Its name, its zone and whether it can be
// read are the library's; the label, form, example and shape are the tool's own.
struct Notation {
  timepkg::notation id;
  const char* label;  // in the explanation, followed by its zone
  const char* form;   // for --help and --list
  const char* example;
  bool (*looks_like)(std::string_view text);  // nullptr: read only with --from

  // The name --from and --to take ("tpipe").
  std::string_view name() const { return timepkg::notation_name(id); }
  timepkg::zone_use zone() const { return timepkg::zone_of(id); }
  // Whether --from takes it: an instant notation the library reads, or a duration.
  bool readable() const { return timepkg::is_readable(id) || timepkg::is_duration(id); }
};

// True for the notations of durations (vmsdelta, bbdelta, seconds), which are read and
// written as counts of seconds rather than instants.
bool is_duration(const Notation& n);

// All notations, in the order of the explanation.
const Notation* notations_begin();
const Notation* notations_end();
const Notation* find_notation(std::string_view name) noexcept;

// The notation that a time string is read in: UTC, or local time with --local.
const Notation* time_string_notation(bool local);

// An error's message as a NUL-terminated text (the library's messages are literals).
inline const char* reason_of(const timepkg::error& e) { return e.message().data(); }

// The settings of one run that every value read and written takes: the zones of the local
// notations (read in one, written in the other) and their names, and the options that
// change how values are read and written. Set up before the first value, and read-only
// after: the converters (one a thread with --jobs) each hold a copy.
class Run {
 public:
  // The zone of the local notations, and its name in labels ("Europe/Berlin", "system
  // zone"): both zones, or the one they are read in, or the one they are written in.
  void set_local_zone(const timepkg::zone& zone, const char* zone_name);
  void set_input_zone(const timepkg::zone& zone, const char* zone_name);
  void set_output_zone(const timepkg::zone& zone, const char* zone_name);
  const timepkg::zone& input_zone() const { return zone_; }
  const timepkg::zone& output_zone() const { return to_zone_; }
  // A zone's name and its abbreviation at `instant`, e.g. "Europe/Berlin CEST": the zone
  // local forms are written in, or with `input` the one they are read in.
  void describe_local_zone(const Instant& instant, char* out, std::size_t size,
                           bool input = false) const;

  // How time strings are read: strictly (the default: every field in its range, a local
  // time that a change skips refused), or with `lenient` as the library's legacy readers
  // read them: hour 24, second 60 and day 366 of a common year carry into the next day,
  // minute and year, and a skipped local time is read with the offset in force before the
  // change. Every other notation is read strictly, a repeated local time as its earlier
  // instant.
  void set_lenient(bool lenient);
  // What local times that a change repeats or skips read as (the library's read_options;
  // --lenient's choice for skipped time strings yields to it).
  void set_ambiguous_times(timepkg::repeated_time repeated, timepkg::skipped_time skipped);
  // The decimals the number notations are written with (cut toward the past), or -1 for
  // each notation's own.
  void set_decimals(int decimals) { decimals_ = decimals; }

  // Reads `text` in the instant notation `n`. Returns nullptr with `*out` set, or the
  // reason. Inlined into the loops that read every line.
  __attribute__((always_inline)) const char* read(const Notation& n, std::string_view text,
                                                  Instant* out) const {
    if (!default_reading_) return read_with_options(n, text, out);
    // The default options: the library reads a time string fastest without any.
    const timepkg::result<timepkg::instant> t = timepkg::parse(n.id, text, zone_);
    if (!t) return reason_of(t.error());
    *out = {*t, false};
    return nullptr;
  }

  // The instant in the instant notation `n`, or the error that says why it has no text
  // there. Every text written reads back, through read(), to the same instant at the
  // notation's resolution (a local time that a change repeats: to the earlier of its
  // instants).
  __attribute__((always_inline)) timepkg::result<timepkg::text> write(
      const Notation& n, const Instant& instant) const {
    if (decimals_ >= 0) {  // the decimal notations with --decimals
      timepkg::result<timepkg::text> cut = timepkg::format_decimals(n.id, instant.time, decimals_);
      if (cut || cut.error().code() != timepkg::errc::wrong_kind) return cut;
    }
    return timepkg::format(n.id, instant.time, to_zone_);
  }

 private:
  const char* read_with_options(const Notation& n, std::string_view text, Instant* out) const;
  timepkg::read_options reading(timepkg::notation n) const;
  void update_default_reading();

  timepkg::zone zone_;     // local forms are read in it
  timepkg::zone to_zone_;  // and written in it
  const char* zone_name_ = "system zone";
  const char* to_zone_name_ = "system zone";
  bool lenient_ = false;  // time strings read with the legacy carries
  // The readings of repeated and skipped local times; whether --skipped chose one.
  timepkg::read_options ambiguous_;
  bool skipped_given_ = false;
  bool default_reading_ = true;  // no option changes how a notation is read
  int decimals_ = -1;
};

// The same for the duration notations, in seconds.
const char* read_duration(const Notation& n, std::string_view text, long long* seconds);
timepkg::result<timepkg::text> write_duration(const Notation& n, long long seconds);

// The instant notations an input's shape fits (two for 8 decimal digits), or none with a
// reason; with `local`, a time string is local time.
struct Recognition {
  const Notation* candidates[2];
  int count;
  const char* reason;  // when count is 0
  bool needs_from;     // a bare number: the user has to say which notation it is
};
Recognition recognise(std::string_view text, bool local);
// Whether `text` holds a comma: for 16 to 32 bytes by two compares of 16, the second
// ending at the text's end rather than reading past it.
inline bool holds_comma(std::string_view text) {
#if defined(__SSE2__)
  if (text.size() >= 16 && text.size() <= 32) {
    const __m128i commas = _mm_set1_epi8(',');
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data()));
    const __m128i last =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + text.size() - 16));
    return _mm_movemask_epi8(
               _mm_or_si128(_mm_cmpeq_epi8(first, commas), _mm_cmpeq_epi8(last, commas))) != 0;
  }
#endif
  return text.find(',') != std::string_view::npos;
}

// The common case of a stream without --from told without the table: the time string
// notation where a year, a point and a colon after the day open the text and it holds no
// comma (a time vector's), so that nothing else fits its shape; nullptr where recognise()
// has to tell.
inline const Notation* time_string_by_shape(std::string_view text, bool local) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (text.size() < 8 || !(digit(text[0]) && digit(text[1]) && digit(text[2]) && digit(text[3])) ||
      text[4] != '.' || (text.size() > 8 && text[8] != ':') || holds_comma(text)) {
    return nullptr;
  }
  return time_string_notation(local);
}
// Whether `text` has the shape of the instant notation `n` (the UTC time string's for the
// local one); false for a notation read only with --from.
bool fits_shape(const Notation& n, std::string_view text);
// The duration notations it fits: a delta time D:HH:MM:SS, or with `bare_numbers` an
// integer as seconds.
Recognition recognise_duration(std::string_view text, bool bare_numbers);

// "now", whatever notation was asked for.
inline bool is_now(std::string_view text) { return text == "now"; }
const char* read_now(Instant* out);

// Seconds of a VMS delta time and of a blackboard delta text. Each returns nullptr with
// `*seconds` set, or the reason.
const char* read_vms_delta(std::string_view text, long long* seconds);
const char* read_blackboard_delta(std::string_view text, long long* seconds);

}  // namespace timeconv

#endif  // TIMECONV_NOTATIONS_H
