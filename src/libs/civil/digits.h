// Fixed-width fields of text: the one reader and writer of decimal digits at a position, the
// hexadecimal digit table, the range check, and strtod in the C locale. Every layout of the
// library is composed of these.
#ifndef TIMEPKG_DIGITS_H
#define TIMEPKG_DIGITS_H

#include <locale.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace timepkg::digits {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// low <= value <= high.
template <typename T>
constexpr bool within(T value, T low, T high) {
  return value >= low && value <= high;
}

// Reads `width` decimal digits at `p` into `*value`. Returns false, with `*value` untouched,
// as soon as one of them is not a digit (a NUL included, so it never reads past the end of
// a string). One compare per character, on its unsigned value.
inline bool read_digits(const char* p, int width, int* value) {
  unsigned v = 0;
  for (int i = 0; i < width; ++i) {
    const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(p[i])) - '0';
    if (digit > 9) return false;
    v = v * 10 + digit;
  }
  *value = static_cast<int>(v);
  return true;
}

// ---- words of 8 bytes: the one test of a word's digits and separators ------------------

// A pattern of at most 16 bytes ('d' a decimal digit, every other character itself) as two
// words, for a layout read on every line: the lanes of its digits, and its other bytes
// with 0 in the digit lanes, the first byte in the lowest.
struct WordPattern {
  std::size_t size;
  std::uint64_t digit_lanes[2];
  std::uint64_t literals[2];
};

template <std::size_t N>
constexpr WordPattern word_pattern(const char (&pattern)[N]) {
  static_assert(N - 1 <= 16, "two words");
  WordPattern words{N - 1, {0, 0}, {0, 0}};
  for (std::size_t i = 0; i < N - 1; ++i) {
    const unsigned shift = 8 * static_cast<unsigned>(i % 8);
    if (pattern[i] == 'd') {
      words.digit_lanes[i / 8] |= std::uint64_t{0xff} << shift;
    } else {
      words.literals[i / 8] |= std::uint64_t{static_cast<unsigned char>(pattern[i])} << shift;
    }
  }
  return words;
}

// Whether the 8 bytes `word` hold digits in `digit_lanes` and `literals` in the other
// lanes, in one test: with the pattern's bytes taken away ('0' from a digit lane), a
// literal lane must be 0 and a digit lane 0-9. Adding 0x7f to a literal lane and 0x76 to a
// digit lane sets its high bit just when it is more than that, for lanes below 0x80 (which
// carry into no other); a lane of 0x80 or more shows its own high bit.
constexpr bool word_fits(std::uint64_t word, std::uint64_t digit_lanes, std::uint64_t literals) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  const std::uint64_t rest = word ^ (literals | (0x3030303030303030ULL & digit_lanes));
  const std::uint64_t limits =
      (0x7676767676767676ULL & digit_lanes) | (0x7f7f7f7f7f7f7f7fULL & ~digit_lanes);
  return ((rest | (rest + limits)) & kHighBits) == 0;
}

// The value of the two digits at each byte of `word` and the next, in that byte: 10 x the
// low nibble of the one and the low nibble of the other, at most 165, so no byte carries
// into the next and a separator's nibble spoils only the pairs it is in.
constexpr std::uint64_t digit_pairs_of(std::uint64_t word) {
  const std::uint64_t nibbles = word & 0x0f0f0f0f0f0f0f0fULL;
  return nibbles * 10 + (nibbles >> 8);
}
// Byte `k` of `word`, the first in the lowest.
constexpr int byte_at(std::uint64_t word, unsigned k) {
  return static_cast<int>(word >> (8 * k) & 0xff);
}

// The 8 bytes of `bytes` (the first in the lowest) as 8 decimal digits into `*value`.
// Returns false, with `*value` untouched, unless every byte is one (word_fits); the
// digits' values are then combined in lanes of 2, 4 and 8 by multiplications.
inline bool eight_digits_of_word(std::uint64_t bytes, std::uint32_t* value) {
  if (!word_fits(bytes, ~std::uint64_t{0}, 0)) return false;
  std::uint64_t lanes = bytes ^ 0x3030303030303030ULL;
  lanes = lanes * 10 + (lanes >> 8);  // 2 digits in the low byte of each 16-bit lane
  lanes = ((lanes & 0x000000ff000000ffULL) * (100 + (1000000ULL << 32)) +
           ((lanes >> 16) & 0x000000ff000000ffULL) * (1 + (10000ULL << 32))) >>
          32;
  *value = static_cast<std::uint32_t>(lanes);
  return true;
}

