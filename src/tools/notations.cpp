// Readers and writers of every notation, over the library's exported functions.
//
// The library's readers are lenient (fields without a number count as 0, out-of-range
// fields carry into the next unit); timeconv is strict: each reader first checks that
// the text has its notation's shape and that every field lies in its range, and only
// then hands it to the library.
#include "notations.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "fixed_point.h"
#include "notation_constants.h"
#include "time_pkg.h"
#include "time_utils_pkg.h"

namespace timeconv {
namespace {

constexpr long long kTicksPerSecond = timepkg::constants::kQuadTicksPerSecond;
constexpr long long kTicksPerMillisecond = kTicksPerSecond / 1000;
constexpr long long kQuadOffset = timepkg::constants::kQuadOffset;
constexpr long long kQuadOffsetSeconds = kQuadOffset / kTicksPerSecond;  // 3506698350
constexpr long long kQuadOffsetTicks = kQuadOffset % kTicksPerSecond;    // 351730
// The whole Unix seconds whose quadword, with any fraction, fits 64 bits.
constexpr long long kFirstQuadSecond = -925843902034;
constexpr long long kLastQuadSecond = 918830505334;
constexpr double kJulianSecs1970 = timepkg::constants::kJulianSecs1970;
// Julian Date 2299160.5 (1582-10-15 00:00:00 UTC) in seconds. The core writes earlier
// days in the Julian calendar, which the month/day functions do not follow.
constexpr double kJulianSecsGregorianStart = 198647467200.0;

static_assert(sizeof(long long) == 2 * sizeof(int), "a quadword is passed as two ints");

const char kOutsideQuadSpan[] = "outside the span of a VMS quadword (years -27369 to 31086)";
const char kOutsideCoreSpan[] = "outside the span 1911.347:20:45:52 to 2048.019:03:14:07 UTC";
const char kOutsideYears[] = "its year lies outside 0000-9999";
const char kOutsideFourDigitYears[] = "its year lies outside 1000-9999";
const char kBeforeGregorian[] = "calendar dates start at 1582-10-15 (Gregorian calendar)";
const char kSkippedLocalTime[] = "no such local time (a clock change skips it)";
const char kNowOnly[] = "written for the current time only";

// ---- text ----

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool is_alnum(char c) { return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

template <typename Predicate>
bool all_of(std::string_view text, Predicate predicate) {
  return std::all_of(text.begin(), text.end(), predicate);
}

// 'd' in `pattern` stands for a decimal digit, every other character for itself.
bool matches_pattern(std::string_view text, std::string_view pattern) {
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (pattern[i] == 'd' ? !is_digit(text[i]) : text[i] != pattern[i]) return false;
  }
  return true;
}

// The value of the `count` digits at `text` (already checked to be digits).
int digits_value(const char* text, std::size_t count) {
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Copies `text` with a NUL into `out` (kValueSize bytes); false when it does not fit.
bool copy_text(std::string_view text, char* out) {
  if (text.size() >= kValueSize) return false;
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  return true;
}

// Copies the library's text into `value` (kValueSize bytes) and returns its length.
std::size_t copy_value(const char* text, char* value) {
  std::size_t length = 0;
  for (; length + 1 < kValueSize && text[length] != '\0'; ++length) {
    value[length] = text[length];
  }
  value[length] = '\0';
  return length;
}

// ---- calendar checks (Gregorian rule, month table of the library) ----

using timepkg::constants::leap_flag;
int days_in_year(int year) { return 365 + leap_flag(year); }
int days_in_month(int year, int month) {
  const int leap = leap_flag(year);
  const int next = month == 12 ? days_in_year(year) : imonth[leap][month];
  return next - imonth[leap][month - 1];
}

const char* check_day_of_year(int year, int day) {
  if (day < 1 || day > days_in_year(year))
    return "day of the year must be 001-365 (366 in a leap year)";
  return nullptr;
}

const char* check_date(int year, int month, int day) {
  if (month < 1 || month > 12) return "month must be 01-12";
  if (day < 1 || day > days_in_month(year, month)) return "day of the month out of range";
  return nullptr;
}

const char* check_clock(int hour, int minute, int second) {
  if (hour > 23) return "hour must be 00-23";
  if (minute > 59) return "minute must be 00-59";
  if (second > 59) return "second must be 00-59";
  return nullptr;
}

// ---- instants ----

// Floor Unix seconds and the ticks within that second.
struct SplitTime {
  long long seconds;
  long long ticks;  // [0, kTicksPerSecond)
};

SplitTime split(long long quad) {
  long long seconds = quad / kTicksPerSecond;
  long long ticks = quad % kTicksPerSecond;
  if (ticks < 0) {
    ticks += kTicksPerSecond;
    seconds -= 1;
  }
  seconds -= kQuadOffsetSeconds;
  ticks -= kQuadOffsetTicks;
  if (ticks < 0) {
    ticks += kTicksPerSecond;
    seconds -= 1;
  }
  return {seconds, ticks};
}

// `seconds` within [kFirstQuadSecond, kLastQuadSecond], `ticks` within [0, 10^7).
long long quad_of(long long seconds, long long ticks) {
  return (seconds + kQuadOffsetSeconds) * kTicksPerSecond + (ticks + kQuadOffsetTicks);
}

Instant instant_of_quad(long long quad) {
  const SplitTime t = split(quad);
  const double unix_seconds =
      static_cast<double>(t.seconds) + static_cast<double>(t.ticks) / kTicksPerSecond;
  return {quad, kJulianSecs1970 + unix_seconds, false};
}

const char* instant_of_unix(long long seconds, long long ticks, Instant* out) {
  if (seconds < kFirstQuadSecond || seconds > kLastQuadSecond) return kOutsideQuadSpan;
  *out = instant_of_quad(quad_of(seconds, ticks));
  return nullptr;
}

// Keeps the Julian seconds as given; the quadword is rounded to `resolution` ticks, the
// precision of the notation they were read from.
const char* instant_of_jul(double jul_secs, long long resolution, Instant* out) {
  if (!std::isfinite(jul_secs)) return kOutsideQuadSpan;
  const double unix_seconds = jul_secs - kJulianSecs1970;
  const double whole = std::floor(unix_seconds);
  if (!(whole >= static_cast<double>(kFirstQuadSecond) &&
        whole <= static_cast<double>(kLastQuadSecond))) {
    return kOutsideQuadSpan;
  }
  long long seconds = static_cast<long long>(whole);
  const long long units_per_second = kTicksPerSecond / resolution;  // resolution divides it
  const double units = (unix_seconds - whole) * static_cast<double>(units_per_second);
  long long ticks = std::llround(units) * resolution;
  if (ticks >= kTicksPerSecond) {
    ticks -= kTicksPerSecond;
    seconds += 1;
    if (seconds > kLastQuadSecond) return kOutsideQuadSpan;
  }
  *out = {quad_of(seconds, ticks), jul_secs, false};
  return nullptr;
}

// The instant cut to its whole second (the second at or before it).
long long whole_second_quad(const Instant& instant) {
  return quad_of(split(instant.quad).seconds, 0);
}

double whole_second_jul(const Instant& instant) {
  return kJulianSecs1970 + static_cast<double>(split(instant.quad).seconds);
}

// The library takes a quadword as a pointer to 8 bytes of two ints.
struct QuadWords {
  int words[2];
  explicit QuadWords(long long quad) { std::memcpy(words, &quad, sizeof words); }
  QuadWords() : words{0, 0} {}
  long long value() const {
    long long quad;
    std::memcpy(&quad, words, sizeof quad);
    return quad;
  }
};

// ---- time strings ----

constexpr std::size_t kTimeStringLength = timepkg::constants::kTimeStringLength;
constexpr char kTimeStringPattern[] = "dddd.ddd:dd:dd:dd.ddd";
using timepkg::constants::kTimeStringTemplate;

// Checks a time string, whole or shortened after one of its fields ("2005.123",
// "2005.123:14", ".2" for tenths), and writes it completed from the template into `full`
// (22 bytes).
const char* complete_time_string(std::string_view text, char* full) {
  if (text.size() > kTimeStringLength) return "longer than a time string YYYY.DDD:HH:MM:SS.sss";
  unsigned mismatches = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char expected = kTimeStringPattern[i];
    mismatches |= expected == 'd' ? !is_digit(text[i]) : text[i] != expected;
  }
  if (mismatches != 0) return "expected a time string YYYY.DDD:HH:MM:SS.sss";
  switch (text.size()) {
    case 4:
    case 8:
    case 11:
    case 14:
    case 17:
    case 19:
    case 20:
    case 21:
      break;
    default:
      return "a shortened time string ends after a whole field (2005.123, 2005.123:14, ...)";
  }
  std::memcpy(full, kTimeStringTemplate, sizeof kTimeStringTemplate);
  std::memcpy(full, text.data(), text.size());
  const int day = digits_value(full + 5, 3);
  const int hour = digits_value(full + 9, 2);
  const int minute = digits_value(full + 12, 2);
  const int second = digits_value(full + 15, 2);
  const int millis = digits_value(full + 18, 3);
  if (day < 1 || day > 366) return "day of the year must be 001-366";
  if (hour > 24) return "hour must be 00-24";
  if (minute > 59) return "minute must be 00-59";
  if (second > 60 || (second == 60 && millis > 0)) return "seconds must be 00.000-60.000";
  return nullptr;
}

const char* instant_of_utc_time_string(char* full, long long resolution, Instant* out) {
  double jul_secs;
  if (time_str_2_jul(full, &jul_secs) != 0) return kOutsideCoreSpan;
  return instant_of_jul(jul_secs, resolution, out);
}

const char* read_time_string(std::string_view text, Instant* out) {
  char full[kTimeStringLength + 1];
  if (const char* reason = complete_time_string(text, full)) return reason;
  return instant_of_utc_time_string(full, kTicksPerMillisecond, out);
}

const char* write_time_string(const Instant& instant, char* value) {
  double jul_secs = instant.jul_secs;
  time_jul_2_str(&jul_secs, value);
  return value[0] == '*' ? kOutsideYears : nullptr;
}

// ---- numbers ----

// A plain decimal number: an optional sign, digits, an optional point and fraction.
const char* read_decimal(std::string_view text, double* number) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t first_digit = i;
  while (i < text.size() && is_digit(text[i]))
    ++i;
  std::size_t digits = i - first_digit;
  if (i < text.size() && text[i] == '.') {
    const std::size_t first_decimal = ++i;
    while (i < text.size() && is_digit(text[i]))
      ++i;
    digits += i - first_decimal;
  }
  if (digits == 0 || i != text.size()) return "expected a decimal number";
  const char* first = text.data() + (text[0] == '+' ? 1 : 0);
  const auto result = std::from_chars(first, text.data() + text.size(), *number);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
    return "number out of range";
  }
  return nullptr;
}

