// POSIX time-zone rules as glibc reads and evaluates them.
#include "zone/zone_rule.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "civil/digits.h"
#include "civil/zone_calendar.h"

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

// The white space sscanf skips in the C locale.
constexpr bool is_c_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// sscanf's "%hu" at `*p`: white space skipped, an optional sign, then the digits as strtoul
// reads them (saturating at ULONG_MAX; a '-' negates), cut to 16 bits. Advances `*p` past
// them; false, `*p` unchanged, without a digit. `*loose` (when given) is set where white
// space or a sign came first.
bool scan_unsigned_short(const char** p, std::uint16_t* value, bool* loose) {
  const char* q = *p;
  while (is_c_space(*q))
    ++q;
  bool negative = false;
  if (*q == '+' || *q == '-') negative = *q++ == '-';
  if (!is_digit(*q)) return false;
  if (loose != nullptr && q != *p) *loose = true;
  std::uint64_t number = 0;
  bool saturated = false;
  for (; is_digit(*q); ++q) {
    const auto digit = static_cast<std::uint64_t>(*q - '0');
    if (number > (UINT64_MAX - digit) / 10) saturated = true;
    if (!saturated) number = number * 10 + digit;
  }
  if (saturated) {
    number = UINT64_MAX;
  } else if (negative) {
    number = 0 - number;
  }
  *value = static_cast<std::uint16_t>(number & 0xffff);
  *p = q;
  return true;
}

// sscanf(p, "%hu%n:%hu%n:%hu%n", ...): hours, then minutes and seconds each after a ':'.
// `fields` counts the numbers read, `length` the characters up to the last of them; the
// fields not read keep their values.
struct Clock {
  std::uint16_t hours, minutes, seconds;
  int fields;
  std::size_t length;
};

void scan_clock(const char* p, Clock* clock, bool* loose) {
  std::uint16_t* const parts[3] = {&clock->hours, &clock->minutes, &clock->seconds};
  clock->fields = 0;
  clock->length = 0;
  const char* at = p;
  for (std::uint16_t* part : parts) {
    if (clock->fields > 0) {
      if (*at != ':') return;
      ++at;
    }
    if (!scan_unsigned_short(&at, part, loose)) return;
    ++clock->fields;
    clock->length = static_cast<std::size_t>(at - p);
  }
}

// glibc caps an offset's fields: at most 24 hours, 59 minutes and 59 seconds.
std::int64_t capped_offset(const Clock& clock) {
  return std::min<std::int64_t>(clock.seconds, 59) +
         std::min<std::int64_t>(clock.minutes, 59) * 60 +
         std::min<std::int64_t>(clock.hours, 24) * 3600;
}

// The offset after an abbreviation: "[+|-]hh[:mm[:ss]]", '+' (or no sign) west of UTC, each
// number read by sscanf (so after white space or a second sign too). Without digits the
// standard offset fails (and is 0), and the daylight-saving one is an hour east of the
// standard one; a sign is passed over either way.
bool read_offset(const char** p, bool daylight, std::int64_t std_offset, std::int64_t* offset,
                 Clock* clock, bool* loose) {
  const char* q = *p;
  if (!daylight && *q != '+' && *q != '-' && !is_digit(*q)) return false;
  std::int64_t sign = -1;
  if (*q == '+' || *q == '-') sign = *q++ == '-' ? 1 : -1;
  *p = q;
  *clock = Clock{0, 0, 0, 0, 0};
  scan_clock(q, clock, loose);
  if (clock->fields > 0) {
    *offset = sign * capped_offset(*clock);
  } else if (!daylight) {
    *offset = 0;
    return false;
  } else {
    *offset = std_offset + 3600;
  }
  *p = q + clock->length;
  return true;
}

// One date of change, ",Jn", ",n" or ",Mm.w.d" (the comma optional), with "/time". `second`
// says which of the two: an empty text is the default date of each (the United States'
// rules, M3.2.0 and M11.1.0). False where glibc fails to read it; `*date` then holds what
// glibc has written into its rule by then (the kind, the numbers its sscanf read; the time
// stays as it was).
bool read_date(const char** p, bool second, RuleDate* date, Clock* time, bool* loose) {
  const char* q = *p;
  if (*q == ',') ++q;
  time->fields = 0;
  if (*q == 'J' || is_digit(*q)) {
    const bool julian = *q == 'J';
    date->kind = julian ? RuleDate::Kind::julian_skipping_leap_day : RuleDate::Kind::day_of_year;
    if (julian && !is_digit(*++q)) return false;
    std::uint64_t day = 0;
    for (; is_digit(*q); ++q)
      day = std::min<std::uint64_t>(day * 10 + static_cast<std::uint64_t>(*q - '0'), 1000);
    if (day > 365 || (julian && day == 0)) return false;
    date->day = static_cast<std::uint16_t>(day);
  } else if (*q == 'M') {
    // sscanf(q, "M%hu.%hu.%hu%n", ...), each number stored as it is read.
    date->kind = RuleDate::Kind::month_week_day;
    std::uint16_t* const parts[3] = {&date->month, &date->week, &date->day};
    ++q;
    for (std::uint16_t* part : parts) {
      if (part != &date->month) {
        if (*q != '.') return false;
        ++q;
      }
      if (!scan_unsigned_short(&q, part, loose)) return false;
    }
    if (date->month < 1 || date->month > 12 || date->week < 1 || date->week > 5 || date->day > 6) {
      return false;
    }
  } else if (*q == '\0') {
    date->kind = RuleDate::Kind::month_week_day;
    date->month = second ? 11 : 3;
    date->week = second ? 1 : 2;
    date->day = 0;
  } else {
    return false;
  }
  if (*q != '\0' && *q != '/' && *q != ',') return false;
  if (*q == '/') {
    ++q;
    if (*q == '\0') return false;
    const bool negative = *q == '-';
    q += negative ? 1 : 0;
    *time = Clock{2, 0, 0, 0, 0};
    scan_clock(q, time, loose);
    q += time->length;
    const std::int32_t seconds = time->hours * 3600 + time->minutes * 60 + time->seconds;
    date->time = negative ? -seconds : seconds;
  } else {
    date->time = 7200;
  }
  date->read = true;
  *p = q;
  return true;
}