// Reads the 8 bytes at `p` (all of them must be readable) as 8 decimal digits into
// `*value`, as eight_digits_of_word.
inline bool read_eight_digits(const char* p, std::uint32_t* value) {
  std::uint64_t bytes = 0;
  std::memcpy(&bytes, p, 8);
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first digit in the lowest byte");
  return eight_digits_of_word(bytes, value);
}

// Reads the `count` bytes at `p` (9 <= count <= 16; it reads no other) as decimal digits
// into `*value`, as two words whatever the count: the last 8 bytes, and the first 8 moved
// up so that the count - 8 before the last 8 are the low digits of a word of '0's.
// Returns false, with `*value` untouched, unless every byte is a digit.
inline bool read_nine_to_sixteen_digits(const char* p, std::size_t count, std::uint64_t* value) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first digit in the lowest byte");
  const auto zeros = static_cast<unsigned>(16 - count) * 8;  // [0, 56]: '0' lanes of the high word
  std::uint64_t high_bytes = 0;
  std::memcpy(&high_bytes, p, 8);
  high_bytes = high_bytes << zeros | (0x3030303030303030ULL & ((std::uint64_t{1} << zeros) - 1));
  std::uint32_t high = 0;
  std::uint32_t low = 0;
  if (!eight_digits_of_word(high_bytes, &high) || !read_eight_digits(p + count - 8, &low)) {
    return false;
  }
  *value = std::uint64_t{high} * 100000000 + low;
  return true;
}

// "00" to "99": two digits at a time, with no division chain per digit.
struct DigitPairs {
  char text[200];
  constexpr DigitPairs() : text() {
    for (std::size_t i = 0; i < 100; ++i) {
      text[2 * i] = static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
inline constexpr DigitPairs kDigitPairs;

// The two digits of `two` (< 100) as the two low bytes of a word, the first in the lowest,
// for texts composed in words of 8 bytes.
inline std::uint64_t pair_bytes(std::uint32_t two) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first digit in the lowest byte");
  std::uint16_t pair = 0;
  std::memcpy(&pair, kDigitPairs.text + std::size_t{2} * two, 2);
  return pair;
}

// Writes `value` (0 <= value < 10^width) as exactly `width` zero-padded digits at `p`.
inline void write_digits(char* p, int width, unsigned value) {
  const auto pair = [](char* at, unsigned two) {
    std::memcpy(at, kDigitPairs.text + std::size_t{2} * two, 2);
  };
  switch (width) {
    case 2:
      pair(p, value);
      return;
    case 3:
      p[0] = static_cast<char>('0' + value / 100);
      pair(p + 1, value % 100);
      return;
    case 4:
      pair(p, value / 100);
      pair(p + 2, value % 100);
      return;
    default:
      for (int i = width - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + value % 10);
        value /= 10;
      }
  }
}

// The 8 digits of `value` (0 <= value < 10^8) as the bytes of a word, the first digit in
// the lowest: the halves of 4 digits in the two 32-bit lanes, each halved again into 16-bit
// lanes of 2 and into bytes of 1, by multiplications that stand for divisions within a lane
// (10486 / 2^20 is 1/100 for 0..9999, 103 / 2^10 is 1/10 for 0..99).
__attribute__((always_inline)) constexpr std::uint64_t eight_digit_word(std::uint32_t value) {
  const std::uint64_t halves = value / 10000 | std::uint64_t{value % 10000} << 32;
  const std::uint64_t hundreds = (halves * 10486 >> 20) & 0x0000007f0000007fULL;
  const std::uint64_t pairs = hundreds | (halves - hundreds * 100) << 16;
  const std::uint64_t tens = (pairs * 103 >> 10) & 0x000f000f000f000fULL;
  return (tens | (pairs - tens * 10) << 8) + 0x3030303030303030ULL;
}

// Writes `value` (0 <= value < 10^8) as 8 digits at `p` in one store.
inline void write_eight_digits(char* p, std::uint32_t value) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first digit in the lowest byte");
  const std::uint64_t bytes = eight_digit_word(value);
  std::memcpy(p, &bytes, 8);
}

// Writes `value` (0 <= value < 10^width, 9 <= width <= 16) as exactly `width` digits at
// `p`, in two stores whatever the width: the high word moved down to its last width - 8
// digits at `p` (the rest of its 8 bytes lies under the second store), then the low 8.
__attribute__((always_inline)) inline void write_nine_to_sixteen_digits(char* p, int width,
                                                                        std::uint64_t value) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first digit in the lowest byte");
  const std::uint64_t high = eight_digit_word(static_cast<std::uint32_t>(value / 100000000)) >>
                             (static_cast<unsigned>(16 - width) * 8);
  const std::uint64_t low = eight_digit_word(static_cast<std::uint32_t>(value % 100000000));
  std::memcpy(p, &high, 8);
  std::memcpy(p + width - 8, &low, 8);
}