const char* write_fixed(double number, int decimals, char* value) {
  return format_fixed(number, decimals, value, kValueSize) > 0 ? nullptr : "too wide to write";
}

const char* read_julian(std::string_view text, Instant* out) {
  double jul_secs;
  if (const char* reason = read_decimal(text, &jul_secs)) return reason;
  return instant_of_jul(jul_secs, 1, out);
}

const char* write_julian(const Instant& instant, char* value) {
  return write_fixed(instant.jul_secs, 3, value);
}

const char* read_since_1980(std::string_view text, Instant* out) {
  double seconds;
  if (const char* reason = read_decimal(text, &seconds)) return reason;
  double jul_secs;
  time_dbl_2_jul(&seconds, &jul_secs);
  return instant_of_jul(jul_secs, 1, out);
}

const char* write_since_1980(const Instant& instant, char* value) {
  double jul_secs = instant.jul_secs;
  double seconds;
  time_jul_2_dbl(&jul_secs, &seconds);
  return write_fixed(seconds, 3, value);
}

// Unix seconds are read exactly to the tick: whole seconds and 7 decimals, an eighth
// rounding the seventh (halves up, away from zero).
const char* read_unix(std::string_view text, Instant* out) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) ++i;
  long long seconds = 0;
  std::size_t digits = 0;
  for (; i < text.size() && is_digit(text[i]); ++i, ++digits) {
    if (seconds > kLastQuadSecond) return kOutsideQuadSpan;
    seconds = seconds * 10 + (text[i] - '0');
  }
  long long ticks = 0;
  if (i < text.size() && text[i] == '.') {
    long long scale = kTicksPerSecond;
    int decimals = 0;
    for (++i; i < text.size() && is_digit(text[i]); ++i, ++digits) {
      const int digit = text[i] - '0';
      ++decimals;
      if (decimals <= 7) {
        scale /= 10;
        ticks += digit * scale;
      } else if (decimals == 8 && digit >= 5) {
        ticks += 1;
      }
    }
  }
  if (digits == 0 || i != text.size()) return "expected a decimal number";
  if (ticks == kTicksPerSecond) {
    ticks = 0;
    seconds += 1;
  }
  if (negative) {
    seconds = ticks > 0 ? -seconds - 1 : -seconds;
    ticks = ticks > 0 ? kTicksPerSecond - ticks : 0;
  }
  return instant_of_unix(seconds, ticks, out);
}

