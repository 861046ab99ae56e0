// The field split of --field (src/tools/fields.cpp), which scans a word at a time, against
// a split of a byte at a time that follows the documented rules: random lines of blanks,
// delimiters, control bytes, the bytes around '!' and bytes above 0x7f, at every length up
// to 80 (the lines of 16 to 64 bytes are split on masks of their separators, the others a
// word at a time) and every alignment, with and without a delimiter, for the first fields
// and for fields beyond the last.
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>

#include "fields.h"

namespace {

using timeconv::FieldSplit;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Field `number` of the line, a byte at a time.
bool field_by_bytes(std::string_view line, const FieldSplit& split, std::size_t* begin,
                    std::size_t* end) {
  std::size_t i = 0;
  if (split.delimiter == '\0') {
    for (unsigned field = 1;; ++field) {
      while (i < line.size() && is_blank(line[i]))
        ++i;
      if (i == line.size()) return false;
      const std::size_t start = i;
      while (i < line.size() && !is_blank(line[i]))
        ++i;
      if (field == split.number) {
        *begin = start;
        *end = i;
        return true;
      }
    }
  }
  for (unsigned field = 1; field < split.number; ++field) {
    while (i < line.size() && line[i] != split.delimiter)
      ++i;
    if (i == line.size()) return false;
    ++i;
  }
  std::size_t stop = i;
  while (stop < line.size() && line[stop] != split.delimiter)
    ++stop;
  while (i < stop && is_blank(line[i]))
    ++i;
  while (stop > i && is_blank(line[stop - 1]))
    --stop;
  *begin = i;
  *end = stop;
  return true;
}

TEST(FieldSplit, AgainstTheSplitOfAByteAtATime) {
  const char alphabet[] = {' ',    ' ',    '\t',   ',',    ':',    '!', '"', '\x1f',
                           '\x01', '\x7f', '\x80', '\xa0', '\xff', '0', '5', '9',
                           '.',    'a',    'z',    'x',    'x',    'x', 'x'};
  const char delimiters[] = {'\0', ',', ' ', '\t', '\x80'};
  std::mt19937 random(20050503);
  for (int n = 0; n < 300000; ++n) {
    // The line starts at a random offset of its buffer, so that every alignment of the
    // words is met.
    const std::size_t offset = random() % 8;
    std::string buffer(offset, 'x');
    const std::size_t length = random() % 81;
    for (std::size_t i = 0; i < length; ++i)
      buffer += alphabet[random() % sizeof alphabet];
    const std::string_view line = std::string_view(buffer).substr(offset);
    const unsigned fields = n % 8 == 0 ? 50 : 6;
    const FieldSplit split{1 + static_cast<unsigned>(random() % fields),
                           delimiters[random() % sizeof delimiters]};
    std::size_t begin = 99, end = 99, expected_begin = 99, expected_end = 99;
    const bool found = timeconv::find_field(line, split, &begin, &end);
    const bool expected = field_by_bytes(line, split, &expected_begin, &expected_end);
    SCOPED_TRACE(testing::Message()
                 << "field " << split.number << ", delimiter " << static_cast<int>(split.delimiter)
                 << ", line '" << line << "'");
    ASSERT_EQ(found, expected);
    if (found) {
      ASSERT_EQ(begin, expected_begin);
      ASSERT_EQ(end, expected_end);
    }
  }
}

}  // namespace
