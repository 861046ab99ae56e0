// Calendar conversions of numbers, on any values: TIME_day2month (any two ints),
// TIME_jul_2_week (any double and int), and the MJD formatters TIME_mjd_2_pemo,
// TIME_jul_2_YYYYDDDHHMMSS and TIME_mjd_2_YYYYDDDHHMMSS (any 8 bytes as a double).
// - each text stays within its documented buffer, terminated, guards untouched;
// - TIME_day2month names a month whose days before it plus the day of the month give
//   the day asked for, in its thread_local buffer;
// - TIME_jul_2_week returns 0 with both outputs unwritten for a weekday outside 0-6, and
//   otherwise a Monday and a Sunday six days apart around `julian`;
// - the MJD and compact forms are the core's time string reworked, as documented;
// - the slash date and the compact string are the reference readings
//   (tests/reference/calendar.h: snprintf; the reference writer's text, read by sscanf).
#include <cmath>
#include <string>

#include "fuzz_support.h"
#include "reference/calendar.h"
#include "time_utils_pkg.h"

namespace {

constexpr int kDaysBeforeMonth[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};
constexpr int kDaysInMonth[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

void check_day2month(int year, int day) {
  char* first = TIME_day2month(year, day);
  FUZZ_CHECK(first != nullptr, "TIME_day2month returned NULL");
  FUZZ_CHECK(std::memchr(first, '\0', 30) != nullptr, "slash date past its 30 bytes");
  long long y = 0, month = 0, mday = 0;
  char tail = 0;
  FUZZ_CHECK(std::sscanf(first, "%lld/%lld/%lld%c", &y, &month, &mday, &tail) == 3,
             "slash date not YYYY/MM/DD");
  FUZZ_CHECK(y == year && month >= 1 && month <= 12, "slash date names another year or no month");
  const int leap = fuzz::is_leap(year) ? 1 : 0;
  FUZZ_CHECK(kDaysBeforeMonth[leap][month - 1] + mday == day, "month and day do not give the day");
  if (day >= 1) {
    FUZZ_CHECK(mday >= 1 && (month == 12 || mday <= kDaysInMonth[leap][month - 1]),
               "day of the month outside its month");
  } else {
    FUZZ_CHECK(month == 1, "a day of 0 or less not in January");
  }
  const std::string text = first;
  FUZZ_CHECK(TIME_day2month(year, day) == first, "TIME_day2month moved its buffer");
  FUZZ_CHECK(text == first, "TIME_day2month gave another text for the same day");
}

void check_week(double julian, int day_of_week) {
  fuzz::OutValue<double> first, last;
  const int status = TIME_jul_2_week(julian, day_of_week, first.get(), last.get());
  FUZZ_CHECK(first.guards_intact() && last.guards_intact(), "TIME_jul_2_week wrote outside");
  if (day_of_week < 0 || day_of_week > 6) {
    FUZZ_CHECK(status == 0 && first.untouched() && last.untouched(), "bad weekday not refused");
    return;
  }
  FUZZ_CHECK(status == 1, "good weekday refused");
  if (!std::isfinite(julian) || std::fabs(julian) > 1e15) return;
  const int days_since_monday = day_of_week == 0 ? 6 : day_of_week - 1;
  FUZZ_CHECK(first.value() == julian - 86400.0 * days_since_monday, "Monday of another day");
  FUZZ_CHECK(last.value() == julian + 86400.0 * (6 - days_since_monday), "Sunday of another day");
  if (std::fabs(julian) < 1e14) {
    FUZZ_CHECK(std::fabs(last.value() - first.value() - 518400.0) < 0.1, "week not seven days");
  }
}

std::string core_text(double jul) {
  char text[22];
  time_jul_2_str(&jul, text);
  return text;
}

void check_mjd_forms(double mjd) {
  double jul = 0;
  TIME_mjd_2_jul(mjd, &jul);
  if (std::isfinite(mjd))
    FUZZ_CHECK(jul == (mjd + timepkg::constants::kMjdJulianDate) * 86400.0, "TIME_mjd_2_jul");
  double mjd_back = 0;
  TIME_jul_2_mjd(jul, &mjd_back);
  if (std::isfinite(jul))
    FUZZ_CHECK(mjd_back == jul / 86400.0 - timepkg::constants::kMjdJulianDate, "TIME_jul_2_mjd");

  const std::string time_string = core_text(jul);
  fuzz::OutBuffer pemo(22);
  TIME_mjd_2_pemo(mjd, pemo.get());
  FUZZ_CHECK(pemo.guards_intact() && std::strlen(pemo.text()) == 17, "colon string unsound");
  std::string expected = time_string.substr(0, 17);
  expected[4] = ':';
  FUZZ_CHECK(expected == pemo.text(), "colon string is not the reworked time string");

  fuzz::OutBuffer compact(14), from_mjd(14), reworked(14);
  const int status = TIME_jul_2_YYYYDDDHHMMSS(jul, compact.get());
  FUZZ_CHECK(compact.sound(), "compact string past its 14 bytes");
  FUZZ_CHECK(TIME_mjd_2_YYYYDDDHHMMSS(mjd, from_mjd.get()) == status, "MJD form disagrees");
  FUZZ_CHECK(from_mjd.sound() && std::strcmp(from_mjd.text(), compact.text()) == 0,
             "MJD compact string differs");
  if (time_string[0] == '*') {
    FUZZ_CHECK(status == 0 && compact.text()[0] == '\0', "unprintable value not refused");
    return;
  }
  FUZZ_CHECK(status == 1 && std::strlen(compact.text()) == 13, "printable value refused");
  std::string copy = time_string;
  TIME_str_2_YYYYDDDHHMMSS(copy.data(), reworked.get());
  FUZZ_CHECK(std::strcmp(reworked.text(), compact.text()) == 0,
             "compact string is not the rounded time string");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Bytes bytes(data, size);
  const double number = bytes.take<double>();
  const int year = bytes.take<int>();
  const int day = bytes.take<int>();
  check_day2month(year, day);
  check_week(number, day);
  check_mjd_forms(number);
  reference::Mismatches bad;
  reference::calendar::check_slash_date(year, day, &bad);
  reference::calendar::check_compact_string_of_jul(number, &bad);
  FUZZ_CHECK_NO_MISMATCH(bad, "a calendar text differs from the literal reading");
  return 0;
}
