// timepkg core: day-of-year time strings, Julian seconds and seconds since 1980.
//
// Notations
//   time string      "YYYY.DDD:HH:MM:SS.sss", 21 characters and a NUL (time_str_type).
//                    DDD is the day of the year, 001 = 1 January. The core reads and
//                    writes it as UTC.  Example: "2005.123:14:05:09.250" is 3 May 2005.
//   Julian seconds   double, the Julian Date times 86400.
//                    1 January 2000 12:00 UTC (JD 2451545.0) is 211813488000.0.
//   seconds since    seconds since 1980-01-01 00:00:00 UTC = Julian seconds
//   1980             - 211182292800.0, as double ("dbl") or as int ("int", truncated
//                    toward zero).
//
// Conventions
//   Every argument is passed through a pointer, input first and output second. The result
//   is 0 for success and 1 for failure; a failed call leaves its output unwritten.
//   No pointer is tested for NULL. All functions of this header only use their
//   arguments and locals and may run in any number of threads at once.
#ifndef TIMEPKG_TIME_PKG_H
#define TIMEPKG_TIME_PKG_H

#ifndef __cplusplus
#error "timepkg is a C++ library: include this header from C++"
#endif

#if defined(TIMEPKG_BUILDING)
#define TIMEPKG_API __attribute__((visibility("default")))
#else
#define TIMEPKG_API
#endif

// A time string buffer: 21 characters and the NUL. Every buffer that receives a time
// string must be at least this large.
typedef char time_str_type[22];

// Reads the time string `str` as UTC and stores its Julian seconds at `jul_secs`.
// `str` is read from position 0 up to its first blank, its NUL or its 21st character,
// whichever comes first, and is never written. A shorter text is completed by position
// from the template "0000.001:00:00:00.000" ("2005.1" is day 101, "1980" is
// 1980.001:00:00:00.000). The completed text must lie between "1911.347:20:45:52.000"
// and "2048.019:03:14:07.000" (byte-wise), carry '.' ':' ':' ':' '.' at positions 4, 8,
// 11, 14 and 17, and hold year 1911-2048, day 1-366, hour 0-24, minute 0-59 and seconds
// 0.0-60.0. Each field is read as far as a number reaches (a sign is accepted, trailing
// characters inside the field are ignored: day "1x3" is day 1). Hour 24, second 60 and
// day 366 of a common year carry into the next unit. The seconds field always takes
// '.' as its decimal point, whatever locale the program has set.
// Returns 0, or 1 (and `jul_secs` untouched) when the text is not accepted.
TIMEPKG_API int time_str_2_jul(char* str, double* jul_secs);

// Writes the Julian seconds `jul_secs` as a UTC time string into `str` (at least 22
// bytes), rounded to the nearest millisecond, halves up. The rounding carry runs through
// the day of the year but never into the year: the last half millisecond of a year
// prints as day 366 (367 in a leap year) at 00:00:00.000. Dates before 15 October 1582
// are given in the Julian calendar. For values whose year falls outside 0-9999, or that
// are not finite, the text is "****.***:**:**:**.***" (same layout, rejected by every
// reader). Never writes more than 22 bytes. Always returns 0.
TIMEPKG_API int time_jul_2_str(double* jul_secs, char* str);

// seconds = jul_secs - 211182292800.0. Returns 0.
TIMEPKG_API int time_jul_2_dbl(double* jul_secs, double* seconds);

// jul_secs = seconds + 211182292800.0. Returns 0.
TIMEPKG_API int time_dbl_2_jul(double* seconds, double* jul_secs);

// Seconds since 1980 of `jul_secs`, truncated toward zero. Values beyond the int range
// saturate to INT_MIN / INT_MAX; NaN gives 0. Returns 0.
TIMEPKG_API int time_jul_2_int(double* jul_secs, int* seconds);

// jul_secs = seconds + 211182292800.0. Returns 0.
TIMEPKG_API int time_int_2_jul(int* seconds, double* jul_secs);

// Reads a time string (as time_str_2_jul) into seconds since 1980.
// Returns 0, or 1 (and `seconds` untouched) when the text is not accepted.
TIMEPKG_API int time_str_2_dbl(char* str, double* seconds);

// Reads a time string (as time_str_2_jul) into whole seconds since 1980, truncated
// toward zero (1979.365:23:59:59.500 gives 0); saturating as time_jul_2_int.
// Every time string of digits that is accepted fits the int range exactly:
// "1911.347:20:45:52.000" is INT_MIN and "2048.019:03:14:07.000" is INT_MAX.
// Returns 0, or 1 (and `seconds` untouched) when the text is not accepted.
TIMEPKG_API int time_str_2_int(char* str, int* seconds);

// Writes seconds since 1980 as a UTC time string into `str` (22 bytes), as
// time_jul_2_str. Returns 0.
TIMEPKG_API int time_dbl_2_str(double* seconds, char* str);

// Writes whole seconds since 1980 as a UTC time string into `str` (22 bytes); the
// thousandths are always "000". Returns 0.
TIMEPKG_API int time_int_2_str(int* seconds, char* str);

// Writes the current UTC time as a time string into `str` (22 bytes), whole seconds
// (thousandths "000"); a leap second 60 reads as 59. Returns 0.
TIMEPKG_API int time_current_str(char* str);

// The current UTC time in Julian seconds, whole seconds (through time_current_str and
// time_str_2_jul). Returns 0, or 1 with the output untouched when the clock lies past
// 2048.019:03:14:07.
TIMEPKG_API int time_current_jul(double* jul_secs);

// The current UTC time in seconds since 1980, whole seconds. Returns 0, or 1 with the
// output untouched when the clock lies past 2048.019:03:14:07.
TIMEPKG_API int time_current_dbl(double* seconds);

// The current UTC time in whole seconds since 1980. Returns 0, or 1 with the output
// untouched when the clock lies past 2048.019:03:14:07.
TIMEPKG_API int time_current_int(int* seconds);

#endif  // TIMEPKG_TIME_PKG_H