// Unix seconds with milliseconds, rounded to the nearest, halves up.
const char* write_unix(const Instant& instant, char* value) {
  SplitTime t = split(instant.quad);
  long long millis = (t.ticks + kTicksPerMillisecond / 2) / kTicksPerMillisecond;
  if (millis == 1000) {
    millis = 0;
    t.seconds += 1;
  }
  char* p = value;
  if (t.seconds < 0 && millis > 0) {  // -2.250 is second -3 and 750 ms
    *p++ = '-';
    t.seconds = -(t.seconds + 1);
    millis = 1000 - millis;
  }
  p += format_integer(t.seconds, p, kValueSize - 4 - static_cast<std::size_t>(p - value));
  p[0] = '.';
  p[1] = static_cast<char>('0' + millis / 100);
  p[2] = static_cast<char>('0' + millis / 10 % 10);
  p[3] = static_cast<char>('0' + millis % 10);
  p[4] = '\0';
  return nullptr;
}

const char* read_julian_date(std::string_view text, Instant* out) {
  double julian_date;
  if (const char* reason = read_decimal(text, &julian_date)) return reason;
  return instant_of_jul(julian_date * 86400.0, 1, out);
}

const char* write_julian_date(const Instant& instant, char* value) {
  return write_fixed(instant.jul_secs / 86400.0, 9, value);
}

// ---- quadwords and blackboard times ----

const char* read_quad(std::string_view text, Instant* out) {
  const std::size_t sign = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (text.size() == sign || !all_of(text.substr(sign), is_digit)) {
    return "expected the decimal digits of a quadword";
  }
  const char* first = text[0] == '+' ? text.data() + 1 : text.data();
  long long quad;
  const auto result = std::from_chars(first, text.data() + text.size(), quad);
  if (result.ec != std::errc()) return "outside the 64-bit range of a quadword";
  *out = instant_of_quad(quad);
  return nullptr;
}

const char* write_quad(const Instant& instant, char* value) {
  format_integer(instant.quad, value, kValueSize);
  return nullptr;
}

constexpr long long kLastBlackboardSecond = 0xffffffffLL;

const char* read_blackboard(std::string_view text, Instant* out) {
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
  }
  if (text.size() != 8 || !all_of(text, is_hex_digit)) {
    return "expected 8 hexadecimal digits (with or without 0x)";
  }
  long long seconds = 0;
  for (char c : text) {
    const int digit = is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
    seconds = seconds * 16 + digit;
  }
  return instant_of_unix(seconds, 0, out);
}

