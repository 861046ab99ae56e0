// The line writer's spliced line (src/tools/line_stream.h), which copies the bytes of a
// field and its neighbours in moves of fixed sizes, against the same line appended in its
// three parts: random lines and replacements of every length from 0 to past the moves'
// sizes, at every position, through the buffer's end many times.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <string_view>

#include <unistd.h>

#include "line_stream.h"

namespace {

// The bytes written to `file` from its start.
std::string contents(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char chunk[65536];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
    text.append(chunk, got);
  return text;
}

TEST(LineWriter, SplicedLineAgainstItsParts) {
  std::FILE* spliced_file = std::tmpfile();
  std::FILE* parts_file = std::tmpfile();
  ASSERT_NE(spliced_file, nullptr);
  ASSERT_NE(parts_file, nullptr);
  {
    timeconv::LineWriter spliced(fileno(spliced_file));
    timeconv::LineWriter parts(fileno(parts_file));
    std::mt19937 random(20050503);
    const auto random_text = [&random](std::size_t size) {
      std::string text;
      for (std::size_t i = 0; i < size; ++i)
        text += static_cast<char>('a' + random() % 26);
      return text;
    };
    for (int n = 0; n < 60000; ++n) {
      const std::string line = random_text(random() % 90);
      const std::size_t begin = random() % (line.size() + 1);
      const std::size_t end = begin + random() % (line.size() - begin + 1);
      const std::string value = random_text(random() % 48);
      spliced.spliced_line(line, begin, end, value);
      parts.append(std::string_view(line).substr(0, begin));
      parts.append(value);
      parts.line(std::string_view(line).substr(end));
    }
    ASSERT_TRUE(spliced.flush());
    ASSERT_TRUE(parts.flush());
  }
  const std::string expected = contents(parts_file);
  EXPECT_GT(expected.size(), std::size_t{3} << 20);  // past the buffer's end a few times
  EXPECT_TRUE(contents(spliced_file) == expected);
  std::fclose(spliced_file);
  std::fclose(parts_file);
}

}  // namespace
