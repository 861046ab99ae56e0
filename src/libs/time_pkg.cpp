// Julian-seconds core: the exported definitions, in the order of time_pkg.h.
#include "time_pkg.h"

#include "civil/civil.h"
#include "legacy/time_string.h"

namespace ts = timepkg::time_string;
using timepkg::civil::saturate_to_int;

// The readers and writers of time strings and the conversions of seconds, the hottest
// entries, each start a cache line of their own, so that their speed does not depend on the
// size of the code linked before them.
__attribute__((aligned(64))) int time_str_2_jul(char* str, double* jul_secs) {
  return ts::read(str, jul_secs) ? 0 : 1;
}

__attribute__((aligned(64))) int time_jul_2_str(double* jul_secs, char* str) {
  ts::write(*jul_secs, str);
  return 0;
}

__attribute__((aligned(64))) int time_jul_2_dbl(double* jul_secs, double* seconds) {
  *seconds = ts::seconds_since_1980(*jul_secs);
  return 0;
}

__attribute__((aligned(64))) int time_dbl_2_jul(double* seconds, double* jul_secs) {
  *jul_secs = ts::julian_seconds_of(*seconds);
  return 0;
}

__attribute__((aligned(64))) int time_jul_2_int(double* jul_secs, int* seconds) {
  *seconds = saturate_to_int(ts::seconds_since_1980(*jul_secs));
  return 0;
}

__attribute__((aligned(64))) int time_int_2_jul(int* seconds, double* jul_secs) {
  *jul_secs = ts::julian_seconds_of(*seconds);
  return 0;
}

__attribute__((aligned(64))) int time_str_2_dbl(char* str, double* seconds) {
  double jul_secs;
  if (!ts::read(str, &jul_secs)) return 1;
  *seconds = ts::seconds_since_1980(jul_secs);
  return 0;
}

__attribute__((aligned(64))) int time_str_2_int(char* str, int* seconds) {
  double jul_secs;
  if (!ts::read(str, &jul_secs)) return 1;
  *seconds = saturate_to_int(ts::seconds_since_1980(jul_secs));
  return 0;
}

__attribute__((aligned(64))) int time_dbl_2_str(double* seconds, char* str) {
  ts::write(ts::julian_seconds_of(*seconds), str);
  return 0;
}

__attribute__((aligned(64))) int time_int_2_str(int* seconds, char* str) {
  ts::write(ts::julian_seconds_of(*seconds), str);
  str[18] = str[19] = str[20] = '0';
  return 0;
}

// Returns 0 even when the clock cannot be converted, leaving the unprintable text, where
// time_current_jul returns 1.
int time_current_str(char* str) {
  ts::write_current(str);
  return 0;
}

int time_current_jul(double* jul_secs) { return ts::current_julian_seconds(jul_secs) ? 0 : 1; }

int time_current_dbl(double* seconds) {
  double jul_secs;
  if (!ts::current_julian_seconds(&jul_secs)) return 1;
  *seconds = ts::seconds_since_1980(jul_secs);
  return 0;
}

int time_current_int(int* seconds) {
  double jul_secs;
  if (!ts::current_julian_seconds(&jul_secs)) return 1;
  *seconds = saturate_to_int(ts::seconds_since_1980(jul_secs));
  return 0;
}
