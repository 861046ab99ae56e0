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
//   Local-time functions follow the process's TZ setting, re-read on every call.
#ifndef TIMEPKG_TIME_UTILS_PKG_H
#define TIMEPKG_TIME_UTILS_PKG_H

#include <ctime>

#include "time_pkg.h"

// Days of the year before the first day of each month: imonth[leap][month], with leap 1
// for a leap year (Gregorian rule) and month 0 = January. imonth[1][2] is 60.
// Writable for compatibility; the library's own conversions never read it back, so
// changing it changes nothing but what the caller reads.
TIMEPKG_API extern int imonth[2][12];

#if __has_include("wip_calendar.h")
#include "wip_calendar.h"
#endif
#if __has_include("wip_stamps.h")
#include "wip_stamps.h"
#endif
#if __has_include("wip_vms.h")
#include "wip_vms.h"
#endif

#endif  // TIMEPKG_TIME_UTILS_PKG_H
