// Shared test fixtures.
#ifndef TIMEPKG_TEST_SUPPORT_H
#define TIMEPKG_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

// Expects a sweep of the reference readings (tests/reference/) to have found no input on
// which the library differs, and names the first few it found.
#define EXPECT_NO_MISMATCH(sweep)                                                                 \
  do {                                                                                            \
    const auto report_of_sweep = (sweep);                                                         \
    EXPECT_EQ(report_of_sweep.mismatches, 0) << "first differences:" << report_of_sweep.examples; \
  } while (0)

// Sets TZ (and calls tzset) for the lifetime of the object, then restores the previous
// setting.
class ScopedTZ {
 public:
  explicit ScopedTZ(const char* zone) {
    const char* old = std::getenv("TZ");
    had_old_ = old != nullptr;
    if (had_old_) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTZ() {
    if (had_old_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ScopedTZ(const ScopedTZ&) = delete;
  ScopedTZ& operator=(const ScopedTZ&) = delete;

 private:
  bool had_old_ = false;
  std::string old_;
};

// Runs `sweep()`, a sweep of the reference readings, in each of `zones` in turn and
// expects no mismatch in any of them.
template <class Zones, class Sweep>
void expect_no_mismatch_in_zones(const Zones& zones, Sweep sweep) {
  for (const char* zone : zones) {
    SCOPED_TRACE(zone);
    ScopedTZ tz(zone);
    EXPECT_NO_MISMATCH(sweep());
  }
}

#endif  // TIMEPKG_TEST_SUPPORT_H
