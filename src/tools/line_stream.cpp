#include "line_stream.h"

#include <cstring>

namespace timeconv {

LineReader::LineReader(std::FILE* file) : file_(file), buffer_(new char[kSize]) {}

bool LineReader::refill() {
  if (at_end_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == kSize) return false;
  const std::size_t got = std::fread(buffer_.get() + end_, 1, kSize - end_, file_);
  if (got == 0) {
    at_end_ = true;
    failed_ = std::ferror(file_) != 0;
    return false;
  }
  end_ += got;
  return true;
}

bool LineReader::take_line(std::size_t length, std::string_view* line) {
  const char* start = buffer_.get() + begin_;
  begin_ += length;
  if (begin_ < end_) ++begin_;  // the '\n'
  if (length > 0 && start[length - 1] == '\r') --length;
  *line = std::string_view(start, length);
  return true;
}

bool LineReader::skip_long_line(std::string_view* line) {
  std::memcpy(long_line_start_, buffer_.get() + begin_, sizeof long_line_start_);
  begin_ = end_ = 0;
  while (refill()) {
    const void* newline = std::memchr(buffer_.get(), '\n', end_);
    if (newline != nullptr) {
      begin_ = static_cast<std::size_t>(static_cast<const char*>(newline) - buffer_.get()) + 1;
      break;
    }
    begin_ = end_ = 0;
  }
  *line = std::string_view(long_line_start_, sizeof long_line_start_);
  return true;
}

bool LineReader::next(std::string_view* line, bool* too_long) {
  *too_long = false;
  std::size_t scanned = begin_;  // no '\n' lies before `scanned`
  for (;;) {
    const void* newline = std::memchr(buffer_.get() + scanned, '\n', end_ - scanned);
    if (newline != nullptr) {
      const char* start = buffer_.get() + begin_;
      return take_line(static_cast<std::size_t>(static_cast<const char*>(newline) - start), line);
    }
    const std::size_t pending = end_ - begin_;
    if (pending == kSize) {
      *too_long = true;
      return skip_long_line(line);
    }
    if (!refill()) break;
    scanned = begin_ + pending;
  }
  if (end_ == begin_) return false;
  return take_line(end_ - begin_, line);  // the last line, without a '\n'
}

LineWriter::LineWriter(std::FILE* file) : file_(file), buffer_(new char[kSize]) {}

LineWriter::~LineWriter() { flush(); }

void LineWriter::line(std::string_view text) {
  if (used_ + text.size() + 1 > kSize) flush();
  if (text.size() + 1 > kSize) text = text.substr(0, kSize - 1);
  if (!text.empty()) std::memcpy(buffer_.get() + used_, text.data(), text.size());
  used_ += text.size();
  buffer_[used_++] = '\n';
}

void LineWriter::line(const char* text) {
  constexpr std::size_t kLongest = 256;
  if (used_ + kLongest + 1 > kSize) flush();
  char* out = buffer_.get() + used_;
  std::size_t length = 0;
  while (length < kLongest && text[length] != '\0') {
    out[length] = text[length];
    ++length;
  }
  out[length] = '\n';
  used_ += length + 1;
}

bool LineWriter::flush() {
  if (used_ > 0 && !failed_) {
    failed_ = std::fwrite(buffer_.get(), 1, used_, file_) != used_;
  }
  used_ = 0;
  if (!failed_) failed_ = std::fflush(file_) != 0;
  return !failed_;
}

}  // namespace timeconv
