// Quadword readers on any 8 bytes: TIME_unix_quad2tvec, TIME_quad2tzabe_c and
// TIME_quad2tpipe_c, and the vector back through TIME_unix_tvec2quad.
// - the quadword is never changed; all 7 elements of the vector are written and nothing
//   around them, element 6 is 0 and the others lie in their calendar ranges; the texts
//   stay inside their buffers (30 and 40 bytes; at most 23 and 16 characters), at the
//   same address on every call;
// - in UTC the vector is the calendar second of (quadword - offset) / 10000000
//   truncated toward zero, and for years 1000-9999 it comes back as that whole second:
//   at or before the quadword from 1970 on, at or after it before 1970;
// - the time string and the stamp name that same second (read back by TIME_tzabe2quad_c
//   and TPIPE_to_time_t);
// - in any zone the vector and both texts are the reference readings
//   (tests/reference/vms.h: localtime_r of the truncated second, snprintf).
#include "fuzz_support.h"
#include "reference/vms.h"
#include "time_utils_pkg.h"

namespace {

struct Tvec {
  short v[7];
};

void check_texts(long long quad, const Tvec& tvec, long long back) {
  long long copy = quad;
  char* tzabe = TIME_quad2tzabe_c(reinterpret_cast<int*>(&copy));
  FUZZ_CHECK(tzabe != nullptr && copy == quad, "TIME_quad2tzabe_c");
  FUZZ_CHECK(std::memchr(tzabe, '\0', 30) != nullptr && std::strlen(tzabe) <= 23,
             "time string past 23 characters");
  char* stamp = TIME_quad2tpipe_c(reinterpret_cast<int*>(&copy));
  FUZZ_CHECK(stamp != nullptr && copy == quad, "TIME_quad2tpipe_c");
  FUZZ_CHECK(std::memchr(stamp, '\0', 40) != nullptr && std::strlen(stamp) <= 16,
             "stamp past 16 characters");
  FUZZ_CHECK(TIME_quad2tzabe_c(&reinterpret_cast<int&>(copy)) == tzabe, "time string buffer moved");
  FUZZ_CHECK(TIME_quad2tpipe_c(&reinterpret_cast<int&>(copy)) == stamp, "stamp buffer moved");

  const int year = tvec.v[0];
  if (year >= -999 && year <= 9999)
    FUZZ_CHECK(std::strlen(tzabe) == 21, "time string not 21 characters");
  if (year < 1000 || year > 9999) return;
  FUZZ_CHECK(std::strlen(stamp) == 14 && fuzz::all_digits(stamp, 14), "stamp not 14 digits");
  if (!fuzz::g_utc) return;
  std::string text = tzabe;
  long long read = 0;
  TIME_tzabe2quad_c(text.data(), reinterpret_cast<int*>(&read));
  FUZZ_CHECK(read == back, "time string does not read back as its second");
  text = stamp;
  FUZZ_CHECK(TPIPE_to_time_t(text.data()) * fuzz::kQuadTicksPerSecond + fuzz::kQuadOffset == back,
             "stamp does not read back as its second");
}

}  // namespace

FUZZ_ZONE_FROM_ENVIRONMENT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Bytes bytes(data, size);
  const long long quad = bytes.take<long long>();
  long long copy = quad;
  fuzz::OutValue<Tvec> tvec;
  FUZZ_CHECK(TIME_unix_quad2tvec(tvec.get()->v, reinterpret_cast<int*>(&copy)) == 0,
             "TIME_unix_quad2tvec failed on a quadword");
  FUZZ_CHECK(copy == quad, "TIME_unix_quad2tvec changed the quadword");
  FUZZ_CHECK(tvec.guards_intact(), "TIME_unix_quad2tvec wrote outside the vector");
  const Tvec v = tvec.value();
  FUZZ_CHECK(v.v[6] == 0, "element 6 not 0");
  FUZZ_CHECK(v.v[1] >= 1 && v.v[1] <= 12 && v.v[2] >= 1 && v.v[2] <= 31 && v.v[3] >= 0 &&
                 v.v[3] <= 23 && v.v[4] >= 0 && v.v[4] <= 59 && v.v[5] >= 0 && v.v[5] <= 60,
             "vector field out of its calendar range");

  // (quad - offset) / ticks, truncated toward zero, without overflow.
  const fuzz::wide_int since_1970 = static_cast<fuzz::wide_int>(quad) - fuzz::kQuadOffset;
  const long long t = static_cast<long long>(since_1970 / fuzz::kQuadTicksPerSecond);
  if (fuzz::g_utc) {
    const fuzz::Civil c = fuzz::civil_from_seconds(t);
    FUZZ_CHECK(v.v[0] == c.year && v.v[1] == c.month && v.v[2] == c.day && v.v[3] == c.hour &&
                   v.v[4] == c.minute && v.v[5] == c.second,
               "vector of another second");
  }
  long long back = 0;
  if (v.v[0] >= 1000 && v.v[0] <= 9999) {
    Tvec in = v;
    FUZZ_CHECK(TIME_unix_tvec2quad(in.v, reinterpret_cast<int*>(&back)) == 0,
               "TIME_unix_tvec2quad failed");
    if (fuzz::g_utc) {
      const long long whole = t * fuzz::kQuadTicksPerSecond + fuzz::kQuadOffset;
      FUZZ_CHECK(back == whole, "vector came back as another second");
      if (quad >= fuzz::kQuadOffset) {
        FUZZ_CHECK(back <= quad && quad - back < fuzz::kQuadTicksPerSecond,
                   "not the second at or before");
      } else {
        FUZZ_CHECK(back >= quad && back - quad < fuzz::kQuadTicksPerSecond,
                   "not the second at or after");
      }
    }
  }
  check_texts(quad, v, back);
  reference::Mismatches bad;
  reference::vms::check_quad_readings(quad, &bad);
  FUZZ_CHECK_NO_MISMATCH(bad, "a quadword reading differs from the literal reading");
  return 0;
}
