// The core's reader and writer against their literal definition (reference/core.h) on a
// few million random and adversarial inputs. The long run (fastpath_scale.h) takes hundreds
// of millions of inputs, every whole second of the int range of seconds since 1980, every
// day number from -1e8 to 1e8 (every four-digit year and far beyond).
#include "fastpath_scale.h"
#include "reference/core.h"
#include "test_support.h"

namespace {

namespace core = reference::core;

// Sanitizer builds run the everyday checks on a quarter of the inputs (every fourth day);
// the plain builds run them all.
#if defined(__SANITIZE_ADDRESS__)
constexpr long long kShare = 4;
#else
constexpr long long kShare = 1;
#endif

TEST(CoreFastPathParse, RandomValidDigitAndMangledTexts) {
  EXPECT_NO_MISMATCH(core::parse_random_texts(at_scale(100000 / kShare, 30000000)));
}

TEST(CoreFastPathParse, EverySingleByteChange) {
  EXPECT_NO_MISMATCH(core::parse_every_single_byte_change(at_scale(40 / kShare, 5000)));
}

TEST(CoreFastPathParse, ShortTextsAndTextsCutByABlank) {
  EXPECT_NO_MISMATCH(core::parse_prefixes(at_scale(10000 / kShare, 1000000)));
}

#ifndef TIMEPKG_FASTPATH_LONG
TEST(CoreFastPathParse, EveryDayFieldOfEveryYearNearTheRange) {
  EXPECT_NO_MISMATCH(core::parse_every_year_and_day(static_cast<int>(kShare)));
}

TEST(CoreFastPathParse, Bounds) { EXPECT_NO_MISMATCH(core::parse_bounds()); }
#endif

TEST(CoreFastPathFormat, WholeSeconds) {
  EXPECT_NO_MISMATCH(core::format_whole_seconds(at_scale(200000 / kShare, 50000000),
                                                at_scale(20000 / kShare, 1000000)));
}

#ifdef TIMEPKG_FASTPATH_LONG
TEST(CoreFastPathFormat, EveryWholeSecondOfTheIntRange) {
  EXPECT_NO_MISMATCH(core::format_every_whole_second());
}
#endif

TEST(CoreFastPathFormat, RandomFractions) {
  EXPECT_NO_MISMATCH(core::format_random_fractions(at_scale(200000 / kShare, 100000000)));
}

TEST(CoreFastPathFormat, NearMillisecondBoundariesAndExactTies) {
  EXPECT_NO_MISMATCH(core::format_near_boundaries(at_scale(30000 / kShare, 10000000)));
}

// The calendar arithmetic of the writer against Meeus' algorithm in double, exhaustively.
#ifndef TIMEPKG_FASTPATH_LONG
// Every day of the four-digit years (0000.001 is day number 1721058, 9999.365 is
// 5373484) and a few thousand days beyond either end.
TEST(CoreFastPathFormat, EveryDayOfTheFourDigitYears) {
  EXPECT_NO_MISMATCH(core::format_every_day(1721058 - 5000, 5373484 + 5000, kShare));
}
#else
TEST(CoreFastPathFormat, EveryDayNumberWithinAHundredMillion) {
  EXPECT_NO_MISMATCH(core::format_every_day(-100000000, 100000000, 1));
}
#endif

TEST(CoreFastPathFormat, OutsideFourDigitYearsAndOddValues) {
  EXPECT_NO_MISMATCH(core::format_random_bits(at_scale(200000 / kShare, 100000000)));
}

}  // namespace
