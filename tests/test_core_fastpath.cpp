// The core's reader and writer against their literal definition (reference/core.h) on a
// few million random and adversarial inputs; long_core_fastpath.cpp runs the same checks
// at a far larger scale.
#include "reference/core.h"
#include "test_support.h"

namespace {

namespace core = reference::core;

// Sanitizer builds run the same checks on a quarter of the inputs (every fourth day); the
// plain builds run them all.
#if defined(__SANITIZE_ADDRESS__)
constexpr long long kShare = 4;
#else
constexpr long long kShare = 1;
#endif

TEST(CoreFastPathParse, RandomValidDigitAndMangledTexts) {
  EXPECT_NO_MISMATCH(core::parse_random_texts(100000 / kShare));
}

TEST(CoreFastPathParse, EverySingleByteChange) {
  EXPECT_NO_MISMATCH(core::parse_every_single_byte_change(40 / kShare));
}

TEST(CoreFastPathParse, ShortTextsAndTextsCutByABlank) {
  EXPECT_NO_MISMATCH(core::parse_prefixes(10000 / kShare));
}

TEST(CoreFastPathParse, EveryDayFieldOfEveryYearNearTheRange) {
  EXPECT_NO_MISMATCH(core::parse_every_year_and_day(static_cast<int>(kShare)));
}

TEST(CoreFastPathParse, Bounds) { EXPECT_NO_MISMATCH(core::parse_bounds()); }

TEST(CoreFastPathFormat, WholeSeconds) {
  EXPECT_NO_MISMATCH(core::format_whole_seconds(200000 / kShare, 20000 / kShare));
}

TEST(CoreFastPathFormat, RandomFractions) {
  EXPECT_NO_MISMATCH(core::format_random_fractions(200000 / kShare));
}

TEST(CoreFastPathFormat, NearMillisecondBoundariesAndExactTies) {
  EXPECT_NO_MISMATCH(core::format_near_boundaries(30000 / kShare));
}

// Every day of the four-digit years (0000.001 is day number 1721058, 9999.365 is
// 5373484) and a few thousand days beyond either end: the calendar arithmetic of the
// writer against Meeus' algorithm in double, exhaustively.
TEST(CoreFastPathFormat, EveryDayOfTheFourDigitYears) {
  EXPECT_NO_MISMATCH(core::format_every_day(1721058 - 5000, 5373484 + 5000, kShare));
}

TEST(CoreFastPathFormat, OutsideFourDigitYearsAndOddValues) {
  EXPECT_NO_MISMATCH(core::format_random_bits(200000 / kShare));
}

}  // namespace
