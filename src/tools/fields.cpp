#include "fields.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace timeconv {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The first blank at or after `i`, or the line's size: eight bytes at a time while eight
// are left, as a field is mostly longer than its separators.
std::size_t find_blank(std::string_view line, std::size_t i) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first byte is the lowest");
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  for (; i + 8 <= line.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, line.data() + i, 8);
    // The bytes below '!' (the blanks among them) are flagged in (x - 0x21) & ~x & 0x80: every
    // one of them, and above the first some others (borrows), so each flag is checked.
    std::uint64_t below = (word - kOnes * '!') & ~word & kHighBits;
    for (; below != 0; below &= below - 1) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctzll(below)) / 8;
      if (is_blank(line[at])) return at;
    }
  }
  while (i < line.size() && !is_blank(line[i]))
    ++i;
  return i;
}

std::size_t skip_blanks(std::string_view line, std::size_t i) {
  while (i < line.size() && is_blank(line[i]))
    ++i;
  return i;
}

#if defined(__SSE2__)
// Lines of 16 to 64 bytes, the common ones, are split on a mask of their separators: bit i
// for byte i, from 16-byte loads that overlap at the end rather than read past it.
constexpr std::size_t kShortestMasked = 16;
constexpr std::size_t kLongestMasked = 64;

template <typename Compare>
std::uint64_t mask_of(std::string_view line, Compare compare) {
  const auto bits_at = [line, compare](std::size_t from) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + from));
    return std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(compare(bytes)))} << from;
  };
  // [0, 16) and the last 16 cover up to 32 bytes; [16, 32) and [32, 48) the rest.
  const std::size_t last = line.size() - 16;
  std::uint64_t mask = bits_at(0) | bits_at(last);
  if (line.size() > 32) mask |= bits_at(16) | bits_at(std::min<std::size_t>(32, last));
  return mask;
}

std::uint64_t blank_mask(std::string_view line) {
  return mask_of(line, [](__m128i bytes) {
    return _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                        _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')));
  });
}

std::uint64_t delimiter_mask(std::string_view line, char delimiter) {
  return mask_of(
      line, [delimiter](__m128i bytes) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(delimiter)); });
}

// `mask` without its lowest `count` bits set (0 once they run out).
std::uint64_t without_lowest(std::uint64_t mask, unsigned count) {
  for (; count > 0 && mask != 0; --count)
    mask &= mask - 1;
  return mask;
}

std::size_t lowest(std::uint64_t mask) { return static_cast<std::size_t>(__builtin_ctzll(mask)); }

// find_field on a line of kShortestMasked to kLongestMasked bytes.
bool find_masked_field(std::string_view line, const FieldSplit& split, std::size_t* begin,
                       std::size_t* end) {
  const std::uint64_t bytes_of_line =
      line.size() == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << line.size()) - 1;
  if (split.delimiter == '\0') {
    const std::uint64_t blanks = blank_mask(line);
    const std::uint64_t others = ~blanks & bytes_of_line;
    // A field starts at each byte that is no blank after a blank, or at byte 0.
    const std::uint64_t starts = without_lowest(others & ~(others << 1), split.number - 1);
    if (starts == 0) return false;
    *begin = lowest(starts);
    const std::uint64_t blanks_after = blanks >> *begin;
    *end = blanks_after == 0 ? line.size() : *begin + lowest(blanks_after);
    return true;
  }
  const std::uint64_t delimiters = delimiter_mask(line, split.delimiter);
  std::size_t start = 0;
  if (split.number > 1) {
    const std::uint64_t before = without_lowest(delimiters, split.number - 2);
    if (before == 0) return false;
    start = lowest(before) + 1;
  }
  const std::uint64_t after = start == 64 ? 0 : delimiters >> start;
  std::size_t stop = after == 0 ? line.size() : start + lowest(after);
  // The blanks around the value, within the field (a blank may be the delimiter).
  while (start < stop && is_blank(line[start]))
    ++start;
  while (stop > start && is_blank(line[stop - 1]))
    --stop;
  *begin = start;
  *end = stop;
  return true;
}
#endif

// find_field on any line, a word at a time.
__attribute__((noinline)) bool find_scanned_field(std::string_view line, const FieldSplit& split,
                                                  std::size_t* begin, std::size_t* end) {
  std::size_t start = 0;
  std::size_t stop = 0;
  if (split.delimiter == '\0') {
    start = skip_blanks(line, 0);
    for (unsigned field = 1;; ++field) {
      if (start == line.size()) return false;
      stop = find_blank(line, start);
      if (field == split.number) break;
      start = skip_blanks(line, stop);
    }
  } else {
    for (unsigned field = 1;; ++field) {
      const std::size_t next = line.find(split.delimiter, start);
      stop = next == std::string_view::npos ? line.size() : next;
      if (field == split.number) break;
      if (next == std::string_view::npos) return false;
      start = next + 1;
    }
    // The blanks around the value, within the field (a blank may be the delimiter).
    while (start < stop && is_blank(line[start]))
      ++start;
    while (stop > start && is_blank(line[stop - 1]))
      --stop;
  }
  *begin = start;
  *end = stop;
  return true;
}

}  // namespace

bool find_field(std::string_view line, const FieldSplit& split, std::size_t* begin,
                std::size_t* end) {
#if defined(__SSE2__)
  if (line.size() >= kShortestMasked && line.size() <= kLongestMasked) {
    return find_masked_field(line, split, begin, end);
  }
#endif
  return find_scanned_field(line, split, begin, end);
}

}  // namespace timeconv
