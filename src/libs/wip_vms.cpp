// VMS quadword times, time vectors, and VMS absolute and delta time texts.
#include <sys/time.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "time_internal.h"
#include "time_utils_pkg.h"

namespace {

using timepkg::kDaysBeforeMonth;

constexpr std::int64_t kQuadTicksPerSecond = 10000000;
constexpr std::int64_t kQuadTicksPerMicrosecond = 10;
// Quadword of 1970-01-01 00:00:00 UTC; this library's own epoch offset.
constexpr std::int64_t kQuadOffset = 35066983500351730;

// Time vector elements.
enum VmsVectorElement {
  kVecYear,
  kVecMonth,
  kVecDay,
  kVecHour,
  kVecMinute,
  kVecSecond,
  kVecFraction
};
constexpr int kVecSize = 7;

std::int64_t load_quadword(const int* quad) {
  std::int64_t ticks;
  std::memcpy(&ticks, quad, sizeof ticks);
  return ticks;
}

void store_quadword(int* quad, std::int64_t ticks) { std::memcpy(quad, &ticks, sizeof ticks); }

// seconds x 10^7 + microseconds x 10 + the offset; false when that leaves the int64 range.
bool quad_from_unix(std::int64_t seconds, std::int64_t microseconds, std::int64_t* ticks) {
  std::int64_t q;
  if (__builtin_mul_overflow(seconds, kQuadTicksPerSecond, &q) ||
      __builtin_add_overflow(q, microseconds * kQuadTicksPerMicrosecond, &q) ||
      __builtin_add_overflow(q, kQuadOffset, &q)) {
    return false;
  }
  *ticks = q;
  return true;
}

// (ticks - offset) / 10^7, truncated toward zero. The difference itself is never formed:
// for quadwords near the lower end it lies below the int64 range.
std::int64_t unix_seconds_of_quad(std::int64_t ticks) {
  std::int64_t seconds =
      ticks / kQuadTicksPerSecond - kQuadOffset / kQuadTicksPerSecond;  // |.| < 9.3e11
  std::int64_t rest =
      ticks % kQuadTicksPerSecond - kQuadOffset % kQuadTicksPerSecond;  // (-2 x 10^7, 10^7)
  while (rest < 0) {                                                    // at most twice
    rest += kQuadTicksPerSecond;
    --seconds;
  }
  // Now seconds is the floor of the exact quotient and rest its remainder in [0, 10^7).
  return seconds < 0 && rest != 0 ? seconds + 1 : seconds;
}

bool read_clock_quad(std::int64_t* ticks) {
  timeval now;
  if (gettimeofday(&now, nullptr) < 0) return false;
  return quad_from_unix(now.tv_sec, now.tv_usec, ticks);
}

// Broken-down local time of the quadword at `quad`, or of now for NULL. Every 8-byte value
// lands between the years -27369 and 31086, which localtime converts.
bool local_time_of_quad(const int* quad, std::tm* local) {
  std::int64_t ticks;
  if (quad == nullptr) {
    if (!read_clock_quad(&ticks)) return false;
  } else {
    ticks = load_quadword(quad);
  }
  return timepkg::local_time(unix_seconds_of_quad(ticks), local);
}

void write_time_vector(const std::tm& local, short* tvec) {
  tvec[kVecYear] = static_cast<short>(local.tm_year + 1900);
  tvec[kVecMonth] = static_cast<short>(local.tm_mon + 1);
  tvec[kVecDay] = static_cast<short>(local.tm_mday);
  tvec[kVecHour] = static_cast<short>(local.tm_hour);
  tvec[kVecMinute] = static_cast<short>(local.tm_min);
  tvec[kVecSecond] = static_cast<short>(local.tm_sec);
  tvec[kVecFraction] = 0;
}

// Month 1-12 of day `day_of_year` (1 = 1 January): the number of months that begin before
// it, at least 1. A day on a month's cumulative entry belongs to the earlier month; a day
// below 1 stays in January and a day past the year's end in December.
int vms_month_of_day_of_year(int leap, int day_of_year) {
  int month = 1;
  while (month < 12 && kDaysBeforeMonth[leap][month] < day_of_year)
    ++month;
  return month;
}

// Splits a day of the year into month and day of the month in the vector.
void set_vector_date(int day_of_year, short* tvec) {
  const int leap = timepkg::leap_flag(tvec[kVecYear]);
  const int month = vms_month_of_day_of_year(leap, day_of_year);
  tvec[kVecMonth] = static_cast<short>(month);
  tvec[kVecDay] = static_cast<short>(day_of_year - kDaysBeforeMonth[leap][month - 1]);
}

// Fields of a local time string at their fixed positions, each read only when the text
// reaches the two characters before it (the end of the text is the only test).
void read_time_string_vector(const char* text, short* tvec) {
  const std::size_t reach = strnlen(text, 16);
  std::sscanf(text, "%4hd", &tvec[kVecYear]);
  if (reach < 6) return;
  int day_of_year = 0;
  std::sscanf(text + 5, "%3d", &day_of_year);
  set_vector_date(day_of_year, tvec);
  if (reach < 10) return;
  std::sscanf(text + 9, "%2hd", &tvec[kVecHour]);
  if (reach < 13) return;
  std::sscanf(text + 12, "%2hd", &tvec[kVecMinute]);
  if (reach < 16) return;
  std::sscanf(text + 15, "%2hd", &tvec[kVecSecond]);
}

void read_stamp_vector(const char* stamp, short* tvec) {
  std::sscanf(stamp, "%4hd%2hd%2hd%2hd%2hd%2hd", &tvec[kVecYear], &tvec[kVecMonth], &tvec[kVecDay],
              &tvec[kVecHour], &tvec[kVecMinute], &tvec[kVecSecond]);
  if (tvec[kVecMonth] == 0) tvec[kVecMonth] = 1;
  if (tvec[kVecDay] == 0) tvec[kVecDay] = 1;
}

// Day count of a delta time: the text before its first colon, read as atoi reads it,
// from a heap copy. False for a count outside the int range.
bool read_delta_days(const char* text, const char* first_colon, std::int64_t* day_seconds) {
  const std::size_t len = static_cast<std::size_t>(first_colon - text) + 1;
  char* day_text = static_cast<char*>(std::malloc(len));
  if (day_text == nullptr) {
    std::fwrite("ZENU: Out of memory\n", 1, 20, stderr);
    std::exit(1);
  }
  std::memcpy(day_text, text, len - 1);
  day_text[len - 1] = '\0';
  const int saved_errno = errno;
  const long days = std::strtol(day_text, nullptr, 10);
  errno = saved_errno;
  std::free(day_text);
  if (days < INT_MIN || days > INT_MAX) return false;
  *day_seconds = static_cast<std::int64_t>(days) * 86400;
  return true;
}

int count_colons(const char* text) {
  int colons = 0;
  for (const char* p = std::strchr(text, ':'); p != nullptr; p = std::strchr(p + 1, ':')) {
    ++colons;
  }
  return colons;
}

// "HH:MM:SS" on today's local date, with today's daylight-saving flag.
bool read_vms_time_of_today(const char* text, std::tm* tms) {
  if (strptime(text, "%T", tms) == nullptr) return false;
  std::tm today;
  if (!timepkg::local_time(std::time(nullptr), &today)) return false;
  tms->tm_year = today.tm_year;
  tms->tm_mon = today.tm_mon;
  tms->tm_mday = today.tm_mday;
  tms->tm_isdst = today.tm_isdst;
  return true;
}

// "YYYY.DDD:HH:MM:SS", daylight-saving time left to the zone rules.
bool read_vms_dated_time(const char* text, std::tm* tms) {
  if (strptime(text, "%Y.%j:%T", tms) == nullptr) return false;
  tms->tm_isdst = -1;
  const int leap = timepkg::leap_flag(tms->tm_year + 1900LL);
  const int month = vms_month_of_day_of_year(leap, tms->tm_yday + 1);
  tms->tm_mon = month - 1;
  tms->tm_mday = tms->tm_yday + 1 - kDaysBeforeMonth[leap][month - 1];
  return true;
}

}  // namespace

