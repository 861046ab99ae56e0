// Pipeline (TPIPE) stamps, blackboard times and seconds, display and FITS dates.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "time_internal.h"
#include "time_utils_pkg.h"

namespace timepkg {
namespace stamps_detail {
namespace {

// ---- TPIPE stamps ---------------------------------------------------------------------

constexpr std::size_t kStampLength = 14;
constexpr std::size_t kStampBufferSize = 15;
constexpr std::size_t kBlackboardDigits = 8;

// The six fields of a TPIPE stamp as they are read, before the year and month offsets.
struct StampFields {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

struct StampField {
  std::size_t offset;
  int width;
  int StampFields::*field;
};

constexpr StampField kStampLayout[] = {
    {0, 4, &StampFields::year},   {4, 2, &StampFields::month},   {6, 2, &StampFields::day},
    {8, 2, &StampFields::hour},   {10, 2, &StampFields::minute}, {12, 2, &StampFields::second},
};

// A stamp whose first 14 characters are digits: every "%4d"/"%2d" conversion then takes
// exactly its own digits, whether the fields are scanned in one chain or one by one, so
// this reading equals both scanf readings. False, with `fields` untouched, otherwise.
bool read_stamp_digits(const char* stamp, StampFields* fields) {
  StampFields f;
  for (const StampField& layout : kStampLayout) {
    if (!read_digits(stamp + layout.offset, layout.width, &(f.*layout.field))) return false;
  }
  *fields = f;
  return true;
}

// One scan through the stamp: the first field in which no number starts ends it.
StampFields read_stamp_chained(const char* stamp) {
  StampFields f;
  if (!read_stamp_digits(stamp, &f)) {
    std::sscanf(stamp, "%4d%2d%2d%2d%2d%2d", &f.year, &f.month, &f.day, &f.hour, &f.minute,
                &f.second);
  }
  return f;
}

// Each field scanned on its own at its fixed offset; offsets past the stamp's NUL are
// never touched and leave their field 0.
StampFields read_stamp_by_offset(const char* stamp) {
  StampFields f;
  if (read_stamp_digits(stamp, &f)) return f;
  const std::size_t length = strnlen(stamp, kStampLength);
  for (const StampField& layout : kStampLayout) {
    if (layout.offset >= length) break;
    std::sscanf(stamp + layout.offset, layout.width == 4 ? "%4d" : "%2d", &(f.*layout.field));
  }
  return f;
}

// Local time of the fields through mktime, daylight-saving time decided by the zone rules.
std::time_t stamp_fields_to_time(const StampFields& f) {
  std::tm local{};
  local.tm_isdst = -1;
  local.tm_year = f.year - 1900;
  local.tm_mon = f.month - 1;
  local.tm_mday = f.day;
  local.tm_hour = f.hour;
  local.tm_min = f.minute;
  local.tm_sec = f.second;
  return std::mktime(&local);
}

// Writes the local-time TPIPE stamp of `t` into `stamp` (15 bytes); the empty string when
// `t` has no local time or its year's text does not fit.
void write_tpipe_stamp(std::time_t t, char* stamp) {
  std::tm local;
  if (!timepkg::local_time(t, &local)) {
    stamp[0] = '\0';
    return;
  }
  const long long year = local.tm_year + 1900LL;
  if (year >= 1000 && year <= 9999) {
    timepkg::write_digits(stamp, 4, static_cast<unsigned>(year));
    timepkg::write_digits(stamp + 4, 2, static_cast<unsigned>(local.tm_mon + 1));
    timepkg::write_digits(stamp + 6, 2, static_cast<unsigned>(local.tm_mday));
    timepkg::write_digits(stamp + 8, 2, static_cast<unsigned>(local.tm_hour));
    timepkg::write_digits(stamp + 10, 2, static_cast<unsigned>(local.tm_min));
    timepkg::write_digits(stamp + 12, 2, static_cast<unsigned>(local.tm_sec));
    stamp[kStampLength] = '\0';
    return;
  }
  // Years of other widths: %Y writes them unpadded, and strftime reports 0 when they do
  // not fit, leaving the buffer's contents unspecified.
  if (std::strftime(stamp, kStampBufferSize, "%Y%m%d%H%M%S", &local) == 0) stamp[0] = '\0';
}

// ---- Blackboard times -----------------------------------------------------------------

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value that sscanf's "%x" stores into a 32-bit unsigned: glibc scans the number as
// strtoul does (white space, sign, 0x prefix, saturation at 2^64 - 1, negation of a
// '-' value) and keeps its low 32 bits. No number gives 0. errno is left as it was.
std::uint32_t read_blackboard_time(const char* htime) {
  std::uint32_t value = 0;
  std::size_t digits = 0;
  for (; digits < kBlackboardDigits; ++digits) {
    const int digit = hex_digit_value(htime[digits]);
    if (digit < 0) break;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  const char next = htime[digits];
  if (digits > 0 && hex_digit_value(next) < 0 && next != 'x' && next != 'X') return value;
  const int saved_errno = errno;
  const unsigned long scanned = std::strtoul(htime, nullptr, 16);
  errno = saved_errno;
  return static_cast<std::uint32_t>(scanned);
}

// Writes `t` as "%08lx" renders it (64-bit two's complement), cut to its leading 8 digits,
// and a NUL: 9 bytes.
void write_blackboard_time(std::time_t t, char* htime) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  const std::uint64_t bits = static_cast<std::uint64_t>(t);
  unsigned digit_count = kBlackboardDigits;
  while (digit_count < 16 && (bits >> (4 * digit_count)) != 0) ++digit_count;
  std::uint64_t leading = bits >> (4 * (digit_count - kBlackboardDigits));
  for (std::size_t i = kBlackboardDigits; i-- > 0;) {
    htime[i] = kHexDigits[leading & 0xf];
    leading >>= 4;
  }
  htime[kBlackboardDigits] = '\0';
}

// ---- Blackboard seconds from text ---------------------------------------------------

// The number that atoi (widened to 64 bits: strtoll) reads from the characters
// [begin, end) of `text`, whose first `length` characters are not NUL; the part of the
// span at or past `length` is not read, and an empty span gives 0. Spans are at most 19
// characters. errno is left as it was.
long long read_number_span(const char* text, std::size_t length, std::size_t begin,
                           std::size_t end) {
  if (end > length) end = length;
  if (begin >= end) return 0;
  constexpr std::size_t kMaxSpan = 19;
  const std::size_t span = end - begin;
  if (span < kMaxSpan) {  // up to 18 digits cannot overflow
    long long value = 0;
    std::size_t i = begin;
    while (i < end && timepkg::is_digit(text[i])) value = value * 10 + (text[i++] - '0');
    if (i == end) return value;
  }
  char field[kMaxSpan + 1] = {};
  std::memcpy(field, text + begin, span < kMaxSpan ? span : kMaxSpan);
  const int saved_errno = errno;
  const long long value = std::strtoll(field, nullptr, 10);
  errno = saved_errno;
  return value;
}

// The fields of a time string "YYYY.DDD:HH:MM:SS" that blackboard seconds are formed of.
struct TimeStringFields {
  long long year = 0;
  long long day_of_year = 0;
  long long hour = 0;
  long long minute = 0;
  long long second = 0;
};

// Reads the fields at [0,4) [5,8) [9,11) [12,14) [15,17), each as atoi reads it; the
// characters between them are separators and never part of a field. When every field is
// all digits (and so every separator present) the digits are taken directly.
TimeStringFields read_time_string_fields(const char* text) {
  int year = 0;
  int day_of_year = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  if (timepkg::read_digits(text, 4, &year) && text[4] != '\0' &&
      timepkg::read_digits(text + 5, 3, &day_of_year) && text[8] != '\0' &&
      timepkg::read_digits(text + 9, 2, &hour) && text[11] != '\0' &&
      timepkg::read_digits(text + 12, 2, &minute) && text[14] != '\0' &&
      timepkg::read_digits(text + 15, 2, &second)) {
    return {year, day_of_year, hour, minute, second};
  }
  const std::size_t length = strnlen(text, 17);
  return {read_number_span(text, length, 0, 4), read_number_span(text, length, 5, 8),
          read_number_span(text, length, 9, 11), read_number_span(text, length, 12, 14),
          read_number_span(text, length, 15, 17)};
}

constexpr long long kSecondsPerDay = 86400;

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
  while (colon <= kMaxDaysDigits && timepkg::is_digit(text[colon])) {
    days = days * 10 + (text[colon++] - '0');
  }
  if (colon > kMaxDaysDigits || text[colon] != ':') return false;
  int hours = 0;
  int minutes = 0;
  int secs = 0;
  if (!(timepkg::read_digits(text + colon + 1, 2, &hours) && text[colon + 3] != '\0' &&
        timepkg::read_digits(text + colon + 4, 2, &minutes) && text[colon + 6] != '\0' &&
        timepkg::read_digits(text + colon + 7, 2, &secs))) {
    return false;
  }
  *seconds = days * kSecondsPerDay + hours * 3600 + minutes * 60 + secs;
  return true;
}

}  // namespace
}  // namespace stamps_detail
}  // namespace timepkg

