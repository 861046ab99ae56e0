// What the readers and writers of the C++ interface (timepkg.hpp) share: writing into a
// text, the instant's arithmetic (ticks, days, the spans), the calendar fields of an
// instant, and the errors every notation can give.
#ifndef TIMEPKG_API_SUPPORT_H
#define TIMEPKG_API_SUPPORT_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "civil/civil.h"
#include "civil/days.h"
#include "civil/digits.h"
#include "civil/year_tables.h"
#include "notation_constants.h"
#include "timepkg.hpp"

namespace timepkg::detail {

// The library's access to a text's characters: it writes them in place.
struct text_access {
  static char* data(text& t) { return t.data_; }
  // Ends the text after `size` characters (at most text::capacity).
  static void set_size(text& t, std::size_t size) {
    t.data_[size] = '\0';
    t.size_ = static_cast<unsigned char>(size);
  }
};

// The library's access to a result's parts, so that a text is written where the caller
// receives it. Why in place: a copy of data just stored in narrow pieces (a text written
// byte by byte, fields stored one by one) reads it back with wide loads that the processor
// cannot serve from its pending stores, and each such load waits until the stores are done
// (a store-forwarding stall). So a writer builds its result in one named variable returned
// by its only return statement, which the compiler places in the caller's storage, and a
// reader's inputs are built where it reads them. The writers below refer to this note.
struct result_access {
  template <class T>
  static T& value(result<T>& r) {
    return r.value_;
  }
  template <class T>
  static void set_error(result<T>& r, const error& e) {
    r.error_ = e;
  }
};

}  // namespace timepkg::detail

