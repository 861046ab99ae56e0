// Quadword text readers: TIME_tzabe2quad_c and TIME_tpipe2quad_c on any text.
// - the text is never changed; exactly the 8 bytes of the quadword are written, and the
//   quadword is a whole second (quadword - offset a multiple of 10000000);
// - a 14-digit stamp of a year 1000-9999 whose month and day are not 00 gives the
//   quadword of TPIPE_to_time_t's value, in any zone;
// - in UTC, a plain time string or stamp of one calendar second of years 1000-9999 gives
//   the quadword of that instant;
// - in any zone both readers give the reference readings (tests/reference/vms.h: sscanf
//   at the fixed positions or by width, then the vector's stamp).
#include "fuzz_support.h"
#include "reference/vms.h"
#include "time_utils_pkg.h"

namespace {

long long quad_of(long long t) { return t * fuzz::kQuadTicksPerSecond + fuzz::kQuadOffset; }

bool calendar_second(int year, int month, int day, int hour, int minute, int second) {
  return year >= 1000 && month >= 1 && month <= 12 && day >= 1 &&
         fuzz::days_from_civil(year, month, day) < fuzz::days_from_civil(year, month + 1, 1) &&
         hour < 24 && minute < 60 && second < 60;
}

void check_whole_second(long long quad) {
  FUZZ_CHECK((quad - fuzz::kQuadOffset) % fuzz::kQuadTicksPerSecond == 0,
             "quadword not a whole second");
}

void check_time_string(fuzz::Text& text) {
  fuzz::OutValue<long long> quad;
  TIME_tzabe2quad_c(text.get(), reinterpret_cast<int*>(quad.get()));
  FUZZ_CHECK(text.unchanged(), "TIME_tzabe2quad_c changed its input");
  FUZZ_CHECK(quad.guards_intact() && !quad.untouched(), "TIME_tzabe2quad_c did not write 8 bytes");
  check_whole_second(quad.value());
  const char* s = text.get();
  if (!fuzz::g_utc || text.length() < 17 || !fuzz::all_digits(s, 4) || s[4] != '.' ||
      !fuzz::all_digits(s + 5, 3) || s[8] != ':' || !fuzz::all_digits(s + 9, 2) || s[11] != ':' ||
      !fuzz::all_digits(s + 12, 2) || s[14] != ':' || !fuzz::all_digits(s + 15, 2) ||
      (text.length() > 17 && fuzz::all_digits(s + 17, 1))) {
    return;
  }
  const int year = fuzz::digits_value(s, 4), day = fuzz::digits_value(s + 5, 3);
  const int hour = fuzz::digits_value(s + 9, 2), minute = fuzz::digits_value(s + 12, 2);
  const int second = fuzz::digits_value(s + 15, 2);
  if (year < 1000 || day < 1 || day > (fuzz::is_leap(year) ? 366 : 365) || hour > 23 ||
      minute > 59 || second > 59) {
    return;
  }
  const long long t =
      fuzz::days_from_civil(year, 1, day) * 86400 + hour * 3600 + minute * 60 + second;
  FUZZ_CHECK(quad.value() == quad_of(t), "time string read as another instant");
}

void check_stamp(fuzz::Text& text) {
  fuzz::OutValue<long long> quad;
  TIME_tpipe2quad_c(text.get(), reinterpret_cast<int*>(quad.get()));
  FUZZ_CHECK(text.unchanged(), "TIME_tpipe2quad_c changed its input");
  FUZZ_CHECK(quad.guards_intact() && !quad.untouched(), "TIME_tpipe2quad_c did not write 8 bytes");
  check_whole_second(quad.value());
  const char* s = text.get();
  if (text.length() < 14 || !fuzz::all_digits(s, 14)) return;
  const int year = fuzz::digits_value(s, 4), month = fuzz::digits_value(s + 4, 2);
  const int day = fuzz::digits_value(s + 6, 2), hour = fuzz::digits_value(s + 8, 2);
  const int minute = fuzz::digits_value(s + 10, 2), second = fuzz::digits_value(s + 12, 2);
  // A year below 1000 is rendered with a leading space, which moves the fields.
  if (year >= 1000 && month != 0 && day != 0) {
    std::string copy(s, 14);
    FUZZ_CHECK(quad.value() == quad_of(TPIPE_to_time_t(copy.data())), "stamp readers disagree");
  }
  if (fuzz::g_utc && calendar_second(year, month, day, hour, minute, second)) {
    const long long t =
        fuzz::days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    FUZZ_CHECK(quad.value() == quad_of(t), "stamp read as another instant");
  }
}

}  // namespace

FUZZ_ZONE_FROM_ENVIRONMENT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Text text(data, size);
  check_time_string(text);
  check_stamp(text);
  reference::Mismatches bad;
  reference::vms::check_time_string_quad(text.get(), &bad);
  reference::vms::check_stamp_quad(text.get(), &bad);
  FUZZ_CHECK_NO_MISMATCH(bad, "a quadword differs from the literal reading");
  return 0;
}
