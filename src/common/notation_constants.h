// The constants that define the library's notations: epochs, offsets, the span of the time
// string and its completion template. Not installed; shared by the library, timeconv, the
// fuzz targets and the benchmarks, so that each is defined once.
#ifndef TIMEPKG_NOTATION_CONSTANTS_H
#define TIMEPKG_NOTATION_CONSTANTS_H

#include <cstdint>

namespace timepkg::constants {

// ---- Julian seconds and seconds since 1980 --------------------------------------------

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr double kSecsPerDay = kSecondsPerDay;
// Julian Date of 1970-01-01 00:00:00 UTC (2440587.5) in seconds.
constexpr std::int64_t kJulianSeconds1970 = 210866760000;
constexpr double kJulianSecs1970 = kJulianSeconds1970;
// 1980-01-01 00:00:00 UTC in seconds since 1970-01-01 (3652 days).
constexpr std::int64_t kUnixSeconds1980 = 315532800;
static_assert(kUnixSeconds1980 == 3652 * kSecondsPerDay, "1970 to 1980 holds two leap days");
// Julian Date of 1980-01-01 00:00:00 UTC (2444239.5) in seconds.
constexpr double kJulianSecs1980 = kJulianSeconds1970 + kUnixSeconds1980;
static_assert(kJulianSecs1980 == 211182292800.0, "JD 2444239.5 in seconds");
// Julian Date of MJD 0.
constexpr double kMjdJulianDate = 2400000.5;

// ---- time strings -----------------------------------------------------------------------

// "YYYY.DDD:HH:MM:SS.sss": 21 characters and a NUL.
constexpr int kTimeStringLength = 21;
// What a shortened time string is completed from, position by position.
constexpr char kTimeStringTemplate[22] = "0000.001:00:00:00.000";
// The span of the reader: 1980-01-01 00:00:00 minus 2^31 seconds and plus 2^31 - 1
// seconds, exactly the instants whose seconds since 1980 fit an int.
constexpr char kLowestTimeString[22] = "1911.347:20:45:52.000";
constexpr char kHighestTimeString[22] = "2048.019:03:14:07.000";
// Written for instants whose year has no four-digit form.
constexpr char kUnprintableTimeString[22] = "****.***:**:**:**.***";

// ---- VMS quadwords ----------------------------------------------------------------------

constexpr std::int64_t kQuadTicksPerSecond = 10000000;  // 100 ns ticks
constexpr std::int64_t kQuadTicksPerMicrosecond = 10;
// Quadword of 1970-01-01 00:00:00 UTC: this library's own epoch offset (not the
// 35067168000000000 of 17 November 1858).
constexpr std::int64_t kQuadOffset = 35066983500351730;

}  // namespace timepkg::constants

#endif  // TIMEPKG_NOTATION_CONSTANTS_H
