// The time string reader and writer. The reader takes a text written in full with digits
// (the common case) straight to the arithmetic, and every other text through the general
// reader: completion from the template, byte-wise bounds, strtol/strtod fields and Meeus'
// calendar formula in double. The writer takes Julian seconds apart by Meeus' algorithm,
// with the integer steps (and, for the years 1800-2399, the calendar tables) that provably
// give its values.
#include "legacy/time_string.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "civil/civil.h"
#include "civil/days.h"
#include "civil/year_tables.h"

namespace timepkg::time_string {
namespace {

using constants::kTimeStringTemplate;

constexpr const char (&kUnprintable)[22] = constants::kUnprintableTimeString;

struct TimeFields {
  int year;
  int day_of_year;
  int hour;
  int minute;
  double second;  // with its fraction
};

// The fields of a completed work copy (separators checked) that holds digits only. The
// seconds are the one division (SS * 1000 + sss) / 1000.0, which rounds exactly as strtod
// does on "SS.sss".
bool read_digit_fields(const char* cc, TimeFields* out) {
  Digits d;
  if (!read_full_time_string_digits(cc, &d)) return false;
  *out = {d.year, d.day_of_year, d.hour, d.minute, (d.second * 1000 + d.millis) / 1000.0};
  return true;
}

// Reads a field with strtol; fails when nothing is read or the value lies outside
// [low, high].
bool read_long_field(const char* field, long low, long high, int* value) {
  char* end;
  const long v = std::strtol(field, &end, 10);
  if (end == field || v < low || v > high) return false;
  *value = static_cast<int>(v);
  return true;
}

// The general reader: fields cut apart at their separators and read by strtol and strtod
// as far as a number reaches (signs, leading white space and trailing characters inside a
// field allowed).
bool strtol_fields(char* cc, TimeFields* out) {
  cc[4] = cc[8] = cc[11] = cc[14] = '\0';
  TimeFields f;
  if (!read_long_field(cc, kFirstYear, kLastYear, &f.year) ||
      !read_long_field(cc + 5, 1, 366, &f.day_of_year) ||
      !read_long_field(cc + 9, 0, 24, &f.hour) || !read_long_field(cc + 12, 0, 59, &f.minute)) {
    return false;
  }
  char* end;
  f.second = digits::strtod_c(cc + 15, &end);
  if (end == cc + 15 || !(f.second >= 0.0 && f.second <= 60.0)) return false;
  *out = f;
  return true;
}

bool fields_in_range(const TimeFields& f) {
  using digits::within;
  return within(f.year, kFirstYear, kLastYear) && within(f.day_of_year, 1, 366) &&
         within(f.hour, 0, 24) && within(f.minute, 0, 59) && f.second <= 60.0;
}

// Julian seconds of the fields: Meeus' calendar-to-Julian-Day formula with the Gregorian
// correction, its truncations taken in double, which decide the double returned.
double julian_seconds(const TimeFields& f) {
  // Day 366 of a common year is 32 December, which the formula carries into January.
  const civil::MonthDay month_day = civil::month_and_day(f.year, f.day_of_year);
  int month = month_day.month;
  const int day = month_day.day;
  int year = f.year;
  if (month <= 2) {
    year -= 1;
    month += 12;
  }
  const int a = static_cast<int>(year / 100.0);
  const int b = 2 - a + static_cast<int>(a / 4.0);
  const int n =
      static_cast<int>(365.25 * (year + 4716)) + static_cast<int>(30.6001 * (month + 1)) + day + b;
  const double julian_date = n - 1524.5;
  return julian_date * 86400.0 + 3600.0 * f.hour + 60.0 * f.minute + f.second;
}

}  // namespace

// The text is worked on in a completed copy.
bool read_completed_text(const char* str, double* jul_secs) {
  char cc[constants::kTimeStringLength + 1];
  std::memcpy(cc, kTimeStringTemplate, sizeof cc);
  for (int i = 0; i < constants::kTimeStringLength; ++i) {
    const char c = str[i];
    if (c == ' ' || c == '\0') break;
    cc[i] = c;
  }
  // memcmp compares as unsigned char, the first differing byte deciding.
  if (std::memcmp(cc, constants::kLowestTimeString, sizeof cc) < 0 ||
      std::memcmp(cc, constants::kHighestTimeString, sizeof cc) > 0)
    return false;
  if (cc[4] != '.' || cc[8] != ':' || cc[11] != ':' || cc[14] != ':' || cc[17] != '.') return false;

  TimeFields fields;
  if (read_digit_fields(cc, &fields)) {
    if (!fields_in_range(fields)) return false;
  } else if (!strtol_fields(cc, &fields)) {
    return false;
  }
  *jul_secs = julian_seconds(fields);
  return true;
}

namespace {

// Julian Dates (plus 0.5, as the formatter shifts them) of 0000-01-01 00:00 in the Julian
// calendar and of 10000-01-01 00:00: the span of four-digit years. Outside it Meeus'
// algorithm below gives a year outside 0-9999 (or a month outside 1-12) for every whole
// day number down to -1e8 and up to 1e8, and no digits at all beyond.
constexpr double kFirstPrintableDay = 1721058.0;
constexpr double kEndPrintableDay = 5373485.0;

// The year and the day of the year (1 = 1 January) that the time string shows for a
// whole day number.
struct YearAndDay {
  int year, day;
};

// Meeus' Julian-Day-to-calendar algorithm (Julian calendar below day 2299161), in
// integers, and the day of the year counted with the Gregorian leap flag (so in a
// Julian century year such as 1500, 29 February and 1 March share day 60). Each double
// quotient of the classic form ((z - 1867216.25) / 36524.25, (b - 122.1) / 365.25,
// (b - d) / 30.6001, 365.25 c and 30.6001 e) is a rational of small denominator whose
// distance from the next integer is far larger than its rounding error, so truncating it
// equals the integer division here.
YearAndDay meeus_year_and_day(int day_number) {  // [1721058, 5373484]
  int a = day_number;
  if (day_number >= 2299161) {
    const int centuries = (4 * day_number - 7468865) / 146097;  // [10, 95]
    a = day_number + 1 + centuries - centuries / 4;
  }
  const int b = a + 1524;                // [1722582, 5376608]
  const int c = (20 * b - 2442) / 7305;  // [4716, 14715]
  const int d = (1461 * c) / 4;
  const int e = ((b - d) * 10000) / 306001;               // [4, 15]
  const int day_of_month = b - d - (306001 * e) / 10000;  // [1, 31]
  const int month = e <= 13 ? e - 1 : e - 13;
  const int year = month > 2 ? c - 4716 : c - 4715;
  return {year, civil::day_of_year_of(year, month, day_of_month)};
}

// The day number of 1970-01-01 (its Julian Date 2440587.5 plus 0.5).
constexpr int kDayNumber1970 =
    static_cast<int>(constants::kJulianSeconds1970 / constants::kSecondsPerDay) + 1;
static_assert(kDayNumber1970 == 2440588, "JD 2440587.5 starts day 2440588");

// The same for Gregorian dates (from day 2299161, 15 October 1582, on), where Meeus'
// date is the proleptic Gregorian date and so its day of the year the true one.
YearAndDay gregorian_year_and_day(int day_number) {  // [2299161, 5373484]
  const civil::CivilDay date = civil::civil_of_days_near(day_number - kDayNumber1970);
  return {static_cast<int>(date.year), date.day_of_year + 1};
}

YearAndDay year_and_day(int day_number) {
  return day_number >= 2299161 ? gregorian_year_and_day(day_number)
                               : meeus_year_and_day(day_number);
}

struct TimeOfDay {
  int hour, minute, second, millis;
};

// Hours, minutes, seconds and thousandths of `fraction` of a day, truncated step by step
// in double: these double steps decide the digits of the time string (see
// digits_of_julian_seconds).
TimeOfDay time_of_day_in_doubles(double fraction) {
  double secs = 86400.0 * fraction;
  const int hour = static_cast<int>(secs / 3600.0);
  secs = secs + hour * -3600.0;
  const int minute = static_cast<int>(secs / 60.0);
  secs = secs + minute * -60.0;
  const int second = static_cast<int>(secs);
  const int millis = static_cast<int>(1000.0 * (secs - second));
  return {hour, minute, second, millis};
}

// Half a millisecond in days, added before the day is taken apart: every truncation then
// rounds to the millisecond, and a carry runs into the day of the year but never into the
// year.
constexpr double kHalfMillisecondInDays = 5.787037037037037e-09;

__extension__ typedef unsigned __int128 Uint128;

constexpr std::uint64_t kDayFractionOne = std::uint64_t{1} << 63;
constexpr auto kHalfMillisecondFixed =
    static_cast<std::uint64_t>(kHalfMillisecondInDays * 0x1p63);  // low by < 2^-63 day
// 2^-14 ms. The library's steps, from the day fraction f to the thousandths, stray from
// exact arithmetic on f + half a millisecond by less than 2.5e-6 ms: 2^-45 day when the
// half millisecond is added to the day of the year (below 512), 86400 f and two
// subtractions rounded, each quotient off by half an ulp (an hour boundary must be
// missed by 3600 x 2^-48 s). A value farther than this margin from every millisecond
// boundary therefore truncates in doubles exactly as in exact arithmetic.
constexpr std::uint64_t kBoundaryMargin = std::uint64_t{1} << 49;

// A Julian Date from 2^20 to 2^23 taken apart exactly: its whole day number and its
// fraction f x 2^63, read off the bits of the double (f is a multiple of 2^-32 there, so
// both are exact, and they are what truncation and jd - day_number give).
struct SplitDay {
  int day_number;
  std::uint64_t fixed_fraction;  // f x 2^63
};
SplitDay split_julian_date(double jd) {  // [2^20, 2^23)
  std::uint64_t bits = 0;
  std::memcpy(&bits, &jd, sizeof bits);
  const auto exponent = static_cast<unsigned>(bits >> 52) - 1023;  // [20, 22]
  const std::uint64_t significand = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1}
                                                                                  << 52;
  return {static_cast<int>(significand >> (52 - exponent)),
          (significand << (11 + exponent)) & (kDayFractionOne - 1)};
}

// The time of day of the day fraction f plus half a millisecond, in exact integer
// arithmetic: f x 2^63 is exact (see split_julian_date), and so is its product with
// 86400000 in 63 fraction bits. Returns false, computing nothing, when the value lies
// within the margin of a millisecond boundary or carries into the next day, where only
// the library's double steps can tell.
bool time_of_day_exactly(std::uint64_t fixed_fraction, TimeOfDay* out) {
  const std::uint64_t fixed_day = fixed_fraction + kHalfMillisecondFixed;
  const Uint128 fixed_ms = static_cast<Uint128>(fixed_day) * 86400000u;
  const std::uint64_t below_ms = static_cast<std::uint64_t>(fixed_ms) & (kDayFractionOne - 1);
  const auto ms_of_day = static_cast<std::uint64_t>(fixed_ms >> 63);
  if (below_ms < kBoundaryMargin || below_ms > kDayFractionOne - kBoundaryMargin ||
      ms_of_day >= 86400000) {
    return false;
  }
  const auto ms = static_cast<std::uint32_t>(ms_of_day);
  const civil::ClockTime clock = civil::clock_of(ms / 1000);
  *out = {static_cast<int>(clock.hour), static_cast<int>(clock.minute),
          static_cast<int>(clock.second), static_cast<int>(ms % 1000)};
  return true;
}

}  // namespace

