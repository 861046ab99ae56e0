// The core's time-string reader and writer as time_pkg.h defines them, written out step by
// step with the libc calls the definition names (strtol and strtod for the reader's
// fields, sprintf for the writer's text), and the differential checks that hold the
// library's fast paths to them: one input at a time (the fuzz targets) or swept at a given
// scale (the short and the long tests).
#ifndef TIMEPKG_TESTS_REFERENCE_CORE_H
#define TIMEPKG_TESTS_REFERENCE_CORE_H

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "reference/common.h"
#include "reference/notation.h"
#include "time_pkg.h"

namespace reference::core {

// ---- the reader ---------------------------------------------------------------------------

// The number strtol reads at the start of `field`; false when none starts there.
inline bool strtol_field(const std::string& field, long* value) {
  const char* start = field.c_str();
  char* end;
  const long v = std::strtol(start, &end, 10);
  if (end == start) return false;
  *value = v;
  return true;
}

// time_str_2_jul as documented: the text up to its first blank, its NUL or its 21st
// character over the template; the completed text between the bounds, byte by byte; the
// separators in place; year, day, hour and minute each read by strtol from its own
// characters, the seconds by strtod (C locale) from position 15 on; the ranges. The
// instant is the Gregorian day count of the year's 1 January plus the day of the year
// (day 366 of a common year, hour 24 and second 60 simply add on): a whole number of
// Julian seconds, exact in 64 bits, to which the seconds are added in one rounding.
// Returns 0, or 1 with `jul_secs` untouched.
inline int strtol_time_string(const char* str, double* jul_secs) {
  std::string text = kTimeStringTemplate;
  for (std::size_t i = 0; i < 21 && str[i] != ' ' && str[i] != '\0'; ++i)
    text[i] = str[i];
  // std::string compares its characters as unsigned char, as the bounds are defined.
  if (text < kLowestTimeString || text > kHighestTimeString) return 1;
  if (text[4] != '.' || text[8] != ':' || text[11] != ':' || text[14] != ':' || text[17] != '.') {
    return 1;
  }
  long year = 0, day = 0, hour = 0, minute = 0;
  if (!strtol_field(text.substr(0, 4), &year) || !strtol_field(text.substr(5, 3), &day) ||
      !strtol_field(text.substr(9, 2), &hour) || !strtol_field(text.substr(12, 2), &minute)) {
    return 1;
  }
  const std::string seconds_field = text.substr(15);
  char* end;
  const double second = strtod_c(seconds_field.c_str(), &end);
  if (end == seconds_field.c_str()) return 1;
  if (year < 1911 || year > 2048 || day < 1 || day > 366 || hour < 0 || hour > 24 || minute < 0 ||
      minute > 59 || !(second >= 0.0 && second <= 60.0)) {
    return 1;
  }
  const long long whole =
      kWholeJul1970 + (days_to_new_year(year) + day - 1) * 86400 + hour * 3600 + minute * 60;
  *jul_secs = static_cast<double>(whole) + second;
  return 0;
}

// Seconds since 1980 as an int: truncated toward zero, saturated beyond the int range,
// 0 for NaN.
inline int truncated_seconds(double seconds) {
  if (std::isnan(seconds)) return 0;
  if (!(seconds < 2147483648.0)) return INT_MAX;
  if (!(seconds > -2147483649.0)) return INT_MIN;
  return static_cast<int>(seconds);
}

// ---- the writer ---------------------------------------------------------------------------

// A text of the checks, NUL-terminated, on the stack (no heap in the hot loops).
struct Text {
  char c[48];
};

inline Text make_text(const char* s) {
  Text t{};
  std::snprintf(t.c, sizeof t.c, "%s", s);
  return t;
}

// The fields the writer prints: year, day of the year, hour, minute, second, thousandths.
struct Fields {
  int year, day, hour, minute, second, fsecond;
};

// The writer's arithmetic, in the classic double form of Meeus' Julian-Day-to-calendar
// algorithm (Julian calendar before day 2299161), the day of the year with the Gregorian
// leap flag, half a millisecond added, the time of day truncated step by step. These
// double steps define the text (they decide a value next to a millisecond boundary), so
// the reference takes them as they are. False where the library writes the unprintable
// text: the year has no four digits (or the value is too large to take apart in int).
inline bool meeus_fields(double jul_secs, Fields* out) {
  const double jd = jul_secs / 86400.0 + 0.5;
  if (!(std::fabs(jd) < 1.0e8)) return false;
  const double z = static_cast<double>(static_cast<int>(jd));
  const double f = jd - z;
  double a;
  if (z < 2299161.0) {
    a = z;
  } else {
    const double aa = static_cast<double>(static_cast<int>((z - 1867216.25) / 36524.25));
    a = z + 1.0 + aa - static_cast<double>(static_cast<int>(aa / 4.0));
  }
  const double b = a + 1524.0;
  const int c = static_cast<int>((b - 122.1) / 365.25);
  const int d = static_cast<int>(365.25 * c);
  const int e = static_cast<int>((b - d) / 30.6001);
  const double day_of_month = (b - d) - static_cast<double>(static_cast<int>(30.6001 * e)) + f;
  const int month = e <= 13 ? e - 1 : e - 13;
  const int year = month > 2 ? c - 4716 : c - 4715;
  if (year < 0 || year > 9999 || month < 1 || month > 12) return false;
  const double rday = kDaysBeforeMonth[is_leap_year(year) ? 1 : 0][month - 1] + day_of_month +
                      5.787037037037037e-09;
  const int day = static_cast<int>(rday);
  double secs = 86400.0 * (rday - static_cast<double>(day));
  const int hour = static_cast<int>(secs / 3600.0);
  secs = secs + hour * -3600.0;
  const int minute = static_cast<int>(secs / 60.0);
  secs = secs + minute * -60.0;
  const int second = static_cast<int>(secs);
  const int fsecond = static_cast<int>(1000.0 * (secs - second));
  *out = {year, day, hour, minute, second, fsecond};
  return true;
}

// time_jul_2_str: the writer's arithmetic, then sprintf.
inline Text sprintf_time_string(double jul_secs) {
  Fields f;
  if (!meeus_fields(jul_secs, &f)) return make_text(kUnprintableTimeString);
  Text out{};
  std::snprintf(out.c, sizeof out.c, "%4.4d.%3.3d:%2.2d:%2.2d:%2.2d.%3.3d", f.year, f.day, f.hour,
                f.minute, f.second, f.fsecond);
  return out;
}

// ---- the checks of one input --------------------------------------------------------------

// Feeds `text` to the library's readers and the reference; records any difference in
// status, in the double (bit for bit), in an output written on failure, or in the text.
inline void check_parse(const char* text, Mismatches* bad) {
  const double sentinel = -12345.0;
  double want = sentinel;
  const int want_status = strtol_time_string(text, &want);
  char* in = at_page_end(text);
  double jul = sentinel, secs = sentinel;
  int whole = 7;
  const int status = time_str_2_jul(in, &jul);
  const int status_dbl = time_str_2_dbl(in, &secs);
  const int status_int = time_str_2_int(in, &whole);
  const double want_secs = want_status == 0 ? want - kJul1980 : sentinel;
  const int want_whole = want_status == 0 ? truncated_seconds(want - kJul1980) : 7;
  if (status != want_status || status_dbl != want_status || status_int != want_status ||
      !same_double(jul, want) || !same_double(secs, want_secs) || whole != want_whole ||
      std::strcmp(in, text) != 0) {
    char line[200];
    std::snprintf(line, sizeof line, "%s: status %d/%d/%d want %d, %.17g want %.17g",
                  in_quotes(text).c_str(), status, status_dbl, status_int, want_status, jul, want);
    bad->add(line);
  }
}
inline void check_parse(const Text& text, Mismatches* bad) { check_parse(text.c, bad); }

// Formats `jul` with the library's writers and compares with the reference text; also
// checks that no more than 22 bytes are written.
inline void check_format(double jul, Mismatches* bad) {
  const Text want = sprintf_time_string(jul);
  char out[32], out_dbl[32];
  std::memset(out, 'Z', sizeof out);
  std::memset(out_dbl, 'Z', sizeof out_dbl);
  double secs = jul - kJul1980;
  const int status = time_jul_2_str(&jul, out);
  // time_dbl_2_str adds the offset back: compare with the reference of that sum.
  const Text want_dbl = sprintf_time_string(kJul1980 + secs);
  const int status_dbl = time_dbl_2_str(&secs, out_dbl);
  if (status != 0 || status_dbl != 0 || out[22] != 'Z' || out_dbl[22] != 'Z' ||
      std::strcmp(out, want.c) != 0 || std::strcmp(out_dbl, want_dbl.c) != 0) {
    out[22] = '\0';
    char line[200];
    std::snprintf(line, sizeof line, "%.17g (%a): %s want \"%s\"", jul, jul, in_quotes(out).c_str(),
                  want.c);
    bad->add(line);
  }
}

// time_int_2_str: the reference text of the whole second with ".000".
inline void check_format_int(int seconds, Mismatches* bad) {
  Text want = sprintf_time_string(kJul1980 + static_cast<double>(seconds));
  std::memcpy(want.c + 18, "000", 3);
  char out[32];
  int s = seconds;
  if (time_int_2_str(&s, out) != 0 || std::strcmp(out, want.c) != 0) {
    bad->add(std::to_string(seconds) + ": \"" + out + "\" want \"" + want.c + "\"");
  }
}

// ---- inputs -------------------------------------------------------------------------------

// A valid time string of a random whole millisecond of the int range of seconds.
inline Text random_valid_text(std::mt19937_64& rng) {
  std::uniform_int_distribution<long long> second(INT_MIN, INT_MAX);
  std::uniform_int_distribution<int> milli(0, 999);
  const double jul = kJul1980 + static_cast<double>(second(rng)) + milli(rng) / 1000.0;
  return sprintf_time_string(jul);
}

// Random digit fields, each anywhere in its width (so often out of range), in the layout.
inline Text random_digit_text(std::mt19937_64& rng) {
  std::uniform_int_distribution<int> y(1900, 2060), d(0, 999), h(0, 99), m(0, 99), s(0, 99),
      ms(0, 999);
  Text text{};
  std::snprintf(text.c, sizeof text.c, "%04d.%03d:%02d:%02d:%02d.%03d", y(rng), d(rng), h(rng),
                m(rng), s(rng), ms(rng));
  return text;
}

// Characters that matter to the readers: digits, separators, signs, blanks, letters that
// strtod reads (exponent, hex, inf/nan), and the ends of the byte range.
inline char random_interesting_char(std::mt19937_64& rng) {
  static const char kChars[] =
      "0123456789012345678901234567890123456789.:.:+- \t\n\vxXeEpPaAfFiInN,/\x7f\x80\xff";
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
  return kChars[pick(rng)];
}

// A valid text with a few random characters replaced, cut short, or followed by more.
inline Text random_mangled_text(std::mt19937_64& rng) {
  Text text = random_valid_text(rng);
  std::uniform_int_distribution<int> changes(1, 3), pos(0, 20), kind(0, 9), len(0, 21);
  for (int i = changes(rng); i > 0; --i)
    text.c[pos(rng)] = random_interesting_char(rng);
  switch (kind(rng)) {
    case 0:
      text.c[len(rng)] = '\0';
      break;
    case 1:
      text.c[21] = random_interesting_char(rng);
      text.c[22] = random_interesting_char(rng);
      text.c[23] = '\0';
      break;
    default:
      break;
  }
  return text;
}

// `value` moved by `steps` representable doubles (down for a negative count).
inline double ulps_away(double value, int steps) {
  for (int i = 0; i < std::abs(steps); ++i)
    value = std::nextafter(value, steps < 0 ? -INFINITY : INFINITY);
  return value;
}

// A Julian-seconds value within `steps` representable steps of the millisecond boundary
// `ms` past 1980 (the place where the writer's truncations are closest to turning over),
// or of the half millisecond before it (where its rounding turns over).
inline double near_millisecond_boundary(long long ms, bool half, int steps) {
  return ulps_away(kJul1980 + static_cast<double>(ms) / 1000.0 - (half ? 0.0005 : 0.0), steps);
}

// ---- the sweeps ---------------------------------------------------------------------------

// Random valid texts, random digit fields (mostly out of range) and mangled texts.
inline Report parse_random_texts(long long count) {
  return sweep(count, [](std::mt19937_64& rng, Mismatches* bad) {
    check_parse(random_valid_text(rng), bad);
    check_parse(random_digit_text(rng), bad);
    check_parse(random_mangled_text(rng), bad);
  });
}

// Every byte value at every position 0-21 of `bases` random valid texts (a NUL cuts the
// text short; position 21 adds a 22nd character).
inline Report parse_every_single_byte_change(long long bases) {
  return sweep(bases, [](std::mt19937_64& rng, Mismatches* bad) {
    const Text base = random_valid_text(rng);
    for (std::size_t pos = 0; pos <= 21; ++pos) {
      for (int byte = 0; byte < 256; ++byte) {
        Text text = base;
        text.c[pos] = static_cast<char>(byte);
        check_parse(text, bad);
      }
    }
  });
}

// Every prefix of `bases` random valid texts, with and without a blank after it.
inline Report parse_prefixes(long long bases) {
  return sweep(bases, [](std::mt19937_64& rng, Mismatches* bad) {
    const Text base = random_valid_text(rng);
    for (std::size_t len = 0; len <= 21; ++len) {
      Text text = base;
      text.c[len] = '\0';
      check_parse(text, bad);
      std::snprintf(text.c + len, sizeof text.c - len, " 12:00");
      check_parse(text, bad);
    }
  });
}

// Every year from 1905 to 2055 with every `stride`-th day field of 000-999, at the first
// and the last millisecond of the day, and hour 24 / second 60.
inline Report parse_every_year_and_day(int stride) {
  return sweep_range(1905, 2056, [stride](long long year, std::mt19937_64&, Mismatches* bad) {
    for (int day = static_cast<int>(year % stride); day <= 999; day += stride) {
      for (const char* time : {"00:00:00.000", "23:59:59.999", "24:00:00.000", "23:59:60.000"}) {
        char text[40];
        std::snprintf(text, sizeof text, "%04lld.%03d:%s", year, day, time);
        check_parse(text, bad);
      }
    }
  });
}

// The bounds, one millisecond either side, and every field of them at its edges.
inline Report parse_bounds() {
  Mismatches bad;
  for (const char* text :
       {"1911.347:20:45:52.000", "1911.347:20:45:51.999", "1911.347:20:45:52.001",
        "2048.019:03:14:07.000", "2048.019:03:14:07.001", "2048.019:03:14:06.999",
        "1911.347:20:45:52", "1911.347:20:45:5", "1911.347", "1911.348", "2048.019",
        "2048.019:03:14:07", "2048.019:03:14:08", "2048.020", "2048", "1911", "1912"}) {
    check_parse(text, &bad);
  }
  return bad.report();
}

// Random whole seconds of the int range, and every whole second within `window` of each
// end, through time_jul_2_str, time_dbl_2_str and time_int_2_str.
inline Report format_whole_seconds(long long count, long long window) {
  const Report random = sweep(count, [](std::mt19937_64& rng, Mismatches* bad) {
    const long long n = std::uniform_int_distribution<long long>(INT_MIN, INT_MAX)(rng);
    check_format(kJul1980 + static_cast<double>(n), bad);
    check_format_int(static_cast<int>(n), bad);
  });
  const Report ends = sweep_range(0, window, [](long long k, std::mt19937_64&, Mismatches* bad) {
    check_format(kJul1980 + static_cast<double>(INT_MIN + k), bad);
    check_format(kJul1980 + static_cast<double>(INT_MAX - k), bad);
    check_format_int(static_cast<int>(INT_MIN + k), bad);
    check_format_int(static_cast<int>(INT_MAX - k), bad);
  });
  return random + ends;
}

// Random instants with random fractions of a second, over the int range and over the
// whole span of four-digit years.
inline Report format_random_fractions(long long count) {
  return sweep(count, [](std::mt19937_64& rng, Mismatches* bad) {
    std::uniform_int_distribution<long long> second(INT_MIN, INT_MAX);
    std::uniform_real_distribution<double> fraction(0.0, 1.0);
    std::uniform_real_distribution<double> any_year(1721057.5 * 86400.0, 5373484.5 * 86400.0);
    check_format(kJul1980 + static_cast<double>(second(rng)) + fraction(rng), bad);
    check_format(any_year(rng), bad);
  });
}

// Values next to where the writer's result turns over: a few representable steps either
// side of every kind of millisecond boundary, of the half millisecond before it, and the
// exact ties m x 42.1875 s (m odd) that the half millisecond lands on exactly.
inline Report format_near_boundaries(long long count) {
  return sweep(count, [](std::mt19937_64& rng, Mismatches* bad) {
    std::uniform_int_distribution<long long> ms(-2147483648000LL, 2147483647999LL);
    std::uniform_int_distribution<long long> day(1721058, 5373484);
    std::uniform_int_distribution<int> odd(0, 1023);
    const long long boundary = ms(rng);
    for (int steps = -3; steps <= 3; ++steps) {
      check_format(near_millisecond_boundary(boundary, true, steps), bad);
      check_format(near_millisecond_boundary(boundary, false, steps), bad);
    }
    const double midnight = (static_cast<double>(day(rng)) - 0.5) * 86400.0;
    const double tie = midnight + (2 * odd(rng) + 1) * 42.1875;
    check_format(tie, bad);
    check_format(std::nextafter(tie, -INFINITY), bad);
    check_format(std::nextafter(tie, INFINITY), bad);
  });
}

// Every `stride`-th whole day number of [first, last], at a random time of its day.
inline Report format_every_day(long long first, long long last, long long stride) {
  return sweep_range(
      first, last + 1, [first, stride](long long z, std::mt19937_64& rng, Mismatches* bad) {
        if ((z - first) % stride != 0) return;
        const double fraction = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
        check_format((static_cast<double>(z) - 0.5 + fraction) * 86400.0, bad);
      });
}

// Arbitrary bit patterns (NaNs, infinities, subnormals, huge and tiny values), and a few
// steps either side of the edges of the four-digit years, of the calendar change, of 0 and
// of the largest values the arithmetic takes apart.
inline Report format_random_bits(long long count) {
  Report report = sweep(count, [](std::mt19937_64& rng, Mismatches* bad) {
    const std::uint64_t bits = rng();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    check_format(value, bad);
  });
  Mismatches bad;
  // 2^21 and 2^22 - 0.5 days: the shifted Julian Date enters a binade of coarser doubles.
  for (double edge :
       {1721057.5 * 86400.0, 5373484.5 * 86400.0, 2299160.5 * 86400.0, 2299161.5 * 86400.0,
        2097151.5 * 86400.0, 4194303.5 * 86400.0, 0.0, -0.0, 86400.0 * 1e8, -86400.0 * 1e8}) {
    for (int steps = -3; steps <= 3; ++steps)
      check_format(ulps_away(edge, steps), &bad);
  }
  return report + bad.report();
}

// Every whole second of the int range of seconds since 1980: the fields of the library's
// text (digits by position) against the writer's arithmetic. Whole seconds only print in
// the digit layout, so comparing the fields compares the texts.
inline Report format_every_whole_second() {
  return sweep_range(INT_MIN, INT_MAX + 1LL, [](long long k, std::mt19937_64&, Mismatches* bad) {
    char out[32];
    double jul = kJul1980 + static_cast<double>(k);
    time_jul_2_str(&jul, out);
    Fields want;
    const bool has_digits = meeus_fields(jul, &want);
    auto digits = [&](int pos, int width) {
      int v = 0;
      for (int i = 0; i < width; ++i)
        v = v * 10 + (out[pos + i] - '0');
      return v;
    };
    if (!has_digits || digits(0, 4) != want.year || digits(5, 3) != want.day ||
        digits(9, 2) != want.hour || digits(12, 2) != want.minute || digits(15, 2) != want.second ||
        digits(18, 3) != want.fsecond || out[21] != '\0') {
      out[22] = '\0';
      bad->add(std::to_string(k) + ": " + in_quotes(out) + " want \"" + sprintf_time_string(jul).c +
               "\"");
    }
  });
}

}  // namespace reference::core

#endif  // TIMEPKG_TESTS_REFERENCE_CORE_H
