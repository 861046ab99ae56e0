// Buffered line input and output on file descriptors: one buffer each, allocated once, so
// that reading and writing a line allocates nothing, and read(2) and write(2) directly, so
// that a line that has arrived is converted at once rather than when a buffer fills.
#ifndef TIMECONV_LINE_STREAM_H
#define TIMECONV_LINE_STREAM_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include <sys/uio.h>

namespace timeconv {

// Output to a file descriptor. Once a write has failed, nothing more is written and every
// later flush() fails too, so that the first error is the one reported.
class LineWriter {
 public:
  explicit LineWriter(int fd);
  // Output to memory: each flush appends to `*memory`, which never fails.
  explicit LineWriter(std::string* memory);
  // The same, through the caller's `buffer` of buffer_size() bytes.
  LineWriter(std::string* memory, char* buffer);

  // The bytes written so far (flushed or buffered), to memory or since the last redirect.
  std::size_t written() const { return (memory_ != nullptr ? memory_->size() : 0) + used_; }
  // Flushes, then writes to `*memory` from now on.
  void redirect(std::string* memory) {
    if (memory_ != nullptr) flush();
    memory_ = memory;
  }
  // Output to memory through the caller's buffer: ends the writing to memory until the next
  // redirect, leaving the bytes buffered, which follow those in the memory, where they are
  // for the caller, who gets their number.
  std::size_t take() {
    const std::size_t size = used_;
    used_ = 0;
    memory_ = nullptr;
    return size;
  }
  static constexpr std::size_t buffer_size() { return kSize; }

