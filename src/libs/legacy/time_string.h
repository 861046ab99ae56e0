// The time string "YYYY.DDD:HH:MM:SS.sss" (UTC): its layout, its reader and writer, the
// span the reader accepts, and Julian seconds from its fields and back.
#ifndef TIMEPKG_TIME_STRING_H
#define TIMEPKG_TIME_STRING_H

#include <cstdint>
#include <cstring>

#include "civil/civil.h"
#include "civil/digits.h"
#include "notation_constants.h"

namespace timepkg::time_string {

// The fields of a time string written with digits: year 0-9999, day of the year, hour,
// minute, second, thousandths.
struct Digits {
  int year = 0;
  int day_of_year = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millis = 0;
};

// The separators of "YYYY.DDD:HH:MM:SS": exactly '.', ':', ':', ':', or any character but a
// NUL (readers that cut the fields apart by position only).
enum class Separators { exact, any_but_nul };

namespace detail {
constexpr bool separator_fits(char c, char expected, Separators rule) {
  return rule == Separators::exact ? c == expected : c != '\0';
}
}  // namespace detail

// Reads the five fields of "YYYY.DDD:HH:MM:SS" at positions 0, 5, 9, 12 and 15, character by
// character, so that it stops at the first one that does not fit (a NUL included) and never
// reads past it; `millis` is set to 0. False, with `out` untouched, otherwise.
inline bool read_ordinal_digits(const char* text, Separators rule, Digits* out) {
  using detail::separator_fits;
  using digits::read_digits;
  Digits f;
  if (!(read_digits(text, 4, &f.year) && separator_fits(text[4], '.', rule) &&
        read_digits(text + 5, 3, &f.day_of_year) && separator_fits(text[8], ':', rule) &&
        read_digits(text + 9, 2, &f.hour) && separator_fits(text[11], ':', rule) &&
        read_digits(text + 12, 2, &f.minute) && separator_fits(text[14], ':', rule) &&
        read_digits(text + 15, 2, &f.second))) {
    return false;
  }
  *out = f;
  return true;
}

// Reads "YYYY.DDD:HH:MM:SS.sss" written in full with digits and its five separators in
// place; characters after the 21st are not read. False, with `out` untouched, otherwise.
inline bool read_time_string_digits(const char* text, Digits* out) {
  Digits f;
  if (!(read_ordinal_digits(text, Separators::exact, &f) && text[17] == '.' &&
        digits::read_digits(text + 18, 3, &f.millis))) {
    return false;
  }
  *out = f;
  return true;
}

// The same as read_time_string_digits for a text of which at least 21 bytes may be read
// (a string_view of that size): the one reader of a fully written time string by words,
// for the legacy layouts and the interface alike. Its digits and separators are matched
// as three words, [0, 8), [8, 16) and [13, 21), without a branch per character, and its
// fields taken from them as digit pairs.
inline constexpr digits::WordPattern kHeadPattern = digits::word_pattern("dddd.ddd:dd:dd:d");
inline constexpr digits::WordPattern kTailPattern = digits::word_pattern("d:dd.ddd");
inline bool read_full_time_string_digits(const char* text, Digits* out) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "byte i of a word is bits 8i-8i+7");
  using digits::byte_at;
  using digits::digit_pairs_of;
  using digits::word_fits;
  std::uint64_t words[3];  // "YYYY.DDD", ":HH:MM:S", "M:SS.sss"
  std::memcpy(&words[0], text, 8);
  std::memcpy(&words[1], text + 8, 8);
  std::memcpy(&words[2], text + 13, 8);
  // The three tests combined without a branch each.
  const bool head = word_fits(words[0], kHeadPattern.digit_lanes[0], kHeadPattern.literals[0]);
  const bool clock_fits =
      word_fits(words[1], kHeadPattern.digit_lanes[1], kHeadPattern.literals[1]);
  const bool tail = word_fits(words[2], kTailPattern.digit_lanes[0], kTailPattern.literals[0]);
  if (!(head & clock_fits & tail)) return false;
  const std::uint64_t date = digit_pairs_of(words[0]);
  const std::uint64_t clock = digit_pairs_of(words[1]);
  const std::uint64_t seconds = digit_pairs_of(words[2]);
  out->year = 100 * byte_at(date, 0) + byte_at(date, 2);
  out->day_of_year = 10 * byte_at(date, 5) + (byte_at(words[0], 7) & 0xf);
  out->hour = byte_at(clock, 1);
  out->minute = byte_at(clock, 4);
  out->second = byte_at(seconds, 2);
  out->millis = 10 * byte_at(seconds, 5) + (byte_at(words[2], 7) & 0xf);
  return true;
}

// ---- the reader's span and its arithmetic for digit fields ----

// The digits of a fully written time string as one number, YYYYDDDHHMMSSsss: for such
// texts the byte-wise order of the texts is the order of these numbers.
constexpr long long digit_key(const Digits& f) {
  return ((((f.year * 1000LL + f.day_of_year) * 100 + f.hour) * 100 + f.minute) * 100 + f.second) *
             1000 +
         f.millis;
}