const char* write_blackboard(const Instant& instant, char* value) {
  const long long seconds = split(instant.quad).seconds;
  if (seconds < 0 || seconds > kLastBlackboardSecond) {
    return "blackboard times span 1970-01-01 00:00:00 to 2106-02-07 06:28:15 UTC";
  }
  static const char kHexDigits[] = "0123456789abcdef";
  for (int i = 0; i < 8; ++i)
    value[i] = kHexDigits[(seconds >> (28 - 4 * i)) & 0xf];
  value[8] = '\0';
  return nullptr;
}

// ---- recognition by shape ----

bool looks_like_time_string(std::string_view text) {
  return text.size() >= 8 && all_of(text.substr(0, 4), is_digit) && text[4] == '.' &&
         (text.size() == 8 || text[8] == ':');
}
bool starts_with_year_and(std::string_view text, char separator) {
  return text.size() > 5 && all_of(text.substr(0, 4), is_digit) && text[4] == separator;
}
bool is_word_of_length(std::string_view text, std::size_t length) {
  return text.size() == length && is_digit(text[0]) && all_of(text, is_alnum);
}
bool looks_like_quad(std::string_view text) { return is_word_of_length(text, 17); }
bool looks_like_blackboard(std::string_view text) {
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return true;
  return text.size() == 8 && all_of(text, is_hex_digit);
}

bool looks_like_number(std::string_view text) {
  std::size_t digits = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (is_digit(c)) {
      ++digits;
    } else if (!(c == '.' || c == 'e' || c == 'E' ||
                 ((c == '+' || c == '-') &&
                  (i == 0 || text[i - 1] == 'e' || text[i - 1] == 'E')))) {
      return false;
    }
  }
  return digits > 0;
}

// ---- the calendar area: MJD, compact and colon strings, dates, weekdays ----

const char* read_mjd(std::string_view text, Instant* out) {
  double mjd;
  if (const char* reason = read_decimal(text, &mjd)) return reason;
  double jul_secs;
  TIME_mjd_2_jul(mjd, &jul_secs);
  return instant_of_jul(jul_secs, 1, out);
}

const char* write_mjd(const Instant& instant, char* value) {
  double mjd;
  TIME_jul_2_mjd(instant.jul_secs, &mjd);
  return write_fixed(mjd, 9, value);
}

bool looks_like_compact(std::string_view text) { return is_word_of_length(text, 13); }

const char* read_compact(std::string_view text, Instant* out) {
  if (!matches_pattern(text, "ddddddddddddd")) return "expected 13 digits YYYYDDDHHMMSS";
  const char* p = text.data();
  const int year = digits_value(p, 4);
  if (const char* reason = check_day_of_year(year, digits_value(p + 4, 3))) return reason;
  if (const char* reason =
          check_clock(digits_value(p + 7, 2), digits_value(p + 9, 2), digits_value(p + 11, 2))) {
    return reason;
  }
  char compact[kValueSize];
  copy_text(text, compact);
  time_str_type full;
  TIME_YYYYDDDHHMMSS_2_str(compact, full);
  return instant_of_utc_time_string(full, kTicksPerSecond, out);
}

const char* write_compact(const Instant& instant, char* value) {
  if (TIME_jul_2_YYYYDDDHHMMSS(instant.jul_secs, value) != 1) return kOutsideYears;
  if (!matches_pattern(value, "ddddddddddddd")) return kOutsideFourDigitYears;
  return nullptr;
}

bool looks_like_colon_form(std::string_view text) { return starts_with_year_and(text, ':'); }

// The colon form is the time string cut to the second, with ':' after the year.
const char* read_colon_form(std::string_view text, Instant* out) {
  if (!matches_pattern(text, "dddd:ddd:dd:dd:dd")) return "expected YYYY:DDD:HH:MM:SS";
  const char* p = text.data();
  if (const char* reason = check_day_of_year(digits_value(p, 4), digits_value(p + 5, 3))) {
    return reason;
  }
  if (const char* reason =
          check_clock(digits_value(p + 9, 2), digits_value(p + 12, 2), digits_value(p + 15, 2))) {
    return reason;
  }
  char full[kTimeStringLength + 1];
  std::memcpy(full, p, 17);
  std::memcpy(full + 17, ".000", 5);
  full[4] = '.';
  return instant_of_utc_time_string(full, kTicksPerSecond, out);
}

const char* write_colon_form(const Instant& instant, char* value) {
  double mjd;
  TIME_jul_2_mjd(whole_second_jul(instant), &mjd);
  TIME_mjd_2_pemo(mjd, value);
  return value[0] == '*' ? kOutsideYears : nullptr;
}

// The time string of the instant's whole second, for the calendar-date forms.
const char* date_time_string(const Instant& instant, char* full) {
  double jul_secs = whole_second_jul(instant);
  if (jul_secs < kJulianSecsGregorianStart) return kBeforeGregorian;
  time_jul_2_str(&jul_secs, full);
  return full[0] == '*' ? kOutsideYears : nullptr;
}