// The low 32 bits of `value` as a signed number: glibc's int arithmetic where it overflows.
constexpr std::int64_t wrap_to_int32(std::int64_t value) {
  const std::int64_t low = value & 0xffffffff;
  return low >= 0x80000000 ? low - 0x100000000 : low;
}

}  // namespace

RuleDates read_glibc_rule(const char* text, PosixRule* out) {
  PosixRule rule;
  RuleDates dates = RuleDates::given;
  const char* p = text;
  Clock clock{};
  if (read_name(&p, &rule.std_name) &&
      read_offset(&p, false, 0, &rule.std_offset, &clock, nullptr)) {
    if (*p == '\0') {
      rule.dst_name = rule.std_name;
      rule.dst_offset = rule.std_offset;
    } else {
      // Whatever follows, glibc evaluates both dates: those it read, or what it left.
      rule.changes = true;
      if (read_name(&p, &rule.dst_name)) {
        read_offset(&p, true, rule.std_offset, &rule.dst_offset, &clock, nullptr);
        if (*p == '\0' || (p[0] == ',' && p[1] == '\0')) dates = RuleDates::defaulted;
      }
      if (read_date(&p, false, &rule.start, &clock, nullptr)) {
        read_date(&p, true, &rule.end, &clock, nullptr);
      }
    }
  }
  *out = rule;
  return dates;
}

bool reads_outside_glibc_tables(const PosixRule& rule) {
  const auto outside = [](const RuleDate& date) {
    return date.kind == RuleDate::Kind::month_week_day &&
           (date.month == 0 || date.month > 13 || (date.month == 13 && date.week > 1));
  };
  return rule.changes && (outside(rule.start) || outside(rule.end));
}

const char* read_strict_rule(std::string_view text, PosixRule* out) {
  if (text.find('\0') != std::string_view::npos) return "a NUL inside the rule";
  const std::string copy(text);
  const char* p = copy.c_str();
  PosixRule rule;
  Clock clock{};
  bool loose = false;
  if (!read_name(&p, &rule.std_name)) {
    return "the zone's abbreviation needs three letters, or a <...> name";
  }
  const auto offset_of = [&](bool daylight, std::int64_t* offset) -> const char* {
    const bool read = read_offset(&p, daylight, rule.std_offset, offset, &clock, &loose);
    if (loose) return "a sign or white space where the offset's digits belong";
    if (!read || (!daylight && clock.fields == 0)) {
      return "no offset from UTC after the abbreviation";
    }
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
    const bool read = read_date(&p, date == &rule.end, date, &clock, &loose);
    if (loose) return "a sign or white space where a date's digits belong";
    if (!read) return "a date of change out of range";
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
  // glibc passes the year as 1900 + tm_year in an int and counts the days before it in an int:
  // the true count, wrapped to 32 bits (every term of its sum is exact modulo 2^32).
  const std::int64_t year = wrap_to_int32(utc_year);
  std::int64_t t = 0;
  if (year > 1970) t = wrap_to_int32(days_from_civil(year, 1, 1)) * kSecondsPerDay;
  const int leap = civil::leap_flag(year);
  switch (date.kind) {
    case RuleDate::Kind::julian_skipping_leap_day:
      t += (date.day - 1) * kSecondsPerDay;
      if (date.day >= 60 && leap != 0) t += kSecondsPerDay;
      break;
    case RuleDate::Kind::day_of_year:
      t += date.day * kSecondsPerDay;
      break;
    case RuleDate::Kind::month_week_day: {
      // Days before the month and the month's length, as glibc looks them up in its table of
      // days before each month's end: for month 13 the next row's first entry (0) in a common
      // year; where it would read outside the table (month 13 of a leap year, months 0 and
      // 14 on), the month starts the year and has 31 days.
      std::int64_t before = 0;
      std::int64_t length = 31;
      if (date.month >= 1 && date.month <= 12) {
        before = civil::kDaysBeforeMonth[leap][date.month - 1];
        length = civil::month_length(leap, date.month);
      } else if (date.month == 13) {
        before = civil::days_in_year(year);
        if (leap == 0) length = -before;
      }
      t += before * kSecondsPerDay;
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
        if (day + 7 >= length) break;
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
  const auto instant_of = [&](const RuleDate& date, std::int64_t offset) -> std::int64_t {
    if (rule.footer && !date.read && utc_year == 0) return 0;
    return change_instant(date, offset, utc_year);
  };
  const std::int64_t begins = instant_of(rule.start, rule.std_offset);
  const std::int64_t ends = instant_of(rule.end, rule.dst_offset);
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