namespace timepkg::api {

using detail::result_access;
using detail::text_access;

// ---- the instant's arithmetic ----------------------------------------------------------

constexpr std::int64_t kTicksPerSecond = constants::kQuadTicksPerSecond;
constexpr std::int64_t kTicksPerMilli = kTicksPerSecond / 1000;
constexpr std::int64_t kSecondsPerDay = constants::kSecondsPerDay;
constexpr std::int64_t kTicksPerDay = kSecondsPerDay * kTicksPerSecond;

// The span every reader gives: the instants that have a quadword as well.
constexpr std::int64_t kFirstTicks = INT64_MIN;
constexpr std::int64_t kLastTicks = INT64_MAX - constants::kQuadOffset;

constexpr bool within_span(std::int64_t count) { return count <= kLastTicks; }

constexpr instant instant_of(std::int64_t count) { return instant(timepkg::ticks(count)); }
constexpr std::int64_t ticks_of(instant t) { return t.time_since_epoch().count(); }

// The first day of the Gregorian calendar, 1582-10-15, in days since 1970-01-01. The legacy
// writers give earlier days in the Julian calendar; the notations they share with this
// interface start here.
constexpr long long kGregorianStartDays = civil::days_from_civil(1582, 10, 15);
static_assert(kGregorianStartDays == -141427, "1582-10-15 is JD 2299160.5");

// The instants whose seconds since 1980 fit an int: the span of the legacy time string
// reader, 1911.347:20:45:52 to 2048.019:03:14:07.
constexpr std::int64_t kUnixSeconds1980 = constants::kUnixSeconds1980;
constexpr std::int64_t kLegacyFirstTicks = (kUnixSeconds1980 + INT32_MIN) * kTicksPerSecond;
constexpr std::int64_t kLegacyLastTicks = (kUnixSeconds1980 + INT32_MAX) * kTicksPerSecond;

// A count split into whole units (rounded down) and the rest, [0, unit), without forming a
// product that could leave the int64 range.
struct Split {
  std::int64_t units;
  std::int64_t rest;
};
constexpr Split floor_split(std::int64_t count, std::int64_t unit) {
  const std::int64_t rest = count % unit;
  return rest < 0 ? Split{count / unit - 1, rest + unit} : Split{count / unit, rest};
}

// `count` rounded to a multiple of `unit`, halves up (to the later instant); false when that
// multiple lies beyond the int64 range.
constexpr bool round_ticks(std::int64_t count, std::int64_t unit, std::int64_t* out) {
  const std::int64_t rest = floor_split(count, unit).rest;
  if (rest < unit - unit / 2) return !__builtin_sub_overflow(count, rest, out);
  return !__builtin_add_overflow(count, unit - rest, out);
}

// The calendar fields of an instant (proleptic Gregorian, UTC or already shifted to local
// time), and the day count they came from.
struct Fields {
  long long days = 0;  // since 1970-01-01
  long long year = 0;
  int day_of_year = 0;  // 1 = 1 January
  int month = 0;        // 1..12
  int day = 0;          // of the month
  int hour = 0;
  int minute = 0;
  int second = 0;
  std::int64_t fraction = 0;  // ticks within the second, [0, 10^7)
};

// Every day of the span lies within the narrow form of the day count.
static_assert(INT64_MAX / kTicksPerDay <= civil::kNarrowLast &&
                  INT64_MIN / kTicksPerDay - 1 >= -civil::kNarrowShift,
              "every day of the span within the narrow form");

// All the calendar fields of a count of ticks.
__attribute__((always_inline)) constexpr Fields fields_of(std::int64_t count) {
  Fields f;
  const Split day = floor_split(count, kTicksPerDay);
  f.days = day.units;
  const std::int64_t of_day = day.rest;  // [0, kTicksPerDay)
  const civil::ClockTime clock = civil::clock_of(
      static_cast<std::uint32_t>(static_cast<std::uint64_t>(of_day) / kTicksPerSecond));
  f.fraction = static_cast<std::int64_t>(static_cast<std::uint64_t>(of_day) % kTicksPerSecond);
  f.hour = static_cast<int>(clock.hour);
  f.minute = static_cast<int>(clock.minute);
  f.second = static_cast<int>(clock.second);
  const civil::CivilDay date = civil::civil_of_days_near(f.days);
  f.year = date.year;
  f.month = date.month;
  f.day = date.day;
  f.day_of_year = date.day_of_year + 1;
  return f;
}

static_assert(fields_of(0).year == 1970 && fields_of(0).day_of_year == 1 &&
                  fields_of(-kTicksPerDay).day_of_year == 365 &&
                  fields_of(-719468 * kTicksPerDay).day_of_year == 61 &&
                  fields_of(-719469 * kTicksPerDay).day_of_year == 60 &&
                  fields_of(11016 * kTicksPerDay).day_of_year == 60 &&
                  fields_of(11017 * kTicksPerDay).day_of_year == 61,
              "day 60 of 2000 is 29 February; 0000-03-01 is day 61 of a leap year");

// Ticks of a date by day of the year and a time of day, all in their ranges or carrying as
// plain sums do (hour 24 is the next day's 00). Years of four digits cannot overflow it.
constexpr std::int64_t ticks_of_ordinal(long long year, int day_of_year, int hour, int minute,
                                        int second) {
  const long long days = civil::days_from_civil(year, 1, day_of_year);
  return (days * kSecondsPerDay + civil::seconds_of_clock(hour, minute, second)) * kTicksPerSecond;
}

// The same for years 0 to 9999, whose January 1 counts in unsigned arithmetic.
constexpr std::int64_t ticks_of_four_digit_ordinal(int year, int day_of_year, int hour, int minute,
                                                   int second) {
  const long long days =
      civil::days_before_four_digit_year(static_cast<unsigned>(year)) + day_of_year - 1;
  return (days * kSecondsPerDay + civil::seconds_of_clock(hour, minute, second)) * kTicksPerSecond;
}

using civil::days_in_month;
using civil::days_in_year;

// ---- text -------------------------------------------------------------------------------

// 'd' in `pattern` stands for a decimal digit, every other character for itself.
constexpr bool matches(std::string_view text, std::string_view pattern) {
  if (text.size() != pattern.size()) return false;
  bool fits = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    fits &= pattern[i] == 'd' ? digits::is_digit(text[i]) : text[i] == pattern[i];
  }
  return fits;
}

using digits::byte_at;
using digits::digit_pairs_of;
using digits::word_fits;
using digits::word_pattern;
using digits::WordPattern;

