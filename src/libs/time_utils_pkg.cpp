// Utilities: MJD and compact strings, month/day dates, stamps and VMS times.
#include "time_utils_pkg.h"

#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>

#include "time_internal.h"

int imonth[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

// ========================================================================================
// Local time from fields, deterministic across repeated and skipped times.

namespace timepkg {
namespace local_detail {
namespace {

// Every UTC offset, local mean times included, lies within 16 hours of UTC, so the offsets
// in force 17 hours either side of a local time bound every reading of it (no zone changes
// its offset twice within that span).
constexpr long long kReach = 17 * 3600LL;
// Local times probed: far inside the time_t range.
constexpr long long kProbeRange = 1LL << 60;
// Local times whose probes localtime_r can always express (2^55 s is about 1.1 billion
// years; its years stop at INT_MAX): the range in which a single-offset zone needs none.
constexpr long long kSingleOffsetRange = 1LL << 55;

struct Probe {
  long offset;
  bool describes;  // the local fields at the instant are exactly instant + offset
};

// The offset in force at `t`. Zones counting leap seconds show fields that differ from
// t + offset by the leap seconds so far (under a day), which the time of day reveals.
Probe probe_offset(long long t) {
  const std::time_t instant = t;
  std::tm fields;
  if (localtime_r(&instant, &fields) == nullptr) return {0, false};
  const long long shifted = t + fields.tm_gmtoff;
  const long long seconds_of_day = fields.tm_hour * 3600LL + fields.tm_min * 60LL + fields.tm_sec;
  return {fields.tm_gmtoff, floor_mod(shifted, 86400) == seconds_of_day};
}

bool reads_as_local(long long t, long long local) {
  const std::time_t instant = t;
  std::tm fields;
  return localtime_r(&instant, &fields) != nullptr && utc_seconds_of(fields) == local;
}

// ---- Zones of a single offset ---------------------------------------------------------
// A zone file without transitions or leap seconds and with one local time type (UTC,
// Etc/GMT-5, ...) has the same offset at every instant, so its local times need no probing.
// The file is found as glibc finds it for a TZ that names one: "" is "Universal", a
// leading ':' is dropped, a relative name lies under $TZDIR (or /usr/share/zoneinfo). A TZ
// that names no readable file, an unset TZ (whose /etc/localtime glibc re-reads when it
// changes), and set-user-ID programs are left to the probes.

constexpr std::size_t kTzifHeaderSize = 44;

std::uint32_t big_endian_32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

bool read_fully(int fd, unsigned char* out, std::size_t size) {
  while (size > 0) {
    const ssize_t got = read(fd, out, size);
    if (got <= 0) {
      if (got < 0 && errno == EINTR) continue;
      return false;
    }
    out += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// The UTC offset of the TZif file at `path` when it describes a single offset; glibc reads
// the 64-bit block that follows the 32-bit one when the version byte is set.
bool tzif_single_offset(const char* path, long* offset) {
  // Never waits on a FIFO or a device that TZ may name: only a regular file is read.
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat status;
  unsigned char header[kTzifHeaderSize];
  bool single = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                read_fully(fd, header, sizeof header) && std::memcmp(header, "TZif", 4) == 0;
  if (single && header[4] != '\0') {
    // isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt of the 32-bit block.
    const std::uint64_t skip = big_endian_32(header + 20) + big_endian_32(header + 24) +
                               big_endian_32(header + 28) * 8ULL +
                               big_endian_32(header + 32) * 5ULL +
                               big_endian_32(header + 36) * 6ULL + big_endian_32(header + 40);
    single = lseek(fd, static_cast<off_t>(skip), SEEK_CUR) >= 0 &&
             read_fully(fd, header, sizeof header) && std::memcmp(header, "TZif", 4) == 0;
  }
  unsigned char type[6];
  single = single && big_endian_32(header + 28) == 0 && big_endian_32(header + 32) == 0 &&
           big_endian_32(header + 36) == 1 && read_fully(fd, type, sizeof type);
  close(fd);
  if (!single) return false;
  *offset = static_cast<std::int32_t>(big_endian_32(type));
  return true;
}

// The file glibc reads for the TZ text `tz`, into `path`; false when it names none.
bool zone_file_of(const char* tz, char* path, std::size_t size) {
  if (*tz == '\0') tz = "Universal";
  if (*tz == ':') ++tz;
  if (*tz == '\0') return false;
  int length;
  if (*tz == '/') {
    length = std::snprintf(path, size, "%s", tz);
  } else {
    const char* dir = std::getenv("TZDIR");
    if (dir == nullptr || *dir == '\0') dir = "/usr/share/zoneinfo";
    length = std::snprintf(path, size, "%s/%s", dir, tz);
  }
  return length > 0 && static_cast<std::size_t>(length) < size;
}

// Instants from year 1 to 9999, summers and winters, at which the platform must show the
// file's offset before it is trusted for every instant.
constexpr long long kCheckInstants[] = {
    -62135596800, -5364662400, -2208988800, -631152000, 0,           946684800,   962409600,
    1704067200,   1719792000,  4102444800,  4118083200, 32503680000, 253402300799};

bool platform_shows_offset(long offset) {
  return std::all_of(std::begin(kCheckInstants), std::end(kCheckInstants), [offset](long long t) {
    const Probe p = probe_offset(t);
    return p.describes && p.offset == offset;
  });
}

struct ZoneMemo {
  char tz[256];  // the TZ text the answer was found for; empty slot when !known
  bool known;
  bool single;
  long offset;
};

// The single offset of the zone in force (tzset() already called); false when the zone
// may have more than one or cannot be told. The answer is kept per thread for its TZ text.
bool single_zone_offset(long* offset) {
  // tzset() sets `daylight` when the zone's latest rules have two offsets: no need to look.
  if (daylight != 0) return false;
  const char* tz = std::getenv("TZ");
  if (tz == nullptr) return false;
  thread_local ZoneMemo memo{};
  const std::size_t length = strnlen(tz, sizeof memo.tz);
  if (length == sizeof memo.tz) return false;
  if (!memo.known || std::memcmp(memo.tz, tz, length + 1) != 0) {
    char path[4096];
    long file_offset = 0;
    memo.single = getauxval(AT_SECURE) == 0 && zone_file_of(tz, path, sizeof path) &&
                  tzif_single_offset(path, &file_offset) && platform_shows_offset(file_offset);
    memo.offset = file_offset;
    std::memcpy(memo.tz, tz, length + 1);
    memo.known = true;
  }
  *offset = memo.offset;
  return memo.single;
}

}  // namespace
}  // namespace local_detail

std::time_t local_mktime(const std::tm& fields) {
  using namespace local_detail;
  tzset();
  const long long local = utc_seconds_of(fields);
  if (local > -kProbeRange && local < kProbeRange) {
    long offset = 0;
    if (local > -kSingleOffsetRange && local < kSingleOffsetRange && single_zone_offset(&offset))
      return static_cast<std::time_t>(local - offset);
    const Probe before = probe_offset(local - kReach);
    const Probe after = probe_offset(local + kReach);
    if (before.describes && after.describes) {
      // One offset on both sides: no change near, `local` has exactly one reading.
      if (before.offset == after.offset) return static_cast<std::time_t>(local - before.offset);
      const long long early = local - before.offset, late = local - after.offset;
      const bool early_reads = reads_as_local(early, local);
      const bool late_reads = reads_as_local(late, local);
      if (early_reads && late_reads) return static_cast<std::time_t>(early < late ? early : late);
      if (early_reads || !late_reads) return static_cast<std::time_t>(early);
      return static_cast<std::time_t>(late);
    }
  }
  std::tm resolved = fields;
  resolved.tm_isdst = -1;
  return mktime(&resolved);
}

}  // namespace timepkg

// ========================================================================================
// MJD, compact day-of-year strings, month/day dates and weeks.

namespace timepkg {
namespace calendar_detail {

using timepkg::floor_div;
using timepkg::floor_mod;

// Proleptic Gregorian year of the day `days` counted from 1970-01-01 (the inverse of
// days_from_civil, year part only).
constexpr long long civil_year_from_days(long long days) {
  const long long shifted = days + 719468;  // from 0000-03-01
  const long long era = floor_div(shifted, 146097);
  const long long day_of_era = shifted - era * 146097;  // [0, 146096]
  const long long leap_days_of_era = day_of_era / 1460 - day_of_era / 36524 + day_of_era / 146096;
  const long long year_of_era = (day_of_era - leap_days_of_era) / 365;  // [0, 399]
  const long long day_of_march_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);  // [0, 365]
  const long long march_month = (5 * day_of_march_year + 2) / 153;             // [0, 11], 0 = March
  return era * 400 + year_of_era + (march_month >= 10 ? 1 : 0);
}

static_assert(civil_year_from_days(0) == 1970 && civil_year_from_days(-1) == 1969 &&
                  civil_year_from_days(days_from_civil(2000, 3, 0)) == 2000 &&
                  civil_year_from_days(days_from_civil(-1, 12, 31)) == -1 &&
                  civil_year_from_days(days_from_civil(-1, 12, 32)) == 0,
              "the year of a day inverts days_from_civil");

// Weekday of the day `days` counted from 1970-01-01 (a Thursday), 0 = Sunday.
constexpr int weekday_from_days(long long days) { return static_cast<int>(floor_mod(days + 4, 7)); }

}  // namespace calendar_detail
}  // namespace timepkg

namespace {

using timepkg::kDaysBeforeMonth;

constexpr double kMjdJulianDate = 2400000.5;  // Julian Date of MJD 0
constexpr char kTimeStringTemplate[22] = "0000.001:00:00:00.000";

// ---- compact day-of-year strings ------------------------------------------------------

// The fields of a compact string, wide enough that no carry can overflow.
struct CompactFields {
  long long year;
  long long day_of_year;
  long long hour;
  long long minute;
  long long second;
};

// Seconds with their fraction rounded to whole seconds, halves up (as (int)(s + 0.5)).
int round_half_up_to_int(double seconds) { return timepkg::saturate_to_int(seconds + 0.5); }

// A time string in the formatter's layout, "DDDD.DDD:DD:DD:DD.DDD", followed by a
// character that cannot extend the seconds number (not a digit, not an exponent). For it
// scan_time_string gives the same fields: each field is its digits, the seconds are the
// correctly rounded SS.sss, and that value plus 0.5 truncates to SS + (sss >= 500),
// since SS.sss lies at least 0.001 from SS + 0.5 and from SS + 1 unless equal to them.
bool read_formatted_time_string(const char* text, CompactFields* out) {
  int year, day, hour, minute, whole, millis;
  using timepkg::read_digits;
  if (!read_digits(text, 4, &year) || text[4] != '.' || !read_digits(text + 5, 3, &day) ||
      text[8] != ':' || !read_digits(text + 9, 2, &hour) || text[11] != ':' ||
      !read_digits(text + 12, 2, &minute) || text[14] != ':' ||
      !read_digits(text + 15, 2, &whole) || text[17] != '.' ||
      !read_digits(text + 18, 3, &millis)) {
    return false;
  }
  const char next = text[21];
  if (timepkg::is_digit(next) || next == 'e' || next == 'E') return false;
  *out = {year, day, hour, minute, whole + (millis >= 500 ? 1 : 0)};
  return true;
}

// Any text: the fields as sscanf "%d.%d:%d:%d" reads them (0 where it stops short), the
// seconds as strtod reads them from index 15 (0 when the text ends before it).
CompactFields scan_time_string(const char* text) {
  int year = 0, day = 0, hour = 0, minute = 0;
  (void)std::sscanf(text, "%d.%d:%d:%d", &year, &day, &hour, &minute);
  double seconds = 0.0;
  if (strnlen(text, 15) == 15) seconds = timepkg::strtod_c(text + 15, nullptr);
  return {year, day, hour, minute, round_half_up_to_int(seconds)};
}

// One carry per field, in order; a field over its limit restarts at 0 (the day at 1).
void carry_compact_fields(CompactFields* f) {
  if (f->second > 59) {
    f->second = 0;
    ++f->minute;
  }
  if (f->minute > 59) {
    f->minute = 0;
    ++f->hour;
  }
  if (f->hour > 23) {
    f->hour = 0;
    ++f->day_of_year;
  }
  if (f->day_of_year > 365 && f->day_of_year > 365 + timepkg::leap_flag(f->year)) {
    f->day_of_year = 1;
    ++f->year;
  }
}

bool within(long long value, long long low, long long high) {
  return value >= low && value <= high;
}

// "%4d%03d%02d%02d%02d" cut to 13 characters and the NUL.
void write_compact_string(const CompactFields& f, char* timestr) {
  using timepkg::write_digits;
  if (within(f.year, 1000, 9999) && within(f.day_of_year, 0, 999) && within(f.hour, 0, 99) &&
      within(f.minute, 0, 99) && within(f.second, 0, 99)) {
    write_digits(timestr, 4, static_cast<unsigned>(f.year));
    write_digits(timestr + 4, 3, static_cast<unsigned>(f.day_of_year));
    write_digits(timestr + 7, 2, static_cast<unsigned>(f.hour));
    write_digits(timestr + 9, 2, static_cast<unsigned>(f.minute));
    write_digits(timestr + 11, 2, static_cast<unsigned>(f.second));
  } else {
    char wide[128];  // five long long fields at most
    (void)std::snprintf(wide, sizeof wide, "%4lld%03lld%02lld%02lld%02lld", f.year, f.day_of_year,
                        f.hour, f.minute, f.second);
    std::memcpy(timestr, wide, 13);  // the minimum widths add up to 13
  }
  timestr[13] = '\0';
}

// A local time of localtime_r whose year strftime's %Y writes in four digits; its other
// fields are then in their ranges and %j, %m, %d, %H, %M and %S write two or three.
bool has_four_digit_year(const std::tm& local) {
  return local.tm_year >= 1000 - 1900 && local.tm_year <= 9999 - 1900;
}

// ---- month/day dates ------------------------------------------------------------------

// "DDDD.DDD" and a character that is not a digit: sscanf "%d.%d" then reads exactly the
// two digit fields. False, with the outputs untouched, otherwise.
bool read_year_and_day_digits(const char* text, int* year, int* day_of_year) {
  int y, d;
  if (!(timepkg::read_digits(text, 4, &y) && text[4] == '.' &&
        timepkg::read_digits(text + 5, 3, &d) && !timepkg::is_digit(text[8]))) {
    return false;
  }
  *year = y;
  *day_of_year = d;
  return true;
}

struct MonthDay {
  int month;  // 1..12
  int day;    // of that month; past the month's end in December, 0 or less in January
};

// Month and day of month of a day of the year. A day past the year's end stays in
// December; a day of 0 or less stays in January.
MonthDay month_and_day(int year, int day_of_year) {
  const int leap = timepkg::leap_flag(year);
  const int month = timepkg::month_of_day_of_year(leap, day_of_year);
  return {month, day_of_year - kDaysBeforeMonth[leap][month - 1]};
}

// "%04d/%02d/%02d" and "%4.4d%2.2d%2.2d" of a year 0-9999 and a day 0-99 (and its NUL).
void write_slash_date(int year, const MonthDay& date, char* text) {
  timepkg::write_digits(text, 4, static_cast<unsigned>(year));
  text[4] = '/';
  timepkg::write_digits(text + 5, 2, static_cast<unsigned>(date.month));
  text[7] = '/';
  timepkg::write_digits(text + 8, 2, static_cast<unsigned>(date.day));
  text[10] = '\0';
}
void write_digits_date(int year, const MonthDay& date, char* text) {
  timepkg::write_digits(text, 4, static_cast<unsigned>(year));
  timepkg::write_digits(text + 4, 2, static_cast<unsigned>(date.month));
  timepkg::write_digits(text + 6, 2, static_cast<unsigned>(date.day));
  text[8] = '\0';
}

struct CalendarDay {
  long long year;
  long long day_of_year;  // 1..366
  int weekday;            // 0 = Sunday
};

// The calendar day of year-month-day, fields rolling over as a calendar's do (month 13
// is January of the next year, day 0 the last day of the month before).
CalendarDay normalized_calendar_day(long long year, long long month, long long day) {
  using namespace timepkg::calendar_detail;
  const long long year_carry = floor_div(month - 1, 12);
  const auto month_of_year = static_cast<unsigned>(floor_mod(month - 1, 12) + 1);  // [1, 12]
  const long long days = timepkg::days_from_civil(year + year_carry, month_of_year, day);
  const long long civil_year = civil_year_from_days(days);
  return {civil_year, days - timepkg::days_from_civil(civil_year, 1, 1) + 1,
          weekday_from_days(days)};
}

}  // namespace

void TIME_mjd_2_jul(double mjd, double* jsecs) {
  *jsecs = (mjd + kMjdJulianDate) * timepkg::kSecsPerDay;
}

void TIME_jul_2_mjd(double jsecs, double* mjd) {
  *mjd = jsecs / timepkg::kSecsPerDay - kMjdJulianDate;
}

void TIME_mjd_2_pemo(double mjd, char* timestring) {
  double jsecs;
  TIME_mjd_2_jul(mjd, &jsecs);
  time_jul_2_str(&jsecs, timestring);
  timestring[4] = ':';
  timestring[17] = '\0';
}

// The formatter's fields, as its text (every field in its width) reads back.
int TIME_jul_2_YYYYDDDHHMMSS(double jsecs, char* timestr) {
  timepkg::TimeStringDigits shown;
  if (!timepkg::julian_seconds_to_fields(jsecs, &shown)) {
    timestr[0] = '\0';
    return 0;
  }
  CompactFields fields = {shown.year, shown.day_of_year, shown.hour, shown.minute,
                          shown.second + (shown.millis >= 500 ? 1 : 0)};
  carry_compact_fields(&fields);
  write_compact_string(fields, timestr);
  return 1;
}

int TIME_mjd_2_YYYYDDDHHMMSS(double mjd, char* timestr) {
  double jsecs;
  TIME_mjd_2_jul(mjd, &jsecs);
  return TIME_jul_2_YYYYDDDHHMMSS(jsecs, timestr);
}

void TIME_str_2_YYYYDDDHHMMSS(char* zabetime, char* timestr) {
  CompactFields fields;
  if (!read_formatted_time_string(zabetime, &fields)) fields = scan_time_string(zabetime);
  carry_compact_fields(&fields);
  write_compact_string(fields, timestr);
}

void TIME_YYYYDDDHHMMSS_2_str(char* zabetime, char* timestr) {
  // Where each of the 13 compact characters goes in the time string.
  static constexpr int kTimeStringIndex[13] = {0, 1, 2, 3, 5, 6, 7, 9, 10, 12, 13, 15, 16};
  if (strnlen(zabetime, 13) == 13) {
    std::memcpy(timestr, zabetime, 4);
    timestr[4] = '.';
    std::memcpy(timestr + 5, zabetime + 4, 3);
    timestr[8] = ':';
    std::memcpy(timestr + 9, zabetime + 7, 2);
    timestr[11] = ':';
    std::memcpy(timestr + 12, zabetime + 9, 2);
    timestr[14] = ':';
    std::memcpy(timestr + 15, zabetime + 11, 2);
    std::memcpy(timestr + 17, ".000", 5);
    return;
  }
  std::memcpy(timestr, kTimeStringTemplate, sizeof kTimeStringTemplate);
  for (int i = 0; i < 13 && zabetime[i] != '\0'; ++i)
    timestr[kTimeStringIndex[i]] = zabetime[i];
}

void TIME_get_YYYYDDDHHMMSS_c(char* timestamp) {
  std::tm now_local;
  if (!timepkg::local_time(std::time(nullptr), &now_local)) {
    timestamp[0] = '\0';
    return;
  }
  if (has_four_digit_year(now_local)) {
    using timepkg::write_digits;
    write_digits(timestamp, 4, static_cast<unsigned>(now_local.tm_year + 1900));
    write_digits(timestamp + 4, 3, static_cast<unsigned>(now_local.tm_yday + 1));
    write_digits(timestamp + 7, 2, static_cast<unsigned>(now_local.tm_hour));
    write_digits(timestamp + 9, 2, static_cast<unsigned>(now_local.tm_min));
    write_digits(timestamp + 11, 2, static_cast<unsigned>(now_local.tm_sec));
    timestamp[13] = '\0';
  } else if (std::strftime(timestamp, 14, "%Y%j%H%M%S", &now_local) == 0) {
    timestamp[0] = '\0';
  }
}

char* TIME_day2month(int year, int day) {
  static thread_local char tstr[30];
  const MonthDay date = month_and_day(year, day);
  if (within(year, 0, 9999) && within(date.day, 0, 99)) {
    write_slash_date(year, date, tstr);
    return tstr;
  }
  (void)std::snprintf(tstr, sizeof tstr, "%04d/%02d/%02d", year, date.month, date.day);
  return tstr;
}

void TIME_str_2_mmdd(char* zabe_time, char* date) {
  int year = 0, day_of_year = 0;
  if (!read_year_and_day_digits(zabe_time, &year, &day_of_year)) {
    (void)std::sscanf(zabe_time, "%d.%d", &year, &day_of_year);
  }
  const MonthDay month_day = month_and_day(year, day_of_year);
  if (within(year, 0, 9999) && within(month_day.day, 0, 99)) {
    write_digits_date(year, month_day, date);
    return;
  }
  char wide[32];  // three int fields at most
  (void)std::snprintf(wide, sizeof wide, "%4.4d%2.2d%2.2d", year, month_day.month, month_day.day);
  std::memcpy(date, wide, 8);  // the text is at least 8 characters
  date[8] = '\0';
}

int TIME_mmdd_2_jul(char* date, double* jsecs) {
  int year = 0, month = 0, day = 0;
  using timepkg::read_digits;
  if (!(read_digits(date, 4, &year) && read_digits(date + 4, 2, &month) &&
        read_digits(date + 6, 2, &day))) {
    year = month = day = 0;
    (void)std::sscanf(date, "%4d%2d%2d", &year, &month, &day);
  }
  const CalendarDay midnight = normalized_calendar_day(year, month, day);
  char newdate[64];                      // room for any two long long fields
  if (within(midnight.year, 0, 9999)) {  // the day of the year is 1-366
    timepkg::write_digits(newdate, 4, static_cast<unsigned>(midnight.year));
    newdate[4] = '.';
    timepkg::write_digits(newdate + 5, 3, static_cast<unsigned>(midnight.day_of_year));
    std::memcpy(newdate + 8, ":00:00:00.000", 14);
  } else {
    (void)std::snprintf(newdate, sizeof newdate, "%4.4lld.%3.3lld:00:00:00.000", midnight.year,
                        midnight.day_of_year);
  }
  time_str_2_jul(newdate, jsecs);
  return midnight.weekday;
}

int TIME_jul_2_week(double julian, int day_of_week, double* first_day, double* last_day) {
  if (day_of_week < 0 || day_of_week > 6) return 0;
  double monday, sunday;
  if (day_of_week == 0) {
    monday = julian - 6.0 * timepkg::kSecsPerDay;
    sunday = julian;
  } else {
    monday = (-timepkg::kSecsPerDay * (day_of_week - 1)) + julian;
    sunday = (timepkg::kSecsPerDay * (7 - day_of_week)) + julian;
  }
  *first_day = monday;
  *last_day = sunday;
  return 1;
}

// ========================================================================================
// Pipeline (TPIPE) stamps, blackboard times and seconds, display and FITS dates.

namespace timepkg {
namespace stamps_detail {
namespace {

// ---- TPIPE stamps ---------------------------------------------------------------------

constexpr std::size_t kStampLength = 14;
constexpr std::size_t kStampBufferSize = 15;
constexpr std::size_t kBlackboardDigits = 8;

// The six fields of a TPIPE stamp as they are read, before the year and month offsets.
struct StampFields {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

struct StampField {
  std::size_t offset;
  int width;
  int StampFields::*field;
};

constexpr StampField kStampLayout[] = {
    {0, 4, &StampFields::year}, {4, 2, &StampFields::month},   {6, 2, &StampFields::day},
    {8, 2, &StampFields::hour}, {10, 2, &StampFields::minute}, {12, 2, &StampFields::second},
};

// A stamp whose first 14 characters are digits: every "%4d"/"%2d" conversion then takes
// exactly its own digits, whether the fields are scanned in one chain or one by one, so
// this reading equals both scanf readings. False, with `fields` untouched, otherwise.
__attribute__((always_inline)) inline bool read_stamp_digits(const char* stamp,
                                                             StampFields* fields) {
  StampFields f;
  if (!(read_digits(stamp, 4, &f.year) && read_digits(stamp + 4, 2, &f.month) &&
        read_digits(stamp + 6, 2, &f.day) && read_digits(stamp + 8, 2, &f.hour) &&
        read_digits(stamp + 10, 2, &f.minute) && read_digits(stamp + 12, 2, &f.second))) {
    return false;
  }
  *fields = f;
  return true;
}

// One scan through the stamp: the first field in which no number starts ends it.
StampFields read_stamp_chained(const char* stamp) {
  StampFields f;
  if (!read_stamp_digits(stamp, &f)) {
    (void)std::sscanf(stamp, "%4d%2d%2d%2d%2d%2d", &f.year, &f.month, &f.day, &f.hour, &f.minute,
                      &f.second);
  }
  return f;
}

// Each field scanned on its own at its fixed offset; offsets past the stamp's NUL are
// never touched and leave their field 0.
StampFields read_stamp_by_offset(const char* stamp) {
  StampFields f;
  if (read_stamp_digits(stamp, &f)) return f;
  const std::size_t length = strnlen(stamp, kStampLength);
  for (const StampField& layout : kStampLayout) {
    if (layout.offset >= length) break;
    (void)std::sscanf(stamp + layout.offset, layout.width == 4 ? "%4d" : "%2d", &(f.*layout.field));
  }
  return f;
}

// Local time of the fields, daylight-saving time decided by the zone rules.
std::time_t stamp_fields_to_time(const StampFields& f) {
  std::tm local{};
  local.tm_year = f.year - 1900;
  local.tm_mon = f.month - 1;
  local.tm_mday = f.day;
  local.tm_hour = f.hour;
  local.tm_min = f.minute;
  local.tm_sec = f.second;
  return timepkg::local_mktime(local);
}

// Writes the local-time TPIPE stamp of `t` into `stamp` (15 bytes); the empty string when
// `t` has no local time or its year's text does not fit.
void write_tpipe_stamp(std::time_t t, char* stamp) {
  std::tm local;
  if (!timepkg::local_time(t, &local)) {
    stamp[0] = '\0';
    return;
  }
  const long long year = local.tm_year + 1900LL;
  if (year >= 1000 && year <= 9999) {
    timepkg::write_digits(stamp, 4, static_cast<unsigned>(year));
    timepkg::write_digits(stamp + 4, 2, static_cast<unsigned>(local.tm_mon + 1));
    timepkg::write_digits(stamp + 6, 2, static_cast<unsigned>(local.tm_mday));
    timepkg::write_digits(stamp + 8, 2, static_cast<unsigned>(local.tm_hour));
    timepkg::write_digits(stamp + 10, 2, static_cast<unsigned>(local.tm_min));
    timepkg::write_digits(stamp + 12, 2, static_cast<unsigned>(local.tm_sec));
    stamp[kStampLength] = '\0';
    return;
  }
  // Years of other widths: %Y writes them unpadded, and strftime reports 0 when they do
  // not fit, leaving the buffer's contents unspecified.
  if (std::strftime(stamp, kStampBufferSize, "%Y%m%d%H%M%S", &local) == 0) stamp[0] = '\0';
}

// ---- Blackboard times -----------------------------------------------------------------

// Value of each byte as a hexadecimal digit, -1 for the others: a table, since the digits
// and letters of blackboard times mix at random and a chain of range tests mispredicts.
struct HexDigitTable {
  signed char value[256];
  constexpr HexDigitTable() : value() {
    for (int c = 0; c < 256; ++c) {
      value[c] = static_cast<signed char>(c >= '0' && c <= '9'   ? c - '0'
                                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                 : -1);
    }
  }
};
constexpr HexDigitTable kHexDigitValues;

int hex_digit_value(char c) { return kHexDigitValues.value[static_cast<unsigned char>(c)]; }

// The value that sscanf's "%x" stores into a 32-bit unsigned: glibc scans the number as
// strtoul does (white space, sign, 0x prefix, saturation at 2^64 - 1, negation of a
// '-' value) and keeps its low 32 bits. No number gives 0. errno is left as it was.
std::uint32_t read_blackboard_time(const char* htime) {
  std::uint32_t value = 0;
  std::size_t digits = 0;
  for (; digits < kBlackboardDigits; ++digits) {
    const int digit = hex_digit_value(htime[digits]);
    if (digit < 0) break;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  const char next = htime[digits];
  if (digits > 0 && hex_digit_value(next) < 0 && next != 'x' && next != 'X') return value;
  const int saved_errno = errno;
  const unsigned long scanned = std::strtoul(htime, nullptr, 16);
  errno = saved_errno;
  return static_cast<std::uint32_t>(scanned);
}

// Writes `t` as "%08lx" renders it (64-bit two's complement), cut to its leading 8 digits,
// and a NUL: 9 bytes.
void write_blackboard_time(std::time_t t, char* htime) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  const std::uint64_t bits = static_cast<std::uint64_t>(t);
  unsigned digit_count = kBlackboardDigits;
  while (digit_count < 16 && (bits >> (4 * digit_count)) != 0)
    ++digit_count;
  std::uint64_t leading = bits >> (4 * (digit_count - kBlackboardDigits));
  for (std::size_t i = kBlackboardDigits; i-- > 0;) {
    htime[i] = kHexDigits[leading & 0xf];
    leading >>= 4;
  }
  htime[kBlackboardDigits] = '\0';
}

// ---- Blackboard seconds from text ---------------------------------------------------

// The number that atoi (widened to 64 bits: strtoll) reads from the characters
// [begin, end) of `text`, whose first `length` characters are not NUL; the part of the
// span at or past `length` is not read, and an empty span gives 0. Spans are at most 19
// characters. errno is left as it was.
long long read_number_span(const char* text, std::size_t length, std::size_t begin,
                           std::size_t end) {
  if (end > length) end = length;
  if (begin >= end) return 0;
  constexpr std::size_t kMaxSpan = 19;
  const std::size_t span = end - begin;
  if (span < kMaxSpan) {  // up to 18 digits cannot overflow
    long long value = 0;
    std::size_t i = begin;
    while (i < end && timepkg::is_digit(text[i]))
      value = value * 10 + (text[i++] - '0');
    if (i == end) return value;
  }
  char field[kMaxSpan + 1] = {};
  std::memcpy(field, text + begin, span < kMaxSpan ? span : kMaxSpan);
  const int saved_errno = errno;
  const long long value = std::strtoll(field, nullptr, 10);
  errno = saved_errno;
  return value;
}

// The fields of a time string "YYYY.DDD:HH:MM:SS" that blackboard seconds are formed of.
struct TimeStringFields {
  long long year = 0;
  long long day_of_year = 0;
  long long hour = 0;
  long long minute = 0;
  long long second = 0;
};

// Reads the fields at [0,4) [5,8) [9,11) [12,14) [15,17), each as atoi reads it; the
// characters between them are separators and never part of a field. When every field is
// all digits (and so every separator present) the digits are taken directly.
TimeStringFields read_time_string_fields(const char* text) {
  int year = 0;
  int day_of_year = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  if (timepkg::read_digits(text, 4, &year) && text[4] != '\0' &&
      timepkg::read_digits(text + 5, 3, &day_of_year) && text[8] != '\0' &&
      timepkg::read_digits(text + 9, 2, &hour) && text[11] != '\0' &&
      timepkg::read_digits(text + 12, 2, &minute) && text[14] != '\0' &&
      timepkg::read_digits(text + 15, 2, &second)) {
    return {year, day_of_year, hour, minute, second};
  }
  const std::size_t length = strnlen(text, 17);
  return {read_number_span(text, length, 0, 4), read_number_span(text, length, 5, 8),
          read_number_span(text, length, 9, 11), read_number_span(text, length, 12, 14),
          read_number_span(text, length, 15, 17)};
}

constexpr long long kSecondsPerDay = 86400;

// days * 86400 + seconds_of_day, pinned to the time_t range when it does not fit.
std::time_t saturating_seconds(long long days, long long seconds_of_day) {
  long long day_seconds = 0;
  long long total = 0;
  if (__builtin_mul_overflow(days, kSecondsPerDay, &day_seconds) ||
      __builtin_add_overflow(day_seconds, seconds_of_day, &total)) {
    return days < 0 ? LLONG_MIN : LLONG_MAX;
  }
  return total;
}

constexpr std::size_t kDeltaReadLimit = 20;

// A delta text of up to 10 days digits, its colon, and two digits each for hours,
// minutes and seconds (one separator character between them): all of it lies inside the
// 20 characters read and every field is all digits, so this equals the atoi reading.
// False, with `seconds` untouched, for any other text.
bool read_delta_digits(const char* text, std::time_t* seconds) {
  constexpr std::size_t kMaxDaysDigits = 10;
  std::size_t colon = 0;
  long long days = 0;
  while (colon <= kMaxDaysDigits && timepkg::is_digit(text[colon])) {
    days = days * 10 + (text[colon++] - '0');
  }
  if (colon > kMaxDaysDigits || text[colon] != ':') return false;
  int hours = 0;
  int minutes = 0;
  int secs = 0;
  if (!(timepkg::read_digits(text + colon + 1, 2, &hours) && text[colon + 3] != '\0' &&
        timepkg::read_digits(text + colon + 4, 2, &minutes) && text[colon + 6] != '\0' &&
        timepkg::read_digits(text + colon + 7, 2, &secs))) {
    return false;
  }
  *seconds = days * kSecondsPerDay + hours * 3600LL + minutes * 60LL + secs;
  return true;
}

}  // namespace
}  // namespace stamps_detail
}  // namespace timepkg

namespace stamps = timepkg::stamps_detail;  // this section's helpers

char* TPIPE_from_time_t(time_t* t) {
  thread_local char buffer[stamps::kStampBufferSize] = {};
  stamps::write_tpipe_stamp(t != nullptr ? *t : std::time(nullptr), buffer);
  return buffer;
}

time_t TPIPE_to_time_t(char* tpipe) {
  if (tpipe == nullptr) return std::time(nullptr);
  return stamps::stamp_fields_to_time(stamps::read_stamp_chained(tpipe));
}

void TIME_bb_to_tpipe(char* htime, char* timestamp) {
  const auto seconds = static_cast<std::time_t>(stamps::read_blackboard_time(htime));
  stamps::write_tpipe_stamp(seconds, timestamp);
}

void TIME_tpipe_to_bb(char* timestamp, char* htime) {
  const std::time_t now =
      timestamp != nullptr ? stamps::stamp_fields_to_time(stamps::read_stamp_by_offset(timestamp))
                           : std::time(nullptr);
  stamps::write_blackboard_time(now, htime);
}

void TIME_BB_char(char* timestamp) { stamps::write_blackboard_time(std::time(nullptr), timestamp); }

time_t TIME_tzabe_to_BB_int(char* start_time) {
  const stamps::TimeStringFields f = stamps::read_time_string_fields(start_time);
  const long long days = timepkg::days_from_civil(f.year, 1, f.day_of_year);
  return days * stamps::kSecondsPerDay + f.hour * 3600 + f.minute * 60 + f.second;
}

time_t TIME_tdelta_to_BB_int(char* delta_time) {
  std::time_t seconds = 0;
  if (stamps::read_delta_digits(delta_time, &seconds)) return seconds;
  const std::size_t length = strnlen(delta_time, stamps::kDeltaReadLimit);
  const void* colon = std::memchr(delta_time, ':', length);
  if (colon == nullptr) return -1;
  const std::size_t i = static_cast<std::size_t>(static_cast<const char*>(colon) - delta_time);
  const long long days = stamps::read_number_span(delta_time, length, 0, i);
  const long long hours = stamps::read_number_span(delta_time, length, i + 1, i + 3);
  const long long minutes = stamps::read_number_span(delta_time, length, i + 4, i + 6);
  const long long secs = stamps::read_number_span(delta_time, length, i + 7, i + 9);
  return stamps::saturating_seconds(days, hours * 3600 + minutes * 60 + secs);
}

void TIME_now_DBform(char* timestamp) {
  std::tm local;
  if (!timepkg::local_time(std::time(nullptr), &local)) {
    timestamp[0] = '\0';
    return;
  }
  if (has_four_digit_year(local)) {
    using timepkg::write_digits;
    write_digits(timestamp, 2, static_cast<unsigned>(local.tm_mon + 1));
    timestamp[2] = '/';
    write_digits(timestamp + 3, 2, static_cast<unsigned>(local.tm_mday));
    timestamp[5] = '/';
    write_digits(timestamp + 6, 4, static_cast<unsigned>(local.tm_year + 1900));
    timestamp[10] = ' ';
    write_digits(timestamp + 11, 2, static_cast<unsigned>(local.tm_hour));
    timestamp[13] = ':';
    write_digits(timestamp + 14, 2, static_cast<unsigned>(local.tm_min));
    timestamp[16] = ':';
    write_digits(timestamp + 17, 2, static_cast<unsigned>(local.tm_sec));
    timestamp[19] = '\0';
  } else if (std::strftime(timestamp, 20, "%m/%d/%Y %H:%M:%S", &local) == 0) {
    timestamp[0] = '\0';
  }
}

void TIME_fits_date(char* s, int year, int month, int day) {
  std::tm local_clock;
  const bool clock_known = timepkg::local_time(std::time(nullptr), &local_clock) &&
                           local_clock.tm_year <= INT_MAX - 1900;
  // The variable matters only while the clock is before 1999 (the environment is long to
  // search).
  const bool new_form =
      !clock_known || local_clock.tm_year >= 99 || std::getenv("ZENU_FITS_NEW_DATE") != nullptr;
  if (year == -1) {
    if (!clock_known) {
      s[0] = '\0';
      return;
    }
    year = local_clock.tm_year + 1900;
    month = local_clock.tm_mon + 1;
    day = local_clock.tm_mday;
  }
  if (new_form && within(year, 0, 9999) && within(month, 0, 99) && within(day, 0, 99)) {
    timepkg::write_digits(s, 4, static_cast<unsigned>(year));
    s[4] = '-';
    timepkg::write_digits(s + 5, 2, static_cast<unsigned>(month));
    s[7] = '-';
    timepkg::write_digits(s + 8, 2, static_cast<unsigned>(day));
    s[10] = '\0';
  } else if (new_form) {
    (void)std::sprintf(s, "%4.4d-%2.2d-%2.2d", year, month, day);
  } else {
    (void)std::sprintf(s, "%2.2d/%2.2d/%2.2d", day, month, year % 100);
  }
}

// ========================================================================================
// VMS quadword times, time vectors, and VMS absolute and delta time texts.

namespace {

using timepkg::kDaysBeforeMonth;

constexpr std::int64_t kQuadTicksPerSecond = 10000000;
constexpr std::int64_t kQuadTicksPerMicrosecond = 10;
// Quadword of 1970-01-01 00:00:00 UTC; this library's own epoch offset.
constexpr std::int64_t kQuadOffset = 35066983500351730;

// Time vector elements.
enum VmsVectorElement {
  kVecYear,
  kVecMonth,
  kVecDay,
  kVecHour,
  kVecMinute,
  kVecSecond,
  kVecFraction
};
constexpr int kVecSize = 7;

std::int64_t load_quadword(const int* quad) {
  std::int64_t ticks;
  std::memcpy(&ticks, quad, sizeof ticks);
  return ticks;
}

void store_quadword(int* quad, std::int64_t ticks) { std::memcpy(quad, &ticks, sizeof ticks); }

// seconds x 10^7 + microseconds x 10 + the offset; false when that leaves the int64 range.
bool quad_from_unix(std::int64_t seconds, std::int64_t microseconds, std::int64_t* ticks) {
  std::int64_t q;
  if (__builtin_mul_overflow(seconds, kQuadTicksPerSecond, &q) ||
      __builtin_add_overflow(q, microseconds * kQuadTicksPerMicrosecond, &q) ||
      __builtin_add_overflow(q, kQuadOffset, &q)) {
    return false;
  }
  *ticks = q;
  return true;
}

// (ticks - offset) / 10^7, truncated toward zero. The difference itself is never formed:
// for quadwords near the lower end it lies below the int64 range.
std::int64_t unix_seconds_of_quad(std::int64_t ticks) {
  std::int64_t seconds =
      ticks / kQuadTicksPerSecond - kQuadOffset / kQuadTicksPerSecond;  // |.| < 9.3e11
  std::int64_t rest =
      ticks % kQuadTicksPerSecond - kQuadOffset % kQuadTicksPerSecond;  // (-2 x 10^7, 10^7)
  while (rest < 0) {                                                    // at most twice
    rest += kQuadTicksPerSecond;
    --seconds;
  }
  // Now seconds is the floor of the exact quotient and rest its remainder in [0, 10^7).
  return seconds < 0 && rest != 0 ? seconds + 1 : seconds;
}

bool read_clock_quad(std::int64_t* ticks) {
  timeval now;
  if (gettimeofday(&now, nullptr) < 0) return false;
  return quad_from_unix(now.tv_sec, now.tv_usec, ticks);
}

// Broken-down local time of the quadword at `quad`, or of now for NULL. Every 8-byte value
// lands between the years -27369 and 31086, which localtime converts.
bool local_time_of_quad(const int* quad, std::tm* local) {
  std::int64_t ticks;
  if (quad == nullptr) {
    if (!read_clock_quad(&ticks)) return false;
  } else {
    ticks = load_quadword(quad);
  }
  return timepkg::local_time(unix_seconds_of_quad(ticks), local);
}

void write_time_vector(const std::tm& local, short* tvec) {
  tvec[kVecYear] = static_cast<short>(local.tm_year + 1900);
  tvec[kVecMonth] = static_cast<short>(local.tm_mon + 1);
  tvec[kVecDay] = static_cast<short>(local.tm_mday);
  tvec[kVecHour] = static_cast<short>(local.tm_hour);
  tvec[kVecMinute] = static_cast<short>(local.tm_min);
  tvec[kVecSecond] = static_cast<short>(local.tm_sec);
  tvec[kVecFraction] = 0;
}

// Splits a day of the year into month and day of the month in the vector.
void set_vector_date(int day_of_year, short* tvec) {
  const int leap = timepkg::leap_flag(tvec[kVecYear]);
  const int month = timepkg::month_of_day_of_year(leap, day_of_year);
  tvec[kVecMonth] = static_cast<short>(month);
  tvec[kVecDay] = static_cast<short>(day_of_year - kDaysBeforeMonth[leap][month - 1]);
}

// A time string with digits in all five fields and no NUL between them: every scan of
// read_time_string_vector then takes exactly its field's digits. False, with `tvec`
// untouched, otherwise.
bool read_time_string_vector_digits(const char* text, short* tvec) {
  using timepkg::read_digits;
  int year, day_of_year, hour, minute, second;
  if (!(read_digits(text, 4, &year) && text[4] != '\0' && read_digits(text + 5, 3, &day_of_year) &&
        text[8] != '\0' && read_digits(text + 9, 2, &hour) && text[11] != '\0' &&
        read_digits(text + 12, 2, &minute) && text[14] != '\0' &&
        read_digits(text + 15, 2, &second))) {
    return false;
  }
  tvec[kVecYear] = static_cast<short>(year);
  set_vector_date(day_of_year, tvec);
  tvec[kVecHour] = static_cast<short>(hour);
  tvec[kVecMinute] = static_cast<short>(minute);
  tvec[kVecSecond] = static_cast<short>(second);
  return true;
}

// Fields of a local time string at their fixed positions, each read only when the text
// reaches the two characters before it (the end of the text is the only test).
void read_time_string_vector(const char* text, short* tvec) {
  if (read_time_string_vector_digits(text, tvec)) return;
  const std::size_t reach = strnlen(text, 16);
  (void)std::sscanf(text, "%4hd", &tvec[kVecYear]);
  if (reach < 6) return;
  int day_of_year = 0;
  (void)std::sscanf(text + 5, "%3d", &day_of_year);
  set_vector_date(day_of_year, tvec);
  if (reach < 10) return;
  (void)std::sscanf(text + 9, "%2hd", &tvec[kVecHour]);
  if (reach < 13) return;
  (void)std::sscanf(text + 12, "%2hd", &tvec[kVecMinute]);
  if (reach < 16) return;
  (void)std::sscanf(text + 15, "%2hd", &tvec[kVecSecond]);
}

void read_stamp_vector(const char* stamp, short* tvec) {
  stamps::StampFields digits;
  if (stamps::read_stamp_digits(stamp, &digits)) {
    tvec[kVecYear] = static_cast<short>(digits.year);
    tvec[kVecMonth] = static_cast<short>(digits.month);
    tvec[kVecDay] = static_cast<short>(digits.day);
    tvec[kVecHour] = static_cast<short>(digits.hour);
    tvec[kVecMinute] = static_cast<short>(digits.minute);
    tvec[kVecSecond] = static_cast<short>(digits.second);
  } else {
    (void)std::sscanf(stamp, "%4hd%2hd%2hd%2hd%2hd%2hd", &tvec[kVecYear], &tvec[kVecMonth],
                      &tvec[kVecDay], &tvec[kVecHour], &tvec[kVecMinute], &tvec[kVecSecond]);
  }
  if (tvec[kVecMonth] == 0) tvec[kVecMonth] = 1;
  if (tvec[kVecDay] == 0) tvec[kVecDay] = 1;
}

// True when the stamp "%4d%02d%02d%02d%02d%02d" of the vector is exactly 14 characters
// that the stamp reader takes back field by field: a year of four digits or of a sign and
// three digits, the other fields two digits or a sign and one digit.
bool vector_fits_stamp(const short* tvec) {
  const int year = tvec[kVecYear];
  if (!((year >= 1000 && year <= 9999) || (year >= -999 && year <= -100))) return false;
  for (int element = kVecMonth; element <= kVecSecond; ++element) {
    if (tvec[element] < -9 || tvec[element] > 99) return false;
  }
  return true;
}

// The local instant of elements 0-5 of the vector, as its TPIPE stamp (rendered in full,
// then cut after the fourteenth character as a 15-byte stamp buffer would cut it) reads.
std::time_t time_of_vector(const short* tvec) {
  if (vector_fits_stamp(tvec)) {
    stamps::StampFields fields;
    fields.year = tvec[kVecYear];
    fields.month = tvec[kVecMonth];
    fields.day = tvec[kVecDay];
    fields.hour = tvec[kVecHour];
    fields.minute = tvec[kVecMinute];
    fields.second = tvec[kVecSecond];
    return stamps::stamp_fields_to_time(fields);
  }
  char tpipe[40];
  (void)std::snprintf(tpipe, sizeof tpipe, "%4d%02d%02d%02d%02d%02d", tvec[kVecYear],
                      tvec[kVecMonth], tvec[kVecDay], tvec[kVecHour], tvec[kVecMinute],
                      tvec[kVecSecond]);
  tpipe[14] = '\0';
  return TPIPE_to_time_t(tpipe);
}

// Day count of a delta time: the text before its first colon, read as atoi reads it,
// from a heap copy. False for a count outside the int range.
bool read_delta_days(const char* text, const char* first_colon, std::int64_t* day_seconds) {
  const std::size_t len = static_cast<std::size_t>(first_colon - text) + 1;
  char* day_text = static_cast<char*>(std::malloc(len));
  if (day_text == nullptr) {
    (void)std::fwrite("ZENU: Out of memory\n", 1, 20, stderr);
    std::exit(1);
  }
  std::memcpy(day_text, text, len - 1);
  day_text[len - 1] = '\0';
  const int saved_errno = errno;
  const long days = std::strtol(day_text, nullptr, 10);
  errno = saved_errno;
  std::free(day_text);
  if (days < INT_MIN || days > INT_MAX) return false;
  *day_seconds = static_cast<std::int64_t>(days) * 86400;
  return true;
}

int count_colons(const char* text) {
  int colons = 0;
  for (const char* p = std::strchr(text, ':'); p != nullptr; p = std::strchr(p + 1, ':')) {
    ++colons;
  }
  return colons;
}

// A clock "HH:MM:SS" of two digits a field within strptime's ranges (hour 0-23, minute
// 0-59, second 0-61): strptime's "%T" then takes exactly these digits, so this equals its
// reading. False, with `tms` untouched, for any other text.
bool read_clock_digits(const char* text, std::tm* tms) {
  int hour = 0;
  int minute = 0;
  int second = 0;
  if (!(timepkg::read_digits(text, 2, &hour) && text[2] == ':' &&
        timepkg::read_digits(text + 3, 2, &minute) && text[5] == ':' &&
        timepkg::read_digits(text + 6, 2, &second) && hour <= 23 && minute <= 59 && second <= 61)) {
    return false;
  }
  tms->tm_hour = hour;
  tms->tm_min = minute;
  tms->tm_sec = second;
  return true;
}

// strptime's "%T" reading of `text` into the clock fields of `tms`.
bool read_clock(const char* text, std::tm* tms) {
  return read_clock_digits(text, tms) || strptime(text, "%T", tms) != nullptr;
}

// strptime's "%Y.%j:%T" reading of `text`: year, day of the year and clock fields (the
// month and day of the month it also sets are derived from these by the caller).
bool read_dated_clock(const char* text, std::tm* tms) {
  int year = 0;
  int day_of_year = 0;
  if (timepkg::read_digits(text, 4, &year) && text[4] == '.' &&
      timepkg::read_digits(text + 5, 3, &day_of_year) && text[8] == ':' && day_of_year >= 1 &&
      day_of_year <= 366 && read_clock_digits(text + 9, tms)) {
    tms->tm_year = year - 1900;
    tms->tm_yday = day_of_year - 1;
    return true;
  }
  return strptime(text, "%Y.%j:%T", tms) != nullptr;
}

// "HH:MM:SS" on today's local date, with today's daylight-saving flag.
bool read_vms_time_of_today(const char* text, std::tm* tms) {
  if (!read_clock(text, tms)) return false;
  std::tm today;
  if (!timepkg::local_time(std::time(nullptr), &today)) return false;
  tms->tm_year = today.tm_year;
  tms->tm_mon = today.tm_mon;
  tms->tm_mday = today.tm_mday;
  tms->tm_isdst = today.tm_isdst;
  return true;
}

// "YYYY.DDD:HH:MM:SS", daylight-saving time left to the zone rules.
bool read_vms_dated_time(const char* text, std::tm* tms) {
  if (!read_dated_clock(text, tms)) return false;
  tms->tm_isdst = -1;
  const int leap = timepkg::leap_flag(tms->tm_year + 1900LL);
  const int month = timepkg::month_of_day_of_year(leap, tms->tm_yday + 1);
  tms->tm_mon = month - 1;
  tms->tm_mday = tms->tm_yday + 1 - kDaysBeforeMonth[leap][month - 1];
  return true;
}

}  // namespace

int TIME_unixquad(int* tquad) {
  std::int64_t ticks;
  if (!read_clock_quad(&ticks)) return 1;
  store_quadword(tquad, ticks);
  return 0;
}

int TIME_unix_tvec2quad(short* tvec, int* quad) {
  const std::time_t utime = time_of_vector(tvec);
  std::int64_t ticks;
  if (!quad_from_unix(utime, 0, &ticks)) ticks = utime < 0 ? INT64_MIN : INT64_MAX;
  store_quadword(quad, ticks);
  return 0;
}

int TIME_unix_quad2tvec(short* tvec, int* quad) {
  std::tm local;
  if (!local_time_of_quad(quad, &local)) return 1;
  write_time_vector(local, tvec);
  return 0;
}

void TIME_tzabe2quad_c(char* tzabe, int* tquad) {
  if (tzabe == nullptr) {
    TIME_unixquad(tquad);
    return;
  }
  short tvec[kVecSize] = {};
  read_time_string_vector(tzabe, tvec);
  TIME_unix_tvec2quad(tvec, tquad);
}

void TIME_tpipe2quad_c(char* tpipe, int* tquad) {
  if (tpipe == nullptr) {
    TIME_unixquad(tquad);
    return;
  }
  short tvec[kVecSize] = {};
  read_stamp_vector(tpipe, tvec);
  TIME_unix_tvec2quad(tvec, tquad);
}

// The longest texts, of the extreme years of a quadword, have 23 and 16 characters; a
// text that did not fit its buffer would count as a failure.
char* TIME_quad2tzabe_c(int* tquad) {
  thread_local char tstr[30];
  short tvec[kVecSize];
  if (TIME_unix_quad2tvec(tvec, tquad) != 0) return nullptr;
  const int leap = timepkg::leap_flag(tvec[kVecYear]);
  const int day_of_year = kDaysBeforeMonth[leap][tvec[kVecMonth] - 1] + tvec[kVecDay];
  if (within(tvec[kVecYear], 0, 9999)) {  // the other fields are then in their ranges
    using timepkg::write_digits;
    write_digits(tstr, 4, static_cast<unsigned>(tvec[kVecYear]));
    tstr[4] = '.';
    write_digits(tstr + 5, 3, static_cast<unsigned>(day_of_year));
    tstr[8] = ':';
    write_digits(tstr + 9, 2, static_cast<unsigned>(tvec[kVecHour]));
    tstr[11] = ':';
    write_digits(tstr + 12, 2, static_cast<unsigned>(tvec[kVecMinute]));
    tstr[14] = ':';
    write_digits(tstr + 15, 2, static_cast<unsigned>(tvec[kVecSecond]));
    std::memcpy(tstr + 17, ".000", 5);  // element 6 is always 0
    return tstr;
  }
  const int length =
      std::snprintf(tstr, sizeof tstr, "%04d.%03d:%02d:%02d:%02d.%03d", tvec[kVecYear], day_of_year,
                    tvec[kVecHour], tvec[kVecMinute], tvec[kVecSecond], tvec[kVecFraction]);
  return length < static_cast<int>(sizeof tstr) ? tstr : nullptr;
}

char* TIME_quad2tpipe_c(int* tquad) {
  thread_local char buf[40];
  short tvec[kVecSize];
  if (TIME_unix_quad2tvec(tvec, tquad) != 0) {
    buf[0] = '\0';
    return buf;
  }
  if (within(tvec[kVecYear], 1000, 9999)) {  // the other fields are then in their ranges
    using timepkg::write_digits;
    write_digits(buf, 4, static_cast<unsigned>(tvec[kVecYear]));
    for (int element = kVecMonth; element <= kVecSecond; ++element) {
      write_digits(buf + 4 + std::ptrdiff_t{2} * (element - kVecMonth), 2,
                   static_cast<unsigned>(tvec[element]));
    }
    buf[14] = '\0';
    return buf;
  }
  (void)std::snprintf(buf, sizeof buf, "%4d%02d%02d%02d%02d%02d", tvec[kVecYear], tvec[kVecMonth],
                      tvec[kVecDay], tvec[kVecHour], tvec[kVecMinute], tvec[kVecSecond]);
  return buf;
}

int TIME_vms_delta_2_time_t(const char* delta_time, time_t* ta) {
  const char* first_colon = std::strchr(delta_time, ':');
  if (first_colon == nullptr) return 1;
  const int colons = count_colons(delta_time);
  if (colons > 3) return 1;
  const char* clock_text = delta_time;
  std::int64_t day_seconds = 0;
  if (colons == 3) {
    if (!read_delta_days(delta_time, first_colon, &day_seconds)) return 1;
    clock_text = first_colon + 1;
  }
  std::tm tms{};
  if (!read_clock(clock_text, &tms)) return 1;
  *ta = day_seconds + tms.tm_hour * 3600LL + tms.tm_min * 60LL + tms.tm_sec;
  return 0;
}

int TIME_vms_absolut_2_time_t(const char* start_time, time_t* ta) {
  std::tm tms{};
  const bool dated = std::strchr(start_time, '.') != nullptr;
  if (!(dated ? read_vms_dated_time(start_time, &tms) : read_vms_time_of_today(start_time, &tms))) {
    return 1;
  }
  // A dated text leaves daylight-saving time to the zone rules; a time of today keeps
  // today's flag.
  const std::time_t t = dated ? timepkg::local_mktime(tms) : std::mktime(&tms);
  *ta = t;
  return t == -1 ? 1 : 0;
}
