// VMS quadwords, time vectors, and VMS absolute and delta time texts. Every string
// conversion passes through a time vector; vectors become instants as their TPIPE stamp
// reads, in local time.
#include "legacy/vms.h"

#include <sys/time.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "civil/civil.h"
#include "civil/digits.h"
#include "legacy/local_time.h"
#include "legacy/stamps.h"
#include "notation_constants.h"
#include "legacy/time_string.h"

namespace timepkg::vms {
namespace {

using constants::kQuadOffset;
using constants::kQuadTicksPerMicrosecond;
using constants::kQuadTicksPerSecond;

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
  // Here seconds is the floor of the exact quotient and rest its remainder in [0, 10^7).
  return seconds < 0 && rest != 0 ? seconds + 1 : seconds;
}

// The vector's year to second (its fraction untouched).
void set_vector_fields(const civil::CivilTime& f, short* tvec) {
  tvec[kVecYear] = static_cast<short>(f.year);
  tvec[kVecMonth] = static_cast<short>(f.month);
  tvec[kVecDay] = static_cast<short>(f.day);
  tvec[kVecHour] = static_cast<short>(f.hour);
  tvec[kVecMinute] = static_cast<short>(f.minute);
  tvec[kVecSecond] = static_cast<short>(f.second);
}

void write_time_vector(const civil::CivilTime& local, short* tvec) {
  set_vector_fields(local, tvec);
  tvec[kVecFraction] = 0;
}

// Splits a day of the year into month and day of the month in the vector.
void set_vector_date(int day_of_year, short* tvec) {
  const civil::MonthDay date = civil::month_and_day(tvec[kVecYear], day_of_year);
  tvec[kVecMonth] = static_cast<short>(date.month);
  tvec[kVecDay] = static_cast<short>(date.day);
}

// A time string with digits in all five fields and no NUL between them: every scan of
// read_time_string_vector then takes exactly its field's digits. False, with `tvec`
// untouched, otherwise.
bool read_time_string_vector_digits(const char* text, short* tvec) {
  time_string::Digits d;
  if (!time_string::read_ordinal_digits(text, time_string::Separators::any_but_nul, &d)) {
    return false;
  }
  tvec[kVecYear] = static_cast<short>(d.year);
  set_vector_date(d.day_of_year, tvec);
  tvec[kVecHour] = static_cast<short>(d.hour);
  tvec[kVecMinute] = static_cast<short>(d.minute);
  tvec[kVecSecond] = static_cast<short>(d.second);
  return true;
}

// Fields of a local time string at their fixed positions, each read only when the text
// reaches the two characters before it (the end of the text is the only test).
void sscanf_time_string_vector(const char* text, short* tvec) {
  const std::size_t reach = strnlen(text, 16);
  (void)std::sscanf(text, "%4hd", &tvec[kVecYear]);
  if (reach < 6) return;
  int day_of_year = 0;
  (void)std::sscanf(text + 5, "%3d", &day_of_year);
  set_vector_date(day_of_year, tvec);
  if (reach < 10) return;
  (void)std::sscanf(text + 9, "%2hd", &tvec[kVecHour]);
  if (reach < 13) return;
  (void)std::sscanf(text + 12, "%2hd", &tvec[kVecMinute]);
  if (reach < 16) return;
  (void)std::sscanf(text + 15, "%2hd", &tvec[kVecSecond]);
}

}  // namespace

void read_stamp_vector(const char* stamp, short* tvec) {
  civil::CivilTime digits;
  if (civil::read_stamp_digits(stamp, &digits)) {
    set_vector_fields(digits, tvec);
  } else {
    (void)std::sscanf(stamp, "%4hd%2hd%2hd%2hd%2hd%2hd", &tvec[kVecYear], &tvec[kVecMonth],
                      &tvec[kVecDay], &tvec[kVecHour], &tvec[kVecMinute], &tvec[kVecSecond]);
  }
  if (tvec[kVecMonth] == 0) tvec[kVecMonth] = 1;
  if (tvec[kVecDay] == 0) tvec[kVecDay] = 1;
}

