// timepkg utilities: MJD and compact day-of-year strings, month/day dates and weeks,
// pipeline (TPIPE) and blackboard stamps, display and FITS dates, VMS quadword times,
// time vectors and VMS time texts.
//
// Conventions
//   Numeric inputs are passed by value and outputs through pointers; in functions with an
//   input and an output buffer the input comes first. The caller owns and sizes every
//   buffer (each function says how large). Where a function returns the address of its own
//   result buffer, that buffer is thread_local: the same address on every call in one
//   thread, its text valid until the next call of the same function in that thread.
//   Local-time functions follow the zone that the process's TZ names, looked at on every
//   call (see "Local time" below).
#ifndef TIMEPKG_TIME_UTILS_PKG_H
#define TIMEPKG_TIME_UTILS_PKG_H

#ifndef __cplusplus
#error "timepkg is a C++ library: include this header from C++"
#endif

#include <ctime>

#include "time_pkg.h"

// Days of the year before the first day of each month: imonth[leap][month], with leap 1
// for a leap year (Gregorian rule) and month 0 = January. imonth[1][2] is 60.
// Writable for compatibility; the library's own conversions never read it back, so
// changing it changes nothing but what the caller reads.
TIMEPKG_API extern int imonth[2][12];

// ========================================================================================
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

// ========================================================================================
// Pipeline (TPIPE) stamps, blackboard times and seconds, display and FITS dates.
//
// Notations
//   TPIPE stamp       "YYYYMMDDHHMMSS", 14 digits of LOCAL time and a NUL (15 bytes).
//                     Example: 2008-12-31 23:59:59 local time is "20081231235959".
//   blackboard time   a time_t (seconds since 1970-01-01 00:00:00 UTC) as 8 lower-case
//                     hexadecimal digits and a NUL (9 bytes). 1230767999 is "495c077f".
//                     It spans "00000000" (1970-01-01 00:00:00 UTC) to "ffffffff"
//                     (2106-02-07 06:28:15 UTC).
//   blackboard        a time_t count of seconds since 1970-01-01 00:00:00 UTC, or a
//   seconds           duration in seconds, computed from text without any time zone.
//
// Local time is the zone that TZ names at the call, read as glibc's tzset reads TZ: unset,
// /etc/localtime; empty, UTC; a leading ':' dropped; a name, the zone file of that name
// under $TZDIR (default /usr/share/zoneinfo) or at that absolute path, and where there is
// no such file a POSIX rule ("CET-1CEST,M3.5.0,M10.5.0/3"). The library converts in that
// zone itself, giving exactly the fields glibc's localtime_r gives, with no lock and no
// system call per conversion. Each thread keeps the zones of the last few TZ texts it met,
// the only state these functions keep (a cache that never changes a result): a change of
// TZ is followed from the next call, TZDIR is read when TZ changes (as tzset reads it),
// and with TZ unset a replaced /etc/localtime is seen within about a second.
// These functions do not call tzset, so they do not refresh tzname, timezone and daylight
// (a program that reads those calls tzset itself). A TZ that names a FIFO, a device or a
// directory is read as a name that cannot be opened (UTC, shown with the name's leading
// letters when there are three or more); nothing waits on it. The few cases the library
// does not model exactly are converted by the platform (tzset + localtime_r or
// mktime): a POSIX rule that names daylight-saving time without the dates of its changes,
// one glibc reads only in part, zone files of some malformed kinds, and the local times of
// zones that count leap seconds (right/...), which mktime reads.
// The local-time functions may run in several threads at once, but not while the program
// changes the environment (TZ, TZDIR, or for TIME_fits_date ZENU_FITS_NEW_DATE).
// Apart from TIME_tdelta_to_BB_int's colon, no reader rejects text: fields without a
// number count as 0 and out-of-range fields carry into the next larger unit.
// Local times read as instants: a local time that an offset change (daylight-saving time
// or a change of the zone's standard offset) repeats is the earlier of its two instants,
// daylight-saving time still in force ("20241027023000" in Europe/Berlin is 00:30 UTC);
// one that a change skips is read with the offset in force before the change
// ("20240331023000" in Europe/Berlin is 01:30 UTC, shown as 03:30). The result never
// depends on what the process converted before (mktime with tm_isdst = -1 would).
// Renders `*t`, or the current time when `t` is NULL, as a TPIPE stamp in local time.
// Returns the address of a thread_local 15-byte buffer: the same address on every call in
// one thread, its text valid until the next call in that thread. When the instant cannot
// be converted to local time, or its local year does not fit the 14 characters (years
// 10000 on, or -1000 and before), the buffer holds the empty string. Years 0 to 999 and
// -999 to -1 are written without padding ("9990101000000"), as strftime's %Y writes them.
// Keeps that thread_local buffer as its only state.
TIMEPKG_API char* TPIPE_from_time_t(time_t* t);

