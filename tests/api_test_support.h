// What the tests of the C++ interface in zones share: instants of Unix seconds, their ticks,
// and zones by name.
#ifndef TIMEPKG_API_TEST_SUPPORT_H
#define TIMEPKG_API_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>

#include "timepkg.hpp"

namespace api_test {

constexpr std::int64_t kTicksPerSecond = 10000000;

inline timepkg::instant unix_time(std::int64_t seconds, std::int64_t ticks = 0) {
  return timepkg::instant(timepkg::ticks(seconds * kTicksPerSecond + ticks));
}
inline std::int64_t ticks_of(timepkg::instant t) { return t.time_since_epoch().count(); }

// The zone of a name, UTC (and a failure) when there is none.
inline timepkg::zone zone_of(const char* name) {
  const auto z = timepkg::zone::named(name);
  EXPECT_TRUE(z) << name << ": " << z.error().message();
  return z.value_or(timepkg::zone::utc());
}

}  // namespace api_test

#endif  // TIMEPKG_API_TEST_SUPPORT_H