namespace {

// True when the stamp "%4d%02d%02d%02d%02d%02d" of the vector is exactly 14 characters
// that the stamp reader takes back field by field: a year of four digits or of a sign and
// three digits, the other fields two digits or a sign and one digit.
bool vector_fits_stamp(const short* tvec) {
  const int year = tvec[kVecYear];
  if (!((year >= 1000 && year <= 9999) || (year >= -999 && year <= -100))) return false;
  for (int element = kVecMonth; element <= kVecSecond; ++element) {
    if (tvec[element] < -9 || tvec[element] > 99) return false;
  }
  return true;
}

civil::CivilTime civil_of_vector(const short* tvec) {
  return {tvec[kVecYear], tvec[kVecMonth],  tvec[kVecDay],
          tvec[kVecHour], tvec[kVecMinute], tvec[kVecSecond]};
}

// The stamp "%4d%02d%02d%02d%02d%02d" of the vector, cut after its fourteenth character
// as a 15-byte stamp buffer would cut it, read back as the stamp reader reads it.
civil::CivilTime snprintf_stamp_of_vector(const short* tvec) {
  char tpipe[40];
  (void)std::snprintf(tpipe, sizeof tpipe, "%4d%02d%02d%02d%02d%02d", tvec[kVecYear],
                      tvec[kVecMonth], tvec[kVecDay], tvec[kVecHour], tvec[kVecMinute],
                      tvec[kVecSecond]);
  tpipe[14] = '\0';
  return civil::read_stamp_chained(tpipe);
}

// Day count of a delta time: the text before its first colon, read as atoi reads it,
// from a heap copy. False for a count outside the int range.
bool read_delta_days(const char* text, const char* first_colon, std::int64_t* day_seconds) {
  const std::size_t len = static_cast<std::size_t>(first_colon - text) + 1;
  char* day_text = static_cast<char*>(std::malloc(len));
  if (day_text == nullptr) {
    (void)std::fwrite("ZENU: Out of memory\n", 1, 20, stderr);
    std::exit(1);
  }
  std::memcpy(day_text, text, len - 1);
  day_text[len - 1] = '\0';
  const int saved_errno = errno;
  const long days = std::strtol(day_text, nullptr, 10);
  errno = saved_errno;
  std::free(day_text);
  if (days < INT_MIN || days > INT_MAX) return false;
  *day_seconds = static_cast<std::int64_t>(days) * constants::kSecondsPerDay;
  return true;
}

int count_colons(const char* text) {
  int colons = 0;
  for (const char* p = std::strchr(text, ':'); p != nullptr; p = std::strchr(p + 1, ':')) {
    ++colons;
  }
  return colons;
}

// A clock "HH:MM:SS" of two digits a field within strptime's ranges (hour 0-23, minute
// 0-59, second 0-61): strptime's "%T" then takes exactly these digits, so this equals its
// reading. False, with `tms` untouched, for any other text.
bool read_clock_digits(const char* text, std::tm* tms) {
  int hour = 0;
  int minute = 0;
  int second = 0;
  using digits::read_digits;
  if (!(read_digits(text, 2, &hour) && text[2] == ':' && read_digits(text + 3, 2, &minute) &&
        text[5] == ':' && read_digits(text + 6, 2, &second) && hour <= 23 && minute <= 59 &&
        second <= 61)) {
    return false;
  }
  tms->tm_hour = hour;
  tms->tm_min = minute;
  tms->tm_sec = second;
  return true;
}

bool strptime_clock(const char* text, std::tm* tms) { return strptime(text, "%T", tms) != nullptr; }

// strptime's "%T" reading of `text` into the clock fields of `tms`.
bool read_clock(const char* text, std::tm* tms) {
  return read_clock_digits(text, tms) || strptime_clock(text, tms);
}

// "YYYY.DDD:HH:MM:SS" of digits with a day of the year 1-366 and a clock within strptime's
// ranges: strptime's "%Y.%j:%T" then takes exactly these digits. False, with `tms`
// untouched, otherwise.
bool read_dated_clock_digits(const char* text, std::tm* tms) {
  time_string::Digits d;
  if (!(time_string::read_ordinal_digits(text, time_string::Separators::exact, &d) &&
        digits::within(d.day_of_year, 1, 366) && d.hour <= 23 && d.minute <= 59 &&
        d.second <= 61)) {
    return false;
  }
  tms->tm_year = d.year - 1900;
  tms->tm_yday = d.day_of_year - 1;
  tms->tm_hour = d.hour;
  tms->tm_min = d.minute;
  tms->tm_sec = d.second;
  return true;
}

bool strptime_dated_clock(const char* text, std::tm* tms) {
  return strptime(text, "%Y.%j:%T", tms) != nullptr;
}

// strptime's "%Y.%j:%T" reading of `text`: year, day of the year and clock fields (the
// month and day of the month it also sets are derived from these by the caller).
bool read_dated_clock(const char* text, std::tm* tms) {
  return read_dated_clock_digits(text, tms) || strptime_dated_clock(text, tms);
}

// "HH:MM:SS" on today's local date, with today's daylight-saving flag.
bool read_vms_time_of_today(const char* text, std::tm* tms) {
  if (!read_clock(text, tms)) return false;
  std::tm today;
  if (!local::local_time(std::time(nullptr), &today)) return false;
  tms->tm_year = today.tm_year;
  tms->tm_mon = today.tm_mon;
  tms->tm_mday = today.tm_mday;
  tms->tm_isdst = today.tm_isdst;
  return true;
}

// "YYYY.DDD:HH:MM:SS", daylight-saving time left to the zone rules.
bool read_vms_dated_time(const char* text, std::tm* tms) {
  if (!read_dated_clock(text, tms)) return false;
  tms->tm_isdst = -1;
  const civil::MonthDay date = civil::month_and_day(tms->tm_year + 1900LL, tms->tm_yday + 1);
  tms->tm_mon = date.month - 1;
  tms->tm_mday = date.day;
  return true;
}

}  // namespace