const char* instant_of_date(int year, int month, int day, Instant* out) {
  if (const char* reason = check_date(year, month, day)) return reason;
  char date[36];  // room for any three ints
  (void)std::snprintf(date, sizeof date, "%04d%02d%02d", year, month, day);
  double jul_secs = std::nan("");
  TIME_mmdd_2_jul(date, &jul_secs);
  if (std::isnan(jul_secs)) return "outside the span 1911-12-14 to 2048-01-19";
  return instant_of_jul(jul_secs, kTicksPerSecond, out);
}

// Eight decimal digits are both a compact date and a blackboard time; eight characters
// with a letter beyond f can only be a mistyped date.
bool looks_like_compact_date(std::string_view text) {
  return is_word_of_length(text, 8) && (all_of(text, is_digit) || !all_of(text, is_hex_digit));
}

const char* read_compact_date(std::string_view text, Instant* out) {
  if (!matches_pattern(text, "dddddddd")) return "expected 8 digits YYYYMMDD";
  const char* p = text.data();
  return instant_of_date(digits_value(p, 4), digits_value(p + 4, 2), digits_value(p + 6, 2), out);
}

const char* write_compact_date(const Instant& instant, char* value) {
  time_str_type full;
  if (const char* reason = date_time_string(instant, full)) return reason;
  TIME_str_2_mmdd(full, value);
  return nullptr;
}

bool looks_like_slash_date(std::string_view text) { return starts_with_year_and(text, '/'); }

const char* read_slash_date(std::string_view text, Instant* out) {
  if (!matches_pattern(text, "dddd/dd/dd")) return "expected YYYY/MM/DD";
  const char* p = text.data();
  return instant_of_date(digits_value(p, 4), digits_value(p + 5, 2), digits_value(p + 8, 2), out);
}

// Any int year and day fit the slash date's 30 bytes.
constexpr std::size_t kSlashDateSize = 30;

void slash_date_of_time_string(const char* full, char* value, std::size_t size) {
  (void)std::snprintf(value, size, "%s",
                      TIME_day2month(digits_value(full, 4), digits_value(full + 5, 3)));
}

const char* write_slash_date(const Instant& instant, char* value) {
  time_str_type full;
  if (const char* reason = date_time_string(instant, full)) return reason;
  slash_date_of_time_string(full, value, kValueSize);
  return nullptr;
}

// The weekday of the instant's UTC date, 0 = Sunday.
const char* weekday_of(const Instant& instant, int* weekday) {
  time_str_type full;
  if (const char* reason = date_time_string(instant, full)) return reason;
  char date[kValueSize];
  TIME_str_2_mmdd(full, date);
  double midnight = 0.0;
  *weekday = TIME_mmdd_2_jul(date, &midnight);
  return nullptr;
}

const char* write_weekday(const Instant& instant, char* value) {
  static const char* const kNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
  int weekday;
  if (const char* reason = weekday_of(instant, &weekday)) return reason;
  if (weekday < 0 || weekday > 6) return "no weekday";
  copy_value(kNames[weekday], value);
  return nullptr;
}

const char* write_week(const Instant& instant, char* value) {
  int weekday;
  if (const char* reason = weekday_of(instant, &weekday)) return reason;
  double monday, sunday;
  if (TIME_jul_2_week(whole_second_jul(instant), weekday, &monday, &sunday) != 1) {
    return "no weekday";
  }
  time_str_type first, last;
  time_jul_2_str(&monday, first);
  time_jul_2_str(&sunday, last);
  if (first[0] == '*' || last[0] == '*') return kOutsideYears;
  char first_date[kSlashDateSize], last_date[kSlashDateSize];
  slash_date_of_time_string(first, first_date, sizeof first_date);
  slash_date_of_time_string(last, last_date, sizeof last_date);
  (void)std::snprintf(value, kValueSize, "%s to %s", first_date, last_date);
  return nullptr;
}

// ---- the stamps area: TPIPE stamps and the database form ----

bool looks_like_stamp(std::string_view text) { return is_word_of_length(text, 14); }

const char* read_stamp(std::string_view text, Instant* out) {
  if (!matches_pattern(text, "dddddddddddddd")) return "expected 14 digits YYYYMMDDHHMMSS";
  const char* p = text.data();
  const int year = digits_value(p, 4);
  if (year < 1000) return "year must be 1000-9999";
  if (const char* reason = check_date(year, digits_value(p + 4, 2), digits_value(p + 6, 2))) {
    return reason;
  }
  if (const char* reason =
          check_clock(digits_value(p + 8, 2), digits_value(p + 10, 2), digits_value(p + 12, 2))) {
    return reason;
  }
  char stamp[kValueSize];
  copy_text(text, stamp);
  time_t seconds = TPIPE_to_time_t(stamp);
  if (std::strcmp(TPIPE_from_time_t(&seconds), stamp) != 0) return kSkippedLocalTime;
  return instant_of_unix(seconds, 0, out);
}

const char* write_stamp(const Instant& instant, char* value) {
  time_t seconds = static_cast<time_t>(split(instant.quad).seconds);
  const std::size_t length = copy_value(TPIPE_from_time_t(&seconds), value);
  const bool is_stamp = matches_pattern(std::string_view(value, length), "dddddddddddddd");
  return is_stamp ? nullptr : "its local year lies outside 1000-9999";
}

