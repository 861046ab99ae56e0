// Time vector to quadword: TIME_unix_tvec2quad on any 7 shorts.
// - returns 0, never changes the vector, writes exactly the 8 bytes of the quadword, a
//   whole second;
// - in UTC a vector of years 1000-9999 with the other fields in -9..99 gives the
//   quadword of its fields carried as plain calendar arithmetic (month 13, day 0,
//   second -1 ...);
// - in any zone the quadword is the reference reading (tests/reference/vms.h: the stamp
//   snprintf renders of the vector, cut to 14 characters and read back).
#include "fuzz_support.h"
#include "reference/vms.h"
#include "time_utils_pkg.h"

FUZZ_ZONE_FROM_ENVIRONMENT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Bytes bytes(data, size);
  short tvec[7], pristine[7];
  for (short& field : tvec)
    field = bytes.take<short>();
  std::memcpy(pristine, tvec, sizeof tvec);
  fuzz::OutValue<long long> quad;
  FUZZ_CHECK(TIME_unix_tvec2quad(tvec, reinterpret_cast<int*>(quad.get())) == 0, "status not 0");
  FUZZ_CHECK(std::memcmp(tvec, pristine, sizeof tvec) == 0,
             "TIME_unix_tvec2quad changed the vector");
  FUZZ_CHECK(quad.guards_intact() && !quad.untouched(), "quadword not written as 8 bytes");
  FUZZ_CHECK((quad.value() - fuzz::kQuadOffset) % fuzz::kQuadTicksPerSecond == 0,
             "not a whole second");
  reference::Mismatches bad;
  reference::vms::check_vector_quad(pristine, &bad);
  FUZZ_CHECK_NO_MISMATCH(bad, "the quadword differs from the literal reading");
  if (!fuzz::g_utc || tvec[0] < 1000 || tvec[0] > 9999) return 0;
  for (int i = 1; i < 6; ++i) {
    if (tvec[i] < -9 || tvec[i] > 99) return 0;
  }
  const long long t = fuzz::days_from_civil(tvec[0], tvec[1], tvec[2]) * 86400 + tvec[3] * 3600LL +
                      tvec[4] * 60LL + tvec[5];
  FUZZ_CHECK(quad.value() == t * fuzz::kQuadTicksPerSecond + fuzz::kQuadOffset,
             "quadword of another instant");
  return 0;
}
