// POSIX time-zone rules ("CET-1CEST,M3.5.0,M10.5.0/3"), read and evaluated as glibc's
// tzset and localtime_r read and evaluate them: the text of TZ where it names no zone file,
// and the footer of a zone file for the instants after its last transition.
#ifndef TIMEPKG_ZONE_RULE_H
#define TIMEPKG_ZONE_RULE_H

#include <cstdint>
#include <string>
#include <string_view>

namespace timepkg::tz {

// The day and time of one change of a rule. A date glibc has not read (or read in part)
// keeps what it has so far; glibc's cleared rule is day 0 of the year at 00:00.
struct RuleDate {
  enum class Kind : std::uint8_t {
    julian_skipping_leap_day,  // "Jn": day 1-365, 29 February never counted
    day_of_year,               // "n": day 0-365 counted from 1 January
    month_week_day,            // "Mm.w.d": weekday d of week w (5 = last) of month m
  };
  Kind kind = Kind::day_of_year;
  std::uint16_t day = 0;    // Jn, n: the day; Mm.w.d: the weekday d, 0 = Sunday
  std::uint16_t month = 0;  // Mm.w.d: 1-12 (any number where glibc read the date in part)
  std::uint16_t week = 0;   // Mm.w.d: 1-5 (likewise)
  // Seconds after local midnight, in the offset in force before the change (2 h where the
  // rule gives no time).
  std::int32_t time = 0;
  // Read whole. glibc computes a date it has not read only for a UTC year other than the
  // one of its cleared memo (year 0): in a zone file's footer, which glibc reads afresh at
  // each conversion, such a date's change in year 0 is the instant 0.
  bool read = false;
};

struct PosixRule {
  std::string std_name;  // abbreviations, as tm_zone shows them
  std::string dst_name;
  std::int64_t std_offset = 0;  // seconds east of UTC
  std::int64_t dst_offset = 0;
  bool changes = false;  // daylight-saving time is evaluated by its two dates; otherwise std
  bool footer = false;   // a zone file's footer (see RuleDate::read)
  RuleDate start;        // of daylight-saving time
  RuleDate end;
};

enum class RuleDates : std::uint8_t {
  given,      // the text is read whole or in part, as glibc reads it
  defaulted,  // daylight-saving time without dates: glibc looks for posixrules first
};

// glibc's reading of `text` (what tzset does with a TZ that names no file, and what
// localtime_r does with a zone file's footer; NUL-terminated). Every text has one:
//   - each number is read by glibc's sscanf, so after white space or a sign ("EST+-5" is
//     24 hours west, "M3.2.0/ 2" the same as "M3.2.0/2");
//   - a text that starts with no abbreviation or offset is UTC, named by the abbreviation's
//     letters when there are three or more ("Europe/Nowhere" shows "Europe");
//   - a date glibc cannot read leaves the rule as glibc leaves it: the first date as far
//     as it was read, the second one cleared ("EST5EDT,M13.1.0": daylight-saving time for
//     the first four hours of each UTC year); a daylight-saving abbreviation it cannot read
//     is the empty name at offset 0 ("EST5E,M3.2.0,M11.1.0");
//   - daylight-saving time named without the dates of its changes ("CET-1CEST") returns
//     RuleDates::defaulted, with glibc's default dates M3.2.0 and M11.1.0 in `*out`: a TZ
//     text takes its changes from the posixrules file when there is one (posixrules_zone).
// The locale is not consulted: white space is that of the C locale.
RuleDates read_glibc_rule(const char* text, PosixRule* out);

// True where glibc evaluating the rule reads outside its table of month lengths (a date
// read in part with month 0, 13 with a week past the first, or 14 on): glibc's answer is
// then memory's, and the engine's (see change_instant) is its own.
bool reads_outside_glibc_tables(const PosixRule& rule);

// The strict reading for a zone named on purpose: the whole text must be a rule, with
// offsets of at most 24:59:59, rule times of -167 to 167 hours (RFC 8536), and both dates
// where daylight-saving time is named. Returns nullptr, or the reason for refusing it.
const char* read_strict_rule(std::string_view text, PosixRule* out);

// Whether `text` begins as a rule does: an abbreviation, then a sign or a digit.
bool begins_as_rule(const char* text);

// The instant of `date` in the UTC year `utc_year` (the year of the instant being
// converted, as glibc takes it), with `offset` in force before the change. glibc's
// arithmetic exactly, its quirks included: every year up to 1970 counts its dates from
// 1 January 1970, years past 5881580 wrap its 32-bit day count, and month 13 of a date read
// in part is January of the next year.
std::int64_t change_instant(const RuleDate& date, std::int64_t offset, std::int64_t utc_year);

// Whether daylight-saving time is in force at `t`, of UTC year `utc_year`; with it, the
// span [*start, *end) around `t` within that year in which the answer stays the same.
bool rule_is_dst(const PosixRule& rule, std::int64_t t, std::int64_t utc_year,
                 std::int64_t* start = nullptr, std::int64_t* end = nullptr);

}  // namespace timepkg::tz

#endif  // TIMEPKG_ZONE_RULE_H
