// POSIX time-zone rules ("CET-1CEST,M3.5.0,M10.5.0/3"), read and evaluated as glibc's
// tzset and localtime_r read and evaluate them: the text of TZ where it names no zone file,
// and the footer of a zone file for the instants after its last transition.
#ifndef TIMEPKG_ZONE_RULE_H
#define TIMEPKG_ZONE_RULE_H

#include <cstdint>
#include <string>
#include <string_view>

namespace timepkg::tz {

// The day and time of one change of a rule.
struct RuleDate {
  enum class Kind : std::uint8_t {
    julian_skipping_leap_day,  // "Jn": day 1-365, 29 February never counted
    day_of_year,               // "n": day 0-365 counted from 1 January
    month_week_day,            // "Mm.w.d": weekday d of week w (5 = last) of month m
  };
  Kind kind = Kind::day_of_year;
  std::uint16_t day = 0;    // Jn, n: the day; Mm.w.d: the weekday d, 0 = Sunday
  std::uint16_t month = 0;  // Mm.w.d: 1-12
  std::uint16_t week = 0;   // Mm.w.d: 1-5
  // Seconds after local midnight, in the offset in force before the change (default 2 h).
  std::int32_t time = 7200;
};

struct PosixRule {
  std::string std_name;  // abbreviations, as tm_zone shows them
  std::string dst_name;
  std::int64_t std_offset = 0;  // seconds east of UTC
  std::int64_t dst_offset = 0;
  bool changes = false;  // daylight-saving time with its two dates; otherwise always std
  RuleDate start;        // of daylight-saving time
  RuleDate end;
};

// glibc's reading of `text` (what tzset does with a TZ that names no file, NUL-terminated).
// Returns false where glibc's answer is not modelled and the platform must be asked:
//   - a daylight-saving abbreviation without dates ("CET-1CEST"): glibc then takes the
//     changes from the posixrules zone file;
//   - a date glibc cannot read ("EST5EDT,M13.1.0"): glibc then keeps a half-written rule;
//   - a number that glibc's sscanf would read after white space or a sign at its start
//     ("EST+-5", "EST5EDT,M3.2.0/ 2").
// A text that starts with no abbreviation or offset is a valid reading: UTC, named by the
// abbreviation's letters when there are three or more ("Europe/Nowhere" shows "Europe").
bool read_glibc_rule(const char* text, PosixRule* out);

// The strict reading for a zone named on purpose: the whole text must be a rule, with
// offsets of at most 24:59:59, rule times of -167 to 167 hours (RFC 8536), and both dates
// where daylight-saving time is named. Returns nullptr, or the reason for refusing it.
const char* read_strict_rule(std::string_view text, PosixRule* out);

// Whether `text` begins as a rule does: an abbreviation, then a sign or a digit.
bool begins_as_rule(const char* text);

// The instant of `date` in the UTC year `utc_year` (the year of the instant being
// converted, as glibc takes it), with `offset` in force before the change. glibc's
// arithmetic exactly, its quirks included: every year up to 1970 counts its dates from
// 1 January 1970, and years past 5881580 wrap its 32-bit day count.
std::int64_t change_instant(const RuleDate& date, std::int64_t offset, std::int64_t utc_year);

// Whether daylight-saving time is in force at `t`, of UTC year `utc_year`; with it, the
// span [*start, *end) around `t` within that year in which the answer stays the same.
bool rule_is_dst(const PosixRule& rule, std::int64_t t, std::int64_t utc_year,
                 std::int64_t* start = nullptr, std::int64_t* end = nullptr);

}  // namespace timepkg::tz

#endif  // TIMEPKG_ZONE_RULE_H