const char* write_database_form(const Instant& instant, char* value) {
  if (!instant.is_now) return kNowOnly;
  TIME_now_DBform(value);
  return value[0] == '\0' ? "the clock has no local date" : nullptr;
}

// ---- the VMS area: time vectors, local time strings ----

constexpr int kVectorSize = 7;

const char* local_vector(long long quad, short* tvec) {
  QuadWords words(quad);
  if (TIME_unix_quad2tvec(tvec, words.words) != 0) return "the clock cannot be read";
  return nullptr;
}

bool looks_like_vector(std::string_view text) {
  return !text.empty() && text.find(',') != std::string_view::npos &&
         (is_digit(text[0]) || text[0] == '-');
}

// The 7 comma-separated numbers of a time vector, blanks allowed around each.
bool parse_vector(std::string_view text, short* tvec) {
  std::size_t i = 0;
  for (int k = 0; k < kVectorSize; ++k) {
    while (i < text.size() && text[i] == ' ')
      ++i;
    const std::size_t start = i;
    if (i < text.size() && text[i] == '-') ++i;
    const std::size_t digits_start = i;
    while (i < text.size() && is_digit(text[i]))
      ++i;
    if (i == digits_start || i - digits_start > 5) return false;
    int element = 0;
    std::from_chars(text.data() + start, text.data() + i, element);
    if (element < SHRT_MIN || element > SHRT_MAX) return false;
    tvec[k] = static_cast<short>(element);
    while (i < text.size() && text[i] == ' ')
      ++i;
    if (k + 1 < kVectorSize) {
      if (i >= text.size() || text[i] != ',') return false;
      ++i;
    }
  }
  return i == text.size();
}

const char* read_vector(std::string_view text, Instant* out) {
  short tvec[kVectorSize];
  if (!parse_vector(text, tvec)) {
    return "expected a time vector of 7 numbers: year,month,day,hour,minute,second,0";
  }
  const int year = tvec[0];
  if (year < 1000 || year > 9999) return "year must be 1000-9999";
  if (const char* reason = check_date(year, tvec[1], tvec[2])) return reason;
  if (tvec[3] < 0 || tvec[4] < 0 || tvec[5] < 0) {
    return "hour, minute and second must not be negative";
  }
  if (const char* reason = check_clock(tvec[3], tvec[4], tvec[5])) return reason;
  if (tvec[6] != 0) return "the fraction element of a time vector is always 0";
  QuadWords words;
  TIME_unix_tvec2quad(tvec, words.words);
  short back[kVectorSize];
  if (const char* reason = local_vector(words.value(), back)) return reason;
  if (std::memcmp(back, tvec, 6 * sizeof(short)) != 0) return kSkippedLocalTime;
  *out = instant_of_quad(words.value());
  return nullptr;
}

const char* write_vector(const Instant& instant, char* value) {
  short tvec[kVectorSize];
  if (const char* reason = local_vector(whole_second_quad(instant), tvec)) return reason;
  (void)std::snprintf(value, kValueSize, "%d,%d,%d,%d,%d,%d,%d", tvec[0], tvec[1], tvec[2], tvec[3],
                      tvec[4], tvec[5], tvec[6]);
  return nullptr;
}

// The local time string of a whole-second quadword.
const char* local_time_string(long long quad, char* full) {
  QuadWords words(quad);
  const char* text = TIME_quad2tzabe_c(words.words);
  if (text == nullptr) return "the clock cannot be read";
  if (!matches_pattern(text, kTimeStringPattern)) return "its local year lies outside 0000-9999";
  std::memcpy(full, text, kTimeStringLength + 1);
  return nullptr;
}

// A carry (hour 24, second 60, day 366 of a common year) names the next unit's start,
// so the local time read back differs from the text by design.
bool has_carry_field(const char* full) {
  return digits_value(full + 9, 2) == 24 || digits_value(full + 15, 2) == 60 ||
         digits_value(full + 5, 3) > days_in_year(digits_value(full, 4));
}

// Local time strings are read within the span of the core's (UTC) time strings.
const char* read_local_time_string(std::string_view text, Instant* out) {
  char full[kTimeStringLength + 1];
  if (const char* reason = complete_time_string(text, full)) return reason;
  double jul_secs;
  if (time_str_2_jul(full, &jul_secs) != 0) return kOutsideCoreSpan;
  QuadWords words;
  TIME_tzabe2quad_c(full, words.words);
  if (!has_carry_field(full)) {
    char back[kTimeStringLength + 1];
    if (const char* reason = local_time_string(words.value(), back)) return reason;
    if (std::memcmp(back, full, 17) != 0) return kSkippedLocalTime;
  }
  *out = instant_of_quad(words.value() + digits_value(full + 18, 3) * kTicksPerMillisecond);
  return nullptr;
}

// Rounded to the millisecond, as the UTC time string is.
const char* write_local_time_string(const Instant& instant, char* value) {
  SplitTime t = split(instant.quad);
  long long millis = (t.ticks + kTicksPerMillisecond / 2) / kTicksPerMillisecond;
  if (millis == 1000) {
    millis = 0;
    t.seconds += 1;
  }
  if (t.seconds > kLastQuadSecond) return kOutsideQuadSpan;
  if (const char* reason = local_time_string(quad_of(t.seconds, 0), value)) return reason;
  (void)std::snprintf(value + 18, kValueSize - 18, "%03lld", millis);
  return nullptr;
}