// Writes `value` (0 <= value < 10^width, width <= 20) as exactly `width` zero-padded digits
// at `p`: 9 to 16 of them in two stores, other widths eight and then four at a time from the
// right, so that a long number takes a few divisions.
__attribute__((always_inline)) inline void write_long_digits(char* p, int width,
                                                             std::uint64_t value) {
  if (width > 8 && width <= 16) {
    write_nine_to_sixteen_digits(p, width, value);
    return;
  }
  for (; width >= 8; width -= 8, value /= 100000000)
    write_eight_digits(p + width - 8, static_cast<std::uint32_t>(value % 100000000));
  for (; width > 4; width -= 4, value /= 10000)
    write_digits(p + width - 4, 4, static_cast<unsigned>(value % 10000));
  write_digits(p, width, static_cast<unsigned>(value));
}

// 10^0 to 10^19, every power of ten of 64 bits.
inline constexpr std::uint64_t kPowersOfTen[20] = {1ULL,
                                                   10ULL,
                                                   100ULL,
                                                   1000ULL,
                                                   10000ULL,
                                                   100000ULL,
                                                   1000000ULL,
                                                   10000000ULL,
                                                   100000000ULL,
                                                   1000000000ULL,
                                                   10000000000ULL,
                                                   100000000000ULL,
                                                   1000000000000ULL,
                                                   10000000000000ULL,
                                                   100000000000000ULL,
                                                   1000000000000000ULL,
                                                   10000000000000000ULL,
                                                   100000000000000000ULL,
                                                   1000000000000000000ULL,
                                                   10000000000000000000ULL};

// `value` divided by 10^exponent (exponent 0 to 19), and the remainder.
struct PowerOfTenDivision {
  std::uint64_t quotient;
  std::uint64_t remainder;
};

template <int kExponent>
constexpr PowerOfTenDivision divide_by_power_of_ten(std::uint64_t value) {
  constexpr std::uint64_t kDivisor = kPowersOfTen[kExponent];
  return {value / kDivisor, value % kDivisor};
}

// The same for an exponent known only at run time: one constant divisor per exponent, each
// a multiplication, where a division by a variable would take tens of cycles.
inline PowerOfTenDivision divide_by_power_of_ten(std::uint64_t value, int exponent) {
  switch (exponent) {
    case 0:
      return {value, 0};
    case 1:
      return divide_by_power_of_ten<1>(value);
    case 2:
      return divide_by_power_of_ten<2>(value);
    case 3:
      return divide_by_power_of_ten<3>(value);
    case 4:
      return divide_by_power_of_ten<4>(value);
    case 5:
      return divide_by_power_of_ten<5>(value);
    case 6:
      return divide_by_power_of_ten<6>(value);
    case 7:
      return divide_by_power_of_ten<7>(value);
    case 8:
      return divide_by_power_of_ten<8>(value);
    case 9:
      return divide_by_power_of_ten<9>(value);
    default:
      return {value / kPowersOfTen[exponent], value % kPowersOfTen[exponent]};
  }
}

// The number of decimal digits of `value` (1 for 0).
inline int decimal_width(std::uint64_t value) {
  // 1233 / 4096 is just above log10(2): the guess is the width or one less.
  // An even number and its successor have the same width: value | 1 gives 0 a width of 1.
  const std::uint64_t odd = value | 1;
  const int bits = 64 - __builtin_clzll(odd);
  const int guess = (bits * 1233) >> 12;
  return guess + (odd >= kPowersOfTen[guess] ? 1 : 0);
}

// The lower-case hexadecimal digits, by value.
inline constexpr char kHexDigits[] = "0123456789abcdef";

// Value of each byte as a hexadecimal digit, -1 for the others: a table, since the digits
// and letters of blackboard times mix at random and a chain of range tests mispredicts.
struct HexDigitTable {
  signed char value[256];
  constexpr HexDigitTable() : value() {
    for (int c = 0; c < 256; ++c) {
      value[c] = static_cast<signed char>(c >= '0' && c <= '9'   ? c - '0'
                                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                 : -1);
    }
  }
};
inline constexpr HexDigitTable kHexDigitValues;

inline int hex_digit_value(char c) { return kHexDigitValues.value[static_cast<unsigned char>(c)]; }

// strtod with '.' as the decimal point, whatever the program's locale.
inline double strtod_c(const char* text, char** end) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  if (c_locale == static_cast<locale_t>(0)) return std::strtod(text, end);
  return strtod_l(text, end, c_locale);
}

}  // namespace timepkg::digits

#endif  // TIMEPKG_DIGITS_H
