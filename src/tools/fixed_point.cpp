/*
 * Turns doubles and integers into decimal text in the caller's buffer. A double is first scaled to
 * a count of its last decimal place in 64-bit integers, then split by the same power of ten into
 * whole part and fraction. What the integer path refuses goes to std::to_chars instead.
 */
#include "fixed_point.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace timeconv {
namespace {

constexpr std::uint64_t kPowersOfTen[10] = {1,      10,      100,      1000,      10000,
                                            100000, 1000000, 10000000, 100000000, 1000000000};

// The value of `magnitude` (finite, not negative) x 10^decimals rounded half to even,
// when exact integer arithmetic can form it: magnitude = mantissa x 2^-shift with a
// 53-bit mantissa and 1 <= shift <= 63, and mantissa x 10^decimals fits 64 bits.
bool scaled_exactly(double magnitude, int decimals, std::uint64_t* scaled) {
  if (magnitude == 0.0) {
    *scaled = 0;
    return true;
  }
  std::uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased_exponent = static_cast<int>(bits >> 52);
  if (biased_exponent == 0) return false;  // subnormal
  const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  // 1075 is the exponent bias 1023 plus the 52 fraction bits. 0.0625 has biased exponent 1019, so
  // its shift is 56.
  const int shift = 1075 - biased_exponent;  // magnitude = mantissa x 2^-shift
  if (shift < 1 || shift > 63) return false;
  const std::uint64_t power = kPowersOfTen[decimals];
  // Up to 3 decimals the product fits, as the mantissa is below 2^53; from 4 decimals on, the
  // limit is below 2^52 and nonzero values are refused.
  if (mantissa > UINT64_MAX / power) return false;
  const std::uint64_t product = mantissa * power;
  std::uint64_t quotient = product >> shift;
  const std::uint64_t remainder = product & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  // 0.0625 with 3 decimals gives 62.5: the remainder equals half and 62 is even, so it stays 62.
  if (remainder > half || (remainder == half && (quotient & 1) != 0)) ++quotient;
  *scaled = quotient;
  return true;
}

}  // namespace

std::size_t format_fixed(double number, int decimals, char* out, std::size_t size) {
  std::uint64_t scaled;
  // The range check on decimals must come before scaled_exactly, which indexes the table with it.
  if (size < 2 || decimals < 0 || decimals > 9 || !std::isfinite(number) ||
      !scaled_exactly(std::fabs(number), decimals, &scaled)) {
    if (size < 1) return 0;
    const auto result =
        std::to_chars(out, out + size - 1, number, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return 0;
    *result.ptr = '\0';
    return static_cast<std::size_t>(result.ptr - out);
  }
  char* p = out;
  char* const end = out + size - 1;
  // The sign comes from the bit, since scaled has lost it; size >= 2 leaves room for it.
  if (std::signbit(number)) *p++ = '-';
  const std::uint64_t power = kPowersOfTen[decimals];
  const auto whole = std::to_chars(p, end, scaled / power);
  if (whole.ec != std::errc()) return 0;
  p = whole.ptr;
  if (decimals > 0) {
    if (end - p < decimals + 1) return 0;
    *p++ = '.';
    std::uint64_t fraction = scaled % power;
    // Filled from the right so that leading zeros stay: 62 with 3 decimals becomes "062".
    for (int i = decimals - 1; i >= 0; --i) {
      p[i] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    p += decimals;
  }
  *p = '\0';
  return static_cast<std::size_t>(p - out);
}

std::size_t format_integer(long long value, char* out, std::size_t size) {
  if (size < 1) return 0;
  const auto result = std::to_chars(out, out + size - 1, value);
  if (result.ec != std::errc()) return 0;
  *result.ptr = '\0';
  return static_cast<std::size_t>(result.ptr - out);
}

}  // namespace timeconv