int TIME_unixquad(int* tquad) {
  std::int64_t ticks;
  if (!read_clock_quad(&ticks)) return 1;
  store_quadword(tquad, ticks);
  return 0;
}

int TIME_unix_tvec2quad(short* tvec, int* quad) {
  // Rendered in full, then cut after the fourteenth character as a 15-byte stamp buffer
  // would cut it.
  char tpipe[40];
  std::snprintf(tpipe, sizeof tpipe, "%4d%02d%02d%02d%02d%02d", tvec[kVecYear], tvec[kVecMonth],
                tvec[kVecDay], tvec[kVecHour], tvec[kVecMinute], tvec[kVecSecond]);
  tpipe[14] = '\0';
  const std::time_t utime = TPIPE_to_time_t(tpipe);
  std::int64_t ticks;
  if (!quad_from_unix(utime, 0, &ticks)) ticks = utime < 0 ? INT64_MIN : INT64_MAX;
  store_quadword(quad, ticks);
  return 0;
}

int TIME_unix_quad2tvec(short* tvec, int* quad) {
  std::tm local;
  if (!local_time_of_quad(quad, &local)) return 1;
  write_time_vector(local, tvec);
  return 0;
}

void TIME_tzabe2quad_c(char* tzabe, int* tquad) {
  if (tzabe == nullptr) {
    TIME_unixquad(tquad);
    return;
  }
  short tvec[kVecSize] = {};
  read_time_string_vector(tzabe, tvec);
  TIME_unix_tvec2quad(tvec, tquad);
}

