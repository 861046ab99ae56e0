// The differential checks of test_core_fastpath.cpp at scale: hundreds of millions of
// inputs, every whole second of the int range of seconds since 1980, every day number from
// -1e8 to 1e8 (every four-digit year and far beyond).
#include "core_fastpath_reference.h"

TEST(LongCoreFastPathParse, RandomValidDigitAndMangledTexts) {
  reference::parse_random_texts(30000000);
}

TEST(LongCoreFastPathParse, EverySingleByteChange) {
  reference::parse_every_single_byte_change(5000);
}

TEST(LongCoreFastPathParse, ShortTextsAndTextsCutByABlank) { reference::parse_prefixes(1000000); }

TEST(LongCoreFastPathFormat, WholeSeconds) { reference::format_whole_seconds(50000000, 1000000); }

TEST(LongCoreFastPathFormat, EveryWholeSecondOfTheIntRange) {
  reference::format_every_whole_second();
}

TEST(LongCoreFastPathFormat, RandomFractions) { reference::format_random_fractions(100000000); }

TEST(LongCoreFastPathFormat, NearMillisecondBoundariesAndExactTies) {
  reference::format_near_boundaries(10000000);
}

TEST(LongCoreFastPathFormat, EveryDayNumberWithinAHundredMillion) {
  reference::format_every_day(-100000000, 100000000, 1);
}

TEST(LongCoreFastPathFormat, OutsideFourDigitYearsAndOddValues) {
  reference::format_random_bits(100000000);
}
