// The calendar utilities as time_utils_pkg.h defines them, written out with the libc
// calls the definitions name (sscanf, strtod, snprintf, timegm), and the differential
// checks that hold the library's fast paths to them: compact day-of-year strings, slash
// and compact dates, and the midnight of a compact date. One input at a time (the fuzz
// targets) or swept at a given scale (the short and the long tests); the zone is the
// caller's.
#ifndef TIMEPKG_TESTS_REFERENCE_CALENDAR_H
#define TIMEPKG_TESTS_REFERENCE_CALENDAR_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>

#include "reference/common.h"
#include "reference/core.h"
#include "reference/notation.h"
#include "time_utils_pkg.h"

namespace reference::calendar {

// ---- the readings -------------------------------------------------------------------------

// TIME_str_2_YYYYDDDHHMMSS as documented: year, day, hour and minute as sscanf
// "%d.%d:%d:%d" reads them (0 where it stops short); the seconds as strtod (C locale) reads
// them from index 15 when the text reaches it, plus one half, truncated toward zero into
// an int; a field over its limit once restarts at 0 and carries one into the next, in the
// order second, minute, hour; then a day past its year's end is day 1 of the next year;
// printed "%4lld%03lld%02lld%02lld%02lld" and cut after 13 characters.
inline std::string sscanf_compact_string(const char* text) {
  int year = 0, day = 0, hour = 0, minute = 0;
  std::sscanf(text, "%d.%d:%d:%d", &year, &day, &hour, &minute);
  const double seconds = std::strlen(text) >= 15 ? strtod_c(text + 15, nullptr) : 0.0;
  long long y = year, d = day, h = hour, m = minute;
  long long s = core::truncated_seconds(seconds + 0.5);
  if (s > 59) s = 0, ++m;
  if (m > 59) m = 0, ++h;
  if (h > 23) h = 0, ++d;
  if (d > (is_leap_year(y) ? 366 : 365)) d = 1, ++y;
  char wide[128];
  std::snprintf(wide, sizeof wide, "%4lld%03lld%02lld%02lld%02lld", y, d, h, m, s);
  return std::string(wide, 13);
}

// TIME_jul_2_YYYYDDDHHMMSS as documented: the millisecond text of time_jul_2_str, read as
// TIME_str_2_YYYYDDDHHMMSS reads it; 0 and the empty string for the unprintable text.
inline int compact_string_of_time_string(double jsecs, std::string* compact) {
  const core::Text text = core::sprintf_time_string(jsecs);
  if (text.c[0] == '*') {
    *compact = "";
    return 0;
  }
  *compact = sscanf_compact_string(text.c);
  return 1;
}

// TIME_day2month: "%04d/%02d/%02d" of the year and the month and day of the day.
inline std::string sprintf_slash_date(int year, int day_of_year) {
  const MonthDay md = month_day(year, day_of_year);
  char text[48];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d", year, md.month, md.day);
  return text;
}

// TIME_str_2_mmdd: year and day of the year as sscanf "%d.%d" reads them, then
// "%4.4d%2.2d%2.2d" of the year, month and day, cut after 8 characters.
inline std::string sscanf_compact_date(const char* text) {
  int year = 0, day_of_year = 0;
  std::sscanf(text, "%d.%d", &year, &day_of_year);
  const MonthDay md = month_day(year, day_of_year);
  char wide[48];
  std::snprintf(wide, sizeof wide, "%4.4d%2.2d%2.2d", year, md.month, md.day);
  return std::string(wide, 8);
}

// TIME_mmdd_2_jul: the fields as sscanf "%4d%2d%2d" reads them, rolled over by timegm,
// the midnight of that day written as a time string and read by the reference reader
// (so *jsecs stays as it was where that rejects it); returns the weekday.
inline int timegm_midnight(const char* text, double* jsecs) {
  int year = 0, month = 0, day = 0;
  std::sscanf(text, "%4d%2d%2d", &year, &month, &day);
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  const std::time_t t = timegm(&fields);
  std::tm utc;
  gmtime_r(&t, &utc);
  char midnight[64];
  std::snprintf(midnight, sizeof midnight, "%4.4d.%3.3d:00:00:00.000", utc.tm_year + 1900,
                utc.tm_yday + 1);
  core::strtol_time_string(midnight, jsecs);
  return utc.tm_wday;
}

// ---- the checks of one input --------------------------------------------------------------

inline void check_compact_string(const std::string& text, Mismatches* bad) {
  check_text_writer<14>(TIME_str_2_YYYYDDDHHMMSS, text, sscanf_compact_string(text.c_str()), bad);
}

inline void check_compact_string_of_jul(double jsecs, Mismatches* bad) {
  Guarded<14> out;
  const int status = TIME_jul_2_YYYYDDDHHMMSS(jsecs, out.data());
  std::string want;
  const int want_status = compact_string_of_time_string(jsecs, &want);
  if (status != want_status || !out.sound() || out.text() != want) {
    char value[64];
    std::snprintf(value, sizeof value, "%.17g (%a): ", jsecs, jsecs);
    bad->add(value + std::to_string(status) + " " + in_quotes(out.text()) + " want " +
             std::to_string(want_status) + " " + in_quotes(want));
  }
}

inline void check_slash_date(int year, int day_of_year, Mismatches* bad) {
  const char* text = TIME_day2month(year, day_of_year);
  const std::string want = sprintf_slash_date(year, day_of_year);
  if (text == nullptr || std::memchr(text, '\0', 30) == nullptr || want != text) {
    bad->add(std::to_string(year) + " " + std::to_string(day_of_year) + ": " +
             (text ? in_quotes(std::string(text, strnlen(text, 30))) : "NULL") + " want " +
             in_quotes(want));
  }
}

inline void check_compact_date(const std::string& text, Mismatches* bad) {
  check_text_writer<9>(TIME_str_2_mmdd, text, sscanf_compact_date(text.c_str()), bad);
}

inline void check_midnight(const std::string& text, Mismatches* bad) {
  char* in = at_page_end(text);
  double jsecs = -1.0, want = -1.0;
  const int weekday = TIME_mmdd_2_jul(in, &jsecs);
  const int want_weekday = timegm_midnight(text.c_str(), &want);
  if (weekday != want_weekday || !same_double(jsecs, want) || text != in) {
    char line[160];
    std::snprintf(line, sizeof line, ": weekday %d, %.17g want %d, %.17g", weekday, jsecs,
                  want_weekday, want);
    bad->add(in_quotes(text) + line);
  }
}

// ---- inputs -------------------------------------------------------------------------------

inline int pick(std::mt19937_64& rng, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(rng);
}

// A time string of random digit fields, each anywhere in its width, with up to three
// characters replaced from those the readers treat apart, at times a 22nd character, at
// times cut short.
inline std::string random_mangled_time_string(std::mt19937_64& rng) {
  static const char kAlphabet[] = "0123456789.:+- eEx\t";
  const auto any_char = [&] { return kAlphabet[pick(rng, 0, sizeof kAlphabet - 2)]; };
  char text[40];
  std::snprintf(text, sizeof text, "%04d.%03d:%02d:%02d:%02d.%03d", pick(rng, 0, 9999),
                pick(rng, 0, 999), pick(rng, 0, 99), pick(rng, 0, 99), pick(rng, 0, 99),
                pick(rng, 0, 999));
  for (int k = pick(rng, 0, 3); k > 0; --k)
    text[pick(rng, 0, 20)] = any_char();
  if (pick(rng, 0, 3) == 0) {
    text[21] = any_char();
    text[22] = '\0';
  }
  if (pick(rng, 0, 7) == 0) text[pick(rng, 0, 21)] = '\0';
  return text;
}

// A double spread over the four-digit years, or near where the compact string's rounding
// turns over (half seconds, milliseconds, the ends of days and years), or any bit pattern.
inline double random_compact_value(std::mt19937_64& rng) {
  const auto unit = [&] { return std::ldexp(static_cast<double>(rng() >> 11), -53); };
  const double day_start = std::floor(unit() * 3700000.0 + 1700000.0) * 86400.0 - 43200.0;
  switch (rng() % 4) {
    case 0:  // anywhere in the day
      return day_start + unit() * 86400.0;
    case 1:  // on and around half-second and millisecond boundaries
      return day_start + static_cast<double>(rng() % 172800) * 0.5 +
             static_cast<double>(static_cast<int>(rng() % 5) - 2) * 0.0005;
    case 2:  // the end of a day or year
      return day_start - static_cast<double>(rng() % 1000) * 0.0001;
    default: {  // raw bit patterns
      const std::uint64_t bits = rng();
      double value;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
  }
}

// ---- the sweeps ---------------------------------------------------------------------------

// Every seconds-and-thousandths field 00.000-99.999 after the end of a common year, of a
// leap year and of an ordinary minute, and after `random_prefixes` random
// "YYYY.DDD:HH:MM:" beginnings, each with an ending that does or does not extend the
// seconds number.
inline Report compact_every_seconds_field(long long random_prefixes) {
  constexpr long long kFields = 100000;
  return sweep_range(
      0, (3 + random_prefixes) * kFields, [](long long n, std::mt19937_64&, Mismatches* bad) {
        static const char* const kFixed[] = {
            "2023.365:23:59:", "2024.366:23:59:", "2024.075:12:30:"};
        static const char* const kEndings[] = {"", "7", "e1", "e", " x"};
        const long long prefix = n / kFields;
        const int thousandths = static_cast<int>(n % kFields);
        char start[32];
        if (prefix < 3) {
          std::snprintf(start, sizeof start, "%s", kFixed[prefix]);
        } else {
          const std::uint64_t bits = mixed(static_cast<std::uint64_t>(prefix));
          std::snprintf(start, sizeof start, "%04d.%03d:%02d:%02d:", static_cast<int>(bits % 10000),
                        static_cast<int>(bits / 10000 % 1000),
                        static_cast<int>(bits / 10000000 % 100),
                        static_cast<int>(bits / 1000000000 % 100));
        }
        char text[48];
        std::snprintf(text, sizeof text, "%s%02d.%03d%s", start, thousandths / 1000,
                      thousandths % 1000, kEndings[thousandths % 5]);
        check_compact_string(text, bad);
      });
}

// Mangled time strings through TIME_str_2_YYYYDDDHHMMSS.
inline Report compact_mangled_texts(long long count) {
  return sweep(count, [](std::mt19937_64& rng, Mismatches* bad) {
    check_compact_string(random_mangled_time_string(rng), bad);
  });
}

// Zeros, infinities, NaN, the ends of the four-digit years, and `count` random values,
// through TIME_jul_2_YYYYDDDHHMMSS.
inline Report compact_strings_of_jul(long long count) {
  static const double kValues[] = {0.0,
                                   -0.0,
                                   1e300,
                                   -1e300,
                                   NAN,
                                   INFINITY,
                                   -INFINITY,
                                   kJul1980,
                                   148699540800.0 - 0.0005,
                                   148699540800.0,
                                   464269075200.0 - 0.0005,
                                   464269075200.0};
  Mismatches bad;
  for (const double jsecs : kValues) {
    check_compact_string_of_jul(jsecs, &bad);
  }
  return bad.report() + sweep(count, [](std::mt19937_64& rng, Mismatches* out) {
           check_compact_string_of_jul(random_compact_value(rng), out);
         });
}

// `count` slash dates of random years and days: any int at times, mostly years -500 to
// 10499 and days -50 to 449.
inline Report slash_dates(long long count) {
  return sweep(count, [](std::mt19937_64& rng, Mismatches* bad) {
    const int year =
        rng() % 3 == 0 ? static_cast<int>(rng()) : static_cast<int>(rng() % 11000) - 500;
    const int day = rng() % 5 == 0 ? static_cast<int>(rng()) : static_cast<int>(rng() % 500) - 50;
    check_slash_date(year, day, bad);
  });
}

// `count` compact dates "YYYYMMDD" with months 00-13 and days 00-32, each with every
// variant of it (for_each_variant), through TIME_mmdd_2_jul.
inline Report midnights(long long count) {
  return sweep(count, [](std::mt19937_64& rng, Mismatches* bad) {
    char date[16];
    std::snprintf(date, sizeof date, "%04d%02d%02d", static_cast<int>(rng() % 10000),
                  static_cast<int>(rng() % 14), static_cast<int>(rng() % 33));
    for_each_variant(date, [&](const std::string& text) { check_midnight(text, bad); });
  });
}

// `count` local time strings, each with every variant of it, through TIME_str_2_mmdd.
inline Report compact_dates(long long count) {
  return sweep(count, [](std::mt19937_64& rng, Mismatches* bad) {
    for_each_variant(valid_local_text(rng, Layout::kTimeString),
                     [&](const std::string& text) { check_compact_date(text, bad); });
  });
}

}  // namespace reference::calendar

#endif  // TIMEPKG_TESTS_REFERENCE_CALENDAR_H