// Reads the TPIPE stamp `tpipe` as local time and returns its time_t; NULL gives the
// current time. The fields are read as sscanf's "%4d%2d%2d%2d%2d%2d" reads them: each may
// be preceded by white space and a sign (the sign counts toward its width), and the first
// field in which no number starts ends the reading, it and the later fields counting as 0.
// Characters after the fourteenth are ignored. Fields out of range carry through mktime
// ("20081231240000" is 2009-01-01 00:00:00, "2008" alone is 2007-11-30 00:00:00, as month
// 0 and day 0 step back). Repeated and skipped local times resolve as described above.
// Returns -1 when the time cannot be represented (also the genuine value of 1969-12-31 23:59:59
// UTC). Never writes `tpipe`; keeps no state but the zone cache described above.
TIMEPKG_API time_t TPIPE_to_time_t(char* tpipe);

// Reads the blackboard time `htime` (never NULL) and writes its TPIPE stamp, in local
// time, into `timestamp` (at least 15 bytes). `htime` is read as sscanf's "%x" reads it:
// leading white space, an optional sign and 0x/0X prefix, hexadecimal digits of either
// case, kept modulo 2^32 and taken as unsigned ("ffffffff" is 2106-02-07 06:28:15 UTC,
// never -1). Text in which no hexadecimal number starts counts as 0 (in UTC
// "19700101000000"). Never writes `htime`; keeps no state.
TIMEPKG_API void TIME_bb_to_tpipe(char* htime, char* timestamp);

// Reads the TPIPE stamp `timestamp` as local time, or takes the current time when it is
// NULL, and writes its blackboard time into `htime` (exactly 9 bytes: 8 digits and a NUL).
// Each field is read at its own fixed offset (0, 4, 6, 8, 10, 12) as sscanf's "%4d" or
// "%2d" reads it there, so a field without a number counts as 0 while the later fields
// are still read ("2008XX31235959" is 2007-12-31 23:59:59). A field that begins with white
// space may reach into the next field's positions. A stamp shorter than 14 characters is
// never read past its NUL; fields past its end count as 0. The local time is converted by
// mktime as in TPIPE_to_time_t. The 8 digits are the leading ones of the time_t's
// hexadecimal form as a 64-bit unsigned number: values of 2^32 or more keep their leading
// 8 digits ("10000000" for 2106-02-07 06:28:16 UTC); a time from 1833-11-24 17:31:44 UTC
// to 1969-12-31 23:59:59 UTC, or one mktime cannot represent (-1), gives "ffffffff", and
// earlier times the leading digits of their two's complement. Never writes `timestamp`;
// keeps no state but the zone cache described above.
TIMEPKG_API void TIME_tpipe_to_bb(char* timestamp, char* htime);

// Writes the blackboard time of the current time into `timestamp` (exactly 9 bytes: 8
// lower-case hexadecimal digits and a NUL). From 2106-02-07 06:28:16 UTC on, the leading 8
// of the digits are kept; a clock that cannot be read gives "ffffffff". Keeps no state.
TIMEPKG_API void TIME_BB_char(char* timestamp);

