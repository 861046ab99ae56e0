// The core's time-string reader and writer written out literally, step by step as the
// library's behaviour is defined (strtol/strtod field reading, Meeus' algorithms in
// double, sprintf), and the differential checks that hold the library's fast paths to
// them. Shared by test_core_fastpath.cpp (short) and long_core_fastpath.cpp (at scale).
#ifndef TIMEPKG_TESTS_CORE_FASTPATH_REFERENCE_H
#define TIMEPKG_TESTS_CORE_FASTPATH_REFERENCE_H

#include <gtest/gtest.h>
#include <locale.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "time_pkg.h"

namespace reference {

constexpr double kJul1980 = 211182292800.0;

constexpr int kBegMonth[12][2] = {{0, 0},     {31, 31},   {59, 60},   {90, 91},
                                  {120, 121}, {151, 152}, {181, 182}, {212, 213},
                                  {243, 244}, {273, 274}, {304, 305}, {334, 335}};

// The leap flag in the div form: remainders by 4, then 400, then 100.
inline int year_type(int year) {
  if (std::div(year, 4).rem != 0) return 0;
  if (std::div(year, 400).rem == 0) return 1;
  return std::div(year, 100).rem != 0 ? 1 : 0;
}

inline double strtod_c(const char* text, char** end) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return strtod_l(text, end, c_locale);
}

inline bool read_long(const char* field, long low, long high, int* value) {
  char* end;
  const long v = std::strtol(field, &end, 10);
  if (end == field || v < low || v > high) return false;
  *value = static_cast<int>(v);
  return true;
}

// The reader: template, copy up to a blank or NUL, bounds, separators, fields cut apart
// and read with strtol/strtod, leap flag, month search, Meeus' calendar formula.
inline int str_2_jul(const char* str, double* jul_secs) {
  char cc[22];
  std::memcpy(cc, "0000.001:00:00:00.000", 22);
  for (int i = 0; i < 21; ++i) {
    if (str[i] == ' ' || str[i] == '\0') break;
    cc[i] = str[i];
  }
  if (std::memcmp(cc, "1911.347:20:45:52.000", 22) < 0) return 1;
  if (std::memcmp(cc, "2048.019:03:14:07.000", 22) > 0) return 1;
  if (cc[4] != '.' || cc[8] != ':' || cc[11] != ':' || cc[14] != ':' || cc[17] != '.') return 1;
  cc[4] = cc[8] = cc[11] = cc[14] = '\0';
  int year, day_num, hour, minute;
  if (!read_long(cc, 1911, 2048, &year) || !read_long(cc + 5, 1, 366, &day_num) ||
      !read_long(cc + 9, 0, 24, &hour) || !read_long(cc + 12, 0, 59, &minute)) {
    return 1;
  }
  char* end;
  const double second = strtod_c(cc + 15, &end);
  if (end == cc + 15 || !(second >= 0.0 && second <= 60.0)) return 1;
  const int type = year_type(year);
  int month = 12;
  for (int i = 1; i <= 11; ++i) {
    if (kBegMonth[i][type] >= day_num) {
      month = i;
      break;
    }
  }
  const int day = day_num - kBegMonth[month - 1][type];
  if (month <= 2) {
    year -= 1;
    month += 12;
  }
  const int a = static_cast<int>(year / 100.0);
  const int b = 2 - a + static_cast<int>(a / 4.0);
  const int n =
      static_cast<int>(365.25 * (year + 4716)) + static_cast<int>(30.6001 * (month + 1)) + day + b;
  const double julian_date = n - 1524.5;
  *jul_secs = julian_date * 86400.0 + 3600.0 * hour + 60.0 * minute + second;
  return 0;
}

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

