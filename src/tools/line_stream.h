// Buffered line input and output for the stream mode: one buffer each, allocated once,
// so that reading and writing a line allocates nothing.
#ifndef TIMECONV_LINE_STREAM_H
#define TIMECONV_LINE_STREAM_H

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string_view>

namespace timeconv {

class LineReader {
 public:
  explicit LineReader(std::FILE* file);

  // The next line, without its '\n' and without a '\r' before it; a last line without a
  // '\n' counts too. `too_long` is set for a line longer than the buffer, of which only
  // the beginning is returned (the rest is skipped). False at the end of the input.
  bool next(std::string_view* line, bool* too_long);

  bool failed() const { return failed_; }

 private:
  bool refill();
  bool take_line(std::size_t length, std::string_view* line);
  bool skip_long_line(std::string_view* line);

  static constexpr std::size_t kSize = 1 << 20;
  std::FILE* file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
  bool failed_ = false;
  char long_line_start_[64];
};

class LineWriter {
 public:
  explicit LineWriter(std::FILE* file);
  ~LineWriter();

  // Appends `text` and a '\n'.
  void line(std::string_view text);
  // Appends the NUL-terminated `text` (shorter than 256 bytes) and a '\n'.
  void line(const char* text);
  // Writes out what is buffered; false when the output cannot be written.
  bool flush();

 private:
  static constexpr std::size_t kSize = 1 << 20;
  std::FILE* file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

}  // namespace timeconv

#endif  // TIMECONV_LINE_STREAM_H
