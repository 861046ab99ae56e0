// POSIX time-zone rules as glibc reads and evaluates them.
#include "zone_rule.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "digits.h"
#include "zone_calendar.h"

namespace timepkg::tz {
namespace {

using digits::is_digit;

constexpr bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// An abbreviation: three or more ASCII letters, or "<...>" around three or more letters,
// digits, '+' and '-'. Advances `*p` past it; false, with `*p` unchanged, when there is none.
bool read_name(const char** p, std::string* name) {
  const char* start = *p;
  const char* q = start;
  while (is_ascii_letter(*q))
    ++q;
  if (q - start < 3) {
    q = *p;
    if (*q != '<') return false;
    start = ++q;
    while (is_ascii_letter(*q) || is_digit(*q) || *q == '+' || *q == '-')
      ++q;
    if (*q != '>' || q - start < 3) return false;
    name->assign(start, static_cast<std::size_t>(q - start));
    *p = q + 1;
    return true;
  }
  name->assign(start, static_cast<std::size_t>(q - start));
  *p = q;
  return true;
}

enum class Scan : std::uint8_t { none, number, unmodelled };

// sscanf's "%hu" at `p`: the digits as strtoul reads them (saturating at ULONG_MAX), cut to
// 16 bits. sscanf would also skip white space and take a sign first; those texts are left
// to the platform, and so is any byte beyond ASCII, which a locale may count as white space.
Scan scan_unsigned_short(const char* p, std::uint16_t* value, const char** end) {
  const auto c = static_cast<unsigned char>(*p);
  if (c == '+' || c == '-' || c == ' ' || (c >= '\t' && c <= '\r') || c >= 0x80) {
    return Scan::unmodelled;
  }
  if (!is_digit(*p)) return Scan::none;
  std::uint64_t number = 0;
  bool saturated = false;
  for (; is_digit(*p); ++p) {
    const auto digit = static_cast<std::uint64_t>(*p - '0');
    if (number > (UINT64_MAX - digit) / 10) saturated = true;
    if (!saturated) number = number * 10 + digit;
  }
  *value = saturated ? std::uint16_t{0xffff} : static_cast<std::uint16_t>(number & 0xffff);
  *end = p;
  return Scan::number;
}

// sscanf(p, "%hu%n:%hu%n:%hu%n", ...): hours, then minutes and seconds each after a ':'.
// `fields` counts the numbers read, `length` the characters up to the last of them.
struct Clock {
  std::uint16_t hours, minutes, seconds;
  int fields;
  std::size_t length;
};

bool scan_clock(const char* p, Clock* clock) {
  std::uint16_t* const parts[3] = {&clock->hours, &clock->minutes, &clock->seconds};
  clock->fields = 0;
  clock->length = 0;
  const char* at = p;
  for (std::uint16_t* part : parts) {
    if (clock->fields > 0) {
      if (*at != ':') return true;
      ++at;
    }
    const char* end = at;
    const Scan scan = scan_unsigned_short(at, part, &end);
    if (scan == Scan::unmodelled) return false;
    if (scan == Scan::none) return true;
    ++clock->fields;
    clock->length = static_cast<std::size_t>(end - p);
    at = end;
  }
  return true;
}

// glibc caps an offset's fields: at most 24 hours, 59 minutes and 59 seconds.
std::int64_t capped_offset(const Clock& clock) {
  return std::min<std::int64_t>(clock.seconds, 59) +
         std::min<std::int64_t>(clock.minutes, 59) * 60 +
         std::min<std::int64_t>(clock.hours, 24) * 3600;
}

enum class Step : std::uint8_t { read, failed, unmodelled };

// The offset after an abbreviation: "[+|-]hh[:mm[:ss]]", '+' (or no sign) west of UTC.
// Without digits the standard offset fails, and the daylight-saving one is an hour east of
// the standard one.
Step read_offset(const char** p, bool daylight, std::int64_t std_offset, std::int64_t* offset,
                 Clock* clock) {
  const char* q = *p;
  if (!daylight && *q != '+' && *q != '-' && !is_digit(*q)) return Step::failed;
  std::int64_t sign = -1;
  if (*q == '+' || *q == '-') sign = *q++ == '-' ? 1 : -1;
  *p = q;
  *clock = Clock{0, 0, 0, 0, 0};
  if (!scan_clock(q, clock)) return Step::unmodelled;
  if (clock->fields > 0) {
    *offset = sign * capped_offset(*clock);
  } else if (!daylight) {
    return Step::failed;
  } else {
    *offset = std_offset + 3600;
  }
  *p = q + clock->length;
  return Step::read;
}

// One date of change, ",Jn", ",n" or ",Mm.w.d" (the comma optional), with "/time".
// `second` says which of the two: an empty text is the default date of each (the United
// States' rules, M3.2.0 and M11.1.0).
Step read_date(const char** p, bool second, RuleDate* date, Clock* time) {
  const char* q = *p;
  if (*q == ',') ++q;
  RuleDate d;
  if (*q == 'J' || is_digit(*q)) {
    d.kind = *q == 'J' ? RuleDate::Kind::julian_skipping_leap_day : RuleDate::Kind::day_of_year;
    if (*q == 'J' && !is_digit(*++q)) return Step::failed;
    std::uint64_t day = 0;
    for (; is_digit(*q); ++q)
      day = std::min<std::uint64_t>(day * 10 + static_cast<std::uint64_t>(*q - '0'), 1000);
    if (day > 365 || (d.kind == RuleDate::Kind::julian_skipping_leap_day && day == 0)) {
      return Step::failed;
    }
    d.day = static_cast<std::uint16_t>(day);
  } else if (*q == 'M') {
    d.kind = RuleDate::Kind::month_week_day;
    std::uint16_t* const parts[3] = {&d.month, &d.week, &d.day};
    ++q;
    for (std::uint16_t* part : parts) {
      if (part != &d.month) {
        if (*q != '.') return Step::failed;
        ++q;
      }
      const Scan scan = scan_unsigned_short(q, part, &q);
      if (scan == Scan::unmodelled) return Step::unmodelled;
      if (scan == Scan::none) return Step::failed;
    }
    if (d.month < 1 || d.month > 12 || d.week < 1 || d.week > 5 || d.day > 6) return Step::failed;
  } else if (*q == '\0') {
    d.kind = RuleDate::Kind::month_week_day;
    d.month = second ? 11 : 3;
    d.week = second ? 1 : 2;
    d.day = 0;
  } else {
    return Step::failed;
  }
  time->fields = 0;
  if (*q != '\0' && *q != '/' && *q != ',') return Step::failed;
  if (*q == '/') {
    ++q;
    if (*q == '\0') return Step::failed;
    const bool negative = *q == '-';
    q += negative ? 1 : 0;
    *time = Clock{2, 0, 0, 0, 0};
    if (!scan_clock(q, time)) return Step::unmodelled;
    q += time->length;
    const std::int32_t seconds = time->hours * 3600 + time->minutes * 60 + time->seconds;
    d.time = negative ? -seconds : seconds;
  }
  *date = d;
  *p = q;
  return Step::read;
}

constexpr int kDaysBeforeMonthEnd[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

// The low 32 bits of `value` as a signed number: glibc's int arithmetic where it overflows.
constexpr std::int64_t wrap_to_int32(std::int64_t value) {
  const std::int64_t low = value & 0xffffffff;
  return low >= 0x80000000 ? low - 0x100000000 : low;
}

constexpr bool is_leap(std::int64_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

}  // namespace

bool read_glibc_rule(const char* text, PosixRule* out) {
  PosixRule rule;
  const char* p = text;
  Clock clock{};
  if (read_name(&p, &rule.std_name)) {
    const Step std_offset = read_offset(&p, false, 0, &rule.std_offset, &clock);
    if (std_offset == Step::unmodelled) return false;
    if (std_offset == Step::read) {
      if (*p == '\0') {
        rule.dst_name = rule.std_name;
        rule.dst_offset = rule.std_offset;
      } else {
        if (read_name(&p, &rule.dst_name)) {
          if (read_offset(&p, true, rule.std_offset, &rule.dst_offset, &clock) ==
              Step::unmodelled) {
            return false;
          }
          if (*p == '\0' || (p[0] == ',' && p[1] == '\0')) return false;  // posixrules
        }
        if (read_date(&p, false, &rule.start, &clock) != Step::read ||
            read_date(&p, true, &rule.end, &clock) != Step::read) {
          return false;
        }
        rule.changes = true;
      }
    }
  }
  *out = rule;
  return true;
}

const char* read_strict_rule(std::string_view text, PosixRule* out) {
  if (text.find('\0') != std::string_view::npos) return "a NUL inside the rule";
  const std::string copy(text);
  const char* p = copy.c_str();
  PosixRule rule;
  Clock clock{};
  if (!read_name(&p, &rule.std_name)) {
    return "the zone's abbreviation needs three letters, or a <...> name";
  }
  const auto offset_of = [&](bool daylight, std::int64_t* offset) -> const char* {
    const Step step = read_offset(&p, daylight, rule.std_offset, offset, &clock);
    if (step == Step::unmodelled) return "a sign or white space where the offset's digits belong";
    if (step == Step::failed) return "no offset from UTC after the abbreviation";
    if (clock.fields > 0 && (clock.hours > 24 || clock.minutes > 59 || clock.seconds > 59)) {
      return "an offset from UTC beyond 24:59:59";
    }
    return nullptr;
  };
  if (const char* reason = offset_of(false, &rule.std_offset)) return reason;
  if (*p == '\0') {
    rule.dst_name = rule.std_name;
    rule.dst_offset = rule.std_offset;
    *out = rule;
    return nullptr;
  }
  if (!read_name(&p, &rule.dst_name)) {
    return "the daylight-saving abbreviation needs three letters, or a <...> name";
  }
  if (*p != ',' && *p != '\0') {
    if (const char* reason = offset_of(true, &rule.dst_offset)) return reason;
  } else {
    rule.dst_offset = rule.std_offset + 3600;
  }
  if (*p == '\0' || (p[0] == ',' && p[1] == '\0')) {
    return "daylight-saving time named without the dates of its changes";
  }
  for (RuleDate* date : {&rule.start, &rule.end}) {
    if (*p != ',' || p[1] == '\0') return "two dates of change are needed, each after a comma";
    const Step step = read_date(&p, date == &rule.end, date, &clock);
    if (step == Step::unmodelled) return "a sign or white space where a date's digits belong";
    if (step == Step::failed) return "a date of change out of range";
    if (clock.fields > 0 && (clock.hours > 167 || clock.minutes > 59 || clock.seconds > 59)) {
      return "a time of change beyond 167:59:59";
    }
  }
  if (*p != '\0') return "unexpected text after the rule";
  rule.changes = true;
  *out = rule;
  return nullptr;
}

bool begins_as_rule(const char* text) {
  std::string name;
  return read_name(&text, &name) && (*text == '+' || *text == '-' || is_digit(*text));
}

std::int64_t change_instant(const RuleDate& date, std::int64_t offset, std::int64_t utc_year) {
  // glibc passes the year as 1900 + tm_year in an int and counts the days before it in an int.
  const std::int64_t year = wrap_to_int32(utc_year);
  std::int64_t t = 0;
  if (year > 1970) {
    t = wrap_to_int32((year - 1970) * 365 + ((year - 1) / 4 - 1970 / 4) -
                      ((year - 1) / 100 - 1970 / 100) + ((year - 1) / 400 - 1970 / 400)) *
        kSecondsPerDay;
  }
  const int leap = is_leap(year) ? 1 : 0;
  switch (date.kind) {
    case RuleDate::Kind::julian_skipping_leap_day:
      t += (date.day - 1) * kSecondsPerDay;
      if (date.day >= 60 && leap != 0) t += kSecondsPerDay;
      break;
    case RuleDate::Kind::day_of_year:
      t += date.day * kSecondsPerDay;
      break;
    case RuleDate::Kind::month_week_day: {
      const int* const month_end = &kDaysBeforeMonthEnd[leap][date.month];
      t += month_end[-1] * kSecondsPerDay;
      // Zeller's congruence: the weekday of the month's first day, in C's truncating
      // division as glibc computes it.
      const std::int64_t march_month = (date.month + 9) % 12 + 1;
      const std::int64_t march_year = date.month <= 2 ? wrap_to_int32(year - 1) : year;
      const std::int64_t century = march_year / 100;
      const std::int64_t year_of_century = march_year % 100;
      std::int64_t first_weekday = ((26 * march_month - 2) / 10 + 1 + year_of_century +
                                    year_of_century / 4 + century / 4 - 2 * century) %
                                   7;
      if (first_weekday < 0) first_weekday += 7;
      std::int64_t day = date.day - first_weekday;  // of the month, from 0
      if (day < 0) day += 7;
      for (int week = 1; week < date.week; ++week) {
        if (day + 7 >= month_end[0] - month_end[-1]) break;
        day += 7;
      }
      t += day * kSecondsPerDay;
      break;
    }
  }
  return t - offset + date.time;
}

bool rule_is_dst(const PosixRule& rule, std::int64_t t, std::int64_t utc_year, std::int64_t* start,
                 std::int64_t* end) {
  if (!rule.changes) {
    if (start != nullptr) *start = year_start(utc_year);
    if (end != nullptr) *end = year_start(utc_year + 1);
    return false;
  }
  const std::int64_t begins = change_instant(rule.start, rule.std_offset, utc_year);
  const std::int64_t ends = change_instant(rule.end, rule.dst_offset, utc_year);
  // Either order: daylight-saving time across the new year when it ends before it begins.
  const bool dst = begins > ends ? (t < ends || t >= begins) : (t >= begins && t < ends);
  if (start != nullptr || end != nullptr) {
    std::int64_t low = year_start(utc_year);
    std::int64_t high = year_start(utc_year + 1);
    for (const std::int64_t change : {begins, ends}) {
      if (change <= t) low = std::max(low, change);
      if (change > t) high = std::min(high, change);
    }
    if (start != nullptr) *start = low;
    if (end != nullptr) *end = high;
  }
  return dst;
}

}  // namespace timepkg::tz
