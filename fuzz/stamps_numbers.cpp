// Stamp and date formatters of numbers: TIME_fits_date on any four values (with
// ZENU_FITS_NEW_DATE set or not), TPIPE_from_time_t on any 8 bytes as a time_t.
// - the FITS date stays within the 36 bytes documented for any int values (11 for years
//   0-9999 with month and day 0-99), terminated, guards untouched; with the clock past
//   1998 it is the new form "%4.4d-%2.2d-%2.2d" of the values, or today's local date for
//   year -1;
// - TPIPE_from_time_t returns its own buffer, never past 15 bytes; in UTC it holds the
//   stamp of the instant for local years -999 to 9999 and the empty string beyond.
#include "fuzz_support.h"
#include "reference/stamps.h"
#include "time_utils_pkg.h"

namespace {

std::string local_date() {
  const std::time_t now = std::time(nullptr);
  std::tm local;
  localtime_r(&now, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  return text;
}

void check_fits(int year, int month, int day, bool variable_set) {
  if (variable_set) {
    setenv("ZENU_FITS_NEW_DATE", "", 1);
  } else {
    unsetenv("ZENU_FITS_NEW_DATE");
  }
  const std::string today_before = local_date();
  fuzz::OutBuffer out(36);
  TIME_fits_date(out.get(), year, month, day);
  FUZZ_CHECK(out.sound(), "FITS date past its 36 bytes or unterminated");
  if (year >= 0 && year <= 9999 && month >= 0 && month <= 99 && day >= 0 && day <= 99) {
    FUZZ_CHECK(std::strlen(out.text()) <= 10, "FITS date of small values past 11 bytes");
  }
  if (year == -1) {
    FUZZ_CHECK(out.text() == today_before || out.text() == local_date(),
               "year -1 is not today's local date");
    return;
  }
  FUZZ_CHECK(out.text() == reference::stamps::sprintf_fits_date(year, month, day),
             "FITS date is not the new form of the values");
}

void check_stamp(std::time_t t) {
  std::time_t copy = t;
  const char* first = TPIPE_from_time_t(&copy);
  FUZZ_CHECK(copy == t && first != nullptr, "TPIPE_from_time_t");
  FUZZ_CHECK(std::memchr(first, '\0', 15) != nullptr, "stamp past its 15 bytes");
  FUZZ_CHECK(TPIPE_from_time_t(&copy) == first, "TPIPE_from_time_t moved its buffer");
  if (!fuzz::g_utc) return;
  // Beyond +-2^55 seconds the year is far outside what a stamp holds.
  const long long limit = 1LL << 55;
  if (t > limit || t < -limit) {
    FUZZ_CHECK(first[0] == '\0', "stamp of an instant far beyond four-digit years");
    return;
  }
  const fuzz::Civil c = fuzz::civil_from_seconds(t);
  if (c.year > 9999 || c.year < -999) {
    FUZZ_CHECK(first[0] == '\0', "stamp of a year beyond what 14 characters hold");
    return;
  }
  char expected[32];
  std::snprintf(expected, sizeof expected, "%lld%02d%02d%02d%02d%02d", c.year, c.month, c.day,
                c.hour, c.minute, c.second);
  FUZZ_CHECK(std::strcmp(first, expected) == 0, "stamp of another instant");
}

}  // namespace

FUZZ_ZONE_FROM_ENVIRONMENT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Bytes bytes(data, size);
  const std::time_t t = bytes.take<std::time_t>();
  const int year = bytes.take<int>(), month = bytes.take<int>(), day = bytes.take<int>();
  const bool variable_set = (bytes.take<unsigned char>() & 1) != 0;
  check_stamp(t);
  check_fits(year, month, day, variable_set);
  return 0;
}
