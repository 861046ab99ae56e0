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
// Local time is the process's TZ setting, re-read on every call; the local-time functions
// use only reentrant conversions (localtime_r, mktime) and may run in several threads at
// once, but not while the program changes TZ or, for TIME_fits_date, the environment.
// Apart from TIME_tdelta_to_BB_int's colon, no reader rejects text: fields without a
// number count as 0 and out-of-range fields carry into the next larger unit.
#ifndef TIMEPKG_WIP_STAMPS_H
#define TIMEPKG_WIP_STAMPS_H

#include <ctime>

#include "time_pkg.h"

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
// 0 and day 0 step back). A local time that a daylight-saving change skips or repeats is
// resolved as mktime resolves it with tm_isdst = -1. Returns -1 when mktime cannot
// represent the time (also the genuine value of 1969-12-31 23:59:59 UTC). Never writes
// `tpipe`; keeps no state.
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
// keeps no state.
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

#endif  // TIMEPKG_WIP_STAMPS_H
