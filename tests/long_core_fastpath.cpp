// The differential checks of test_core_fastpath.cpp at scale: hundreds of millions of
// inputs, every whole second of the int range of seconds since 1980, every day number from
// -1e8 to 1e8 (every four-digit year and far beyond).
#include "reference/core.h"
#include "test_support.h"

namespace {

namespace core = reference::core;

TEST(LongCoreFastPathParse, RandomValidDigitAndMangledTexts) {
  EXPECT_NO_MISMATCH(core::parse_random_texts(30000000));
}

TEST(LongCoreFastPathParse, EverySingleByteChange) {
  EXPECT_NO_MISMATCH(core::parse_every_single_byte_change(5000));
}

TEST(LongCoreFastPathParse, ShortTextsAndTextsCutByABlank) {
  EXPECT_NO_MISMATCH(core::parse_prefixes(1000000));
}

TEST(LongCoreFastPathFormat, WholeSeconds) {
  EXPECT_NO_MISMATCH(core::format_whole_seconds(50000000, 1000000));
}

TEST(LongCoreFastPathFormat, EveryWholeSecondOfTheIntRange) {
  EXPECT_NO_MISMATCH(core::format_every_whole_second());
}

TEST(LongCoreFastPathFormat, RandomFractions) {
  EXPECT_NO_MISMATCH(core::format_random_fractions(100000000));
}

TEST(LongCoreFastPathFormat, NearMillisecondBoundariesAndExactTies) {
  EXPECT_NO_MISMATCH(core::format_near_boundaries(10000000));
}

TEST(LongCoreFastPathFormat, EveryDayNumberWithinAHundredMillion) {
  EXPECT_NO_MISMATCH(core::format_every_day(-100000000, 100000000, 1));
}

TEST(LongCoreFastPathFormat, OutsideFourDigitYearsAndOddValues) {
  EXPECT_NO_MISMATCH(core::format_random_bits(100000000));
}

}  // namespace
