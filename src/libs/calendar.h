// MJD, the compact day-of-year strings (YYYYDDDHHMMSS, UTC), month/day dates and weeks.
#ifndef TIMEPKG_CALENDAR_H
#define TIMEPKG_CALENDAR_H

#include "civil.h"
#include "notation_constants.h"

namespace timepkg::calendar {

constexpr double julian_seconds_of_mjd(double mjd) {
  return (mjd + constants::kMjdJulianDate) * constants::kSecsPerDay;
}
constexpr double mjd_of_julian_seconds(double jsecs) {
  return jsecs / constants::kSecsPerDay - constants::kMjdJulianDate;
}

// ---- compact day-of-year strings ----

// The fields of a time string as the compact conversion reads them, the seconds rounded to
// whole seconds (halves up): sscanf "%d.%d:%d:%d" (0 where it stops short) and strtod from
// index 15 (0 when the text ends before it).
civil::OrdinalTime read_time_string_to_second(const char* text);

// The compact string of the time string the core writes for `jsecs`, rounded to whole
// seconds and carried; false, with the empty string, where the core writes the
// unprintable text.
bool write_compact_of_julian_seconds(double jsecs, char* timestr);

// Carries the fields once each, in order (a field over its limit restarts at 0, the day at
// 1), and writes "%4d%03d%02d%02d%02d" cut to 13 characters and the NUL.
void write_compact(civil::OrdinalTime f, char* timestr);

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
bool week_of(double julian, int day_of_week, double* first_day, double* last_day);

}  // namespace timepkg::calendar

#endif  // TIMEPKG_CALENDAR_H
