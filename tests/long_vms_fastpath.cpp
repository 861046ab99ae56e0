// The differential checks of test_vms_fastpath.cpp at scale: millions of vectors and
// quadwords, and thousands of texts with every variant of them, in UTC and in a zone with
// daylight-saving changes.
#include "reference/vms.h"
#include "test_support.h"

namespace {

namespace vms = reference::vms;

constexpr const char* kZones[] = {"UTC", "Europe/Berlin"};

TEST(LongVmsFastPath, VectorToQuadwordMatchesTheStampReading) {
  expect_no_mismatch_in_zones(kZones, [] { return vms::vector_quads(2000000); });
}

TEST(LongVmsFastPath, TimeStringAndStampToQuadwordMatchTheScans) {
  expect_no_mismatch_in_zones(kZones, [] { return vms::text_quads(5000); });
}

TEST(LongVmsFastPath, QuadwordToVectorTimeStringAndStampMatchLocaltime) {
  expect_no_mismatch_in_zones(kZones, [] { return vms::quad_readings(2000000); });
}

TEST(LongVmsFastPath, VmsTextsMatchStrptime) {
  expect_no_mismatch_in_zones(kZones, [] { return vms::vms_texts(10000); });
}

}  // namespace