// Reads the time string `start_time` (layout "YYYY.DDD:HH:MM:SS.sss", not NULL) as a UTC
// instant and returns its seconds since 1970-01-01 00:00:00 UTC. The fields are read at
// fixed positions (year 0-3, day of the year 5-7, hour 9-10, minute 12-13, second 15-16),
// each as atoi reads it (leading white space, one sign, digits up to the first other
// character); the separators are not checked and the milliseconds are not read. A field
// without a number, or past the end of a short string, counts as 0 ("2008.123" is
// 2008-05-02 00:00:00). Leap days follow the Gregorian rule for every year, and the sum is
// formed in 64 bits, so the count is exact before 1970 and after 2038 as well
// ("1968.001:00:00:00.000" is -63158400). Days of the year, hours, minutes and seconds out
// of their ranges add their full amount ("2007.366" is 2008-01-01, "2008.000" is
// 2007-12-31). Uses no time zone and keeps no state.
TIMEPKG_API time_t TIME_tzabe_to_BB_int(char* start_time);

// Reads the delta text `delta_time` (layout "days:HH:MM:SS[.ff]", not NULL) and returns its
// length in seconds, or -1 when none of its first 20 characters is a colon (a delta of
// minus one second also gives -1). Only the first 20 characters are read. The days run
// from the start to the first colon; hours, minutes and seconds are two characters each at
// fixed offsets 1, 4 and 7 after that colon, with any single character between them.
// Each field is read as atoi reads it (leading white space, one sign, digits up to the
// first other character); a field without a number counts as 0, and so do fields, or the
// parts of them, beyond the 20 characters. A sign before the days applies to them alone
// ("-1:02:00:00" is -79200); "1:2:3:4" is 1 day and 2 hours (93600). Days of any size are
// read in full; a total beyond the time_t range saturates to its nearest end. Uses no time
// zone and keeps no state.
TIMEPKG_API time_t TIME_tdelta_to_BB_int(char* delta_time);

// Writes the current local time as "MM/DD/YYYY HH:MM:SS" into `timestamp` (at least 20
// bytes), e.g. "12/31/2008 23:59:59". When the clock cannot be converted to local time, or
// its year does not fit the 19 characters, writes the empty string. Keeps no state.
TIMEPKG_API void TIME_now_DBform(char* timestamp);

// Writes a FITS DATE value into `s`: the new form "YYYY-MM-DD" (printf "%4.4d-%2.2d-%2.2d"
// of year, month, day) or the old form "DD/MM/YY" (printf "%2.2d/%2.2d/%2.2d" of day,
// month, year % 100). The old form is chosen only when the environment variable
// ZENU_FITS_NEW_DATE is not set (any value, the empty one included, keeps the new form)
// and the local clock shows 1998 or earlier; both are read on every call. `year` -1 means
// today's local date (month and day are then ignored). No value is checked: widths are
// minimum digit counts, so wide or negative values make the text longer ("12345-01-01",
// "-0002-03-04", -1998 in the old form ends in "/-98"). `s` must hold at least 11 bytes for years
// 0-9999 with month and day 0-99, and up to 36 bytes for arbitrary int values. If the clock
// cannot be converted to local time, the new form is used and `year` -1 writes the empty
// string. Uses the local-time conversion and the environment; keeps no state.
TIMEPKG_API void TIME_fits_date(char* s, int year, int month, int day);