namespace stamps = timepkg::stamps_detail;  // this section's helpers

char* TPIPE_from_time_t(time_t* t) {
  thread_local char buffer[stamps::kStampBufferSize] = {};
  stamps::write_tpipe_stamp(t != nullptr ? *t : std::time(nullptr), buffer);
  return buffer;
}

time_t TPIPE_to_time_t(char* tpipe) {
  if (tpipe == nullptr) return std::time(nullptr);
  return stamps::stamp_fields_to_time(stamps::read_stamp_chained(tpipe));
}

void TIME_bb_to_tpipe(char* htime, char* timestamp) {
  const auto seconds = static_cast<std::time_t>(stamps::read_blackboard_time(htime));
  stamps::write_tpipe_stamp(seconds, timestamp);
}

void TIME_tpipe_to_bb(char* timestamp, char* htime) {
  const std::time_t now =
      timestamp != nullptr ? stamps::stamp_fields_to_time(stamps::read_stamp_by_offset(timestamp))
                           : std::time(nullptr);
  stamps::write_blackboard_time(now, htime);
}

void TIME_BB_char(char* timestamp) { stamps::write_blackboard_time(std::time(nullptr), timestamp); }

time_t TIME_tzabe_to_BB_int(char* start_time) {
  const stamps::TimeStringFields f = stamps::read_time_string_fields(start_time);
  const long long days = timepkg::days_from_civil(f.year, 1, f.day_of_year);
  return days * stamps::kSecondsPerDay + f.hour * 3600 + f.minute * 60 + f.second;
}

