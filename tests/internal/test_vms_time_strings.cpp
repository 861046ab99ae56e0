// TIME_tzabe2quad_c's direct reading of a time string by its day of the year against the
// reading through a time vector that it shortcuts: random texts of every field in and out
// of its range (day 0, 366 of a common year, hour 24, second 60, years of other widths),
// other separators and cut texts, in zones with and without changes, one counting leap
// seconds and a rule completed from posixrules.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "test_support.h"
#include "legacy/vms.h"

namespace {

std::int64_t by_vector(const char* text) {
  std::int64_t quad = 0;
  timepkg::vms::store_quadword_of_text(text, timepkg::vms::read_time_string_vector,
                                       reinterpret_cast<int*>(&quad));
  return quad;
}

std::int64_t direct(const char* text) {
  std::int64_t quad = 0;
  timepkg::vms::store_quadword_of_time_string(text, reinterpret_cast<int*>(&quad));
  return quad;
}

TEST(VmsTimeStrings, DirectReadingIsTheVectors) {
  std::mt19937_64 random(123);
  const auto pick = [&](int low, int high) {
    return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
  };
  for (const char* zone :
       {"UTC", "Europe/Berlin", "America/New_York", "right/Europe/Berlin", "CET-1CEST"}) {
    SCOPED_TRACE(zone);
    ScopedTZ tz(zone);
    for (int n = 0; n < 40000; ++n) {
      char text[40];
      const int year = n % 7 == 0 ? pick(0, 12000) : pick(1000, 9999);
      std::snprintf(text, sizeof text, "%04d.%03d:%02d:%02d:%02d.%03d", year,
                    n % 5 == 0 ? pick(0, 367) : pick(1, 365),
                    n % 11 == 0 ? pick(0, 25) : pick(0, 23), pick(0, 60),
                    n % 13 == 0 ? pick(0, 61) : pick(0, 59), pick(0, 999));
      if (n % 17 == 0) text[pick(4, 16)] = "-/ x"[pick(0, 3)];  // another separator
      if (n % 19 == 0) text[pick(0, 20)] = '\0';                // a cut text
      ASSERT_EQ(direct(text), by_vector(text)) << text;
    }
  }
}

}  // namespace