// ========================================================================================
// VMS quadword times, time vectors, and VMS absolute and delta time texts.
//
// Notations
//   quadword     a signed 64-bit count of 100-nanosecond ticks, passed as `int*` to 8 bytes
//                and always read and written as one native 64-bit integer:
//                  quadword = time_t x 10000000 + microseconds x 10 + 35066983500351730.
//                The offset is this library's own (not 35067168000000000): quadword 0 is
//                1858-11-17 05:07:29.9648270 UTC and 1970-01-01 00:00:00 UTC is the offset
//                itself. A quadword carries no time zone.
//   time vector  7 `short` of local calendar time: year in full, month 1-12, day 1-31,
//                hour, minute, second, and a fraction of a second that is always written
//                as 0 and never read.
//
// Every function here works in the process's local time zone (TZ, re-read on each call);
// the time strings and TPIPE stamps it reads and writes are local time, not UTC.
// Stores the current time (microsecond resolution, so the last decimal digit is 0) as a
// quadword into the 8 bytes at `tquad`. Returns 0, or 1 with `tquad` unwritten when the
// clock cannot be read or lies beyond the quadword's range.
TIMEPKG_API int TIME_unixquad(int* tquad);

// Reads elements 0-5 of the local time vector `tvec` (element 6 is ignored) and stores the
// quadword of that local instant, a whole second, into the 8 bytes at `quad`.
// The vector is rendered as the TPIPE stamp "%4d%02d%02d%02d%02d%02d" cut to 14
// characters and read back as local time, so fields beyond their calendar range carry
// (month 13 is January of the next year, day 0 the last day of the month before,
// second -1 the minute before) as long as each fits its width: year 1000-9999, the
// others -9 to 99. A narrower year is padded with spaces and a wider field pushes the
// later ones along; the 14 characters are then read as they stand and name another
// instant. Repeated and skipped local times resolve as described above; a time that
// cannot be represented gives the quadword of time_t -1
// (35066983490351730), as does 1969-12-31 23:59:59 UTC itself. Always returns 0.
TIMEPKG_API int TIME_unix_tvec2quad(short* tvec, int* quad);

// Writes all 7 elements of `tvec` with the local calendar time of the quadword at `quad`
// (or of now when `quad` is NULL); element 6 becomes 0. The fraction of a second is
// truncated toward zero: after 1970-01-01 00:00:00 UTC the vector holds the whole second
// at or before the instant, before it the whole second at or after it (one tick before
// 1970 gives 1970-01-01 00:00:00 UTC). Every 8-byte value is accepted: the extremes are
// the years -27369 and 31086 (UTC). Returns 0, or 1 with `tvec` unwritten when `quad` is
// NULL and the clock cannot be read (or localtime cannot convert the instant).
TIMEPKG_API int TIME_unix_quad2tvec(short* tvec, int* quad);

// Reads the local time string `tzabe` ("YYYY.DDD:HH:MM:SS.sss") and stores the quadword
// of that local time, a whole second, into the 8 bytes at `tquad`; NULL stores now, with
// its microseconds (nothing is stored if the clock cannot be read).
// Fields are read by sscanf at fixed positions: year "%4hd" at 0, day of the year "%3d"
// at 5, then hour, minute and second "%2hd" at 9, 12 and 15. A field is read only when
// the two characters at the positions before it (4-5, 8-9, 11-12, 14-15) are both not
// NUL, and only when the field before it was read; the separators themselves are not
// checked and the thousandths are not used. Each number is read as far as it reaches
// (leading white space skipped, sign accepted), not completed by position: "2005.1" is
// 1 January and "2005.123:1" is 01:00. A field without a number counts as 0: a year
// without one is year 0, and the year alone gives month 0 day 0, which carries back to
// 30 November of the year before. A day of the year below 1 (or without a number) is
// taken as that day of January, so day 0 is 31 December of the year before. Day 366 of a
// common year, and larger days up to 433 (434 in a leap year), carry into the next
// year; hours, minutes and seconds beyond their ranges carry as well (see
// TIME_unix_tvec2quad). Keeps no state but the zone cache described above.
TIMEPKG_API void TIME_tzabe2quad_c(char* tzabe, int* tquad);

