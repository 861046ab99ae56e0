// The VMS time functions' fast paths against their literal definition (reference/vms.h):
// vectors rendered with snprintf as the stamp they are read as, texts read with sscanf
// and strptime, quadwords through localtime_r, exactly as the header comments describe,
// on random and adversarial inputs, in UTC and in a zone with daylight-saving changes.
// long_vms_fastpath.cpp runs the same checks at a far larger scale.
#include "reference/vms.h"
#include "test_support.h"

namespace {

namespace vms = reference::vms;

constexpr const char* kZones[] = {"UTC", "Europe/Berlin"};

TEST(VmsFastPath, VectorToQuadwordMatchesTheStampReading) {
  expect_no_mismatch_in_zones(kZones, [] { return vms::vector_quads(200000); });
}

TEST(VmsFastPath, TimeStringAndStampToQuadwordMatchTheScans) {
  expect_no_mismatch_in_zones(kZones, [] { return vms::text_quads(300); });
}

TEST(VmsFastPath, QuadwordToVectorTimeStringAndStampMatchLocaltime) {
  expect_no_mismatch_in_zones(kZones, [] { return vms::quad_readings(100000); });
}

TEST(VmsFastPath, VmsTextsMatchStrptime) {
  expect_no_mismatch_in_zones(kZones, [] { return vms::vms_texts(200); });
}

}  // namespace