std::int64_t load_quadword(const int* quad) {
  std::int64_t ticks;
  std::memcpy(&ticks, quad, sizeof ticks);
  return ticks;
}

void store_quadword(int* quad, std::int64_t ticks) { std::memcpy(quad, &ticks, sizeof ticks); }

bool clock_quadword(std::int64_t* ticks) {
  timeval now;
  if (gettimeofday(&now, nullptr) < 0) return false;
  return quad_from_unix(now.tv_sec, now.tv_usec, ticks);
}

bool store_clock_quadword(int* quad) {
  std::int64_t ticks;
  if (!clock_quadword(&ticks)) return false;
  store_quadword(quad, ticks);
  return true;
}

std::int64_t quadword_of_time(std::time_t t) {
  std::int64_t ticks;
  if (!quad_from_unix(t, 0, &ticks)) ticks = t < 0 ? INT64_MIN : INT64_MAX;
  return ticks;
}

// Every 8-byte value lands between the years -27369 and 31086, which localtime converts.
bool vector_of_quadword(const int* quad, short* tvec) {
  std::int64_t ticks;
  if (quad == nullptr) {
    if (!clock_quadword(&ticks)) return false;
  } else {
    ticks = load_quadword(quad);
  }
  const std::time_t t = unix_seconds_of_quad(ticks);
  civil::CivilTime fields;
  if (local::listed_civil_time(t, &fields)) {
    write_time_vector(fields, tvec);
    return true;
  }
  std::tm local;
  if (!local::local_time(t, &local)) return false;
  write_time_vector(civil::civil_of(local), tvec);
  return true;
}

std::time_t time_of_vector(const short* tvec) {
  return local::instant_of(vector_fits_stamp(tvec) ? civil_of_vector(tvec)
                                                   : snprintf_stamp_of_vector(tvec));
}

void read_time_string_vector(const char* text, short* tvec) {
  if (!read_time_string_vector_digits(text, tvec)) sscanf_time_string_vector(text, tvec);
}

