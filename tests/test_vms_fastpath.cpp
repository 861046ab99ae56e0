// The VMS time functions' fast paths against their literal definition (reference/vms.h):
// vectors rendered with snprintf as the stamp they are read as, texts read with sscanf
// and strptime, quadwords through localtime_r, exactly as the header comments describe,
// on random and adversarial inputs, in UTC and in a zone with daylight-saving changes. The
// long run (fastpath_scale.h) takes millions of vectors and quadwords, and thousands of
// texts with every variant of them.
#include "fastpath_scale.h"
#include "reference/vms.h"
#include "test_support.h"

namespace {

namespace vms = reference::vms;

constexpr const char* kZones[] = {"UTC", "Europe/Berlin"};

TEST(VmsFastPath, VectorToQuadwordMatchesTheStampReading) {
  expect_no_mismatch_in_zones(kZones, [] { return vms::vector_quads(at_scale(200000, 2000000)); });
}

TEST(VmsFastPath, TimeStringAndStampToQuadwordMatchTheScans) {
  expect_no_mismatch_in_zones(kZones, [] { return vms::text_quads(at_scale(300, 5000)); });
}

TEST(VmsFastPath, QuadwordToVectorTimeStringAndStampMatchLocaltime) {
  expect_no_mismatch_in_zones(kZones, [] { return vms::quad_readings(at_scale(100000, 2000000)); });
}

TEST(VmsFastPath, VmsTextsMatchStrptime) {
  expect_no_mismatch_in_zones(kZones, [] { return vms::vms_texts(at_scale(200, 10000)); });
}

}  // namespace