const char* write_fits_date(const Instant& instant, char* value) {
  short tvec[kVectorSize];
  if (const char* reason = local_vector(whole_second_quad(instant), tvec)) return reason;
  if (tvec[0] < 0 || tvec[0] > 9999) return kOutsideYears;
  TIME_fits_date(value, tvec[0], tvec[1], tvec[2]);
  return nullptr;
}

const char* write_local_compact(const Instant& instant, char* value) {
  if (!instant.is_now) return kNowOnly;
  TIME_get_YYYYDDDHHMMSS_c(value);
  return value[0] == '\0' ? "the clock has no local date" : nullptr;
}

// ---- the table ----

const Notation kNotations[] = {
    {"timestring", "time string", Zone::kUtc, "YYYY.DDD:HH:MM:SS.sss, or cut after a field",
     "2005.123:14:05:09.250", read_time_string, write_time_string, looks_like_time_string, false},
    {"julian", "Julian seconds", Zone::kNone, "Julian Date x 86400", "211981889109.25", read_julian,
     write_julian, nullptr, false},
    {"since1980", "seconds since 1980", Zone::kNone, "seconds since 1980-01-01 00:00:00 UTC",
     "799596309.25", read_since_1980, write_since_1980, nullptr, false},
    {"unix", "Unix seconds", Zone::kNone, "seconds since 1970-01-01 00:00:00 UTC", "1115129109.25",
     read_unix, write_unix, nullptr, false},
    {"mjd", "Modified Julian Date", Zone::kNone, "Julian Date - 2400000.5", "53493.58691262",
     read_mjd, write_mjd, nullptr, false},
    {"jd", "Julian Date", Zone::kNone, "days since 1 January 4713 BC 12:00 UTC", "2453494.08691262",
     read_julian_date, write_julian_date, nullptr, false},
    {"compact", "compact string", Zone::kUtc, "YYYYDDDHHMMSS, 13 digits, rounded to the second",
     "2005123140509", read_compact, write_compact, looks_like_compact, false},
    {"colon", "colon form", Zone::kUtc, "YYYY:DDD:HH:MM:SS", "2005:123:14:05:09", read_colon_form,
     write_colon_form, looks_like_colon_form, false},
    {"yyyymmdd", "compact date", Zone::kUtc, "YYYYMMDD, 8 digits", "20050503", read_compact_date,
     write_compact_date, looks_like_compact_date, false},
    {"slash", "slash date", Zone::kUtc, "YYYY/MM/DD", "2005/05/03", read_slash_date,
     write_slash_date, looks_like_slash_date, false},
    {"weekday", "weekday", Zone::kUtc, "weekday of the date", "Tuesday", nullptr, write_weekday,
     nullptr, false},
    {"week", "week, Monday to Sunday", Zone::kUtc, "YYYY/MM/DD to YYYY/MM/DD",
     "2005/05/02 to 2005/05/08", nullptr, write_week, nullptr, false},
    {"localstring", "time string", Zone::kLocal, "YYYY.DDD:HH:MM:SS.sss", "2005.123:16:05:09.250",
     read_local_time_string, write_local_time_string, nullptr, false},
    {"tpipe", "TPIPE stamp", Zone::kLocal, "YYYYMMDDHHMMSS, 14 digits", "20050503160509",
     read_stamp, write_stamp, looks_like_stamp, false},
    {"tvec", "time vector", Zone::kLocal, "year,month,day,hour,minute,second,0",
     "2005,5,3,16,5,9,0", read_vector, write_vector, looks_like_vector, false},
    {"fits", "FITS date", Zone::kLocal, "YYYY-MM-DD (DD/MM/YY before 1999)", "2005-05-03", nullptr,
     write_fits_date, nullptr, false},
    {"localcompact", "compact string", Zone::kLocal, "YYYYDDDHHMMSS of now", "2005123160509",
     nullptr, write_local_compact, nullptr, true},
    {"db", "database form", Zone::kLocal, "MM/DD/YYYY HH:MM:SS of now", "05/03/2005 16:05:09",
     nullptr, write_database_form, nullptr, true},
    {"bb", "blackboard time", Zone::kNone, "8 hexadecimal digits of Unix seconds", "42778515",
     read_blackboard, write_blackboard, looks_like_blackboard, false},
    {"quad", "VMS quadword", Zone::kNone, "100 ns ticks, 17 digits", "46218274592851730", read_quad,
     write_quad, looks_like_quad, false},
};

}  // namespace

const Notation* notations_begin() { return kNotations; }
const Notation* notations_end() { return kNotations + sizeof kNotations / sizeof kNotations[0]; }

const Notation* find_notation(std::string_view name) {
  for (const Notation* n = notations_begin(); n != notations_end(); ++n) {
    if (name == n->name) return n;
  }
  return nullptr;
}

const Notation* time_string_notation(bool local) {
  const Notation* local_form = find_notation("localstring");
  return local && local_form != nullptr ? local_form : find_notation("timestring");
}

