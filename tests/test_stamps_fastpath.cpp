// The stamp functions' fast paths against their literal definition (reference/stamps.h):
// the texts read with sscanf and atoi, converted by mktime and timegm and rendered with
// snprintf and strftime exactly as the header comments describe, on random and
// adversarial inputs, in UTC and in a zone with daylight-saving changes. The long run
// (fastpath_scale.h) takes millions of stamps, blackboard times and FITS dates, tens of
// millions of time strings and delta texts.
#include <ctime>
#include <string>

#include "fastpath_scale.h"
#include "reference/stamps.h"
#include "test_support.h"
#include "time_utils_pkg.h"

namespace {

namespace stamps = reference::stamps;

constexpr const char* kZones[] = {"UTC", "Europe/Berlin"};

// The long run reads its stamps in UTC and in a zone of one fixed offset: against glibc's
// mktime, whose answer for a local time that a change repeats or skips depends on its
// previous call, millions of random stamps would hit such times.
constexpr const char* kFixedOffsetZones[] = {"UTC", "<+0530>-5:30"};

TEST(StampsFastPath, StampReadersMatchTheScanfReading) {
  if (kLongRun) {
    expect_no_mismatch_in_zones(kFixedOffsetZones, [] { return stamps::stamp_readers(1000000); });
  } else {
    expect_no_mismatch_in_zones(kZones, [] { return stamps::stamp_readers(3000); });
  }
}

TEST(StampsFastPath, BlackboardStampMatchesTheScanfReading) {
  expect_no_mismatch_in_zones(kZones, [] { return stamps::blackboard_stamps(at_scale(3000, 5000000)); });
}

TEST(StampsFastPath, TimeStringSecondsMatchTheAtoiReading) {
  EXPECT_NO_MISMATCH(stamps::time_string_seconds(at_scale(4000, 20000000)));
}

TEST(StampsFastPath, DeltaSecondsMatchTheAtoiReading) {
  EXPECT_NO_MISMATCH(stamps::delta_seconds(at_scale(5000, 20000000)));
}

// The FITS date reads the local clock, in every zone alike.
TEST(StampsFastPath, FitsDateMatchesPrintf) {
  expect_no_mismatch_in_zones(kZones, [] { return stamps::fits_dates(at_scale(100000, 1000000)); });
}

#ifndef TIMEPKG_FASTPATH_LONG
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
#endif

}  // namespace
