// The field of a line that --field converts in place.
#ifndef TIMECONV_FIELDS_H
#define TIMECONV_FIELDS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace timeconv {

// How the fields of a line are separated: by each occurrence of `delimiter`, or, when it is
// '\0', by runs of blanks (spaces and tabs), blanks before the first field starting none.
// There are no quotes: a delimiter inside quotes separates fields too.
struct FieldSplit {
  unsigned number;  // the field wanted, from 1
  char delimiter;
};

// find_field on any line, a word at a time.
bool find_scanned_field(std::string_view line, const FieldSplit& split, std::size_t* begin,
                        std::size_t* end);

namespace fields_detail {

inline bool is_field_blank(char c) { return c == ' ' || c == '\t'; }

#if defined(__SSE2__)
// Lines of 16 to 64 bytes, the common ones, are split on a mask of their separators: bit i
// for byte i, from 16-byte loads that overlap at the end rather than read past it.
inline constexpr std::size_t kShortestMasked = 16;
inline constexpr std::size_t kLongestMasked = 64;

template <typename Compare>
inline std::uint64_t mask_of(std::string_view line, Compare compare) {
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

inline std::uint64_t blank_mask(std::string_view line) {
  return mask_of(line, [](__m128i bytes) {
    return _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                        _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')));
  });
}

inline std::uint64_t delimiter_mask(std::string_view line, char delimiter) {
  return mask_of(
      line, [delimiter](__m128i bytes) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(delimiter)); });
}

// `mask` without its lowest `count` bits set (0 once they run out).
inline std::uint64_t without_lowest(std::uint64_t mask, unsigned count) {
  for (; count > 0 && mask != 0; --count)
    mask &= mask - 1;
  return mask;
}

inline std::size_t lowest(std::uint64_t mask) {
  return static_cast<std::size_t>(__builtin_ctzll(mask));
}

// find_field on a line of kShortestMasked to kLongestMasked bytes.
__attribute__((always_inline)) inline bool find_masked_field(std::string_view line,
                                                             const FieldSplit& split,
                                                             std::size_t* begin, std::size_t* end) {
  const std::uint64_t bytes_of_line = ~std::uint64_t{0} >> (64 - line.size());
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
  while (start < stop && is_field_blank(line[start]))
    ++start;
  while (stop > start && is_field_blank(line[stop - 1]))
    --stop;
  *begin = start;
  *end = stop;
  return true;
}
#endif

}  // namespace fields_detail

// The bytes [begin, end) of the wanted field of `line`, without the blanks around its
// value, or false when the line has fewer fields.
__attribute__((always_inline)) inline bool find_field(std::string_view line,
                                                      const FieldSplit& split, std::size_t* begin,
                                                      std::size_t* end) {
#if defined(__SSE2__)
  if (line.size() >= fields_detail::kShortestMasked &&
      line.size() <= fields_detail::kLongestMasked) {
    return fields_detail::find_masked_field(line, split, begin, end);
  }
#endif
  return find_scanned_field(line, split, begin, end);
}

}  // namespace timeconv

#endif  // TIMECONV_FIELDS_H