// The writer's arithmetic: Meeus' Julian-Day-to-calendar algorithm, half a millisecond
// added, the time of day truncated step by step. False where the library writes
// "****.***:**:**:**.***": the year has no four digits (or the value is too large to take
// apart in int).
inline bool jul_2_fields(double jul_secs, Fields* out) {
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
  const double rday = kBegMonth[month - 1][year_type(year)] + day_of_month + 5.787037037037037e-09;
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

// The writer: its arithmetic, then sprintf.
inline Text jul_2_str(double jul_secs) {
  Fields f;
  if (!jul_2_fields(jul_secs, &f)) return make_text("****.***:**:**:**.***");
  Text out{};
  std::snprintf(out.c, sizeof out.c, "%4.4d.%3.3d:%2.2d:%2.2d:%2.2d.%3.3d", f.year, f.day, f.hour,
                f.minute, f.second, f.fsecond);
  return out;
}

inline int saturate(double v) {
  if (v != v) return 0;
  if (v >= 2147483647.0) return INT_MAX;
  if (v <= -2147483648.0) return INT_MIN;
  return static_cast<int>(v);
}

inline bool same_double(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Collects mismatches from many threads; keeps the first few for the report.
class Mismatches {
 public:
  void add(const std::string& what) {
    const long long n = count_.fetch_add(1);
    if (n < 8) {
      std::lock_guard<std::mutex> lock(mutex_);
      examples_ += "\n  " + what;
    }
  }
  long long count() const { return count_.load(); }
  const std::string& examples() const { return examples_; }

 private:
  std::atomic<long long> count_{0};
  std::mutex mutex_;
  std::string examples_;
};

inline std::string printable(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

// Feeds `text` to the library's readers and the reference; records any difference in
// status, in the double (bit for bit), in an output written on failure, or in the text.
inline void check_parse(const char* text, Mismatches* bad) {
  const double sentinel = -12345.0;
  double want = sentinel;
  const int want_status = str_2_jul(text, &want);
  Text buffer = make_text(text);
  double jul = sentinel, secs = sentinel;
  int whole = 7;
  const int status = time_str_2_jul(buffer.c, &jul);
  const int status_dbl = time_str_2_dbl(buffer.c, &secs);
  const int status_int = time_str_2_int(buffer.c, &whole);
  const double want_secs = want_status == 0 ? want - kJul1980 : sentinel;
  const int want_whole = want_status == 0 ? saturate(want - kJul1980) : 7;
  if (status != want_status || status_dbl != want_status || status_int != want_status ||
      !same_double(jul, want) || !same_double(secs, want_secs) || whole != want_whole ||
      std::strcmp(buffer.c, text) != 0) {
    char line[200];
    std::snprintf(line, sizeof line, "\"%s\": status %d/%d/%d want %d, %.17g want %.17g",
                  printable(text).c_str(), status, status_dbl, status_int, want_status, jul, want);
    bad->add(line);
  }
}
inline void check_parse(const Text& text, Mismatches* bad) { check_parse(text.c, bad); }

// Formats `jul` with the library's writers and compares with the reference text; also
// checks that no more than 22 bytes are written.
inline void check_format(double jul, Mismatches* bad) {
  const Text want = jul_2_str(jul);
  char out[32], out_dbl[32];
  std::memset(out, 'Z', sizeof out);
  std::memset(out_dbl, 'Z', sizeof out_dbl);
  double secs = jul - kJul1980;
  const int status = time_jul_2_str(&jul, out);
  // time_dbl_2_str adds the offset back: compare with the reference of that sum.
  const Text want_dbl = jul_2_str(kJul1980 + secs);
  const int status_dbl = time_dbl_2_str(&secs, out_dbl);
  if (status != 0 || status_dbl != 0 || out[22] != 'Z' || out_dbl[22] != 'Z' ||
      std::strcmp(out, want.c) != 0 || std::strcmp(out_dbl, want_dbl.c) != 0) {
    out[22] = '\0';
    char line[200];
    std::snprintf(line, sizeof line, "%.17g (%a): \"%s\" want \"%s\"", jul, jul,
                  printable(out).c_str(), want.c);
    bad->add(line);
  }
}

// time_int_2_str: the reference text of the whole second with ".000".
inline void check_format_int(int seconds, Mismatches* bad) {
  Text want = jul_2_str(kJul1980 + static_cast<double>(seconds));
  std::memcpy(want.c + 18, "000", 3);
  char out[32];
  int s = seconds;
  if (time_int_2_str(&s, out) != 0 || std::strcmp(out, want.c) != 0) {
    bad->add(std::to_string(seconds) + ": \"" + out + "\" want \"" + want.c + "\"");
  }
}

// Runs `body(begin, end, rng)` over [0, count) split across all cores, each part with its
// own deterministic generator.
template <class Body>
void parallel_for(long long count, Body body) {
  const long long threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> pool;
  for (long long t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      std::mt19937_64 rng(0x5eed0000ULL + static_cast<unsigned long long>(t));
      body(count * t / threads, count * (t + 1) / threads, rng);
    });
  }
  for (std::thread& th : pool)
    th.join();
}

// A valid time string of a random whole millisecond of the int range of seconds.
inline Text random_valid_text(std::mt19937_64& rng) {
  std::uniform_int_distribution<long long> second(INT_MIN, INT_MAX);
  std::uniform_int_distribution<int> milli(0, 999);
  const double jul = kJul1980 + static_cast<double>(second(rng)) + milli(rng) / 1000.0;
  return jul_2_str(jul);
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

// A Julian-seconds value within `ulps` steps of the millisecond boundary `ms` past 1980
// (the place where the writer's truncations are closest to turning over), or of the
// half millisecond before it (where its rounding turns over).
inline double near_millisecond_boundary(long long ms, bool half, int steps) {
  double jul = kJul1980 + static_cast<double>(ms) / 1000.0 - (half ? 0.0005 : 0.0);
  for (int i = 0; i < std::abs(steps); ++i) {
    jul = std::nextafter(jul, steps < 0 ? -INFINITY : INFINITY);
  }
  return jul;
}

// ---- the differential checks, at a given scale ----------------------------------------

inline void expect_none(const Mismatches& bad) {
  EXPECT_EQ(bad.count(), 0) << "first differences:" << bad.examples();
}

// Random valid texts, random digit fields (mostly out of range) and mangled texts.
inline void parse_random_texts(long long count) {
  Mismatches bad;
  parallel_for(count, [&](long long begin, long long end, std::mt19937_64& rng) {
    for (long long i = begin; i < end; ++i) {
      check_parse(random_valid_text(rng), &bad);
      check_parse(random_digit_text(rng), &bad);
      check_parse(random_mangled_text(rng), &bad);
    }
  });
  expect_none(bad);
}

// Every byte value at every position 0-21 of `bases` random valid texts (a NUL cuts the
// text short; position 21 adds a 22nd character).
inline void parse_every_single_byte_change(long long bases) {
  Mismatches bad;
  parallel_for(bases, [&](long long begin, long long end, std::mt19937_64& rng) {
    for (long long i = begin; i < end; ++i) {
      const Text base = random_valid_text(rng);
      for (std::size_t pos = 0; pos <= 21; ++pos) {
        for (int byte = 0; byte < 256; ++byte) {
          Text text = base;
          text.c[pos] = static_cast<char>(byte);  // a NUL cuts the text short
          check_parse(text, &bad);
        }
      }
    }
  });
  expect_none(bad);
}

// Every prefix of `bases` random valid texts, with and without a blank after it.
inline void parse_prefixes(long long bases) {
  Mismatches bad;
  parallel_for(bases, [&](long long begin, long long end, std::mt19937_64& rng) {
    for (long long i = begin; i < end; ++i) {
      const Text base = random_valid_text(rng);
      for (std::size_t len = 0; len <= 21; ++len) {
        Text text = base;
        text.c[len] = '\0';
        check_parse(text, &bad);
        std::snprintf(text.c + len, sizeof text.c - len, " 12:00");
        check_parse(text, &bad);
      }
    }
  });
  expect_none(bad);
}

// Every year from 1905 to 2055 with every `stride`-th day field of 000-999, at the first
// and the last millisecond of the day, and hour 24 / second 60.
inline void parse_every_year_and_day(int stride) {
  Mismatches bad;
  parallel_for(2055 - 1905 + 1, [&](long long begin, long long end, std::mt19937_64&) {
    for (long long year = 1905 + begin; year < 1905 + end; ++year) {
      for (int day = static_cast<int>(year % stride); day <= 999; day += stride) {
        for (const char* time : {"00:00:00.000", "23:59:59.999", "24:00:00.000", "23:59:60.000"}) {
          char text[40];
          std::snprintf(text, sizeof text, "%04lld.%03d:%s", year, day, time);
          check_parse(text, &bad);
        }
      }
    }
  });
  expect_none(bad);
}

// The bounds, one millisecond either side, and every field of them at its edges.
inline void parse_bounds() {
  Mismatches bad;
  for (const char* text :
       {"1911.347:20:45:52.000", "1911.347:20:45:51.999", "1911.347:20:45:52.001",
        "2048.019:03:14:07.000", "2048.019:03:14:07.001", "2048.019:03:14:06.999",
        "1911.347:20:45:52", "1911.347:20:45:5", "1911.347", "1911.348", "2048.019",
        "2048.019:03:14:07", "2048.019:03:14:08", "2048.020", "2048", "1911", "1912"}) {
    check_parse(text, &bad);
  }
  expect_none(bad);
}

// Random whole seconds of the int range, and every whole second within `window` of each
// end, through time_jul_2_str, time_dbl_2_str and time_int_2_str.
inline void format_whole_seconds(long long count, long long window) {
  Mismatches bad;
  parallel_for(count, [&](long long begin, long long end, std::mt19937_64& rng) {
    std::uniform_int_distribution<long long> second(INT_MIN, INT_MAX);
    for (long long i = begin; i < end; ++i) {
      const long long n = second(rng);
      check_format(kJul1980 + static_cast<double>(n), &bad);
      check_format_int(static_cast<int>(n), &bad);
    }
  });
  for (long long k = 0; k < window; ++k) {
    check_format(kJul1980 + static_cast<double>(INT_MIN + k), &bad);
    check_format(kJul1980 + static_cast<double>(INT_MAX - k), &bad);
    check_format_int(static_cast<int>(INT_MIN + k), &bad);
    check_format_int(static_cast<int>(INT_MAX - k), &bad);
  }
  expect_none(bad);
}

// Random instants with random fractions of a second, over the int range and over the
// whole span of four-digit years.
inline void format_random_fractions(long long count) {
  Mismatches bad;
  parallel_for(count, [&](long long begin, long long end, std::mt19937_64& rng) {
    std::uniform_int_distribution<long long> second(INT_MIN, INT_MAX);
    std::uniform_real_distribution<double> fraction(0.0, 1.0);
    std::uniform_real_distribution<double> any_year(1721057.5 * 86400.0, 5373484.5 * 86400.0);
    for (long long i = begin; i < end; ++i) {
      check_format(kJul1980 + static_cast<double>(second(rng)) + fraction(rng), &bad);
      check_format(any_year(rng), &bad);
    }
  });
  expect_none(bad);
}

// Values next to where the writer's result turns over: a few representable steps either
// side of every kind of millisecond boundary, of the half millisecond before it, and the
// exact ties m x 42.1875 s (m odd) that the half millisecond lands on exactly.
inline void format_near_boundaries(long long count) {
  Mismatches bad;
  parallel_for(count, [&](long long begin, long long end, std::mt19937_64& rng) {
    std::uniform_int_distribution<long long> ms(-2147483648000LL, 2147483647999LL);
    std::uniform_int_distribution<long long> day(1721058, 5373484);
    std::uniform_int_distribution<int> odd(0, 1023);
    for (long long i = begin; i < end; ++i) {
      const long long boundary = ms(rng);
      for (int steps = -3; steps <= 3; ++steps) {
        check_format(near_millisecond_boundary(boundary, true, steps), &bad);
        check_format(near_millisecond_boundary(boundary, false, steps), &bad);
      }
      const double midnight = (static_cast<double>(day(rng)) - 0.5) * 86400.0;
      const double tie = midnight + (2 * odd(rng) + 1) * 42.1875;
      check_format(tie, &bad);
      check_format(std::nextafter(tie, -INFINITY), &bad);
      check_format(std::nextafter(tie, INFINITY), &bad);
    }
  });
  expect_none(bad);
}

// Every `stride`-th whole day number in [first, last], at a random time of its day.
inline void format_every_day(long long first, long long last, long long stride) {
  Mismatches bad;
  parallel_for(last - first + 1, [&](long long begin, long long end, std::mt19937_64& rng) {
    std::uniform_real_distribution<double> fraction(0.0, 1.0);
    for (long long z = first + begin; z < first + end; z += stride) {
      check_format((static_cast<double>(z) - 0.5 + fraction(rng)) * 86400.0, &bad);
    }
  });
  expect_none(bad);
}

// Arbitrary bit patterns: NaNs, infinities, subnormals, huge and tiny values.
inline void format_random_bits(long long count) {
  Mismatches bad;
  parallel_for(count, [&](long long begin, long long end, std::mt19937_64& rng) {
    for (long long i = begin; i < end; ++i) {
      const std::uint64_t bits = rng();
      double value;
      std::memcpy(&value, &bits, sizeof value);
      check_format(value, &bad);
    }
  });
  for (double edge : {1721057.5 * 86400.0, 5373484.5 * 86400.0, 2299160.5 * 86400.0,
                      2299161.5 * 86400.0, 0.0, -0.0, 86400.0 * 1e8, -86400.0 * 1e8}) {
    for (int steps = -3; steps <= 3; ++steps) {
      double v = edge;
      for (int k = 0; k < std::abs(steps); ++k)
        v = std::nextafter(v, steps < 0 ? -INFINITY : INFINITY);
      check_format(v, &bad);
    }
  }
  expect_none(bad);
}

// Every whole second of the int range of seconds since 1980: the fields of the library's
// text (digits by position) against the writer's arithmetic. Whole seconds only print in
// the digit layout, so comparing the fields compares the texts.
inline void format_every_whole_second() {
  Mismatches bad;
  parallel_for(1LL << 32, [&](long long begin, long long end, std::mt19937_64&) {
    char out[32];
    for (long long k = begin; k < end; ++k) {
      double jul = kJul1980 + static_cast<double>(k + INT_MIN);
      time_jul_2_str(&jul, out);
      Fields want;
      const bool has_digits = jul_2_fields(jul, &want);
      auto digits = [&](int pos, int width) {
        int v = 0;
        for (int i = 0; i < width; ++i)
          v = v * 10 + (out[pos + i] - '0');
        return v;
      };
      if (!has_digits || digits(0, 4) != want.year || digits(5, 3) != want.day ||
          digits(9, 2) != want.hour || digits(12, 2) != want.minute ||
          digits(15, 2) != want.second || digits(18, 3) != want.fsecond || out[21] != '\0') {
        out[22] = '\0';
        bad.add(std::to_string(k + INT_MIN) + ": \"" + printable(out) + "\" want \"" +
                jul_2_str(jul).c + "\"");
      }
    }
  });
  expect_none(bad);
}

}  // namespace reference

#endif  // TIMEPKG_TESTS_CORE_FASTPATH_REFERENCE_H
