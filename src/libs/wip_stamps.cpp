// Pipeline (TPIPE) stamps, blackboard times and seconds, display and FITS dates.
#include <cstdio>
#include <cstring>

#include "time_internal.h"
#include "time_utils_pkg.h"

namespace {

// The six fields of a TPIPE stamp as they are read, before the year and month offsets.
struct StampFields {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// A stamp whose first 14 characters are digits: every "%Nd" conversion then takes exactly
// its own digits, so this reading equals the scanf one. False (fields untouched) otherwise.
bool read_stamp_digits(const char* stamp, StampFields* fields) {
  StampFields f;
  if (!(timepkg::read_digits(stamp, 4, &f.year) && timepkg::read_digits(stamp + 4, 2, &f.month) &&
        timepkg::read_digits(stamp + 6, 2, &f.day) && timepkg::read_digits(stamp + 8, 2, &f.hour) &&
        timepkg::read_digits(stamp + 10, 2, &f.minute) &&
        timepkg::read_digits(stamp + 12, 2, &f.second))) {
    return false;
  }
  *fields = f;
  return true;
}

// One scan through the stamp: the first field without a number ends it.
StampFields read_stamp_chained(const char* stamp) {
  StampFields f;
  if (!read_stamp_digits(stamp, &f)) {
    std::sscanf(stamp, "%4d%2d%2d%2d%2d%2d", &f.year, &f.month, &f.day, &f.hour, &f.minute,
                &f.second);
  }
  return f;
}

// Local time of the fields through mktime, daylight-saving time decided by the zone rules.
std::time_t stamp_fields_to_time(const StampFields& f) {
  std::tm local{};
  local.tm_isdst = -1;
  local.tm_year = f.year - 1900;
  local.tm_mon = f.month - 1;
  local.tm_mday = f.day;
  local.tm_hour = f.hour;
  local.tm_min = f.minute;
  local.tm_sec = f.second;
  return std::mktime(&local);
}

}  // namespace

time_t TPIPE_to_time_t(char* tpipe) {
  if (tpipe == nullptr) return std::time(nullptr);
  return stamp_fields_to_time(read_stamp_chained(tpipe));
}