void TIME_tpipe2quad_c(char* tpipe, int* tquad) {
  if (tpipe == nullptr) {
    TIME_unixquad(tquad);
    return;
  }
  short tvec[kVecSize] = {};
  read_stamp_vector(tpipe, tvec);
  TIME_unix_tvec2quad(tvec, tquad);
}

// The longest texts, of the extreme years of a quadword, have 23 and 16 characters; a
// text that did not fit its buffer would count as a failure.
char* TIME_quad2tzabe_c(int* tquad) {
  thread_local char tstr[30];
  short tvec[kVecSize];
  if (TIME_unix_quad2tvec(tvec, tquad) != 0) return nullptr;
  const int leap = timepkg::leap_flag(tvec[kVecYear]);
  const int day_of_year = kDaysBeforeMonth[leap][tvec[kVecMonth] - 1] + tvec[kVecDay];
  const int length =
      std::snprintf(tstr, sizeof tstr, "%04d.%03d:%02d:%02d:%02d.%03d", tvec[kVecYear], day_of_year,
                    tvec[kVecHour], tvec[kVecMinute], tvec[kVecSecond], tvec[kVecFraction]);
  return length < static_cast<int>(sizeof tstr) ? tstr : nullptr;
}

char* TIME_quad2tpipe_c(int* tquad) {
  thread_local char buf[40];
  short tvec[kVecSize];
  if (TIME_unix_quad2tvec(tvec, tquad) != 0) {
    buf[0] = '\0';
    return buf;
  }
  std::snprintf(buf, sizeof buf, "%4d%02d%02d%02d%02d%02d", tvec[kVecYear], tvec[kVecMonth],
                tvec[kVecDay], tvec[kVecHour], tvec[kVecMinute], tvec[kVecSecond]);
  return buf;
}

int TIME_vms_delta_2_time_t(const char* delta_time, time_t* ta) {
  const char* first_colon = std::strchr(delta_time, ':');
  if (first_colon == nullptr) return 1;
  const int colons = count_colons(delta_time);
  if (colons > 3) return 1;
  const char* clock_text = delta_time;
  std::int64_t day_seconds = 0;
  if (colons == 3) {
    if (!read_delta_days(delta_time, first_colon, &day_seconds)) return 1;
    clock_text = first_colon + 1;
  }
  std::tm tms{};
  if (strptime(clock_text, "%T", &tms) == nullptr) return 1;
  *ta = day_seconds + tms.tm_hour * 3600 + tms.tm_min * 60 + tms.tm_sec;
  return 0;
}

int TIME_vms_absolut_2_time_t(const char* start_time, time_t* ta) {
  std::tm tms{};
  const bool dated = std::strchr(start_time, '.') != nullptr;
  if (!(dated ? read_vms_dated_time(start_time, &tms) : read_vms_time_of_today(start_time, &tms))) {
    return 1;
  }
  const std::time_t t = std::mktime(&tms);
  *ta = t;
  return t == -1 ? 1 : 0;
}
