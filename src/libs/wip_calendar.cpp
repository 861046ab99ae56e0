// MJD, compact day-of-year strings, month/day dates and weeks.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "time_internal.h"
#include "time_utils_pkg.h"

namespace timepkg {
namespace calendar_detail {

// Floor division and its remainder, for a positive divisor.
constexpr long long floor_div(long long value, long long divisor) {
  return value / divisor - (value % divisor < 0 ? 1 : 0);
}
constexpr long long floor_mod(long long value, long long divisor) {
  return value - floor_div(value, divisor) * divisor;
}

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

// The formatter's text for an instant it has no digits for.
bool is_unprintable(const char* time_string) { return time_string[0] == '*'; }

// ---- month/day dates ------------------------------------------------------------------

struct MonthDay {
  int month;  // 1..12
  int day;    // of that month; past the month's end in December, 0 or less in January
};

// Month and day of month of a day of the year. A day past the year's end stays in
// December; a day of 0 or less stays in January.
MonthDay month_and_day(int year, int day_of_year) {
  const int leap = timepkg::leap_flag(year);
  int month_index = 0;
  for (int i = 1; i < 12; ++i) {
    if (kDaysBeforeMonth[leap][i] < day_of_year) month_index = i;
  }
  return {month_index + 1, day_of_year - kDaysBeforeMonth[leap][month_index]};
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

int TIME_jul_2_YYYYDDDHHMMSS(double jsecs, char* timestr) {
  time_str_type svalue;
  if (time_jul_2_str(&jsecs, svalue) == 1 || is_unprintable(svalue)) {
    timestr[0] = '\0';
    return 0;
  }
  TIME_str_2_YYYYDDDHHMMSS(svalue, timestr);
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
  if (!timepkg::local_time(std::time(nullptr), &now_local) ||
      std::strftime(timestamp, 14, "%Y%j%H%M%S", &now_local) == 0) {
    timestamp[0] = '\0';
  }
}

char* TIME_day2month(int year, int day) {
  static thread_local char tstr[30];
  const MonthDay date = month_and_day(year, day);
  (void)std::snprintf(tstr, sizeof tstr, "%04d/%02d/%02d", year, date.month, date.day);
  return tstr;
}

void TIME_str_2_mmdd(char* zabe_time, char* date) {
  int year = 0, day_of_year = 0;
  (void)std::sscanf(zabe_time, "%d.%d", &year, &day_of_year);
  const MonthDay month_day = month_and_day(year, day_of_year);
  char wide[32];  // three int fields at most
  (void)std::snprintf(wide, sizeof wide, "%4.4d%2.2d%2.2d", year, month_day.month, month_day.day);
  std::memcpy(date, wide, 8);  // the text is at least 8 characters
  date[8] = '\0';
}

int TIME_mmdd_2_jul(char* date, double* jsecs) {
  int year = 0, month = 0, day = 0;
  (void)std::sscanf(date, "%4d%2d%2d", &year, &month, &day);
  const CalendarDay midnight = normalized_calendar_day(year, month, day);
  char newdate[64];  // room for any two long long fields
  (void)std::snprintf(newdate, sizeof newdate, "%4.4lld.%3.3lld:00:00:00.000", midnight.year,
                      midnight.day_of_year);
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