// The digits of a constant time string, at compile time.
constexpr Digits constant_digits(const char (&text)[22]) {
  const auto value = [&text](int offset, int width) {
    int v = 0;
    for (int i = offset; i < offset + width; ++i)
      v = v * 10 + (text[i] - '0');
    return v;
  };
  return {value(0, 4), value(5, 3), value(9, 2), value(12, 2), value(15, 2), value(18, 3)};
}
constexpr Digits kLowestDigits = constant_digits(constants::kLowestTimeString);
constexpr Digits kHighestDigits = constant_digits(constants::kHighestTimeString);
constexpr long long kLowestKey = digit_key(kLowestDigits);
constexpr long long kHighestKey = digit_key(kHighestDigits);
constexpr int kFirstYear = kLowestDigits.year, kLastYear = kHighestDigits.year;
static_assert(kFirstYear == 1911 && kLastYear == 2048 && kLowestKey == 1911347204552000 &&
                  kHighestKey == 2048019031407000,
              "the span of the reader is that of an int count of seconds since 1980");

// The span of the reader for a fully written digit text; only the two end years need more
// than the year to decide.
inline bool within_span(const Digits& f) {
  if (f.year > kFirstYear && f.year < kLastYear) return true;
  const long long key = digit_key(f);
  return key >= kLowestKey && key <= kHighestKey;
}

// Julian Day Number plus 0.5 (Meeus' N, the Julian Date of 00:00 plus 1524.5) of 1 January
// of the years the parser accepts. Meeus' calendar formula with the Gregorian correction
// gives the proleptic Gregorian Julian Date, and within a year N grows by one a day (day
// 366 of a common year included), so N = table[year] + day_of_year - 1.
struct JanuaryFirstTable {
  int n[kLastYear - kFirstYear + 1];
  constexpr JanuaryFirstTable() : n() {
    // Julian Date of 1970-01-01 00:00 is 2440587.5; plus 1524.5.
    for (int y = kFirstYear; y <= kLastYear; ++y) {
      n[y - kFirstYear] = static_cast<int>(civil::days_from_civil(y, 1, 1)) + 2442112;
    }
  }
};
inline constexpr JanuaryFirstTable kJanuaryFirst;

// The same bounds, the same ranges and the same double as the general reader, as every
// partial sum of the general formula is an integer below 2^53. False, `jul_secs`
// untouched, for fields the reader refuses.
inline bool julian_seconds_of_digits(const Digits& f, double* jul_secs) {
  const int thousandths = f.second * 1000 + f.millis;
  if (!within_span(f) || f.day_of_year < 1 || f.day_of_year > 366 || f.hour > 24 || f.minute > 59 ||
      thousandths > 60000) {
    return false;
  }
  const long long n = kJanuaryFirst.n[f.year - kFirstYear] + f.day_of_year - 1;
  // (n - 1524.5) x 86400 + 3600 hour + 60 minute, all exact.
  const long long whole = (n * 2 - 3049) * 43200 + civil::seconds_of_clock(f.hour, f.minute, 0);
  *jul_secs = static_cast<double>(whole) + thousandths / 1000.0;
  return true;
}

// The general reader, for every text: completed by position from the template, compared
// with the span byte by byte, separators tested, fields read by position or, when they
// hold anything but digits, by strtol and strtod. Out of line, so that the common case
// stays a short leaf.
bool read_completed_text(const char* str, double* jul_secs);

// The time string the reader takes for `str` in Julian seconds: true, or false (and
// `jul_secs` untouched) when it is not accepted. Reads at most 21 characters.
inline bool read(const char* str, double* jul_secs) {
  Digits f;
  // Expected: the general reader's call then stays off the common path, which saves no
  // registers for it.
  if (__builtin_expect(read_time_string_digits(str, &f), true)) {
    return julian_seconds_of_digits(f, jul_secs);
  }
  return read_completed_text(str, jul_secs);
}

// The fields of the time string `write` writes for `jul_secs`: year 0-9999, day of the
// year 1-367, hour 0-23, minute and second 0-59, thousandths 0-999. False, with `out`
// untouched, when it writes the unprintable text of stars instead.
bool digits_of_julian_seconds(double jul_secs, Digits* out);

// Writes the time string of the fields, every field within its width, and its NUL: the one
// writer of the layout, for the legacy functions and the interface alike. Field by field,
// which keeps the chains of dependent steps shorter than composing words of 8 bytes.
inline void write_digits(const Digits& f, char* str) {
  using digits::write_digits;
  write_digits(str, 4, static_cast<unsigned>(f.year));
  str[4] = '.';
  write_digits(str + 5, 3, static_cast<unsigned>(f.day_of_year));
  str[8] = ':';
  write_digits(str + 9, 2, static_cast<unsigned>(f.hour));
  str[11] = ':';
  write_digits(str + 12, 2, static_cast<unsigned>(f.minute));
  str[14] = ':';
  write_digits(str + 15, 2, static_cast<unsigned>(f.second));
  str[17] = '.';
  write_digits(str + 18, 3, static_cast<unsigned>(f.millis));
  str[21] = '\0';
}

// Writes the time string of `jul_secs` (22 bytes), or "****.***:**:**:**.***" where its
// year has no four digits.
void write(double jul_secs, char* str);

// Writes the time string of the current UTC time: whole seconds (a leap second 60 reads as
// 59), thousandths 0; the text of stars when its year has no four digits.
void write_current(char* str);

// The current time as its time string reads back: whole seconds; false past the reader's
// span or for a year without four digits, whose text has none.
bool current_julian_seconds(double* jul_secs);

// Seconds since 1980 of Julian seconds, and back.
constexpr double seconds_since_1980(double jul_secs) {
  return jul_secs - constants::kJulianSecs1980;
}
constexpr double julian_seconds_of(double seconds) { return constants::kJulianSecs1980 + seconds; }

}  // namespace timepkg::time_string

#endif  // TIMEPKG_TIME_STRING_H
