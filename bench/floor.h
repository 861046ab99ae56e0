// The floor: the fastest bare fixed-position digit arithmetic for the two hottest jobs,
// kept as the reference for what the hardware allows. No validation, no fallback, no
// calendar before the Gregorian reform: it only shows how fast the arithmetic itself can
// be. Compiled in its own translation unit and never inlined, as a library call is not.
#ifndef TIMEPKG_BENCH_FLOOR_H
#define TIMEPKG_BENCH_FLOOR_H

namespace floor_impl {

// "YYYY.DDD:HH:MM:SS.sss" (all digits, Gregorian) to Julian seconds, with the same
// arithmetic for the seconds as the library: whole seconds of the day plus
// (SS * 1000 + sss) / 1000.0.
double parse(const char* text);

// Julian seconds (Gregorian years 1 to 9999) to "YYYY.DDD:HH:MM:SS.sss" and a NUL,
// rounded to the millisecond.
void format(double jul_secs, char* text);

}  // namespace floor_impl

#endif  // TIMEPKG_BENCH_FLOOR_H
