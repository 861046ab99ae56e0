// The time string "YYYY.DDD:HH:MM:SS.sss" (UTC): its layout, its reader and writer, the
// span the reader accepts, and Julian seconds from its fields and back.
#ifndef TIMEPKG_TIME_STRING_H
#define TIMEPKG_TIME_STRING_H

#include "digits.h"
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

// The time string the reader takes for `str` in Julian seconds: 0, or 1 (and `jul_secs`
// untouched) when it is not accepted. Reads at most 21 characters.
int read(const char* str, double* jul_secs);

// Julian seconds of fields written in full with digits, exactly as `read` takes their
// text: 0, or 1 (and `jul_secs` untouched) when that text is not accepted.
int julian_seconds_of_digits(const Digits& f, double* jul_secs);

// The fields of the time string `write` writes for `jul_secs`: year 0-9999, day of the
// year 1-367, hour 0-23, minute and second 0-59, thousandths 0-999. False, with `out`
// untouched, when it writes the unprintable text of stars instead.
bool digits_of_julian_seconds(double jul_secs, Digits* out);

// Writes the time string of the fields, every field within its width, and its NUL.
void write_digits(const Digits& f, char* str);

// Writes the time string of `jul_secs` (22 bytes), or "****.***:**:**:**.***" where its
// year has no four digits.
void write(double jul_secs, char* str);

// Writes the time string of the current UTC time: whole seconds (a leap second 60 reads as
// 59), thousandths 0; the text of stars when its year has no four digits.
void write_current(char* str);

// The current time as its time string reads back: whole seconds, and 1 (a failure) past
// the reader's span or for a year without four digits, whose text has none.
int current_julian_seconds(double* jul_secs);

// Seconds since 1980 of Julian seconds, and back.
constexpr double seconds_since_1980(double jul_secs) {
  return jul_secs - constants::kJulianSecs1980;
}
constexpr double julian_seconds_of(double seconds) { return constants::kJulianSecs1980 + seconds; }

}  // namespace timepkg::time_string

#endif  // TIMEPKG_TIME_STRING_H
