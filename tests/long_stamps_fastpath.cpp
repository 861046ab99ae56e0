// The differential checks of test_stamps_fastpath.cpp at scale: millions of stamps,
// blackboard times and FITS dates, tens of millions of time strings and delta texts. The
// stamp readers run in UTC and in a zone of one fixed offset: against glibc's mktime,
// whose answer for a local time that a change repeats or skips depends on its previous
// call, millions of random stamps would hit such times.
#include "reference/stamps.h"
#include "test_support.h"

namespace {

namespace stamps = reference::stamps;

constexpr const char* kZones[] = {"UTC", "Europe/Berlin"};
constexpr const char* kFixedOffsetZones[] = {"UTC", "<+0530>-5:30"};

TEST(LongStampsFastPath, StampReadersMatchTheScanfReading) {
  expect_no_mismatch_in_zones(kFixedOffsetZones, [] { return stamps::stamp_readers(1000000); });
}

TEST(LongStampsFastPath, BlackboardStampMatchesTheScanfReading) {
  expect_no_mismatch_in_zones(kZones, [] { return stamps::blackboard_stamps(5000000); });
}

TEST(LongStampsFastPath, TimeStringSecondsMatchTheAtoiReading) {
  EXPECT_NO_MISMATCH(stamps::time_string_seconds(20000000));
}

TEST(LongStampsFastPath, DeltaSecondsMatchTheAtoiReading) {
  EXPECT_NO_MISMATCH(stamps::delta_seconds(20000000));
}

TEST(LongStampsFastPath, FitsDateMatchesPrintf) {
  expect_no_mismatch_in_zones(kZones, [] { return stamps::fits_dates(1000000); });
}

}  // namespace
