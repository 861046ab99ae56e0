// Blackboard times as the library reads them, against the reading of strtoul itself (base
// 16, its low 32 bits): hexadecimal texts of 1 to 20 digits, leading zeros, both cases,
// with every kind of character after them, so that the direct reading of up to 16 digits
// and the fall-back to strtoul both meet every length.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "legacy/stamps.h"

namespace {

std::uint32_t strtoul_low_bits(const std::string& text) {
  return static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
}

TEST(BlackboardReader, ReadsAsStrtoul) {
  const std::string digits = "0123456789abcdefABCDEF";
  const std::string after[] = {"", " ", "x", "X", "g", "-", "\t", ":", "0x1", "z9"};
  std::mt19937_64 random(8);
  for (int n = 0; n < 200000; ++n) {
    std::string text(random() % 4 == 0 ? random() % 12 : 0, '0');  // leading zeros
    const std::size_t length = 1 + random() % 20;
    for (std::size_t i = 0; i < length; ++i)
      text += digits[random() % digits.size()];
    text += after[random() % std::size(after)];
    const std::uint32_t expected = strtoul_low_bits(text);
    ASSERT_EQ(timepkg::stamps::read_blackboard_time(text.c_str()), expected) << text;
  }
}

}  // namespace