namespace {

// "a bare number needs --from julian, since1980, ..." with the numeric notations built in.
const char* bare_number_reason() {
  static char reason[160];
  if (reason[0] == '\0') {
    std::size_t used = static_cast<std::size_t>(
        std::snprintf(reason, sizeof reason, "a bare number needs --from"));
    const char* separator = " ";
    for (const Notation* n = notations_begin(); n != notations_end(); ++n) {
      if (n->read == nullptr || n->looks_like != nullptr || n->zone != Zone::kNone) continue;
      const int written =
          std::snprintf(reason + used, sizeof reason - used, "%s%s", separator, n->name);
      if (written < 0 || static_cast<std::size_t>(written) >= sizeof reason - used) break;
      used += static_cast<std::size_t>(written);
      separator = ", ";
    }
  }
  return reason;
}

}  // namespace

Recognition recognise(std::string_view text, bool local) {
  Recognition result{{nullptr, nullptr}, 0, nullptr, false};
  for (const Notation* n = notations_begin(); n != notations_end() && result.count < 2; ++n) {
    if (n->looks_like != nullptr && n->looks_like(text)) {
      result.candidates[result.count++] =
          n->looks_like == looks_like_time_string ? time_string_notation(local) : n;
    }
  }
  if (result.count == 0) {
    if (looks_like_number(text)) {
      result.needs_from = true;
      result.reason = bare_number_reason();
    } else {
      result.reason = "not a notation timeconv knows (see timeconv --list)";
    }
  }
  return result;
}

bool is_now(std::string_view text) { return text == "now"; }

const char* read_now(Instant* out) {
  QuadWords words;
  if (TIME_unixquad(words.words) != 0) return "the clock cannot be read";
  *out = instant_of_quad(words.value());
  out->is_now = true;
  return nullptr;
}

// ---- durations ----

namespace {

// D:HH:MM:SS or HH:MM:SS with an optional fraction; `two_digit` when hours, minutes and
// seconds have two digits each, `day_chars` the length of the day text (0 without).
struct DeltaShape {
  bool has_days;
  bool two_digit;
  std::size_t day_chars;
};

const char kExpected[] = "expected a delta time D:HH:MM:SS or HH:MM:SS";

const char* check_delta(std::string_view text, DeltaShape* shape) {
  std::size_t colons = 0;
  for (char c : text)
    colons += c == ':' ? 1 : 0;
  if (colons != 2 && colons != 3) return kExpected;
  std::size_t i = 0;
  shape->has_days = colons == 3;
  shape->day_chars = 0;
  if (shape->has_days) {
    if (text[i] == '-') ++i;
    const std::size_t digits_start = i;
    while (i < text.size() && is_digit(text[i]))
      ++i;
    if (i == digits_start || i >= text.size() || text[i] != ':') return kExpected;
    shape->day_chars = i;
    ++i;
  }
  int fields[3];
  shape->two_digit = true;
  for (int f = 0; f < 3; ++f) {
    const std::size_t start = i;
    while (i < text.size() && is_digit(text[i]) && i - start < 2)
      ++i;
    if (i == start) return kExpected;
    shape->two_digit = shape->two_digit && i - start == 2;
    fields[f] = digits_value(text.data() + start, i - start);
    if (f < 2) {
      if (i >= text.size() || text[i] != ':') return kExpected;
      ++i;
    }
  }
  if (i < text.size()) {
    if (text[i] != '.' || !all_of(text.substr(i + 1), is_digit)) return kExpected;
  }
  return check_clock(fields[0], fields[1], fields[2]);
}

}  // namespace

const char* read_vms_delta(std::string_view text, long long* seconds) {
  DeltaShape shape;
  if (const char* reason = check_delta(text, &shape)) return reason;
  char copy[kValueSize];
  if (!copy_text(text, copy)) return "too long for a delta time";
  time_t length;
  // The shape is checked, so only the day count can be refused.
  if (TIME_vms_delta_2_time_t(copy, &length) != 0) return "day count outside the int range";
  *seconds = static_cast<long long>(length);
  return nullptr;
}

const char* read_blackboard_delta(std::string_view text, long long* seconds) {
  DeltaShape shape;
  if (const char* reason = check_delta(text, &shape)) return reason;
  if (!shape.has_days || !shape.two_digit) return "a blackboard delta text is days:HH:MM:SS";
  if (shape.day_chars > 10) return "more than 10 characters of days";
  char copy[kValueSize];
  if (!copy_text(text, copy)) return "too long for a delta text";
  *seconds = static_cast<long long>(TIME_tdelta_to_BB_int(copy));
  return nullptr;
}

namespace {
const char* local_zone_name = "system zone";
}  // namespace

void set_local_zone_name(const char* zone_name) { local_zone_name = zone_name; }

void describe_local_zone(const Instant& instant, char* out, std::size_t size) {
  const std::time_t seconds = static_cast<std::time_t>(split(instant.quad).seconds);
  char abbreviation[32] = "";
  std::tm local;
  tzset();
  if (localtime_r(&seconds, &local) != nullptr) {
    (void)std::strftime(abbreviation, sizeof abbreviation, "%Z", &local);
  }
  if (abbreviation[0] == '\0' || std::strcmp(local_zone_name, abbreviation) == 0) {
    (void)std::snprintf(out, size, "%s", local_zone_name);
  } else {
    (void)std::snprintf(out, size, "%s %s", local_zone_name, abbreviation);
  }
}

}  // namespace timeconv
