// The stamp functions' fast paths against their literal definition (reference/stamps.h):
// the texts read with sscanf and atoi, converted by mktime and timegm and rendered with
// snprintf and strftime exactly as the header comments describe, on random and
// adversarial inputs, in UTC and in a zone with daylight-saving changes.
// long_stamps_fastpath.cpp runs the same checks at a far larger scale.
#include <ctime>
#include <string>

#include "reference/stamps.h"
#include "test_support.h"
#include "time_utils_pkg.h"

namespace {

namespace stamps = reference::stamps;

constexpr const char* kZones[] = {"UTC", "Europe/Berlin"};

TEST(StampsFastPath, StampReadersMatchTheScanfReading) {
  expect_no_mismatch_in_zones(kZones, [] { return stamps::stamp_readers(3000); });
}

TEST(StampsFastPath, BlackboardStampMatchesTheScanfReading) {
  expect_no_mismatch_in_zones(kZones, [] { return stamps::blackboard_stamps(3000); });
}

TEST(StampsFastPath, TimeStringSecondsMatchTheAtoiReading) {
  EXPECT_NO_MISMATCH(stamps::time_string_seconds(4000));
}

TEST(StampsFastPath, DeltaSecondsMatchTheAtoiReading) {
  EXPECT_NO_MISMATCH(stamps::delta_seconds(5000));
}

// The FITS date reads the local clock, in every zone alike.
TEST(StampsFastPath, FitsDateMatchesPrintf) {
  expect_no_mismatch_in_zones(kZones, [] { return stamps::fits_dates(100000); });
}

// The clock texts against strftime of the same second (retried if the clock ticks over).
TEST(StampsFastPath, ClockTextsMatchStrftime) {
  struct ClockText {
    const char* name;
    void (*write)(char*);
    const char* format;
    std::size_t limit;
  };
  const ClockText texts[] = {
      {"TIME_get_YYYYDDDHHMMSS_c", TIME_get_YYYYDDDHHMMSS_c, "%Y%j%H%M%S", 14},
      {"TIME_now_DBform", TIME_now_DBform, "%m/%d/%Y %H:%M:%S", 20}};
  for (const char* zone : kZones) {
    ScopedTZ tz(zone);
    for (const ClockText& text : texts) {
      SCOPED_TRACE(std::string(zone) + " " + text.name);
      char fast[32];
      std::time_t before, after;
      do {
        before = std::time(nullptr);
        text.write(fast);
        after = std::time(nullptr);
      } while (before != after);
      const std::string literal = stamps::strftime_of(before, text.format);
      ASSERT_LT(literal.size(), text.limit);
      EXPECT_EQ(fast, literal);
      std::tm local;
      localtime_r(&before, &local);
      char fits[40];
      TIME_fits_date(fits, -1, 0, 0);
      if (std::time(nullptr) == before) {
        EXPECT_EQ(fits,
                  stamps::sprintf_fits_date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
      }
    }
  }
}

}  // namespace
