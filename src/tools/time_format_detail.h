// What the writer and the reader of format strings share: the names of the C locale and
// the arithmetic of days.
#ifndef TIMECONV_TIME_FORMAT_DETAIL_H
#define TIMECONV_TIME_FORMAT_DETAIL_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "notation_constants.h"
#include "timepkg.hpp"

namespace timeconv::time_format_detail {

// The ticks of an instant in a second, from the library's tick.
inline constexpr std::int64_t kTicksPerSecond = timepkg::ticks::period::den;
static_assert(timepkg::ticks::period::num == 1, "a tick is a whole fraction of a second");
using timepkg::constants::kSecondsPerDay;

inline constexpr const char* kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
inline constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};

// "00" to "99": two digits written by one move.
inline constexpr struct Pairs {
  char digits[200];
  constexpr Pairs() : digits() {
    for (std::size_t i = 0; i < 100; ++i) {
      digits[2 * i] = static_cast<char>('0' + i / 10);
      digits[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
} kPairs;

// The two digits of `value` (0-99) at `at`.
inline void put_pair(char* at, unsigned value) {
  std::memcpy(at, kPairs.digits + std::size_t{2} * value, 2);
}

inline std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

inline int digits_value(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i)
    value = value * 10 + (text[i] - '0');
  return value;
}

inline timepkg::instant instant_of_day(std::int64_t number) {
  return timepkg::instant(timepkg::ticks(number * kSecondsPerDay * kTicksPerSecond));
}

// The day number (since 1970-01-01) of an instant at a midnight.
inline std::int64_t day_number(timepkg::instant t) {
  return floor_div(t.time_since_epoch().count(), kSecondsPerDay * kTicksPerSecond);
}

// The weekday of a day number, 0 for Sunday (1970-01-01 was a Thursday).
inline int weekday_of(std::int64_t number) {
  return static_cast<int>(number + 4 - floor_div(number + 4, 7) * 7);
}

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Matches one of `names` (or its first three letters with `abbreviated`), in any case, at
// `*at`; its index, or -1.
inline int match_name(std::string_view text, std::size_t* at, const char* const* names, int count,
                      bool abbreviated) {
  for (int i = 0; i < count; ++i) {
    const std::size_t size = abbreviated ? 3 : std::strlen(names[i]);
    if (text.size() - *at < size) continue;
    bool same = true;
    for (std::size_t k = 0; k < size && same; ++k) {
      same = (text[*at + k] | 0x20) == (names[i][k] | 0x20);
    }
    if (same) {
      *at += size;
      return i;
    }
  }
  return -1;
}

}  // namespace timeconv::time_format_detail

#endif  // TIMECONV_TIME_FORMAT_DETAIL_H
