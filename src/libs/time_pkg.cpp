// Julian-seconds core: the time string parser and formatter, seconds since 1980 and the
// current time.
#include "time_pkg.h"

#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "time_internal.h"

namespace timepkg {

double strtod_c(const char* text, char** end) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  if (c_locale == static_cast<locale_t>(0)) return std::strtod(text, end);
  return strtod_l(text, end, c_locale);
}

}  // namespace timepkg

namespace {

using timepkg::kDaysBeforeMonth;

constexpr char kTemplate[22] = "0000.001:00:00:00.000";
// 1980-01-01 00:00:00 minus 2^31 seconds and plus 2^31 - 1 seconds.
constexpr char kLowest[22] = "1911.347:20:45:52.000";
constexpr char kHighest[22] = "2048.019:03:14:07.000";
// Written for instants whose year has no four-digit form.
constexpr char kUnprintable[22] = "****.***:**:**:**.***";

struct TimeFields {
  int year;
  int day_of_year;
  int hour;
  int minute;
  double second;  // with its fraction
};

// All fields are plain digits: read them by position. The seconds are the one division
// (SS * 1000 + sss) / 1000.0, which rounds exactly as strtod does on "SS.sss".
bool read_digit_fields(const char* cc, TimeFields* out) {
  int year, day, hour, minute, whole, millis;
  if (!timepkg::read_digits(cc, 4, &year) || !timepkg::read_digits(cc + 5, 3, &day) ||
      !timepkg::read_digits(cc + 9, 2, &hour) || !timepkg::read_digits(cc + 12, 2, &minute) ||
      !timepkg::read_digits(cc + 15, 2, &whole) || !timepkg::read_digits(cc + 18, 3, &millis)) {
    return false;
  }
  *out = {year, day, hour, minute, (whole * 1000 + millis) / 1000.0};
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

// The general reader: fields cut apart at their separators and read as far as a number
// reaches (signs, leading white space and trailing characters inside a field allowed).
bool read_lenient_fields(char* cc, TimeFields* out) {
  cc[4] = cc[8] = cc[11] = cc[14] = '\0';
  TimeFields f;
  if (!read_long_field(cc, 1911, 2048, &f.year) || !read_long_field(cc + 5, 1, 366, &f.day_of_year) ||
      !read_long_field(cc + 9, 0, 24, &f.hour) || !read_long_field(cc + 12, 0, 59, &f.minute)) {
    return false;
  }
  char* end;
  f.second = timepkg::strtod_c(cc + 15, &end);
  if (end == cc + 15 || !(f.second >= 0.0 && f.second <= 60.0)) return false;
  *out = f;
  return true;
}

bool in_range(const TimeFields& f) {
  return f.year >= 1911 && f.year <= 2048 && f.day_of_year >= 1 && f.day_of_year <= 366 &&
         f.hour >= 0 && f.hour <= 24 && f.minute >= 0 && f.minute <= 59 && f.second <= 60.0;
}

// Julian seconds of the fields: Meeus' calendar-to-Julian-Day formula with the Gregorian
// correction, computed exactly as the library always has (truncations in double).
double julian_seconds(const TimeFields& f) {
  const int leap = timepkg::leap_flag(f.year);
  int month = 12;
  for (int i = 1; i < 12; ++i) {
    if (kDaysBeforeMonth[leap][i] >= f.day_of_year) {
      month = i;
      break;
    }
  }
  // Day 366 of a common year is 32 December, which the formula carries into January.
  const int day = f.day_of_year - kDaysBeforeMonth[leap][month - 1];
  int year = f.year;
  if (month <= 2) {
    year -= 1;
    month += 12;
  }
  const int a = static_cast<int>(year / 100.0);
  const int b = 2 - a + static_cast<int>(a / 4.0);
  const int n = static_cast<int>(365.25 * (year + 4716)) + static_cast<int>(30.6001 * (month + 1)) +
                day + b;
  const double julian_date = n - 1524.5;
  return julian_date * 86400.0 + 3600.0 * f.hour + 60.0 * f.minute + f.second;
}

// Writes "YYYY.DDD:HH:MM:SS.sss" and its NUL; every field must fit its width.
void write_time_string(char* str, int year, int day, int hour, int minute, int second,
                       int millis) {
  using timepkg::write_digits;
  write_digits(str, 4, static_cast<unsigned>(year));
  str[4] = '.';
  write_digits(str + 5, 3, static_cast<unsigned>(day));
  str[8] = ':';
  write_digits(str + 9, 2, static_cast<unsigned>(hour));
  str[11] = ':';
  write_digits(str + 12, 2, static_cast<unsigned>(minute));
  str[14] = ':';
  write_digits(str + 15, 2, static_cast<unsigned>(second));
  str[17] = '.';
  write_digits(str + 18, 3, static_cast<unsigned>(millis));
  str[21] = '\0';
}

bool fits(int value, int low, int high) { return value >= low && value <= high; }

}  // namespace

int time_str_2_jul(char* str, double* jul_secs) {
  time_str_type cc;
  std::memcpy(cc, kTemplate, sizeof cc);
  for (int i = 0; i < 21; ++i) {
    const char c = str[i];
    if (c == ' ' || c == '\0') break;
    cc[i] = c;
  }
  // memcmp compares as unsigned char, the first differing byte deciding.
  if (std::memcmp(cc, kLowest, sizeof cc) < 0 || std::memcmp(cc, kHighest, sizeof cc) > 0) return 1;
  if (cc[4] != '.' || cc[8] != ':' || cc[11] != ':' || cc[14] != ':' || cc[17] != '.') return 1;

  TimeFields fields;
  if (read_digit_fields(cc, &fields)) {
    if (!in_range(fields)) return 1;
  } else if (!read_lenient_fields(cc, &fields)) {
    return 1;
  }
  *jul_secs = julian_seconds(fields);
  return 0;
}

int time_jul_2_str(double* jul_secs, char* str) {
  // Meeus' Julian-Day-to-calendar algorithm, Julian calendar below JD 2299161, as the
  // library always computed it (truncations toward zero into int).
  const double jd = *jul_secs / 86400.0 + 0.5;
  // Beyond this span no year of four digits can come out, and the int truncations
  // below would leave the int range (NaN fails the test too).
  if (!(jd > -1.0e8 && jd < 1.0e8)) {
    std::memcpy(str, kUnprintable, sizeof kUnprintable);
    return 0;
  }
  const double z = static_cast<double>(static_cast<int>(jd));
  const double f = jd - z;
  double a = z;
  if (z >= 2299161.0) {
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
  if (!fits(month, 1, 12) || !fits(year, 0, 9999)) {
    std::memcpy(str, kUnprintable, sizeof kUnprintable);
    return 0;
  }

  // Half a millisecond in days: every truncation below then rounds to the millisecond,
  // and a carry runs into the day of the year but never into the year.
  const double rday =
      kDaysBeforeMonth[timepkg::leap_flag(year)][month - 1] + day_of_month + 5.787037037037037e-09;
  const int day = static_cast<int>(rday);
  double secs = 86400.0 * (rday - static_cast<double>(day));
  const int hour = static_cast<int>(secs / 3600.0);
  secs = secs + hour * -3600.0;
  const int minute = static_cast<int>(secs / 60.0);
  secs = secs + minute * -60.0;
  const int second = static_cast<int>(secs);
  const int millis = static_cast<int>(1000.0 * (secs - second));
  if (!fits(day, 0, 999) || !fits(hour, 0, 99) || !fits(minute, 0, 99) || !fits(second, 0, 99) ||
      !fits(millis, 0, 999)) {
    std::memcpy(str, kUnprintable, sizeof kUnprintable);
    return 0;
  }
  write_time_string(str, year, day, hour, minute, second, millis);
  return 0;
}

int time_jul_2_dbl(double* jul_secs, double* seconds) {
  *seconds = *jul_secs - timepkg::kJulianSecs1980;
  return 0;
}

int time_dbl_2_jul(double* seconds, double* jul_secs) {
  *jul_secs = timepkg::kJulianSecs1980 + *seconds;
  return 0;
}

int time_jul_2_int(double* jul_secs, int* seconds) {
  double secs;
  if (time_jul_2_dbl(jul_secs, &secs) != 0) return 1;
  *seconds = timepkg::saturate_to_int(secs);
  return 0;
}

int time_int_2_jul(int* seconds, double* jul_secs) {
  double secs = *seconds;
  return time_dbl_2_jul(&secs, jul_secs);
}

int time_str_2_dbl(char* str, double* seconds) {
  double jul_secs;
  if (time_str_2_jul(str, &jul_secs) != 0) return 1;
  return time_jul_2_dbl(&jul_secs, seconds);
}

int time_str_2_int(char* str, int* seconds) {
  double secs;
  if (time_str_2_dbl(str, &secs) != 0) return 1;
  *seconds = timepkg::saturate_to_int(secs);
  return 0;
}

int time_dbl_2_str(double* seconds, char* str) {
  double jul_secs;
  if (time_dbl_2_jul(seconds, &jul_secs) != 0) return 1;
  return time_jul_2_str(&jul_secs, str);
}

int time_int_2_str(int* seconds, char* str) {
  double secs = *seconds;
  const int err = time_dbl_2_str(&secs, str);
  str[18] = str[19] = str[20] = '0';
  return err;
}

int time_current_str(char* str) {
  const std::time_t now = std::time(nullptr);
  std::tm utc;
  if (gmtime_r(&now, &utc) == nullptr || !fits(utc.tm_year, -1900, 9999 - 1900)) {
    std::memcpy(str, kUnprintable, sizeof kUnprintable);
    return 0;
  }
  const int second = utc.tm_sec > 59 ? 59 : utc.tm_sec;
  write_time_string(str, utc.tm_year + 1900, utc.tm_yday + 1, utc.tm_hour, utc.tm_min, second, 0);
  return 0;
}

int time_current_jul(double* jul_secs) {
  time_str_type str;
  if (time_current_str(str) != 0) return 1;
  return time_str_2_jul(str, jul_secs);
}

int time_current_dbl(double* seconds) {
  double jul_secs;
  if (time_current_jul(&jul_secs) != 0) return 1;
  return time_jul_2_dbl(&jul_secs, seconds);
}

int time_current_int(int* seconds) {
  double secs;
  if (time_current_dbl(&secs) != 0) return 1;
  *seconds = timepkg::saturate_to_int(secs);
  return 0;
}