  // Appends `text` and a '\n'.
  void line(std::string_view text) {
    if (text.size() + 1 > kSize - used_) {
      line_in_parts(text);
      return;
    }
    copy(buffer_ + used_, text.data(), text.size());
    used_ += text.size();
    buffer_[used_++] = '\n';
  }
  // Appends `text` without a line break.
  void append(std::string_view text) {
    if (text.size() <= kSize - used_) {  // the common case: it fits
      copy(buffer_ + used_, text.data(), text.size());
      used_ += text.size();
      return;
    }
    append_in_parts(text);
  }
  // The same, where `readable` bytes (at least the text's) may be read at text.data(): a
  // text of up to 32 bytes in a buffer of 32 or more is copied in two moves of 16 bytes.
  __attribute__((always_inline)) void append(std::string_view text, std::size_t readable) {
    if (text.size() <= kMove * 2 && readable >= kMove * 2 && kMove * 2 <= kSize - used_) {
      copy_fixed(buffer_ + used_, text.data(), kMove * 2);
      used_ += text.size();
      return;
    }
    append(text);
  }
  // Appends `text` and a '\n', where `readable` bytes (at least the text's) may be read at
  // text.data(): a text of up to 32 bytes in a buffer of 32 or more is copied in two moves
  // of 16 bytes, whatever its size.
  __attribute__((always_inline)) void line(std::string_view text, std::size_t readable) {
    if (text.size() <= kMove * 2 && readable >= kMove * 2 && kMove * 2 + 1 <= kSize - used_) {
      char* out = buffer_ + used_;
      copy_fixed(out, text.data(), kMove * 2);
      out[text.size()] = '\n';
      used_ += text.size() + 1;
      return;
    }
    line(text);
  }
  // Appends `text` with its bytes [begin, end) replaced by `value`, and a '\n', where
  // `value_readable` bytes (at least the value's) may be read at value.data(). The bytes
  // before the field and the value are copied in moves of 16 bytes where they fit in one,
  // each one's excess overwritten by what follows it.
  __attribute__((always_inline)) void spliced_line(std::string_view text, std::size_t begin,
                                                   std::size_t end, std::string_view value,
                                                   std::size_t value_readable) {
    const std::size_t size = text.size() - (end - begin) + value.size();
    if (size + 1 + kMove > kSize - used_) {
      append(text.substr(0, begin));
      append(value);
      line(text.substr(end));
      return;
    }
    char* out = buffer_ + used_;
    if (begin <= kMove && text.size() >= kMove) {
      copy_fixed(out, text.data(), kMove);
    } else {
      copy_short(out, text.data(), begin);
    }
    if (value.size() <= kMove && value_readable >= kMove) {
      copy_fixed(out + begin, value.data(), kMove);
    } else {
      copy_short(out + begin, value.data(), value.size());
    }
    copy_short(out + begin + value.size(), text.data() + end, text.size() - end);
    out[size] = '\n';
    used_ += size + 1;
  }
  // Room for `size` bytes (at most the buffer's size) at the end of what is buffered, which
  // commit() then appends.
  char* reserve(std::size_t size) {
    if (size > kSize - used_) flush();
    return buffer_ + used_;
  }
  void commit(std::size_t size) { used_ += size; }
  // Appends `text`, which a large one does by a write of its own, not through the buffer.
  void write_through(std::string_view text);
  // Appends the `count` texts, with what is buffered, by writev(2) of up to 64 at a time (a
  // few large writes cost less than many small ones, or a copy of the texts).
  void write_through(const std::string_view* texts, std::size_t count);
  // Appends the printf-style text.
  void print(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Writes out what is buffered; false when the output cannot be written.
  bool flush();
  bool failed() const { return error_ != 0; }
  // The errno of the failed write.
  int error() const { return error_; }

 private:
  static constexpr std::size_t kMove = 16;
  // memcpy of a size known where it is inlined, in moves of registers.
  __attribute__((always_inline)) static void copy_fixed(char* to, const char* from,
                                                        std::size_t size) {
    std::memcpy(to, from, size);
  }
  // memcpy for the few bytes of a field and its neighbours: up to 16 of them in two moves
  // that overlap, without a call.
  __attribute__((always_inline)) static void copy_short(char* to, const char* from,
                                                        std::size_t size) {
    const auto move = [to, from](std::size_t at, auto chunk) {
      std::memcpy(&chunk, from + at, sizeof chunk);
      std::memcpy(to + at, &chunk, sizeof chunk);
    };
    // One compare a size class: a size of 0 wraps past them all to the last test.
    if (size - 1 < 3) {
      to[0] = from[0];
      to[size / 2] = from[size / 2];
      to[size - 1] = from[size - 1];
    } else if (size - 4 < 4) {
      move(0, std::uint32_t{});
      move(size - 4, std::uint32_t{});
    } else if (size - 8 <= 8) {
      move(0, std::uint64_t{});
      move(size - 8, std::uint64_t{});
    } else if (size != 0) {
      std::memcpy(to, from, size);
    }
  }
  // memcpy, without a call for up to 16 bytes.
  __attribute__((always_inline)) static void copy(char* to, const char* from, std::size_t size) {
    if (size <= kMove) {
      copy_short(to, from, size);
    } else {
      std::memcpy(to, from, size);
    }
  }
  void make_room(std::size_t size);
  void append_in_parts(std::string_view text);
  void line_in_parts(std::string_view text);
  // write(2) of the bytes, until all are written or one fails.
  bool write_out(const char* next, std::size_t left);
  // writev(2) of the pieces, the same way.
  bool write_out(iovec* pieces, std::size_t count);

  static constexpr std::size_t kSize = 1 << 20;
  int fd_;
  std::string* memory_ = nullptr;
  std::unique_ptr<char[]> own_;
  char* buffer_;  // own_'s, or the caller's
  std::size_t used_ = 0;
  int error_ = 0;
};

// Lines of a file descriptor. Before it waits for more input (nothing more has arrived
// yet), it flushes `idle_output`, so that what has been converted is not held back while
// the writer of the input is quiet. A line longer than the buffer makes it grow to hold
// the whole line (the buffer stays at that size); only memory limits a line's length.
class LineReader {
 public:
  LineReader(int fd, LineWriter* idle_output);

  // The next line, without its '\n' (a '\r' before it is kept); a last line without a '\n'
  // counts too. False at the end of the input or after an error (a read error, or no
  // memory for a longer line: error() is then ENOMEM).
  bool next(std::string_view* line) {
    // The common case, a whole line in the buffer, where it is called.
    if (const void* newline = std::memchr(buffer_.get() + begin_, '\n', end_ - begin_)) {
      const char* start = buffer_.get() + begin_;
      const auto length = static_cast<std::size_t>(static_cast<const char*>(newline) - start);
      begin_ += length + 1;
      *line = std::string_view(start, length);
      return true;
    }
    return next_in_parts(line);
  }

  // The errno of a failed read, or 0.
  int error() const { return error_; }

 private:
  bool next_in_parts(std::string_view* line);
  bool refill();
  bool grow();
  bool take_line(std::size_t length, std::string_view* line);

  static constexpr std::size_t kInitialSize = 1 << 20;
  int fd_;
  LineWriter* idle_output_;
  std::size_t size_ = kInitialSize;
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
  int error_ = 0;
};

}  // namespace timeconv

#endif  // TIMECONV_LINE_STREAM_H
