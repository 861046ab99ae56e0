/*
 * Converts between fixed-width time text and Julian seconds by way of a whole day count in the
 * Gregorian calendar. parse builds that count from year and day of the year, while format undoes
 * it by peeling off 400, 100, 4 and 1 year cycles. Both hang on kJulianSecsDay0, which makes
 * 0001-01-01 day 1.
 */
#include "floor.h"

#include <cstdint>
#include <cstring>

namespace floor_impl {
namespace {

// Julian Date of 0000-12-31 00:00 (proleptic Gregorian; 0001-01-01 is JD 1721425.5) in
// seconds.
constexpr std::int64_t kJulianSecsDay0 = 148731076800LL;

inline unsigned digit(const char* p) { return static_cast<unsigned char>(*p) - unsigned{'0'}; }
inline unsigned two(const char* p) { return digit(p) * 10 + digit(p + 1); }
inline unsigned three(const char* p) { return digit(p) * 100 + two(p + 1); }

// Holds "00" to "99" back to back, filled at compile time; 42 sits at bytes 84 and 85.
struct DigitPairs {
  char pairs[200];
  constexpr DigitPairs() : pairs() {
    for (int i = 0; i < 100; ++i) {
      pairs[2 * i] = static_cast<char>('0' + i / 10);
      pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
constexpr DigitPairs kPairs;

// v must be below 100, or the copy reads past the table.
inline void put2(char* p, unsigned v) { std::memcpy(p, kPairs.pairs + 2 * v, 2); }

}  // namespace

__attribute__((noinline)) double parse(const char* s) {
  const unsigned year = two(s) * 100 + two(s + 2);
  const unsigned y = year - 1;
  // Counts the leap days of the y complete years before this one. For 2000.060, y is 1999: 729635
  // + 499 - 19 + 4 + 60 = 730179. Year 0 would wrap y around.
  const std::int64_t days = 365LL * y + y / 4 - y / 100 + y / 400 + three(s + 5);
  const std::int64_t whole = kJulianSecsDay0 + days * 86400 + two(s + 9) * 3600 + two(s + 12) * 60;
  return static_cast<double>(whole) + (two(s + 15) * 1000 + three(s + 18)) / 1000.0;
}

__attribute__((noinline)) void format(double jul_secs, char* s) {
  // Rounding comes before the split into fields, so 59.9996 seconds carries into the next minute.
  // The unsigned cast needs a time not before 0001-01-01.
  const std::uint64_t ms = static_cast<std::uint64_t>(
      (jul_secs - static_cast<double>(kJulianSecsDay0 + 86400)) * 1000.0 + 0.5);
  const std::uint64_t n = ms / 86400000;  // days since 0001-01-01
  std::uint64_t ms_of_day = ms % 86400000;
  const std::uint64_t n400 = n / 146097, r400 = n % 146097;
  std::uint64_t n100 = r400 / 36524;
  // The last day of a 400-year cycle has r400 = 146096, which gives 4 here. Held at 3, it leaves
  // r100 = 36524, then n4 = 24 and r4 = 1460, and with n1 also held at 3 the result is day 366 of
  // year 400.
  if (n100 == 4) n100 = 3;
  const std::uint64_t r100 = r400 - n100 * 36524;
  const std::uint64_t n4 = r100 / 1461, r4 = r100 % 1461;
  std::uint64_t n1 = r4 / 365;
  if (n1 == 4) n1 = 3;
  const unsigned day = static_cast<unsigned>(r4 - n1 * 365 + 1);
  const unsigned year = static_cast<unsigned>(1 + 400 * n400 + 100 * n100 + 4 * n4 + n1);
  const unsigned hour = static_cast<unsigned>(ms_of_day / 3600000);
  ms_of_day %= 3600000;
  const unsigned minute = static_cast<unsigned>(ms_of_day / 60000);
  ms_of_day %= 60000;
  const unsigned second = static_cast<unsigned>(ms_of_day / 1000);
  const unsigned milli = static_cast<unsigned>(ms_of_day % 1000);
  put2(s, year / 100);
  put2(s + 2, year % 100);
  s[4] = '.';
  s[5] = static_cast<char>('0' + day / 100);
  put2(s + 6, day % 100);
  s[8] = ':';
  put2(s + 9, hour);
  s[11] = ':';
  put2(s + 12, minute);
  s[14] = ':';
  put2(s + 15, second);
  s[17] = '.';
  s[18] = static_cast<char>('0' + milli / 100);
  put2(s + 19, milli % 100);
  s[21] = '\0';
}

}  // namespace floor_impl