// Meeus' algorithm in the library's own double steps: the Julian Date moved to start at
// midnight, its whole day number and fraction f, the calendar date and its day of the
// year T, rday = T + f + half a millisecond (T + f is exact), then the time of day
// truncated from the fraction of rday. The integer steps give the same values (see their
// comments); the double steps that decide the text are the library's own.
bool digits_of_julian_seconds(double jul_secs, Digits* out) {
  const double jd = jul_secs / 86400.0 + 0.5;
  if (!(jd >= kFirstPrintableDay && jd < kEndPrintableDay)) return false;  // NaN included
  static_assert(kFirstPrintableDay >= 0x1p20 && kEndPrintableDay <= 0x1p23, "split exactly");
  const SplitDay split = split_julian_date(jd);
  const int day_number = split.day_number;
  const YearAndDay date = year_and_day(day_number);
  int day = date.day;
  TimeOfDay t;
  if (!time_of_day_exactly(split.fixed_fraction, &t)) {
    const double f = jd - day_number;
    const double rday = date.day + f + kHalfMillisecondInDays;
    day = static_cast<int>(rday);  // [1, 367]
    t = time_of_day_in_doubles(rday - day);
  }
  *out = {date.year, day, t.hour, t.minute, t.second, t.millis};
  return true;
}

