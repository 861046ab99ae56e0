// Zones: glibc's localtime_r in a zone read from a file or a POSIX rule, and the readings of
// a local time.
#include "zone/zone.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include "civil/zone_calendar.h"

namespace timepkg::tz {
namespace {

// The instants of 1 January of the least and of one past the greatest year of tm_year,
// between which glibc evaluates a rule (it needs the UTC year as an int).
constexpr std::int64_t kFirstRuleInstant = year_start(INT_MIN + 1900LL);
constexpr std::int64_t kEndRuleInstant = year_start(INT_MAX + 1901LL);

// Local times whose year fits tm_year, with room for any offset a file can hold.
constexpr std::int64_t kLocalRange = std::int64_t{1} << 59;

// The changes of a zone file's footer rule from a last transition after kTabulatedStart up
// to the first at or after kTabulatedEnd are looked up in a table (at most three spans a
// year).
constexpr std::int64_t kTabulatedStart = year_start(1900);
constexpr std::int64_t kTabulatedEnd = year_start(2200);

}  // namespace

// What localtime_r shows at an instant: the type (or rule half) in force and the leap
// seconds counted by then.
struct Zone::State {
  std::int64_t offset;       // tm_gmtoff
  bool is_dst;               // tm_isdst
  const char* abbreviation;  // tm_zone
  std::int64_t correction;   // leap seconds: the fields are those of t + offset - correction
  int hit;                   // inserted seconds shown at t: tm_sec 60 (or more)
};

// Instants [start, end) whose fields, carried as seconds, are t + shift.
struct Zone::Span {
  std::int64_t start;
  std::int64_t end;
  std::int64_t shift;
};

namespace {

constexpr std::size_t kMostBuckets = 4096;

// The distance of `t` from `first` (t >= first), without overflow.
std::uint64_t distance(std::int64_t first, std::int64_t t) {
  return static_cast<std::uint64_t>(t) - static_cast<std::uint64_t>(first);
}

}  // namespace

void Zone::index_transitions() {
  if (transitions_.size() < 2) return;
  const std::uint64_t range = distance(transitions_.front(), transitions_.back());
  int shift = 16;
  while ((range >> shift) >= kMostBuckets)
    ++shift;
  const std::size_t buckets = static_cast<std::size_t>(range >> shift) + 1;
  bucket_shift_ = shift;
  bucket_first_.assign(buckets + 1, static_cast<std::uint32_t>(transitions_.size()));
  std::size_t i = 0;
  for (std::size_t b = 0; b < buckets; ++b) {
    while (i < transitions_.size() &&
           distance(transitions_.front(), transitions_[i]) < (std::uint64_t{b} << shift)) {
      ++i;
    }
    bucket_first_[b] = static_cast<std::uint32_t>(i);
  }
}

bool Zone::state_at(std::int64_t t, State* state) const {
  const LocalTimeType* type = nullptr;
  if (!rule_only_) {
    if (transitions_.empty() || t < transitions_.front()) {
      type = &types_[initial_type_];
    } else if (t >= transitions_.back()) {
      // After the last transition the footer rule, if there is one and the UTC year fits
      // an int; otherwise the type of the last transition.
      type = &types_[final_type_];
      if (has_rule_ && year_fits_tm(utc_year_of(t))) type = nullptr;
    } else {
      type = &types_[transition_types_[last_transition_at(t)]];
    }
  }
  if (type != nullptr) {
    state->offset = type->offset;
    state->is_dst = type->is_dst;
    state->abbreviation = abbreviations_.c_str() + type->abbreviation;
  } else {
    const std::int64_t year = utc_year_of(t);
    if (!year_fits_tm(year)) return false;
    state->is_dst = rule_is_dst(rule_, t, year);
    state->offset = state->is_dst ? rule_.dst_offset : rule_.std_offset;
    state->abbreviation = state->is_dst ? rule_.dst_name.c_str() : rule_.std_name.c_str();
  }
  state->correction = 0;
  state->hit = 0;
  const auto after = std::upper_bound(
      leaps_.begin(), leaps_.end(), t,
      [](std::int64_t instant, const LeapSecond& leap) { return instant < leap.transition; });
  if (after != leaps_.begin()) {
    const auto i = static_cast<std::size_t>(after - leaps_.begin()) - 1;
    state->correction = leaps_[i].correction;
    if (t == leaps_[i].transition) state->hit = leap_hits_[i];
  }
  return true;
}

bool Zone::plain_offset_at(std::int64_t t, std::int64_t* offset) const {
  // Within 6 x 10^16 s (1.9 billion years) of 1970 every local year fits an int, as
  // to_local needs; beyond it the answer is left to to_local.
  constexpr std::int64_t kYearsFitInt = 60000000000000000;
  if (t > -kListedRange && t < kListedRange) {
    if (const LocalTimeType* type = listed_type_at(t)) {
      *offset = type->offset;
      return true;
    }
  }
  State state;
  if (!leaps_.empty() || t < -kYearsFitInt || t > kYearsFitInt || !state_at(t, &state)) {
    return false;
  }
  *offset = state.offset;
  return true;
}

bool Zone::to_local(std::int64_t t, std::tm* out) const {
  if (t > -kListedRange && t < kListedRange) {
    if (const LocalTimeType* type = listed_type_at(t)) {
      const std::int64_t local = t + type->offset;
      if (local >= kNarrowFirstSecond && local < kNarrowEndSecond) {
        narrow_civil_fields(local, out);
        out->tm_isdst = type->is_dst ? 1 : 0;
        out->tm_gmtoff = type->offset;
        out->tm_zone = abbreviations_.c_str() + type->abbreviation;
        return true;
      }
    }
  }
  State state;
  if (!state_at(t, &state) || !civil_fields(t, state.offset - state.correction, out)) {
    return false;
  }
  out->tm_sec += state.hit;
  out->tm_isdst = state.is_dst ? 1 : 0;
  out->tm_gmtoff = state.offset;
  out->tm_zone = state.abbreviation;
  return true;
}

bool Zone::span_at(std::int64_t t, Span* span) const {
  // The span of the offset: a rule's within its UTC year, a type's between transitions.
  std::int64_t start = INT64_MIN;
  std::int64_t end = INT64_MAX;
  std::int64_t offset = 0;
  const LocalTimeType* type = nullptr;
  if (!rule_only_ && (transitions_.empty() || t < transitions_.front())) {
    type = &types_[initial_type_];
    if (!transitions_.empty()) end = transitions_.front();
  } else if (!rule_only_ && t < transitions_.back()) {
    const std::size_t last = last_transition_at(t);
    type = &types_[transition_types_[last]];
    start = transitions_[last];
    end = transitions_[last + 1];
  } else {
    if (!rule_only_) start = transitions_.back();
    const std::int64_t year = utc_year_of(t);
    if (has_rule_ && year_fits_tm(year)) {
      std::int64_t rule_start = 0;
      std::int64_t rule_end = 0;
      const bool dst = rule_is_dst(rule_, t, year, &rule_start, &rule_end);
      offset = dst ? rule_.dst_offset : rule_.std_offset;
      start = std::max(start, rule_start);
      end = rule_end;
    } else if (rule_only_) {
      return false;
    } else {
      type = &types_[final_type_];
      if (has_rule_ && t < kFirstRuleInstant) end = kFirstRuleInstant;
      if (has_rule_ && t >= kEndRuleInstant) start = std::max(start, kEndRuleInstant);
    }
  }
  if (type != nullptr) offset = type->offset;
  // The span of the leap-second count; an inserted second is a span of its own.
  std::int64_t shift = offset;
  const auto after = std::upper_bound(
      leaps_.begin(), leaps_.end(), t,
      [](std::int64_t instant, const LeapSecond& leap) { return instant < leap.transition; });
  if (after != leaps_.end()) end = std::min(end, after->transition);
  if (after != leaps_.begin()) {
    const auto i = static_cast<std::size_t>(after - leaps_.begin()) - 1;
    const std::int64_t leap = leaps_[i].transition;
    shift -= leaps_[i].correction;
    if (leap_hits_[i] > 0 && leap < INT64_MAX) {
      if (t == leap) {
        shift += leap_hits_[i];
        end = std::min(end, leap + 1);
      } else {
        start = std::max(start, leap + 1);
      }
    }
    start = std::max(start, leap);
  }
  *span = {start, end, shift};
  return true;
}

namespace {

// The readings of one local time, gathered span by span in the order of time: the instants
// that read as it, and the first change that skips it.
class ReadingWalk {
 public:
  explicit ReadingWalk(std::int64_t local_seconds) : local_(local_seconds) {}

