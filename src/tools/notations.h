// The notations timeconv reads and writes: one small reader and one small writer each,
// built on the library's exported functions, and the shapes by which an input is
// recognised.
#ifndef TIMECONV_NOTATIONS_H
#define TIMECONV_NOTATIONS_H

#include <cstddef>
#include <string_view>

namespace timeconv {

// One instant, as exact as the notation it was read from gives it.
struct Instant {
  long long quad;   // VMS quadword (100 ns ticks, the library's offset): the instant itself
  double jul_secs;  // Julian seconds: as the library computed them, or from `quad`
  bool is_now;      // read as "now": the forms of the current time apply
};

// Every written value, and every text a reader looks at, fits this many bytes.
constexpr std::size_t kValueSize = 64;

// A reader returns nullptr with `*out` set, or the reason the text is not of its
// notation (a string literal). A writer returns nullptr with `value` (kValueSize bytes)
// holding the text, or the reason the instant has no form in its notation.
using Reader = const char* (*)(std::string_view text, Instant* out);
using Writer = const char* (*)(const Instant& instant, char* value);

enum class Zone { kNone, kUtc, kLocal };

struct Notation {
  const char* name;   // for --from and --to
  const char* label;  // in the explanation, followed by its zone
  Zone zone;
  const char* form;  // for --help and --list
  const char* example;
  Reader read;                                // nullptr: written only
  Writer write;                               // nullptr: read only
  bool (*looks_like)(std::string_view text);  // nullptr: read only with --from
  bool now_only;                              // written only for the current time
};

// All notations, in the order of the explanation.
const Notation* notations_begin();
const Notation* notations_end();
const Notation* find_notation(std::string_view name);

// The notation that a time string is read in: UTC, or local time with --local.
const Notation* time_string_notation(bool local);

// The notations an input's shape fits (two for 8 decimal digits), or none with a reason.
struct Recognition {
  const Notation* candidates[2];
  int count;
  const char* reason;  // when count is 0
  bool needs_from;     // a bare number: the user has to say which notation it is
};
Recognition recognise(std::string_view text, bool local);

// "now", whatever notation was asked for.
bool is_now(std::string_view text);
const char* read_now(Instant* out);

// Readers and writers of durations: seconds of a VMS delta time and of a blackboard
// delta text. Each returns nullptr with `*seconds` set, or the reason.
const char* read_vms_delta(std::string_view text, long long* seconds);
const char* read_blackboard_delta(std::string_view text, long long* seconds);

// Names the local zone of `instant`: `zone_name` as last set (the TZ setting, or
// "system zone") and the zone's abbreviation at that instant, e.g. "Europe/Berlin CEST".
void set_local_zone_name(const char* zone_name);
void describe_local_zone(const Instant& instant, char* out, std::size_t size);

}  // namespace timeconv

#endif  // TIMECONV_NOTATIONS_H
