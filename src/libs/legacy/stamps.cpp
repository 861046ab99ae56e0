// TPIPE stamps, blackboard times and seconds, the database form and FITS dates. Each reader
// takes its layout's digits directly where that provably equals the libc reading it is
// defined by (sscanf, strtoul, atoi), and falls back to that reading for any other text.
#include "legacy/stamps.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "civil/digits.h"
#include "civil/zone_calendar.h"
#include "legacy/local_time.h"
#include "legacy/time_string.h"

namespace timepkg::stamps {
namespace {

using civil::CivilTime;

// ---- TPIPE stamps ---------------------------------------------------------------------

constexpr std::size_t kBlackboardDigits = 8;

struct StampField {
  std::size_t offset;
  int width;
  int CivilTime::*field;
};

constexpr StampField kStampLayout[] = {
    {0, 4, &CivilTime::year}, {4, 2, &CivilTime::month},   {6, 2, &CivilTime::day},
    {8, 2, &CivilTime::hour}, {10, 2, &CivilTime::minute}, {12, 2, &CivilTime::second},
};

CivilTime sscanf_stamp_by_offset(const char* stamp) {
  CivilTime f;
  const std::size_t length = strnlen(stamp, kStampLength);
  for (const StampField& layout : kStampLayout) {
    if (layout.offset >= length) break;
    (void)std::sscanf(stamp + layout.offset, layout.width == 4 ? "%4d" : "%2d", &(f.*layout.field));
  }
  return f;
}

// ---- Blackboard times -----------------------------------------------------------------

// Up to 16 hex digits followed by a character that cannot continue the number: strtoul
// reads exactly these digits, and their number fits its 64 bits, of which "%x" keeps the
// low 32 (the last 8 digits).
bool read_blackboard_digits(const char* htime, std::uint32_t* out) {
  using digits::hex_digit_value;
  constexpr std::size_t kMostDigits = 16;
  std::uint32_t value = 0;  // the digits before the last 8 shift out
  std::size_t digits = 0;
  for (; digits < kMostDigits; ++digits) {
    const int digit = hex_digit_value(htime[digits]);
    if (digit < 0) break;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  const char next = htime[digits];
  if (!(digits > 0 && hex_digit_value(next) < 0 && next != 'x' && next != 'X')) return false;
  *out = value;
  return true;
}

// glibc's "%x" scans the number as strtoul does (white space, sign, 0x prefix, saturation
// at 2^64 - 1, negation of a '-' value) and keeps its low 32 bits. No number gives 0.
// errno is left as it was.
std::uint32_t strtoul_blackboard(const char* htime) {
  const int saved_errno = errno;
  const unsigned long scanned = std::strtoul(htime, nullptr, 16);
  errno = saved_errno;
  return static_cast<std::uint32_t>(scanned);
}

// ---- Blackboard seconds from text ---------------------------------------------------

// The number that atoi (widened to 64 bits: strtoll) reads from the characters
// [begin, end) of `text`, whose first `length` characters are not NUL; the part of the
// span at or past `length` is not read, and an empty span gives 0. Spans are at most 19
// characters. errno is left as it was.
long long atoi_span(const char* text, std::size_t length, std::size_t begin, std::size_t end) {
  if (end > length) end = length;
  if (begin >= end) return 0;
  constexpr std::size_t kMaxSpan = 19;
  const std::size_t span = end - begin;
  if (span < kMaxSpan) {  // up to 18 digits cannot overflow
    long long value = 0;
    std::size_t i = begin;
    while (i < end && digits::is_digit(text[i]))
      value = value * 10 + (text[i++] - '0');
    if (i == end) return value;
  }
  char field[kMaxSpan + 1] = {};
  std::memcpy(field, text + begin, span < kMaxSpan ? span : kMaxSpan);
  const int saved_errno = errno;
  const long long value = std::strtoll(field, nullptr, 10);
  errno = saved_errno;
  return value;
}

// Reads the fields at [0,4) [5,8) [9,11) [12,14) [15,17), each as atoi reads it; the
// characters between them are separators and never part of a field.
civil::OrdinalTime atoi_time_string_fields(const char* text) {
  const std::size_t length = strnlen(text, 17);
  return {atoi_span(text, length, 0, 4), atoi_span(text, length, 5, 8),
          atoi_span(text, length, 9, 11), atoi_span(text, length, 12, 14),
          atoi_span(text, length, 15, 17)};
}

// When every field is all digits (and so every separator present) the digits are what atoi
// reads.
bool read_time_string_fields_digits(const char* text, civil::OrdinalTime* out) {
  time_string::Digits d;
  if (!time_string::read_ordinal_digits(text, time_string::Separators::any_but_nul, &d)) {
    return false;
  }
  *out = {d.year, d.day_of_year, d.hour, d.minute, d.second};
  return true;
}

using constants::kSecondsPerDay;

// days * 86400 + seconds_of_day, pinned to the time_t range when it does not fit.
std::time_t saturating_seconds(long long days, long long seconds_of_day) {
  long long day_seconds = 0;
  long long total = 0;
  if (__builtin_mul_overflow(days, kSecondsPerDay, &day_seconds) ||
      __builtin_add_overflow(day_seconds, seconds_of_day, &total)) {
    return days < 0 ? LLONG_MIN : LLONG_MAX;
  }
  return total;
}

constexpr std::size_t kDeltaReadLimit = 20;

// A delta text of up to 10 days digits, its colon, and two digits each for hours,
// minutes and seconds (one separator character between them): all of it lies inside the
// 20 characters read and every field is all digits, so this equals the atoi reading.
// False, with `seconds` untouched, for any other text.
bool read_delta_digits(const char* text, std::time_t* seconds) {
  constexpr std::size_t kMaxDaysDigits = 10;
  std::size_t colon = 0;
  long long days = 0;
  while (colon <= kMaxDaysDigits && digits::is_digit(text[colon])) {
    days = days * 10 + (text[colon++] - '0');
  }
  if (colon > kMaxDaysDigits || text[colon] != ':') return false;
  int hours = 0;
  int minutes = 0;
  int secs = 0;
  if (!(digits::read_digits(text + colon + 1, 2, &hours) && text[colon + 3] != '\0' &&
        digits::read_digits(text + colon + 4, 2, &minutes) && text[colon + 6] != '\0' &&
        digits::read_digits(text + colon + 7, 2, &secs))) {
    return false;
  }
  *seconds = days * kSecondsPerDay + civil::seconds_of_clock(hours, minutes, secs);
  return true;
}

// The fields after the first colon within the 20 characters read, each as atoi reads it.
std::time_t atoi_delta_text(const char* text) {
  const std::size_t length = strnlen(text, kDeltaReadLimit);
  const void* colon = std::memchr(text, ':', length);
  if (colon == nullptr) return -1;
  const std::size_t i = static_cast<std::size_t>(static_cast<const char*>(colon) - text);
  const long long days = atoi_span(text, length, 0, i);
  const long long hours = atoi_span(text, length, i + 1, i + 3);
  const long long minutes = atoi_span(text, length, i + 4, i + 6);
  const long long secs = atoi_span(text, length, i + 7, i + 9);
  return saturating_seconds(days, civil::seconds_of_clock(hours, minutes, secs));
}

}  // namespace

CivilTime read_stamp_by_offset(const char* stamp) {
  CivilTime f;
  if (!civil::read_stamp_digits(stamp, &f)) f = sscanf_stamp_by_offset(stamp);
  return f;
}

void write_stamp(std::time_t t, char* stamp) {
  std::int64_t local_seconds = 0;
  if (local::listed_local_seconds(t, &local_seconds) && local_seconds >= civil::kTableFirstSecond &&
      local_seconds < civil::kTableEndSecond) {
    write_table_stamp(local_seconds, stamp);
    return;
  }
  std::tm local;
  if (!local::local_time(t, &local)) {
    stamp[0] = '\0';
    return;
  }
  if (civil::stamp_year_fits_digits(local.tm_year + 1900LL)) {
    write_stamp_digits(civil::civil_of(local), stamp);
    return;
  }
  // Years of other widths: %Y writes them unpadded, and strftime reports 0 when they do
  // not fit, leaving the buffer's contents unspecified.
  if (std::strftime(stamp, kStampBufferSize, "%Y%m%d%H%M%S", &local) == 0) stamp[0] = '\0';
}

std::uint32_t read_blackboard_time(const char* htime) {
  std::uint32_t value;
  if (!read_blackboard_digits(htime, &value)) value = strtoul_blackboard(htime);
  return value;
}

// Writes `t` as "%08lx" renders it (64-bit two's complement), cut to its leading 8 digits,
// and a NUL: 9 bytes.
void write_blackboard_time(std::time_t t, char* htime) {
  const std::uint64_t bits = static_cast<std::uint64_t>(t);
  unsigned digit_count = kBlackboardDigits;
  while (digit_count < 16 && (bits >> (4 * digit_count)) != 0)
    ++digit_count;
  std::uint64_t leading = bits >> (4 * (digit_count - kBlackboardDigits));
  for (std::size_t i = kBlackboardDigits; i-- > 0;) {
    htime[i] = digits::kHexDigits[leading & 0xf];
    leading >>= 4;
  }
  htime[kBlackboardDigits] = '\0';
}

std::time_t seconds_of_time_string(const char* text) {
  civil::OrdinalTime f;
  if (!read_time_string_fields_digits(text, &f)) f = atoi_time_string_fields(text);
  const long long days = civil::days_from_civil(f.year, 1, f.day_of_year);
  return days * kSecondsPerDay + civil::seconds_of_clock(f.hour, f.minute, f.second);
}

std::time_t seconds_of_delta_text(const char* text) {
  std::time_t seconds = 0;
  if (!read_delta_digits(text, &seconds)) seconds = atoi_delta_text(text);
  return seconds;
}

void write_database_form_now(char* timestamp) {
  std::tm local;
  if (!local::local_time(std::time(nullptr), &local)) {
    timestamp[0] = '\0';
    return;
  }
  if (civil::tm_has_four_digit_year(local)) {
    write_database_digits(civil::civil_of(local), timestamp);
    timestamp[kDatabaseFormLength] = '\0';
  } else if (std::strftime(timestamp, 20, "%m/%d/%Y %H:%M:%S", &local) == 0) {
    timestamp[0] = '\0';
  }
}

void write_fits_date(char* s, int year, int month, int day) {
  using digits::within;
  std::tm local_clock;
  const bool clock_known =
      local::local_time(std::time(nullptr), &local_clock) && local_clock.tm_year <= INT_MAX - 1900;
  // The variable matters only while the clock is before 1999 (the environment is long to
  // search).
  const bool new_form =
      !clock_known || local_clock.tm_year >= 99 || std::getenv("ZENU_FITS_NEW_DATE") != nullptr;
  if (year == -1) {
    if (!clock_known) {
      s[0] = '\0';
      return;
    }
    year = local_clock.tm_year + 1900;
    month = local_clock.tm_mon + 1;
    day = local_clock.tm_mday;
  }
  if (new_form && within(year, 0, 9999) && within(month, 0, 99) && within(day, 0, 99)) {
    digits::write_digits(s, 4, static_cast<unsigned>(year));
    s[4] = '-';
    digits::write_digits(s + 5, 2, static_cast<unsigned>(month));
    s[7] = '-';
    digits::write_digits(s + 8, 2, static_cast<unsigned>(day));
    s[10] = '\0';
  } else if (new_form) {
    (void)std::sprintf(s, "%4.4d-%2.2d-%2.2d", year, month, day);
  } else {
    (void)std::sprintf(s, "%2.2d/%2.2d/%2.2d", day, month, year % 100);
  }
}

}  // namespace timepkg::stamps
