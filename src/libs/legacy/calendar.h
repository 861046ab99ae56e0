// MJD, the compact day-of-year strings (YYYYDDDHHMMSS, UTC), month/day dates and weeks.
#ifndef TIMEPKG_CALENDAR_H
#define TIMEPKG_CALENDAR_H

#include "civil/civil.h"
#include "civil/digits.h"
#include "notation_constants.h"

namespace timepkg::calendar {

constexpr double julian_seconds_of_mjd(double mjd) {
  return (mjd + constants::kMjdJulianDate) * constants::kSecsPerDay;
}
constexpr double mjd_of_julian_seconds(double jsecs) {
  return jsecs / constants::kSecsPerDay - constants::kMjdJulianDate;
}

// ---- compact day-of-year strings ----

constexpr int kCompactLength = 13;  // "YYYYDDDHHMMSS"

// Writes the 13 digits "YYYYDDDHHMMSS" of fields within their widths (a year of four
// digits), without a NUL: the one writer of the layout, for the legacy functions and the
// interface alike.
inline void write_compact_digits(const civil::OrdinalTime& f, char* timestr) {
  using digits::write_digits;
  write_digits(timestr, 4, static_cast<unsigned>(f.year));
  write_digits(timestr + 4, 3, static_cast<unsigned>(f.day_of_year));
  write_digits(timestr + 7, 2, static_cast<unsigned>(f.hour));
  write_digits(timestr + 9, 2, static_cast<unsigned>(f.minute));
  write_digits(timestr + 11, 2, static_cast<unsigned>(f.second));
}

// The compact string of a time string: its fields as sscanf "%d.%d:%d:%d" reads them (0
// where it stops short), the seconds as strtod reads them from index 15 (0 when the text
// ends before it) rounded to whole seconds, halves up; each field carried once, in order
// (a field over its limit restarts at 0, the day at 1); written as "%4d%03d%02d%02d%02d"
// cut to 13 characters, and the NUL.
void compact_of_time_string(const char* text, char* timestr);

// The same for the time string that the core writes for `jsecs`; false, with the empty
// string, where the core writes the unprintable text.
bool compact_of_julian_seconds(double jsecs, char* timestr);

// The time string of a compact string: characters moved to their places in the template.
void time_string_of_compact(const char* compact, char* timestr);

// The local compact string of now ("%Y%j%H%M%S"); the empty string when the clock has no
// local time or its text does not fit 14 bytes.
void write_local_compact_now(char* timestamp);

// ---- month/day dates and weeks ----

// "%04d/%02d/%02d" of the year and the month and day of `day_of_year` (30 bytes).
void write_slash_date(int year, int day_of_year, char* text);

// "%4.4d%2.2d%2.2d" of the year and day of the year that sscanf "%d.%d" reads from a time
// string, cut to 8 characters.
void write_compact_date_of_time_string(const char* time_string, char* date);

// The weekday (0 = Sunday) of the date "%4d%2d%2d" reads from `date`, fields rolling over
// as a calendar's do; writes the Julian seconds of its midnight when the time string of
// that midnight lies in the reader's span.
int weekday_and_midnight(const char* date, double* jsecs);

// Julian seconds of the Monday and the Sunday of the week of `julian`, a day whose weekday
// is `day_of_week` (0 = Sunday); false for a weekday outside 0-6.
inline bool week_of(double julian, int day_of_week, double* first_day, double* last_day) {
  constexpr double kSecsPerDay = constants::kSecsPerDay;
  if (day_of_week < 0 || day_of_week > 6) return false;
  double monday, sunday;
  if (day_of_week == 0) {
    monday = julian - 6.0 * kSecsPerDay;
    sunday = julian;
  } else {
    monday = (-kSecsPerDay * (day_of_week - 1)) + julian;
    sunday = (kSecsPerDay * (7 - day_of_week)) + julian;
  }
  *first_day = monday;
  *last_day = sunday;
  return true;
}

}  // namespace timepkg::calendar

#endif  // TIMEPKG_CALENDAR_H
