// The I/O floor of timeconv's stream mode: reads lines with the tool's own LineReader and
// writes, with its LineWriter, a fixed-width transformation of each (16 characters, each
// digit of the line's first 16 mirrored, 9 - d, and padded with zeros). Nothing is parsed or
// validated: the lines per second it reaches are what the tool's I/O allows.
//
//   io_floor < LINES > OUT
#include <cstddef>
#include <string_view>

#include <unistd.h>

#include "line_stream.h"

int main() {
  timeconv::LineWriter out(STDOUT_FILENO);
  timeconv::LineReader in(STDIN_FILENO, &out);
  std::string_view line;
  constexpr std::size_t kWidth = 16;
  while (!out.failed() && in.next(&line)) {
    char value[kWidth];
    for (std::size_t i = 0; i < kWidth; ++i) {
      const char c = i < line.size() ? line[i] : '0';
      value[i] = c >= '0' && c <= '9' ? static_cast<char>('9' - (c - '0')) : c;
    }
    out.line(std::string_view(value, kWidth));
  }
  return out.flush() && in.error() == 0 ? 0 : 1;
}
