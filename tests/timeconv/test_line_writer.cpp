// The line writer's lines from buffers that may be read past the text, and its spliced
// line (src/tools/line_stream.h), which copy in moves of fixed sizes, against the same lines
// appended plainly, in parts: random lines and replacements of every length from 0 to past
// the moves' sizes, at every position, in buffers with other bytes after them and in
// buffers of their own size, through the writer's buffer's end many times. And the writer
// to memory through the caller's buffer, whose bytes stay there for the caller.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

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

TEST(LineWriter, ReadableLinesAndSplicedLinesAgainstPlainOnes) {
  std::FILE* fast_file = std::tmpfile();
  std::FILE* plain_file = std::tmpfile();
  ASSERT_NE(fast_file, nullptr);
  ASSERT_NE(plain_file, nullptr);
  {
    timeconv::LineWriter fast(fileno(fast_file));
    timeconv::LineWriter plain(fileno(plain_file));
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
      // The value at the start of a buffer of 48 bytes, the others in it not the value's.
      const std::string buffer = random_text(48);
      const std::string_view value = std::string_view(buffer).substr(0, random() % 48);
      const std::size_t readable = n % 2 == 0 ? buffer.size() : value.size();
      fast.spliced_line(line, begin, end, value, readable);
      plain.append(std::string_view(line).substr(0, begin));
      plain.append(value);
      plain.line(std::string_view(line).substr(end));
      fast.line(value, readable);
      plain.line(value);
    }
    ASSERT_TRUE(fast.flush());
    ASSERT_TRUE(plain.flush());
  }
  const std::string expected = contents(plain_file);
  EXPECT_GT(expected.size(), std::size_t{3} << 20);  // past the buffer's end a few times
  EXPECT_TRUE(contents(fast_file) == expected);
  std::fclose(fast_file);
  std::fclose(plain_file);
}

// Pieces of output, each in memory and then the caller's buffer: one past the buffer's
// size a few times, one that fits, and an empty one; no piece's bytes reach another's
// memory.
TEST(LineWriter, ToMemoryThroughTheCallersBuffer) {
  std::unique_ptr<char[]> buffer(new char[timeconv::LineWriter::buffer_size()]);
  std::string unused;
  timeconv::LineWriter memory(&unused, buffer.get());
  std::mt19937 random(19800106);
  std::vector<std::string> heads;
  for (const std::size_t lines : {70000, 1000, 0}) {
    std::string expected;
    heads.emplace_back();
    memory.redirect(&heads.back());
    for (std::size_t n = 0; n < lines; ++n) {
      const std::string line(random() % 80, static_cast<char>('a' + random() % 26));
      memory.line(line);
      expected += line + '\n';
    }
    const std::size_t taken = memory.take();
    EXPECT_TRUE(heads.back() + std::string(buffer.get(), taken) == expected) << lines;
    EXPECT_EQ(heads.back().empty(), expected.size() <= timeconv::LineWriter::buffer_size());
  }
  EXPECT_TRUE(unused.empty());
}

}  // namespace
