// The library's time-zone engine: zones read from the sources glibc reads (TZ, zone files
// under TZDIR, /etc/localtime, POSIX rules, posixrules) and converted exactly as glibc's
// localtime_r converts them, without its lock and without a system call per conversion. The
// library calls none of tzset, localtime_r, localtime and mktime: every TZ value and every
// zone file is read here.
//
// A Zone is immutable once built; any thread may use it at any time. Where glibc's own
// answer is not one answer, the engine gives its own, documented where it is decided:
//   - a zone file glibc would crash on or read garbage from (no types, an abbreviation
//     without its NUL or whose index is the text's end, transitions or leap seconds out of
//     order), and a file past kMaxZoneFileSize (never read), are refused and read as a file
//     glibc cannot open: the TZ text as a rule, so usually UTC (zone_file.h);
//   - a rule naming daylight-saving time without dates (CET-1CEST) is completed from
//     $TZDIR/posixrules as glibc completes it, or with glibc's default dates where that file
//     is missing, refused or has fewer than two types; as a zone file's footer it always
//     takes the default dates (glibc would replace the whole zone at its first use);
//   - a rule date read in part whose month glibc looks up outside its table (zone_rule.h);
//   - local times that a change repeats or skips (from_local), which glibc's mktime resolves
//     by its previous call.
#ifndef TIMEPKG_ZONE_H
#define TIMEPKG_ZONE_H

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zone/zone_file.h"
#include "zone/zone_rule.h"

namespace timepkg::tz {

class Zone {
 public:
  // glibc's localtime_r(&t) in this zone: every std::tm field including tm_gmtoff,
  // tm_isdst and tm_zone (pointing into storage owned by the Zone). False where
  // localtime_r fails (the year does not fit an int).
  bool to_local(std::int64_t t, std::tm* out) const;

  // The readings of a local time given as seconds counted as if it were UTC
  // (days_from_civil(y, m, d) * 86400 + h * 3600 + min * 60 + s, fields already carried).
  // A reading is an instant whose to_local fields, carried the same way, give the local
  // time. One reading is unique; several are repeated (before: the earliest, after: the
  // latest); none is skipped, and then `before` and `after` are the local time read with the
  // offsets in force before and after the first change that skips it (before > after).
  struct Readings {
    enum class Kind { unique, repeated, skipped } kind;
    std::int64_t before;  // read with the offset in force before the change (unique: the instant)
    std::int64_t after;   // read with the offset in force after it (unique: == before)
  };
  // False: out of range (the year of the local time, or of an instant near it, does not
  // fit tm_year).
  bool from_local(std::int64_t local_seconds, Readings* out) const;

  // The offset of `t` (local time - UTC, in seconds) where the zone's clock at `t` shows
  // exactly t + offset: false for a zone that counts leap seconds and where to_local fails.
  // to_local's fields are then the calendar fields of t + offset.
  bool plain_offset_at(std::int64_t t, std::int64_t* offset) const;

  // The local time of `t` as seconds counted as if it were UTC (t + the offset in force),
  // where the zone's clock shows exactly that and the conversion takes no more than a look
  // at the transitions: a zone file without leap seconds, |t| < 2^45, before the footer
  // rule takes over. False elsewhere: to_local decides.
  bool listed_local_seconds(std::int64_t t, std::int64_t* local) const {
    if (t <= -kListedRange || t >= kListedRange) return false;
    const LocalTimeType* type = listed_type_at(t);
    if (type == nullptr) return false;
    *local = t + type->offset;
    return true;
  }

  // The text the zone was built from: a TZ text, a zone name, or "UTC".
  const std::string& name() const { return name_; }

  // True for a zone file with leap seconds (right/...): its clock shows second 60 at each
  // inserted second (to_local) and its fields are not t + tm_gmtoff. from_local reads such
  // local times the same way (the inserted second and the one after it both read as the
  // next minute's 00, a repeated time).
  bool counts_leap_seconds() const { return !leaps_.empty(); }

  // The first instant after `t` at which the offset, the daylight-saving flag, the
  // abbreviation or the leap-second count changes, or at which the engine starts a new span
  // of the same reading (the UTC years of a rule); false when there is none up to the end
  // of the range of tm_year.
  bool next_change(std::int64_t t, std::int64_t* change) const;

  // True when both zones convert every instant and local time alike because they hold the
  // same rules (the same transitions, types, abbreviations, leap seconds and rule); the
  // names are not compared.
  bool same_rules(const Zone& other) const;

  // Zones are built by these, or by the loaders below.
  static std::shared_ptr<const Zone> from_rule(std::string name, const PosixRule& rule);
  static std::shared_ptr<const Zone> from_file(std::string name, ZoneFileData data);

