// What a user would pick instead of the library for the two hottest jobs: reading
// "YYYY.DDD:HH:MM:SS.sss" into seconds and writing seconds back with the milliseconds
// rounded. Each peer works in the representation it is made for.
#ifndef TIMEPKG_BENCH_PEERS_H
#define TIMEPKG_BENCH_PEERS_H

#include <string>

#include "notation_constants.h"

namespace peers {

// Unix seconds (1970-01-01 00:00:00 UTC) of Julian seconds, and back.
constexpr double kUnixEpochJulianSecs = timepkg::constants::kJulianSecs1970;

// glibc: strptime("%Y.%j:%T") + timegm + strtod of the fraction. Unix seconds.
double glibc_parse(const char* text);
// glibc: gmtime_r + strftime("%Y.%j:%H:%M:%S") + snprintf(".%03d") of unix seconds.
void glibc_format(double unix_secs, char* text);

// Howard Hinnant's date: date::parse("%Y.%j:%T") into milliseconds. Unix seconds.
double date_parse(const char* text);
// date::format("%Y.%j:%T") of unix seconds rounded to milliseconds.
std::string date_format(double unix_secs);

// ERFA: fields split by hand, eraDtf2d; Julian seconds (no leap seconds: scale "TAI").
double erfa_parse(const char* text);
// ERFA: eraD2dtf to 3 decimals, day of the year by hand, snprintf. Julian seconds in.
void erfa_format(double jul_secs, char* text);

}  // namespace peers

#endif  // TIMEPKG_BENCH_PEERS_H