time_t TIME_tdelta_to_BB_int(char* delta_time) {
  std::time_t seconds = 0;
  if (stamps::read_delta_digits(delta_time, &seconds)) return seconds;
  const std::size_t length = strnlen(delta_time, stamps::kDeltaReadLimit);
  const void* colon = std::memchr(delta_time, ':', length);
  if (colon == nullptr) return -1;
  const std::size_t i = static_cast<std::size_t>(static_cast<const char*>(colon) - delta_time);
  const long long days = stamps::read_number_span(delta_time, length, 0, i);
  const long long hours = stamps::read_number_span(delta_time, length, i + 1, i + 3);
  const long long minutes = stamps::read_number_span(delta_time, length, i + 4, i + 6);
  const long long secs = stamps::read_number_span(delta_time, length, i + 7, i + 9);
  return stamps::saturating_seconds(days, hours * 3600 + minutes * 60 + secs);
}

void TIME_now_DBform(char* timestamp) {
  std::tm local;
  if (!timepkg::local_time(std::time(nullptr), &local) ||
      std::strftime(timestamp, 20, "%m/%d/%Y %H:%M:%S", &local) == 0) {
    timestamp[0] = '\0';
  }
}

void TIME_fits_date(char* s, int year, int month, int day) {
  std::tm local_clock;
  const bool clock_known = timepkg::local_time(std::time(nullptr), &local_clock) &&
                           local_clock.tm_year <= INT_MAX - 1900;
  const bool variable_set = std::getenv("ZENU_FITS_NEW_DATE") != nullptr;
  const bool new_form = variable_set || !clock_known || local_clock.tm_year >= 99;
  if (year == -1) {
    if (!clock_known) {
      s[0] = '\0';
      return;
    }
    year = local_clock.tm_year + 1900;
    month = local_clock.tm_mon + 1;
    day = local_clock.tm_mday;
  }
  if (new_form) {
    std::sprintf(s, "%4.4d-%2.2d-%2.2d", year, month, day);
  } else {
    std::sprintf(s, "%2.2d/%2.2d/%2.2d", day, month, year % 100);
  }
}
