// The fixed-point writer gives exactly printf's "%.*f" text.
#include "fixed_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// The reference text. The largest double has 309 digits before the point, so with a sign, 30
// decimals and the terminator it still fits 400 bytes.
std::string printf_fixed(double number, int decimals) {
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", decimals, number);
  return text;
}

// The text under test. The length returned must leave out the terminator and equal strlen's, so a
// missing terminator or a miscount shows here before the texts are compared.
std::string fixed(double number, int decimals) {
  char text[400];
  const std::size_t length = timeconv::format_fixed(number, decimals, text, sizeof text);
  EXPECT_EQ(length, std::strlen(text));
  return text;
}

TEST(FormatFixed, TiesRoundToEvenAndSignsMatchPrintf) {
  // Exact binary fractions make real ties: at 3 decimals 0.0625 goes down to 0.062 and 0.1875 up
  // to 0.188, both to the even digit. A negative value that rounds to zero keeps its sign, so
  // -0.0004 gives "-0.000".
  const double cases[] = {0.0,
                          -0.0,
                          0.5,
                          1.5,
                          2.5,
                          -2.5,
                          0.0625,
                          0.1875,
                          -0.0625,
                          0.0005,
                          -0.0004,
                          211981889109.25,
                          211981889109.0625,
                          211981889109.1875,
                          -211981889109.0625,
                          799596309.25,
                          53493.586912615740741,
                          2453494.0869126157,
                          4503599627370495.5,
                          9007199254740992.0,
                          1e22,
                          1e-300,
                          std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::max()};
  for (double number : cases) {
    for (int decimals = 0; decimals <= 9; ++decimals) {
      SCOPED_TRACE(printf_fixed(number, 20) + " with " + std::to_string(decimals) + " decimals");
      EXPECT_EQ(fixed(number, decimals), printf_fixed(number, decimals));
    }
  }
}

// Julian seconds of every kind: whole, milliseconds, and the full 2^-15 resolution with
// many exact ties; and doubles of any bit pattern.
TEST(FormatFixed, SweepMatchesPrintf) {
  std::mt19937_64 random(20050503);
  for (int i = 0; i < 2000000; ++i) {
    double number;
    switch (i % 4) {
      case 0:
        // The sums of the first three kinds stay between 2^37 and 2^38, where neighbouring doubles
        // are 2^-15 apart.
        number = 209034809152.0 + static_cast<double>(random() % 4294967296ULL);
        break;
      case 1:
        number = 209034809152.0 + static_cast<double>(random() % 4294967296000ULL) / 1000.0;
        break;
      case 2:
        // The quotient is below 2^32 and a multiple of 2^-15, so the sum is exact. At 9 decimals
        // one draw in 64 is a tie, at 3 decimals one in 4096.
        number = 209034809152.0 + static_cast<double>(random() % (1ULL << 47)) / 32768.0;
        break;
      default: {
        const std::uint64_t bits = random();
        std::memcpy(&number, &bits, sizeof number);
        // Large values are scaled below 2^24, which keeps their texts short; infinities and NaNs
        // survive the scaling and are skipped.
        if (!std::isfinite(number) || std::fabs(number) > 1e30) number = std::ldexp(number, -1000);
        if (!std::isfinite(number)) continue;
      }
    }
    // 3 and 4 have no common factor, so each kind of number meets both counts of decimals.
    const int decimals = i % 3 == 0 ? 9 : 3;
    if (fixed(number, decimals) != printf_fixed(number, decimals)) {
      ADD_FAILURE() << printf_fixed(number, 30) << " with " << decimals
                    << " decimals: " << fixed(number, decimals) << " instead of "
                    << printf_fixed(number, decimals);
      return;
    }
  }
}

TEST(FormatFixed, ReportsATextThatDoesNotFit) {
  char text[8];
  // The terminator needs a ninth byte. A text that does not fit gives 0, while "123.500" fills the
  // 8 bytes exactly.
  EXPECT_EQ(timeconv::format_fixed(1234.5, 3, text, sizeof text), 0u);  // "1234.500" is 8
  EXPECT_EQ(timeconv::format_fixed(123.5, 3, text, sizeof text), 7u);
  EXPECT_STREQ(text, "123.500");
  EXPECT_EQ(timeconv::format_fixed(1e300, 0, text, sizeof text), 0u);
}

TEST(FormatInteger, WritesEveryLongLong) {
  char text[24];
  const long long cases[] = {0, -1, 46218274592851730LL, std::numeric_limits<long long>::min(),
                             std::numeric_limits<long long>::max()};
  for (long long value : cases) {
    SCOPED_TRACE(value);
    ASSERT_GT(timeconv::format_integer(value, text, sizeof text), 0u);
    EXPECT_EQ(std::string(text), std::to_string(value));
  }
  // Six digits and the terminator need 7 bytes.
  EXPECT_EQ(timeconv::format_integer(123456, text, 6), 0u);
}

}  // namespace
