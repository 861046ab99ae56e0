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
#ifndef TIMEPKG_WIP_VMS_H
#define TIMEPKG_WIP_VMS_H

#include <ctime>

#include "time_pkg.h"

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
// instant. A local time that a daylight-saving change skips or repeats is resolved as
// mktime resolves it; a time mktime cannot represent gives the quadword of time_t -1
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
// TIME_unix_tvec2quad). Keeps no state.
TIMEPKG_API void TIME_tzabe2quad_c(char* tzabe, int* tquad);

// Reads the local TPIPE stamp `tpipe` ("YYYYMMDDHHMMSS") and stores the quadword of that
// local time into the 8 bytes at `tquad`; NULL stores now, with its microseconds.
// One sscanf "%4hd%2hd%2hd%2hd%2hd%2hd" reads the fields by width (white space before a
// field is skipped); the first field without a number ends the scan and it and all later
// fields count as 0. A month or day of 0 then becomes 1 ("2005" is 2005-01-01 00:00:00),
// other out-of-range fields carry (month 13, hour 24, second 60). Characters after the
// fourteenth are ignored. Keeps no state.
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
// time string, is ignored), with daylight-saving time taken from the zone rules; day 366
// of a common year is 1 January of the next year. A text without '.' is read by "%T" as
// that time of day on today's local date, with today's current daylight-saving flag (so
// on a day of a daylight-saving change a time on the other side of it is shifted by the
// difference).
// Returns 0; 1 with `ta` unwritten when strptime rejects the text (day 000 or above 366,
// a missing field, a blank in place of a ':', a time of day with a fraction) or the
// local date of today cannot be found; 1 with -1 stored at `ta` when mktime returns -1,
// which is also the genuine time_t of 1969-12-31 23:59:59 UTC. Keeps no state.
TIMEPKG_API int TIME_vms_absolut_2_time_t(const char* start_time, time_t* ta);

#endif  // TIMEPKG_WIP_VMS_H