// matches() with the pattern as words, eight bytes at a time. Reads no byte past the text.
inline bool matches(std::string_view text, const WordPattern& pattern) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first byte in the lowest");
  if (text.size() != pattern.size) return false;
  bool fits = true;
  for (std::size_t w = 0; 8 * w < pattern.size; ++w) {
    const std::size_t bytes = std::min<std::size_t>(8, pattern.size - 8 * w);
    std::uint64_t word = 0;
    if (bytes == 8) {
      std::memcpy(&word, text.data() + 8 * w, 8);
    } else {
      for (std::size_t b = 0; b < bytes; ++b)
        word |= std::uint64_t{static_cast<unsigned char>(text[8 * w + b])} << (8 * b);
    }
    fits &= word_fits(word, pattern.digit_lanes[w], pattern.literals[w]);
  }
  return fits;
}

// The value of `width` digits at `p` (already checked to be digits).
constexpr int digits_at(const char* p, int width) {
  int value = 0;
  for (int i = 0; i < width; ++i)
    value = value * 10 + (p[i] - '0');
  return value;
}

// Writes `size` characters of `chars` as the whole text.
inline text text_of(const char* chars, std::size_t size) {
  text t;
  std::memcpy(text_access::data(t), chars, size);
  text_access::set_size(t, size);
  return t;
}

// ---- errors -----------------------------------------------------------------------------

constexpr error malformed(const char* message) { return {errc::malformed, message}; }
constexpr error out_of_range(const char* message) { return {errc::field_out_of_range, message}; }
constexpr error outside_span(const char* message) { return {errc::outside_span, message}; }

constexpr error kOutsideReadSpan =
    outside_span("outside the span of a VMS quadword and an instant (years -27257 to 31086)");
constexpr error kOutsideYears = outside_span("its year lies outside 0000-9999");
constexpr error kOutsideFourDigitYears = outside_span("its year lies outside 1000-9999");
constexpr error kOutsideLocalYears = outside_span("its local year lies outside 0000-9999");
constexpr error kOutsideLocalFourDigitYears = outside_span("its local year lies outside 1000-9999");
constexpr error kBeforeGregorian =
    outside_span("calendar dates start at 1582-10-15 (Gregorian calendar)");
constexpr error kOutsideLegacySpan =
    outside_span("outside the span 1911.347:20:45:52 to 2048.019:03:14:07 UTC");
constexpr error kOutsideLegacyDateSpan = outside_span("outside the span 1911-12-14 to 2048-01-19");
constexpr error kBadMonth = out_of_range("month must be 01-12");
constexpr error kBadDayOfMonth = out_of_range("day of the month out of range");
constexpr error kBadDayOfYear =
    out_of_range("day of the year must be 001-365 (366 in a leap year)");
constexpr error kBadHour = out_of_range("hour must be 00-23");
constexpr error kBadMinute = out_of_range("minute must be 00-59");
constexpr error kBadSecond = out_of_range("second must be 00-59");
constexpr error kWrongKindInstant =
    error(errc::wrong_kind,
          "a duration notation: read and write it with parse_duration and "
          "format_duration");
constexpr error kWrongKindDuration =
    error(errc::wrong_kind, "not a duration notation: read and write it with parse and format");

// The range checks of a date and of a time of day; nullptr when every field is in range.
constexpr const error* check_date(long long year, int month, int day) {
  if (month < 1 || month > 12) return &kBadMonth;
  if (day < 1 || day > days_in_month(year, month)) return &kBadDayOfMonth;
  return nullptr;
}
constexpr const error* check_day_of_year(long long year, int day_of_year) {
  return day_of_year < 1 || day_of_year > days_in_year(year) ? &kBadDayOfYear : nullptr;
}
constexpr const error* check_clock(int hour, int minute, int second) {
  if (hour > 23) return &kBadHour;
  if (minute > 59) return &kBadMinute;
  if (second > 59) return &kBadSecond;
  return nullptr;
}

// The span of a calendar notation's year, checked on the fields it would write: years
// `first_year` to 9999 (with `year_error` beyond them), from the Gregorian calendar's first
// day on.
constexpr const error* check_calendar_span(const Fields& f, long long first_year,
                                           const error& year_error) {
  if (f.year < first_year || f.year > 9999) return &year_error;
  if (f.days < kGregorianStartDays) return &kBeforeGregorian;
  return nullptr;
}

}  // namespace timepkg::api

#endif  // TIMEPKG_API_SUPPORT_H