// Reads the local TPIPE stamp `tpipe` ("YYYYMMDDHHMMSS") and stores the quadword of that
// local time into the 8 bytes at `tquad`; NULL stores now, with its microseconds.
// One sscanf "%4hd%2hd%2hd%2hd%2hd%2hd" reads the fields by width (white space before a
// field is skipped); the first field without a number ends the scan and it and all later
// fields count as 0. A month or day of 0 then becomes 1 ("2005" is 2005-01-01 00:00:00),
// other out-of-range fields carry (month 13, hour 24, second 60). Characters after the
// fourteenth are ignored. Keeps no state but the zone cache described above.
TIMEPKG_API void TIME_tpipe2quad_c(char* tpipe, int* tquad);

// Writes the quadword at `tquad` (NULL: now) as a local time string
// "%04d.%03d:%02d:%02d:%02d.000" (year, day of the year, hour, minute, second; the
// thousandths are always 000, the seconds truncated as in TIME_unix_quad2tvec) and
// returns the address of a thread_local buffer of 30 bytes holding it, the same address
// on every call in one thread, overwritten by the next call. For years -999 to 9999 the
// text has 21 characters; the extreme years of a quadword give at most 23.
// Returns NULL, with the buffer left as it was, when `tquad` is NULL and the clock cannot
// be read.
TIMEPKG_API char* TIME_quad2tzabe_c(int* tquad);

// Writes the quadword at `tquad` (NULL: now) as a local TPIPE stamp
// "%4d%02d%02d%02d%02d%02d" and returns the address of a thread_local buffer of 40 bytes
// holding it, the same address on every call in one thread, overwritten by the next
// call. For years 1000 to 9999 the text is 14 digits; a smaller year is padded with
// spaces, the extreme years of a quadword give at most 16 characters. When `tquad` is
// NULL and the clock cannot be read the buffer holds the empty string.
TIMEPKG_API char* TIME_quad2tpipe_c(int* tquad);

// Reads the VMS delta time `delta_time`, "HH:MM:SS" or "D:HH:MM:SS", and stores the
// duration in seconds at `ta`. The number of colons in the whole text picks the layout;
// with three, D is the text before the first colon read as atoi does (leading white
// space, a sign, digits; no digits count as 0, so ":01:02:03" is 3723) and may be
// negative; its product with 86400 is formed in 64 bits. HH:MM:SS is read by strptime
// "%T": one or two digits each, hour 0-23, minute 0-59, second 0-61; anything after the
// seconds without a further colon (such as ".50") is ignored. A day of 24 hours is
// written 1:00:00:00.
// Returns 0, or 1 with `ta` unwritten for a text with no colon, one colon, or more than
// three, an HH:MM:SS part strptime rejects, or a day count outside the int range.
// The day text is copied into a short heap block that is freed before the return; when
// it cannot be allocated the function writes "ZENU: Out of memory\n" to stderr and ends
// the process with exit status 1. Uses only its arguments and locals otherwise.
TIMEPKG_API int TIME_vms_delta_2_time_t(const char* delta_time, time_t* ta);

// Reads the VMS absolute time `start_time` as local time and stores its time_t at `ta`.
// A text with a '.' anywhere is read by strptime "%Y.%j:%T" (year up to 4 digits, day of
// the year 1-366, then HH:MM:SS; anything after the seconds, such as the thousandths of a
// time string, is ignored), repeated and skipped local times resolving as described
// above; day 366
// of a common year is 1 January of the next year. A text without '.' is read by "%T" as
// that time of day on today's local date, with today's current daylight-saving flag (so
// on a day of a daylight-saving change a time on the other side of it is shifted by the
// difference); that time is converted by the platform's mktime, which calls tzset.
// Returns 0; 1 with `ta` unwritten when strptime rejects the text (day 000 or above 366,
// a missing field, a blank in place of a ':', a time of day with a fraction) or the
// local date of today cannot be found; 1 with -1 stored at `ta` when mktime returns -1,
// which is also the genuine time_t of 1969-12-31 23:59:59 UTC. Keeps no state but the zone
// cache described above.
TIMEPKG_API int TIME_vms_absolut_2_time_t(const char* start_time, time_t* ta);

#endif  // TIMEPKG_TIME_UTILS_PKG_H