void write(double jul_secs, char* str) {
  Digits f;
  if (!digits_of_julian_seconds(jul_secs, &f)) {
    std::memcpy(str, kUnprintable, sizeof kUnprintable);
    return;
  }
  write_digits(f, str);
}

namespace {

// The current UTC time's fields: whole seconds, a leap second 60 read as 59. False when its
// year has no four digits.
bool current_digits(Digits* out) {
  const std::time_t now = std::time(nullptr);
  std::tm utc;
  if (gmtime_r(&now, &utc) == nullptr || !digits::within(utc.tm_year, -1900, 9999 - 1900)) {
    return false;
  }
  *out = {utc.tm_year + 1900,
          utc.tm_yday + 1,
          utc.tm_hour,
          utc.tm_min,
          utc.tm_sec > 59 ? 59 : utc.tm_sec,
          0};
  return true;
}

}  // namespace

void write_current(char* str) {
  Digits now;
  if (!current_digits(&now)) {
    std::memcpy(str, kUnprintable, sizeof kUnprintable);
    return;
  }
  write_digits(now, str);
}

// The fields go to the reader's arithmetic directly; the text would give them back
// unchanged.
bool current_julian_seconds(double* jul_secs) {
  Digits now;
  if (!current_digits(&now)) return false;
  return julian_seconds_of_digits(now, jul_secs);
}

}  // namespace timepkg::time_string
