#include "fields.h"

#include <cstdint>
#include <cstring>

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

}  // namespace

bool find_scanned_field(std::string_view line, const FieldSplit& split, std::size_t* begin,
                        std::size_t* end) {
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

}  // namespace timeconv