void store_quadword_of_text(const char* text, void (*read_vector)(const char*, short*), int* quad) {
  if (text == nullptr) {
    (void)store_clock_quadword(quad);
    return;
  }
  short tvec[kVectorSize] = {};
  read_vector(text, tvec);
  store_quadword(quad, quadword_of_time(time_of_vector(tvec)));
}

void store_quadword_of_time_string(const char* text, int* quad) {
  time_string::Digits d;
  std::time_t instant;
  // A vector of such fields is a stamp of its own date and time: time_of_vector reads the
  // day's count by month and day, the same as by the day of the year.
  if (text != nullptr &&
      time_string::read_ordinal_digits(text, time_string::Separators::any_but_nul, &d) &&
      civil::stamp_year_fits_digits(d.year) &&
      digits::within(d.day_of_year, 1, civil::days_in_year(d.year)) && d.hour < 24 &&
      d.minute < 60 && d.second < 60 &&
      local::engine_instant(civil::days_from_civil(d.year, 1, d.day_of_year) *
                                    constants::kSecondsPerDay +
                                civil::seconds_of_clock(d.hour, d.minute, d.second),
                            &instant)) {
    store_quadword(quad, quadword_of_time(instant));
    return;
  }
  store_quadword_of_text(text, read_time_string_vector, quad);
}

// The longest text, of the extreme years of a quadword, has 23 characters; a text that did
// not fit the buffer counts as a failure.
bool write_time_string_of_vector(const short* tvec, char* text) {
  const int day_of_year = civil::day_of_year_of(tvec[kVecYear], tvec[kVecMonth], tvec[kVecDay]);
  if (digits::within<int>(tvec[kVecYear], 0, 9999)) {  // the other fields are then in range
    time_string::Digits d;                             // element 6, the fraction, is always 0
    d.year = tvec[kVecYear];
    d.day_of_year = day_of_year;
    d.hour = tvec[kVecHour];
    d.minute = tvec[kVecMinute];
    d.second = tvec[kVecSecond];
    time_string::write_digits(d, text);
    return true;
  }
  const int length =
      std::snprintf(text, 30, "%04d.%03d:%02d:%02d:%02d.%03d", tvec[kVecYear], day_of_year,
                    tvec[kVecHour], tvec[kVecMinute], tvec[kVecSecond], tvec[kVecFraction]);
  return length < 30;
}

void write_stamp_of_vector(const short* tvec, char* text) {
  if (civil::stamp_year_fits_digits(tvec[kVecYear])) {  // the other fields are then in range
    stamps::write_stamp_digits(civil_of_vector(tvec), text);
    return;
  }
  (void)std::snprintf(text, 40, "%4d%02d%02d%02d%02d%02d", tvec[kVecYear], tvec[kVecMonth],
                      tvec[kVecDay], tvec[kVecHour], tvec[kVecMinute], tvec[kVecSecond]);
}

bool seconds_of_delta_time(const char* text, std::time_t* seconds) {
  const char* first_colon = std::strchr(text, ':');
  if (first_colon == nullptr) return false;
  const int colons = count_colons(text);
  if (colons > 3) return false;
  const char* clock_text = text;
  std::int64_t day_seconds = 0;
  if (colons == 3) {
    if (!read_delta_days(text, first_colon, &day_seconds)) return false;
    clock_text = first_colon + 1;
  }
  std::tm tms{};
  if (!read_clock(clock_text, &tms)) return false;
  *seconds = day_seconds + civil::seconds_of_clock(tms.tm_hour, tms.tm_min, tms.tm_sec);
  return true;
}

bool time_of_absolute_time(const char* text, std::time_t* t) {
  std::tm tms{};
  const bool dated = std::strchr(text, '.') != nullptr;
  if (!(dated ? read_vms_dated_time(text, &tms) : read_vms_time_of_today(text, &tms))) {
    return false;
  }
  // A dated text leaves daylight-saving time to the zone rules; a time of today keeps
  // today's flag.
  const std::time_t instant = dated ? local::local_mktime(tms) : local::mktime_with_dst_hint(&tms);
  *t = instant;
  return instant != -1;
}

}  // namespace timepkg::vms
