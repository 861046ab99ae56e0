/*
 * Reads and writes the same time text through glibc, Hinnant's date and ERFA. The first two count
 * from 1970 and ERFA's pair uses Julian seconds, so their values cannot be mixed unconverted. A
 * failed parse gives NAN, and erfa_format reports failure as an empty string.
 */
#include "peers.h"

#include <erfa.h>

#include <date/date.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>

namespace peers {
namespace {

// The row is leap(year); entry m is the number of days before month m + 1.
constexpr int kDaysBefore[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

inline int leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
inline int digits(const char* p, int n) {
  int v = 0;
  for (int i = 0; i < n; ++i)
    v = v * 10 + (p[i] - '0');
  return v;
}

using Millis = std::chrono::duration<long long, std::milli>;

}  // namespace

double glibc_parse(const char* text) {
  std::tm tm{};
  const char* rest = strptime(text, "%Y.%j:%T", &tm);
  if (rest == nullptr) return NAN;
  // timegm reads month and day of the month, not the day of the year.
  tm.tm_mon = 0;
  // tm_yday starts at 0, and timegm normalises an overlong January: day 060 becomes January 60,
  // which is 29 February in 2000.
  tm.tm_mday = tm.tm_yday + 1;
  const std::time_t t = timegm(&tm);
  return static_cast<double>(t) + std::strtod(rest, nullptr);
}

void glibc_format(double unix_secs, char* text) {
  const long long ms = static_cast<long long>(std::floor(unix_secs * 1000.0 + 0.5));
  long long whole = ms / 1000, milli = ms % 1000;
  // The remainder takes the sign of ms: -1 ms gives whole 0 and milli -1, corrected to -1 and 999.
  if (milli < 0) {
    milli += 1000;
    whole -= 1;
  }
  const std::time_t t = static_cast<std::time_t>(whole);
  std::tm tm;
  gmtime_r(&t, &tm);
  const std::size_t n = std::strftime(text, 22, "%Y.%j:%H:%M:%S", &tm);
  std::snprintf(text + n, 22 - n, ".%03d", static_cast<int>(milli));
}

double date_parse(const char* text) {
  static thread_local std::istringstream in;
  // The stream is reused within a thread, and its end-of-input or failure state would make the
  // next read fail.
  in.clear();
  in.str(text);
  date::sys_time<Millis> tp;
  in >> date::parse("%Y.%j:%T", tp);
  if (in.fail()) return NAN;
  return static_cast<double>(tp.time_since_epoch().count()) / 1000.0;
}

std::string date_format(double unix_secs) {
  const auto tp = date::round<Millis>(
      date::sys_time<std::chrono::duration<double>>(std::chrono::duration<double>(unix_secs)));
  return date::format("%Y.%j:%T", tp);
}

double erfa_parse(const char* s) {
  const int year = digits(s, 4), day_of_year = digits(s + 5, 3);
  const int hour = digits(s + 9, 2), minute = digits(s + 12, 2);
  const double second = (digits(s + 15, 2) * 1000 + digits(s + 18, 3)) / 1000.0;
  const int* before = kDaysBefore[leap(year)];
  int month = 1;
  // Day 60 of 2000 stops at month 2, as before[2] is 60, and leaves day 60 - 31 = 29.
  while (month < 12 && before[month] < day_of_year)
    ++month;
  double d1, d2;
  if (eraDtf2d("TAI", year, month, day_of_year - before[month - 1], hour, minute, second, &d1,
               &d2) != 0) {
    return NAN;
  }
  return (d1 + d2) * 86400.0;
}

void erfa_format(double jul_secs, char* text) {
  // Puts d1 on the midnight that starts the day and leaves the fraction to d2, which keeps more
  // precision than one number. Julian Date 2451545.0, a noon, splits into 2451544.5 and 0.5.
  const double d1 = std::floor(jul_secs / 86400.0 - 0.5) + 0.5;
  const double d2 = (jul_secs - d1 * 86400.0) / 86400.0;
  int year, month, day, hmsf[4];
  if (eraD2dtf("TAI", 3, d1, d2, &year, &month, &day, hmsf) != 0) {
    text[0] = '\0';
    return;
  }
  std::snprintf(text, 22, "%04d.%03d:%02d:%02d:%02d.%03d", year,
                kDaysBefore[leap(year)][month - 1] + day, hmsf[0], hmsf[1], hmsf[2], hmsf[3]);
}

}  // namespace peers
