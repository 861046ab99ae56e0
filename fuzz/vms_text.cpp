// VMS time texts: TIME_vms_delta_2_time_t and TIME_vms_absolut_2_time_t on any text.
// - the text is never changed; a rejection (1) leaves the output unwritten, except the
//   -1 the absolute reader stores when mktime fails;
// - a delta with no colon, one colon or more than three is rejected; an accepted one is
//   its day count x 86400 plus a time of day of at most 23:59:61;
// - plain "HH:MM:SS" and "D:HH:MM:SS" deltas give their exact length;
// - in UTC a plain "YYYY.DDD:HH:MM:SS" of years 1000-9999 gives the exact count of
//   seconds since 1970, and a plain "HH:MM:SS" gives that time of today;
// - in any zone both readers give the reference readings (tests/reference/vms.h: strtol
//   and strptime "%T"; strptime "%Y.%j:%T" and the stamp of its fields; "%T" on today's
//   date through mktime).
#include <cctype>
#include <climits>

#include "fuzz_support.h"
#include "reference/vms.h"
#include "time_utils_pkg.h"

namespace {

// The day count as atoi reads the text before the first colon; false when it is outside
// the int range (the reader must then refuse the text).
bool day_count(const char* s, long long* days) {
  while (std::isspace(static_cast<unsigned char>(*s)))
    ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  long long v = 0;
  for (; *s >= '0' && *s <= '9'; ++s) {
    v = v * 10 + (*s - '0');
    if (v > 2147483648LL) return false;
  }
  v = negative ? -v : v;
  if (v < INT_MIN || v > INT_MAX) return false;
  *days = v;
  return true;
}

bool plain_clock(const char* s, long long* seconds) {
  if (!fuzz::all_digits(s, 2) || s[2] != ':' || !fuzz::all_digits(s + 3, 2) || s[5] != ':' ||
      !fuzz::all_digits(s + 6, 2) || (s[8] >= '0' && s[8] <= '9')) {
    return false;
  }
  const int hour = fuzz::digits_value(s, 2), minute = fuzz::digits_value(s + 3, 2);
  const int second = fuzz::digits_value(s + 6, 2);
  if (hour > 23 || minute > 59 || second > 59) return false;
  *seconds = hour * 3600 + minute * 60 + second;
  return true;
}

void check_delta(fuzz::Text& text) {
  fuzz::OutValue<std::time_t> ta;
  const int status = TIME_vms_delta_2_time_t(text.get(), ta.get());
  FUZZ_CHECK(text.unchanged(), "TIME_vms_delta_2_time_t changed its input");
  FUZZ_CHECK(ta.guards_intact(), "TIME_vms_delta_2_time_t wrote outside its output");
  FUZZ_CHECK(status == 0 || status == 1, "status neither 0 nor 1");
  if (status == 1) {
    FUZZ_CHECK(ta.untouched(), "a rejected delta wrote its output");
    return;
  }
  const char* s = text.get();
  int colons = 0;
  for (const char* p = s; *p != '\0'; ++p)
    colons += *p == ':';
  FUZZ_CHECK(colons == 2 || colons == 3, "a delta of the wrong shape accepted");
  long long days = 0;
  const char* clock = s;
  if (colons == 3) {
    FUZZ_CHECK(day_count(s, &days), "a day count beyond the int range accepted");
    clock = std::strchr(s, ':') + 1;
  }
  const long long time_of_day = ta.value() - days * 86400;
  FUZZ_CHECK(time_of_day >= 0 && time_of_day <= 23 * 3600 + 59 * 60 + 61,
             "time of day out of range");
  long long expected;
  if (plain_clock(clock, &expected)) FUZZ_CHECK(time_of_day == expected, "delta of other fields");
}

void check_absolute(fuzz::Text& text) {
  const long long before = static_cast<long long>(std::time(nullptr));
  fuzz::OutValue<std::time_t> ta;
  const int status = TIME_vms_absolut_2_time_t(text.get(), ta.get());
  const long long after = static_cast<long long>(std::time(nullptr));
  FUZZ_CHECK(text.unchanged(), "TIME_vms_absolut_2_time_t changed its input");
  FUZZ_CHECK(ta.guards_intact(), "TIME_vms_absolut_2_time_t wrote outside its output");
  FUZZ_CHECK(status == 0 || status == 1, "status neither 0 nor 1");
  if (status == 1) {
    FUZZ_CHECK(ta.untouched() || ta.value() == -1, "a rejected text stored something but -1");
    return;
  }
  FUZZ_CHECK(ta.value() != -1, "-1 stored with success");
  if (!fuzz::g_utc) return;
  const char* s = text.get();
  long long clock;
  if (std::strchr(s, '.') == nullptr) {
    if (!plain_clock(s, &clock)) return;
    const long long t = ta.value();
    FUZZ_CHECK(t == before - before % 86400 + clock || t == after - after % 86400 + clock,
               "time of day not on today's date");
    return;
  }
  if (text.length() < 17 || !fuzz::all_digits(s, 4) || s[4] != '.' || !fuzz::all_digits(s + 5, 3) ||
      s[8] != ':' || !plain_clock(s + 9, &clock)) {
    return;
  }
  const int year = fuzz::digits_value(s, 4), day = fuzz::digits_value(s + 5, 3);
  if (year < 1000 || day < 1 || day > 366) return;
  FUZZ_CHECK(ta.value() == fuzz::days_from_civil(year, 1, day) * 86400 + clock,
             "absolute time of another instant");
}

}  // namespace

FUZZ_ZONE_FROM_ENVIRONMENT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Text text(data, size);
  check_delta(text);
  check_absolute(text);
  reference::Mismatches bad;
  reference::vms::check_vms_delta(text.get(), &bad);
  reference::vms::check_vms_absolute(text.get(), &bad);
  FUZZ_CHECK_NO_MISMATCH(bad, "a VMS time differs from the strptime reading");
  return 0;
}