 private:
  struct State;
  struct Span;
  // Instants that a listed type converts without a check of overflow.
  static constexpr std::int64_t kListedRange = std::int64_t{1} << 45;
  Zone() = default;
  const LocalTimeType* listed_type_at(std::int64_t t) const;
  bool listed_readings(std::int64_t local_seconds, Readings* out) const;
  bool state_at(std::int64_t t, State* state) const;
  bool span_at(std::int64_t t, Span* span) const;
  std::size_t last_transition_at(std::int64_t t) const;
  void index_transitions();
  void find_offset_range();
  void tabulate_rule();
  bool type_of(const State& state, std::uint8_t* index);

  std::string name_;
  bool rule_only_ = false;  // a POSIX rule, not a file
  bool has_rule_ = false;   // the rule applies (rule_only_, or a footer after the last transition)
  bool listed_ = false;     // a file without leap seconds: its types alone describe it
  PosixRule rule_;
  std::vector<std::int64_t> transitions_;
  std::vector<std::uint8_t> transition_types_;
  std::vector<LocalTimeType> types_;
  std::string abbreviations_;
  std::size_t initial_type_ = 0;  // the type before the first transition
  // The type of the file's last transition, which glibc shows after it where the footer
  // rule does not apply. The footer rule's changes until 2200 are added to the transitions
  // (each UTC year of the rule a span of its own, as the rule evaluates it), so that a
  // conversion of those years looks up a type instead of evaluating the rule; the last
  // transition is then the rule's first change in 2200.
  std::size_t final_type_ = 0;
  // Buckets of 2^bucket_shift_ seconds from the first transition: bucket_first_[b] is the
  // index of the first transition in bucket b or after it, so that a search looks at the
  // one or two transitions of a bucket instead of halving the whole list.
  int bucket_shift_ = 0;
  std::vector<std::uint32_t> bucket_first_;
  std::vector<LeapSecond> leaps_;
  std::vector<int> leap_hits_;  // glibc's count of inserted seconds shown at each leap
  // Bounds of the seconds that to_local's fields lie east of t (offset, leap seconds).
  std::int64_t least_shift_ = 0;
  std::int64_t most_shift_ = 0;
};

// The index of the last transition at or before `t`, for transitions_.front() <= t <
// transitions_.back(): the search starts in the bucket of `t`.
inline std::size_t Zone::last_transition_at(std::int64_t t) const {
  const std::size_t bucket = static_cast<std::size_t>(
      (static_cast<std::uint64_t>(t) - static_cast<std::uint64_t>(transitions_.front())) >>
      bucket_shift_);
  // Transitions before `first` lie before the bucket, those from `end` on after it.
  const auto first = transitions_.begin() + bucket_first_[bucket];
  const auto end = transitions_.begin() + bucket_first_[bucket + 1];
  auto next = first;
  while (next != end && *next <= t && next - first < 4)
    ++next;
  if (next != end && *next <= t) next = std::upper_bound(next, end, t);
  return static_cast<std::size_t>(next - transitions_.begin()) - 1;
}

// The type in force at `t` (|t| < kListedRange) for a zone whose fields at `t` are those of
// t + the type's offset: a file without leap seconds, before its footer rule takes over.
// nullptr where the rule (or the general path) must decide.
inline const LocalTimeType* Zone::listed_type_at(std::int64_t t) const {
  if (!listed_) return nullptr;
  if (transitions_.empty() || t < transitions_.front()) return &types_[initial_type_];
  if (t >= transitions_.back()) return has_rule_ ? nullptr : &types_[final_type_];
  return &types_[transition_types_[last_transition_at(t)]];
}

// The zone a TZ text names, read as glibc reads it (nullptr text: TZ unset); never nullptr.
std::shared_ptr<const Zone> zone_of_tz_text(const char* tz_text);

// For users naming a zone explicitly: the zone in `*out` and nullptr, or the reason for
// refusing an unknown name, a file that is not a zone file, a rule with a field out of
// range (a short English phrase, a string literal) instead of glibc's silent UTC, `*out`
// untouched.
const char* zone_named(std::string_view name, std::shared_ptr<const Zone>* out);

// UTC, named "UTC".
const Zone& utc();

// The directory glibc reads relative zone names from: $TZDIR, or /usr/share/zoneinfo.
std::string zone_directory();

// The zone TZ names at this call, from the per-thread cache; nullptr in a thread whose cache
// is gone (it is ending; zone_of_tz_text then serves). The zone stays valid until this
// thread's next call of current(). When TZ changes, the file the new text names (for a
// rule: the posixrules file) is looked at once and read again if it changed; with TZ
// unset, a replaced /etc/localtime is noticed within about a second.
const Zone* current();

}  // namespace timepkg::tz

#endif  // TIMEPKG_ZONE_H