  // The span [start, end) whose fields lie `shift` seconds east of its instants.
  void span(std::int64_t start, std::int64_t end, std::int64_t shift) {
    const std::int64_t candidate = local_ - shift;
    if (candidate < start || candidate >= end) return;
    if (readings_ == 0) found_.before = candidate;
    found_.after = candidate;
    ++readings_;
  }

  // The change at `change` from the shift `before` to the shift `after`.
  void change(std::int64_t change, std::int64_t before, std::int64_t after) {
    if (skip_found_ || before >= after || local_ < change + before || local_ >= change + after) {
      return;
    }
    skip_found_ = true;
    skip_ = {Zone::Readings::Kind::skipped, local_ - before, local_ - after};
  }

  // False when the local time has no reading and no change skips it.
  bool finish(Zone::Readings* out) const {
    if (readings_ == 0) {
      if (!skip_found_) return false;
      *out = skip_;
      return true;
    }
    *out = found_;
    if (readings_ > 1) out->kind = Zone::Readings::Kind::repeated;
    return true;
  }

 private:
  std::int64_t local_;
  int readings_ = 0;
  Zone::Readings found_{Zone::Readings::Kind::unique, 0, 0};
  bool skip_found_ = false;
  Zone::Readings skip_{Zone::Readings::Kind::skipped, 0, 0};
};

}  // namespace

// from_local by the transitions alone, for a listed zone where every instant that can read
// as the local time lies before the first transition, or between it and the last; false
// elsewhere (from_local then looks at the spans). The same walk as from_local's: the spans
// from the one before the earliest candidate to the one after the latest.
bool Zone::listed_readings(std::int64_t local_seconds, Readings* out) const {
  constexpr std::int64_t kListedLocals = kListedRange / 2;
  if (!listed_ || local_seconds <= -kListedLocals || local_seconds >= kListedLocals) return false;
  const std::int64_t first = local_seconds - most_shift_ - 1;
  const std::int64_t last = local_seconds - least_shift_ + 1;
  if (transitions_.empty() || last < transitions_.front()) {
    const std::int64_t t = local_seconds - types_[initial_type_].offset;
    *out = {Readings::Kind::unique, t, t};
    return true;
  }
  if (first < transitions_.front() || last >= transitions_.back()) return false;
  const std::size_t count = transitions_.size();
  // The span of `i`: [transitions_[i], transitions_[i + 1]); equal transitions make an
  // empty span, which no instant is in and which the walk passes over.
  const auto next_span = [&](std::size_t i) {
    ++i;
    while (i + 1 < count && transitions_[i + 1] == transitions_[i])
      ++i;
    return i;
  };
  std::size_t i = last_transition_at(first);
  ReadingWalk walk(local_seconds);
  for (;;) {
    const std::int64_t end = transitions_[i + 1];
    const std::int64_t shift = types_[transition_types_[i]].offset;
    walk.span(transitions_[i], end, shift);
    if (end > last) break;
    const std::size_t next = next_span(i);
    walk.change(end, shift, types_[transition_types_[next]].offset);
    i = next;
  }
  return walk.finish(out);
}

bool Zone::from_local(std::int64_t local_seconds, Readings* out) const {
  if (listed_readings(local_seconds, out)) return true;
  // Every instant near the local time must have a local time whose year fits tm_year (the
  // readings of a skipped time lie on either side of its change); within twice the largest
  // shift they all do.
  const std::int64_t reach = 2 * (std::max(most_shift_, -least_shift_) + 1);
  if (local_seconds < -kLocalRange || local_seconds > kLocalRange ||
      !year_fits_tm(utc_year_of(local_seconds - reach)) ||
      !year_fits_tm(utc_year_of(local_seconds + reach))) {
    return false;
  }
  // Every reading t has t + shift == local_seconds for a shift within the zone's bounds;
  // the spans from just before the first candidate to just after the last hold them all,
  // and the change that skips the local time when there is none.
  const std::int64_t last = local_seconds - least_shift_ + 1;
  Span span;
  if (!span_at(local_seconds - most_shift_ - 1, &span)) return false;
  ReadingWalk walk(local_seconds);
  for (;;) {
    walk.span(span.start, span.end, span.shift);
    if (span.end > last || span.end == INT64_MAX) break;
    Span next;
    if (!span_at(span.end, &next) || next.end <= span.end) return false;
    walk.change(span.end, span.shift, next.shift);
    span = next;
  }
  return walk.finish(out);
}

bool Zone::next_change(std::int64_t t, std::int64_t* change) const {
  Span span;
  if (!span_at(t, &span) || span.end == INT64_MAX) return false;
  if (rule_only_ && span.end >= kEndRuleInstant) return false;
  *change = span.end;
  return true;
}

bool Zone::same_rules(const Zone& other) const {
  const auto same_type = [](const LocalTimeType& a, const LocalTimeType& b) {
    return a.offset == b.offset && a.is_dst == b.is_dst && a.abbreviation == b.abbreviation;
  };
  const auto same_leap = [](const LeapSecond& a, const LeapSecond& b) {
    return a.transition == b.transition && a.correction == b.correction;
  };
  const auto same_date = [](const RuleDate& a, const RuleDate& b) {
    return a.kind == b.kind && a.day == b.day && a.month == b.month && a.week == b.week &&
           a.time == b.time && a.read == b.read;
  };
  const PosixRule& r = rule_;
  const PosixRule& o = other.rule_;
  const bool same_rule = r.std_name == o.std_name && r.dst_name == o.dst_name &&
                         r.std_offset == o.std_offset && r.dst_offset == o.dst_offset &&
                         r.changes == o.changes && r.footer == o.footer &&
                         same_date(r.start, o.start) && same_date(r.end, o.end);
  return rule_only_ == other.rule_only_ && has_rule_ == other.has_rule_ && same_rule &&
         transitions_ == other.transitions_ && transition_types_ == other.transition_types_ &&
         std::equal(types_.begin(), types_.end(), other.types_.begin(), other.types_.end(),
                    same_type) &&
         abbreviations_ == other.abbreviations_ && initial_type_ == other.initial_type_ &&
         final_type_ == other.final_type_ &&
         std::equal(leaps_.begin(), leaps_.end(), other.leaps_.begin(), other.leaps_.end(),
                    same_leap) &&
         leap_hits_ == other.leap_hits_;
}

void Zone::find_offset_range() {
  std::int64_t least = INT64_MAX;
  std::int64_t most = INT64_MIN;
  const auto include = [&](std::int64_t offset) {
    least = std::min(least, offset);
    most = std::max(most, offset);
  };
  for (const LocalTimeType& type : types_)
    include(type.offset);
  if (has_rule_) {
    include(rule_.std_offset);
    include(rule_.dst_offset);
  }
  std::int64_t least_correction = 0;
  std::int64_t most_correction = 0;
  int most_hit = 0;
  for (std::size_t i = 0; i < leaps_.size(); ++i) {
    least_correction = std::min<std::int64_t>(least_correction, leaps_[i].correction);
    most_correction = std::max<std::int64_t>(most_correction, leaps_[i].correction);
    most_hit = std::max(most_hit, leap_hits_[i]);
  }
  least_shift_ = least - most_correction;
  most_shift_ = most - least_correction + most_hit;
}

std::shared_ptr<const Zone> Zone::from_rule(std::string name, const PosixRule& rule) {
  std::shared_ptr<Zone> zone(new Zone);
  zone->name_ = std::move(name);
  zone->rule_only_ = true;
  zone->has_rule_ = true;
  zone->rule_ = rule;
  zone->find_offset_range();
  return zone;
}

std::shared_ptr<const Zone> Zone::from_file(std::string name, ZoneFileData data) {
  std::shared_ptr<Zone> zone(new Zone);
  zone->name_ = std::move(name);
  // glibc reads the footer only after the last of at least one transition. A footer that
  // names daylight-saving time without its dates takes glibc's default dates (glibc would
  // replace the whole zone by posixrules at its first use, or answer from a cleared rule).
  if (!data.footer.empty() && !data.transitions.empty()) {
    read_glibc_rule(data.footer.c_str(), &zone->rule_);
    zone->rule_.footer = true;
    zone->has_rule_ = true;
  }
  zone->transitions_ = std::move(data.transitions);
  zone->transition_types_ = std::move(data.transition_types);
  zone->types_ = std::move(data.types);
  zone->abbreviations_ = std::move(data.abbreviations);
  zone->leaps_ = std::move(data.leaps);
  // Before the first transition glibc takes the first standard-time type (the first type
  // when all are daylight-saving types).
  const auto standard = std::find_if(zone->types_.begin(), zone->types_.end(),
                                     [](const LocalTimeType& type) { return !type.is_dst; });
  zone->initial_type_ = standard == zone->types_.end()
                            ? 0
                            : static_cast<std::size_t>(standard - zone->types_.begin());
  // At an inserted leap second glibc shows second 60, 61 for two in a row, and so on.
  const std::vector<LeapSecond>& leaps = zone->leaps_;
  zone->leap_hits_.assign(leaps.size(), 0);
  for (std::size_t i = 0; i < leaps.size(); ++i) {
    const std::int64_t before = i == 0 ? 0 : leaps[i - 1].correction;
    if (leaps[i].correction <= before) continue;
    int hit = 1;
    for (std::size_t j = i; j > 0 && leaps[j].transition == leaps[j - 1].transition + 1 &&
                            std::int64_t{leaps[j].correction} == leaps[j - 1].correction + 1LL;
         --j) {
      ++hit;
    }
    zone->leap_hits_[i] = hit;
  }
  zone->final_type_ = zone->transition_types_.empty() ? 0 : zone->transition_types_.back();
  zone->listed_ = zone->leaps_.empty();
  zone->find_offset_range();
  zone->tabulate_rule();
  zone->index_transitions();
  return zone;
}

// Finds a type with the offset, flag and abbreviation of `state`, or adds one; false when
// the new type would not fit an index byte.
bool Zone::type_of(const State& state, std::uint8_t* index) {
  const std::string_view name = state.abbreviation;
  for (std::size_t i = 0; i < types_.size(); ++i) {
    const LocalTimeType& type = types_[i];
    if (type.offset == state.offset && type.is_dst == state.is_dst &&
        name == abbreviations_.c_str() + type.abbreviation) {
      *index = static_cast<std::uint8_t>(i);
      return true;
    }
  }
  std::size_t at = abbreviations_.find(std::string(name) + '\0');
  if (at == std::string::npos) {
    at = abbreviations_.size();
    abbreviations_.append(name).push_back('\0');
  }
  if (types_.size() > 255 || at > UINT32_MAX) return false;
  types_.push_back(
      {static_cast<std::int32_t>(state.offset), state.is_dst, static_cast<std::uint32_t>(at)});
  *index = static_cast<std::uint8_t>(types_.size() - 1);
  return true;
}

// Adds the footer rule's spans from the last transition to the first that starts at or
// after kTabulatedEnd as transitions (for a last transition after kTabulatedStart). Zones with leap
// seconds keep evaluating the rule (their spans also end at each leap).
void Zone::tabulate_rule() {
  if (!has_rule_ || !leaps_.empty() || transitions_.empty() ||
      transitions_.back() < kTabulatedStart) {
    return;
  }
  std::vector<std::int64_t> starts;
  std::vector<std::uint8_t> types;
  std::vector<LocalTimeType> kept_types = types_;
  const std::string kept_abbreviations = abbreviations_;
  for (std::int64_t t = transitions_.back();;) {
    State state;
    Span span;
    // Rule offsets fit a type's 32 bits (RFC 8536: under 168 hours).
    if (!state_at(t, &state) || !span_at(t, &span) || span.end <= t ||
        state.offset != static_cast<std::int32_t>(state.offset)) {
      break;
    }
    std::uint8_t type = 0;
    if (!type_of(state, &type)) {  // no room for another type: the rule stays evaluated
      types_ = std::move(kept_types);
      abbreviations_ = kept_abbreviations;
      return;
    }
    starts.push_back(t);
    types.push_back(type);
    if (t >= kTabulatedEnd) break;  // the rule's first span from then on ends the list
    t = span.end;
  }
  if (starts.empty()) return;
  // The last transition's instant now starts the rule's first span.
  transitions_.pop_back();
  transition_types_.pop_back();
  transitions_.insert(transitions_.end(), starts.begin(), starts.end());
  transition_types_.insert(transition_types_.end(), types.begin(), types.end());
}

}  // namespace timepkg::tz
