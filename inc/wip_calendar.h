// MJD, compact day-of-year strings, month/day dates and weeks.
//
// Notations
//   MJD                  double, the Julian Date minus 2400000.5: MJD 44239.0 is
//                        1980-01-01 00:00:00, Julian seconds 211182292800.0.
//   compact string       "YYYYDDDHHMMSS", 13 characters and a NUL (14 bytes): year
//                        (width 4, a year below 1000 padded with spaces), day of the year,
//                        hour, minute, second, each zero-padded to its width.
//   colon string         "YYYY:DDD:HH:MM:SS", 17 characters and a NUL.
//   compact date         "YYYYMMDD", 8 characters and a NUL (9 bytes).
//   slash date           "YYYY/MM/DD".
//   weekday              0 = Sunday, 1 = Monday, ... 6 = Saturday.
// Time strings are those of time_pkg.h; they name UTC unless a function says otherwise.
#ifndef TIMEPKG_WIP_CALENDAR_H
#define TIMEPKG_WIP_CALENDAR_H

#include "time_pkg.h"

// *jsecs = (mjd + 2400000.5) * 86400.0, for every double (no range test).
TIMEPKG_API void TIME_mjd_2_jul(double mjd, double* jsecs);

// *mjd = jsecs / 86400.0 - 2400000.5, for every double (no range test).
TIMEPKG_API void TIME_jul_2_mjd(double jsecs, double* mjd);

// Writes the MJD `mjd` as the colon string "YYYY:DDD:HH:MM:SS" (UTC) into `timestring`,
// which must hold at least 22 bytes (all 22 are used while the text is built). The
// seconds are cut, not rounded, after time_jul_2_str has rounded to the millisecond:
// 12:30:45.999 gives 12:30:45. An MJD whose year falls outside 0-9999, or that is not
// finite, gives "****:***:**:**:**".
TIMEPKG_API void TIME_mjd_2_pemo(double mjd, char* timestring);

// Writes the Julian seconds `jsecs` as a compact string (UTC), rounded to the nearest
// second, into `timestr` (at least 14 bytes). The rounding works on the millisecond text
// of time_jul_2_str, so 0.4996 s past a second (printed .500) goes up; the carry runs
// through minute, hour, day and year (the last half millisecond of a year gives day 001
// of the next). Returns 1, or 0 with `timestr` set to the empty string when the year of
// `jsecs` falls outside 0-9999 or `jsecs` is not finite (time_jul_2_str has no digits
// for it). A year below 1000 is padded with spaces.
TIMEPKG_API int TIME_jul_2_YYYYDDDHHMMSS(double jsecs, char* timestr);

// TIME_jul_2_YYYYDDDHHMMSS of the MJD `mjd`; same buffer, same result.
TIMEPKG_API int TIME_mjd_2_YYYYDDDHHMMSS(double mjd, char* timestr);

// Writes the time string `zabetime` as a compact string, rounded to the nearest second
// (halves up: 45.499 gives 45, 45.500 gives 46), into `timestr`; never writes more than
// 14 bytes. Nothing is validated:
// - year, day, hour and minute are read as decimal numbers (as sscanf "%d.%d:%d:%d"),
//   each up to its separator; a field the text does not reach counts as 0;
// - the seconds are read as a number starting at index 15, with '.' as the decimal
//   point whatever the locale; a text shorter than 15 characters has seconds 0;
// - a second over 59 becomes 0 of the next minute, a minute over 59 0 of the next hour,
//   an hour over 23 0 of the next day, each once and in that order; then a day past the
//   year's end (over 365, over 366 in a leap year), whether carried or given, becomes
//   day 1 of the next year ("2023.366:08:00:00.000" gives 2024001080000);
// - fields whose text is wider than the layout (a year past 9999, a negative field)
//   are written in full and the text is cut after 13 characters.
TIMEPKG_API void TIME_str_2_YYYYDDDHHMMSS(char* zabetime, char* timestr);

// Writes the compact string `zabetime` as the time string "YYYY.DDD:HH:MM:SS.000" into
// `timestr` (at least 22 bytes; always 21 characters and the NUL). Characters are moved
// by position and not tested; characters after the 13th are not read. A shorter input
// is completed by position from "0000.001:00:00:00.000", as time_str_2_jul completes a
// short time string: "2024075" gives "2024.075:00:00:00.000", "2024" gives
// "2024.001:00:00:00.000". Nothing past the input's NUL is read.
TIMEPKG_API void TIME_YYYYDDDHHMMSS_2_str(char* zabetime, char* timestr);

// Writes the current LOCAL time (the process's TZ, re-read on every call, daylight saving
// time as the zone rules apply it) as a compact string into `timestamp` (14 bytes). When
// the clock cannot be read as local time, or its year has more than four digits, writes
// the empty string. Safe to call from several threads.
TIMEPKG_API void TIME_get_YYYYDDDHHMMSS_c(char* timestamp);

// The slash date "YYYY/MM/DD" of day `day` of year `year` (Gregorian leap rule), in a
// thread_local buffer of 30 bytes whose address is returned: the same address on every
// call in one thread, the text replaced by the next call in that thread. A day past the
// year's end stays in December and counts on (day 366 of 2023 gives "2023/12/32"); a day
// of 0 or less gives month 01 and that number ("2024/01/00", "2024/01/-5"). Any int year
// and day fit the buffer.
TIMEPKG_API char* TIME_day2month(int year, int day);

// Writes the compact date "YYYYMMDD" of the time string `zabe_time` into `date` (at
// least 9 bytes; never more than 9 are written). Only year and day of the year are read
// (as sscanf "%d.%d"; a field the text does not reach counts as 0). A day past the
// year's end stays in December and counts on (day 366 of 2023 gives "20231232"); a day of
// 0 or less gives month 01 and that number. Text wider than 8 characters (a year past
// 9999, a negative year or day) is cut after 8 characters.
TIMEPKG_API void TIME_str_2_mmdd(char* zabe_time, char* date);

// Reads the compact date `date` (as sscanf "%4d%2d%2d": at most 4 characters of year, 2
// of month, 2 of day; a field the text does not reach counts as 0) as a plain calendar
// date, in every time zone alike: fields out of range roll over (20240230 is 1 March
// 2024, month 13 January of the next year, month 00 December of the year before, day 00
// the last day of the month before). Stores the Julian seconds of 00:00 UTC of that day
// at `jsecs`, as time_str_2_jul reads it; when it rejects that midnight (dates outside
// 1911-12-14 .. 2048-01-19) *jsecs is left as it was. Returns the weekday of the date
// in every case (0 = Sunday). Uses no shared state; safe to call from several threads.
TIMEPKG_API int TIME_mmdd_2_jul(char* date, double* jsecs);

// Given the Julian seconds `julian` of an instant and its weekday `day_of_week`
// (0 = Sunday .. 6 = Saturday; not checked against `julian`), stores the same time of
// day on the Monday and on the Sunday of its week (Monday to Sunday; a Sunday ends its
// week) at `first_day` and `last_day`. Returns 1, or 0 with both outputs untouched when
// `day_of_week` lies outside 0-6.
TIMEPKG_API int TIME_jul_2_week(double julian, int day_of_week, double* first_day,
                                double* last_day);

#endif  // TIMEPKG_WIP_CALENDAR_H
