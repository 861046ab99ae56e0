// TPIPE stamp readers: TPIPE_to_time_t and TIME_tpipe_to_bb on any text, and
// TPIPE_from_time_t on what they read.
// - the text is never changed; the blackboard time is exactly 8 lower-case hexadecimal
//   digits and a NUL within its 9 bytes, guards untouched;
// - the value does not depend on what was converted before;
// - for a text that starts with 14 digits the two readers agree: the blackboard time is
//   the hexadecimal form of TPIPE_to_time_t's value (its leading 8 digits, so ffffffff
//   for -2^32 to -1);
// - in UTC the value of a 14-digit stamp is its fields carried as plain calendar
//   arithmetic, and a stamp of one calendar second formats back to itself;
// - in UTC both readers give the reference readings (tests/reference/stamps.h: sscanf
//   and mktime; in other zones glibc's mktime decides repeated and skipped local times
//   by its previous call, which the library does not follow).
#include "fuzz_support.h"
#include "reference/stamps.h"
#include "time_utils_pkg.h"

namespace {

// The leading 8 digits of "%08lx" of the value: from 2^32 on and below 0 (two's
// complement: ffffffff down to -2^32) it is cut.
std::string blackboard_of(std::time_t t) {
  char text[32];
  std::snprintf(text, sizeof text, "%08llx", static_cast<unsigned long long>(t));
  return std::string(text, 8);
}

bool is_lower_hex(const char* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (!((p[i] >= '0' && p[i] <= '9') || (p[i] >= 'a' && p[i] <= 'f'))) return false;
  }
  return true;
}

}  // namespace

FUZZ_ZONE_FROM_ENVIRONMENT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Text text(data, size);
  const std::time_t t = TPIPE_to_time_t(text.get());
  FUZZ_CHECK(text.unchanged(), "TPIPE_to_time_t changed its input");
  fuzz::OutBuffer bb(9);
  TIME_tpipe_to_bb(text.get(), bb.get());
  FUZZ_CHECK(text.unchanged(), "TIME_tpipe_to_bb changed its input");
  FUZZ_CHECK(bb.guards_intact(), "TIME_tpipe_to_bb wrote past 9 bytes");
  FUZZ_CHECK(bb.text()[8] == '\0' && is_lower_hex(bb.text(), 8),
             "blackboard time not 8 hex digits");

  // The same instant whatever was converted before (glibc's mktime remembers the offset
  // of its last call, which must not decide a repeated or skipped local time).
  char summer[] = "20240701120000", winter[] = "20240101120000";
  TPIPE_to_time_t(summer);
  const std::time_t after_summer = TPIPE_to_time_t(text.get());
  TPIPE_to_time_t(winter);
  FUZZ_CHECK(after_summer == t && TPIPE_to_time_t(text.get()) == t,
             "the result depends on earlier calls");
  if (fuzz::g_utc) {
    reference::Mismatches bad;
    reference::stamps::check_stamp_readers(text.get(), &bad);
    FUZZ_CHECK_NO_MISMATCH(bad, "a stamp reader differs from the literal reading");
  }

  const char* s = text.get();
  if (text.length() < 14 || !fuzz::all_digits(s, 14)) return 0;
  FUZZ_CHECK(blackboard_of(t) == bb.text(), "the two stamp readers disagree");
  if (!fuzz::g_utc) return 0;

  const int year = fuzz::digits_value(s, 4), month = fuzz::digits_value(s + 4, 2);
  const int day = fuzz::digits_value(s + 6, 2), hour = fuzz::digits_value(s + 8, 2);
  const int minute = fuzz::digits_value(s + 10, 2), second = fuzz::digits_value(s + 12, 2);
  const long long expected =
      fuzz::days_from_civil(year, month, day) * 86400 + hour * 3600LL + minute * 60 + second;
  FUZZ_CHECK(t == expected, "stamp read as another instant");

  std::time_t copy = t;
  const char* stamp = TPIPE_from_time_t(&copy);
  FUZZ_CHECK(copy == t && stamp != nullptr, "TPIPE_from_time_t");
  FUZZ_CHECK(std::memchr(stamp, '\0', 15) != nullptr, "stamp past its 15 bytes");
  const bool calendar_second =
      year >= 1000 && month >= 1 && month <= 12 && day >= 1 &&
      fuzz::days_from_civil(year, month, day) < fuzz::days_from_civil(year, month + 1, 1) &&
      hour < 24 && minute < 60 && second < 60;
  if (calendar_second) {
    FUZZ_CHECK(std::strlen(stamp) == 14 && std::memcmp(stamp, s, 14) == 0,
               "stamp of a calendar second did not format back to itself");
  }
  return 0;
}
