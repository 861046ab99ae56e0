// Utilities: imonth and the exported definitions, in the order of time_utils_pkg.h.
#include "time_utils_pkg.h"

#include <ctime>

#include "legacy/calendar.h"
#include "civil/civil.h"
#include "legacy/local_time.h"
#include "legacy/stamps.h"
#include "legacy/time_string.h"
#include "legacy/vms.h"

namespace calendar = timepkg::calendar;
namespace stamps = timepkg::stamps;
namespace vms = timepkg::vms;

// Days that precede each month, row 0 for a common year and row 1 for a leap year, so a day of the
// year is imonth[leap][month - 1] + day. The first of March is 59 + 1 = 60 in row 0 and 60 + 1 =
// 61 in row 1.
int imonth[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

// ---- MJD and compact day-of-year strings ----

void TIME_mjd_2_jul(double mjd, double* jsecs) { *jsecs = calendar::julian_seconds_of_mjd(mjd); }

void TIME_jul_2_mjd(double jsecs, double* mjd) { *mjd = calendar::mjd_of_julian_seconds(jsecs); }

void TIME_mjd_2_pemo(double mjd, char* timestring) {
  // The full time string goes into the caller's buffer before it is cut, so the buffer needs 22
  // bytes although 17 characters remain. "2000.001:00:00:00.000" ends as "2000:001:00:00:00"; the
  // text of stars is cut the same way.
  timepkg::time_string::write(calendar::julian_seconds_of_mjd(mjd), timestring);
  timestring[4] = ':';
  timestring[17] = '\0';
}

// Returns 1 on success and 0 on failure, the reverse of the quadword and VMS conversions further
// down.
int TIME_jul_2_YYYYDDDHHMMSS(double jsecs, char* timestr) {
  return calendar::compact_of_julian_seconds(jsecs, timestr) ? 1 : 0;
}

int TIME_mjd_2_YYYYDDDHHMMSS(double mjd, char* timestr) {
  return calendar::compact_of_julian_seconds(calendar::julian_seconds_of_mjd(mjd), timestr) ? 1 : 0;
}

void TIME_str_2_YYYYDDDHHMMSS(char* zabetime, char* timestr) {
  calendar::compact_of_time_string(zabetime, timestr);
}

void TIME_YYYYDDDHHMMSS_2_str(char* zabetime, char* timestr) {
  calendar::time_string_of_compact(zabetime, timestr);
}

void TIME_get_YYYYDDDHHMMSS_c(char* timestamp) { calendar::write_local_compact_now(timestamp); }

// ---- month/day dates and weeks ----

char* TIME_day2month(int year, int day) {
  // One buffer per thread: the returned text lasts until the same thread calls this again, so a
  // caller that needs two dates at once must copy the first.
  static thread_local char tstr[30];
  calendar::write_slash_date(year, day, tstr);
  return tstr;
}

void TIME_str_2_mmdd(char* zabe_time, char* date) {
  calendar::write_compact_date_of_time_string(zabe_time, date);
}

// The result is the weekday, not a status, so it must not be tested as success or failure.
int TIME_mmdd_2_jul(char* date, double* jsecs) {
  return calendar::weekday_and_midnight(date, jsecs);
}

int TIME_jul_2_week(double julian, int day_of_week, double* first_day, double* last_day) {
  return calendar::week_of(julian, day_of_week, first_day, last_day) ? 1 : 0;
}

// ---- TPIPE stamps, blackboard times and seconds, display and FITS dates ----

char* TPIPE_from_time_t(time_t* t) {
  thread_local char buffer[stamps::kStampBufferSize] = {};
  // A null pointer selects the current time; `t` is read only when it is not null.
  stamps::write_stamp(t != nullptr ? *t : std::time(nullptr), buffer);
  return buffer;
}

time_t TPIPE_to_time_t(char* tpipe) {
  if (tpipe == nullptr) return std::time(nullptr);
  // Takes the chained reader where TIME_tpipe_to_bb reads by offset, so the two may differ on a
  // malformed stamp.
  return timepkg::local::instant_of(timepkg::civil::read_stamp_chained(tpipe));
}

void TIME_bb_to_tpipe(char* htime, char* timestamp) {
  stamps::write_stamp(static_cast<std::time_t>(stamps::read_blackboard_time(htime)), timestamp);
}

void TIME_tpipe_to_bb(char* timestamp, char* htime) {
  // The stamp is fully converted before `htime` is written; a null stamp stands for the current
  // time.
  const std::time_t t = timestamp != nullptr
                            ? timepkg::local::instant_of(stamps::read_stamp_by_offset(timestamp))
                            : std::time(nullptr);
  stamps::write_blackboard_time(t, htime);
}

void TIME_BB_char(char* timestamp) { stamps::write_blackboard_time(std::time(nullptr), timestamp); }

time_t TIME_tzabe_to_BB_int(char* start_time) { return stamps::seconds_of_time_string(start_time); }

time_t TIME_tdelta_to_BB_int(char* delta_time) { return stamps::seconds_of_delta_text(delta_time); }

void TIME_now_DBform(char* timestamp) { stamps::write_database_form_now(timestamp); }

void TIME_fits_date(char* s, int year, int month, int day) {
  stamps::write_fits_date(s, year, month, day);
}

// ---- VMS quadword times, time vectors, VMS absolute and delta times ----

int TIME_unixquad(int* tquad) { return vms::store_clock_quadword(tquad) ? 0 : 1; }

// The vector passes through a time value on its way to the quadword, and the result is 0 whatever
// it holds.
int TIME_unix_tvec2quad(short* tvec, int* quad) {
  vms::store_quadword(quad, vms::quadword_of_time(vms::time_of_vector(tvec)));
  return 0;
}

// Here `tvec` is the output and `quad` the input, though the parameters keep the order of
// TIME_unix_tvec2quad.
int TIME_unix_quad2tvec(short* tvec, int* quad) {
  return vms::vector_of_quadword(quad, tvec) ? 0 : 1;
}

void TIME_tzabe2quad_c(char* tzabe, int* tquad) {
  vms::store_quadword_of_time_string(tzabe, tquad);
}

void TIME_tpipe2quad_c(char* tpipe, int* tquad) {
  vms::store_quadword_of_text(tpipe, vms::read_stamp_vector, tquad);
}

char* TIME_quad2tzabe_c(int* tquad) {
  thread_local char tstr[30];
  short tvec[vms::kVectorSize];
  // Either step can fail, decoding the quadword or writing its text, and both give a null pointer
  // that callers must test before use.
  if (!vms::vector_of_quadword(tquad, tvec)) return nullptr;
  return vms::write_time_string_of_vector(tvec, tstr) ? tstr : nullptr;
}

char* TIME_quad2tpipe_c(int* tquad) {
  thread_local char buf[40];
  short tvec[vms::kVectorSize];
  if (!vms::vector_of_quadword(tquad, tvec)) {
    // Failure gives an empty string, not the null pointer of TIME_quad2tzabe_c. The buffer
    // outlives the call, so without this the thread's previous stamp would be returned.
    buf[0] = '\0';
    return buf;
  }
  vms::write_stamp_of_vector(tvec, buf);
  return buf;
}

int TIME_vms_delta_2_time_t(const char* delta_time, time_t* ta) {
  return vms::seconds_of_delta_time(delta_time, ta) ? 0 : 1;
}

int TIME_vms_absolut_2_time_t(const char* start_time, time_t* ta) {
  return vms::time_of_absolute_time(start_time, ta) ? 0 : 1;
}
