// MJD, compact day-of-year strings, month/day dates and weeks. Each reader takes its
// layout's digits directly where that provably equals the scanf reading it is defined by,
// and falls back to that reading for any other text.
#include "legacy/calendar.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "civil/digits.h"
#include "legacy/local_time.h"
#include "legacy/time_string.h"

namespace timepkg::calendar {
namespace {

using civil::OrdinalTime;
using digits::within;

// Seconds with their fraction rounded to whole seconds, halves up (as (int)(s + 0.5)).
int round_half_up_to_int(double seconds) { return civil::saturate_to_int(seconds + 0.5); }

// A time string in the formatter's layout, "DDDD.DDD:DD:DD:DD.DDD", followed by a
// character that cannot extend the seconds number (not a digit, not an exponent). For it
// sscanf_time_string gives the same fields: each field is its digits, the seconds are the
// correctly rounded SS.sss, and that value plus 0.5 truncates to SS + (sss >= 500), since
// SS.sss lies at least 0.001 from SS + 0.5 and from SS + 1 unless equal to them.
bool read_time_string_to_second_digits(const char* text, OrdinalTime* out) {
  time_string::Digits d;
  if (!time_string::read_time_string_digits(text, &d)) return false;
  const char next = text[21];
  if (digits::is_digit(next) || next == 'e' || next == 'E') return false;
  *out = {d.year, d.day_of_year, d.hour, d.minute, d.second + (d.millis >= 500 ? 1 : 0)};
  return true;
}

// Any text: the fields as sscanf "%d.%d:%d:%d" reads them (0 where it stops short), the
// seconds as strtod reads them from index 15 (0 when the text ends before it).
OrdinalTime sscanf_time_string(const char* text) {
  int year = 0, day = 0, hour = 0, minute = 0;
  (void)std::sscanf(text, "%d.%d:%d:%d", &year, &day, &hour, &minute);
  double seconds = 0.0;
  if (strnlen(text, 15) == 15) seconds = digits::strtod_c(text + 15, nullptr);
  return {year, day, hour, minute, round_half_up_to_int(seconds)};
}

// One carry per field, in order; a field over its limit restarts at 0 (the day at 1).
void carry_compact_fields(OrdinalTime* f) {
  if (f->second > 59) {
    f->second = 0;
    ++f->minute;
  }
  if (f->minute > 59) {
    f->minute = 0;
    ++f->hour;
  }
  if (f->hour > 23) {
    f->hour = 0;
    ++f->day_of_year;
  }
  if (f->day_of_year > 365 && f->day_of_year > civil::days_in_year(f->year)) {
    f->day_of_year = 1;
    ++f->year;
  }
}

// "%4d%03d%02d%02d%02d" writes exactly these digits: a year of four, the other fields
// within their widths.
bool compact_fits_digits(const OrdinalTime& f) {
  return within(f.year, 1000LL, 9999LL) && within(f.day_of_year, 0LL, 999LL) &&
         within(f.hour, 0LL, 99LL) && within(f.minute, 0LL, 99LL) && within(f.second, 0LL, 99LL);
}

void snprintf_compact(const OrdinalTime& f, char* timestr) {
  char wide[128];  // five long long fields at most
  (void)std::snprintf(wide, sizeof wide, "%4lld%03lld%02lld%02lld%02lld", f.year, f.day_of_year,
                      f.hour, f.minute, f.second);
  std::memcpy(timestr, wide, calendar::kCompactLength);  // the minimum widths add up to it
}

// "DDDD.DDD" and a character that is not a digit: sscanf "%d.%d" then reads exactly the
// two digit fields. False, with the outputs untouched, otherwise.
bool read_year_and_day_digits(const char* text, int* year, int* day_of_year) {
  int y, d;
  if (!(digits::read_digits(text, 4, &y) && text[4] == '.' &&
        digits::read_digits(text + 5, 3, &d) && !digits::is_digit(text[8]))) {
    return false;
  }
  *year = y;
  *day_of_year = d;
  return true;
}

void sscanf_year_and_day(const char* text, int* year, int* day_of_year) {
  (void)std::sscanf(text, "%d.%d", year, day_of_year);
}

// "%04d/%02d/%02d" and "%4.4d%2.2d%2.2d" write exactly the digits of a year 0-9999 and a
// day 0-99 (the month is 1-12).
bool date_fits_digits(int year, const civil::MonthDay& date) {
  return within(year, 0, 9999) && within(date.day, 0, 99);
}

// "%4d%2d%2d" of a compact date "YYYYMMDD" of eight digits: its digits, field by field.
bool read_date_digits(const char* date, civil::CivilTime* out) {
  civil::CivilTime f;
  if (!(digits::read_digits(date, 4, &f.year) && digits::read_digits(date + 4, 2, &f.month) &&
        digits::read_digits(date + 6, 2, &f.day))) {
    return false;
  }
  *out = f;
  return true;
}

civil::CivilTime sscanf_date(const char* date) {
  civil::CivilTime f;
  (void)std::sscanf(date, "%4d%2d%2d", &f.year, &f.month, &f.day);
  return f;
}

struct CalendarDay {
  long long year;
  long long day_of_year;  // 1..366
  int weekday;            // 0 = Sunday
};

// The calendar day of year-month-day, fields rolling over as a calendar's do (month 13
// is January of the next year, day 0 the last day of the month before).
CalendarDay normalized_calendar_day(long long year, long long month, long long day) {
  using namespace civil;
  const long long year_carry = floor_div(month - 1, 12);
  const auto month_of_year = static_cast<unsigned>(floor_mod(month - 1, 12) + 1);  // [1, 12]
  const long long days = days_from_civil(year + year_carry, month_of_year, day);
  const long long civil_year = civil_year_from_days(days);
  return {civil_year, days - days_from_civil(civil_year, 1, 1) + 1, weekday_from_days(days)};
}

void write_compact(OrdinalTime f, char* timestr) {
  carry_compact_fields(&f);
  if (compact_fits_digits(f)) {
    write_compact_digits(f, timestr);
  } else {
    snprintf_compact(f, timestr);
  }
  timestr[13] = '\0';
}

}  // namespace

void compact_of_time_string(const char* text, char* timestr) {
  OrdinalTime f;
  if (!read_time_string_to_second_digits(text, &f)) f = sscanf_time_string(text);
  write_compact(f, timestr);
}

// The formatter's fields, as its text (every field in its width) reads back.
bool compact_of_julian_seconds(double jsecs, char* timestr) {
  time_string::Digits shown;
  if (!time_string::digits_of_julian_seconds(jsecs, &shown)) {
    timestr[0] = '\0';
    return false;
  }
  write_compact({shown.year, shown.day_of_year, shown.hour, shown.minute,
                 shown.second + (shown.millis >= 500 ? 1 : 0)},
                timestr);
  return true;
}

void time_string_of_compact(const char* compact, char* timestr) {
  // Where each of the 13 compact characters goes in the time string.
  static constexpr int kTimeStringIndex[13] = {0, 1, 2, 3, 5, 6, 7, 9, 10, 12, 13, 15, 16};
  if (strnlen(compact, 13) == 13) {
    std::memcpy(timestr, compact, 4);
    timestr[4] = '.';
    std::memcpy(timestr + 5, compact + 4, 3);
    timestr[8] = ':';
    std::memcpy(timestr + 9, compact + 7, 2);
    timestr[11] = ':';
    std::memcpy(timestr + 12, compact + 9, 2);
    timestr[14] = ':';
    std::memcpy(timestr + 15, compact + 11, 2);
    std::memcpy(timestr + 17, ".000", 5);
    return;
  }
  std::memcpy(timestr, constants::kTimeStringTemplate, sizeof constants::kTimeStringTemplate);
  for (int i = 0; i < 13 && compact[i] != '\0'; ++i)
    timestr[kTimeStringIndex[i]] = compact[i];
}

void write_local_compact_now(char* timestamp) {
  std::tm now_local;
  if (!local::local_time(std::time(nullptr), &now_local)) {
    timestamp[0] = '\0';
    return;
  }
  if (civil::tm_has_four_digit_year(now_local)) {
    write_compact_digits({now_local.tm_year + 1900LL, now_local.tm_yday + 1LL, now_local.tm_hour,
                          now_local.tm_min, now_local.tm_sec},
                         timestamp);
    timestamp[13] = '\0';
  } else if (std::strftime(timestamp, 14, "%Y%j%H%M%S", &now_local) == 0) {
    timestamp[0] = '\0';
  }
}

void write_slash_date(int year, int day_of_year, char* text) {
  const civil::MonthDay date = civil::month_and_day(year, day_of_year);
  if (date_fits_digits(year, date)) {
    digits::write_digits(text, 4, static_cast<unsigned>(year));
    text[4] = '/';
    digits::write_digits(text + 5, 2, static_cast<unsigned>(date.month));
    text[7] = '/';
    digits::write_digits(text + 8, 2, static_cast<unsigned>(date.day));
    text[10] = '\0';
    return;
  }
  (void)std::snprintf(text, 30, "%04d/%02d/%02d", year, date.month, date.day);
}

void write_compact_date_of_time_string(const char* time_string, char* date) {
  int year = 0, day_of_year = 0;
  if (!read_year_and_day_digits(time_string, &year, &day_of_year)) {
    sscanf_year_and_day(time_string, &year, &day_of_year);
  }
  const civil::MonthDay month_day = civil::month_and_day(year, day_of_year);
  if (date_fits_digits(year, month_day)) {
    digits::write_digits(date, 4, static_cast<unsigned>(year));
    digits::write_digits(date + 4, 2, static_cast<unsigned>(month_day.month));
    digits::write_digits(date + 6, 2, static_cast<unsigned>(month_day.day));
    date[8] = '\0';
    return;
  }
  char wide[32];  // three int fields at most
  (void)std::snprintf(wide, sizeof wide, "%4.4d%2.2d%2.2d", year, month_day.month, month_day.day);
  std::memcpy(date, wide, 8);  // the text is at least 8 characters
  date[8] = '\0';
}

// The time string of the midnight, "%4.4lld.%3.3lld:00:00:00.000", goes to the reader's
// arithmetic directly: a year outside 0-9999 has a text the reader refuses (a sign or a
// fifth digit sorts it outside the span), and the text of any other year is written in
// full with digits.
int weekday_and_midnight(const char* date, double* jsecs) {
  civil::CivilTime f;
  if (!read_date_digits(date, &f)) f = sscanf_date(date);
  const CalendarDay midnight = normalized_calendar_day(f.year, f.month, f.day);
  if (within(midnight.year, 0LL, 9999LL)) {
    time_string::Digits digits_of_midnight;
    digits_of_midnight.year = static_cast<int>(midnight.year);
    digits_of_midnight.day_of_year = static_cast<int>(midnight.day_of_year);
    (void)time_string::julian_seconds_of_digits(digits_of_midnight, jsecs);
  }
  return midnight.weekday;
}

}  // namespace timepkg::calendar
