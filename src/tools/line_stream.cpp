/*
 * Buffers output and line input over file descriptors. A LineWriter gathers text in kSize bytes
 * and passes them on when room runs out or on a flush, to its descriptor or to the end of a string
 * in memory. Its first write error stays in error_ and stops later writes. A LineReader keeps its
 * unread bytes in [begin_, end_), moving them to the front and doubling the buffer when a line
 * needs it; the lines it hands out point into that buffer, so a later refill invalidates them.
 */
#include "line_stream.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace timeconv {

// ---- output ----

LineWriter::LineWriter(int fd) : fd_(fd), own_(new char[kSize]), buffer_(own_.get()) {
  // A closed descriptor may be taken by the next file opened: never write there.
  if (fcntl(fd, F_GETFL) == -1) error_ = errno;
}

// A flush empties the buffer even when its write fails, so up to kSize bytes then fit; longer text
// has to go in parts.
void LineWriter::make_room(std::size_t size) {
  if (used_ + size > kSize) flush();
}

void LineWriter::line_in_parts(std::string_view text) {
  append_in_parts(text);
  make_room(1);
  buffer_[used_++] = '\n';
}

// Text of a quarter buffer or more skips the copy. What is buffered must go out first to keep the
// order.
void LineWriter::write_through(std::string_view text) {
  if (memory_ != nullptr || text.size() < kSize / 4) {
    append(text);
    return;
  }
  if (flush()) (void)write_out(text.data(), text.size());
}

void LineWriter::write_through(const std::string_view* texts, std::size_t count) {
  if (memory_ != nullptr) {
    for (std::size_t i = 0; i < count; ++i)
      append(texts[i]);
    return;
  }
  // One more entry than this leaves room for the buffered bytes, which precede the texts.
  constexpr std::size_t kPieces = 64;
  while (count > 0) {
    iovec pieces[kPieces + 1];
    std::size_t used = 0;
    if (used_ > 0) pieces[used++] = {buffer_, used_};
    for (; used < kPieces + 1 && count > 0; ++texts, --count) {
      if (texts->empty()) continue;
      pieces[used++] = {const_cast<char*>(texts->data()), texts->size()};
    }
    used_ = 0;
    if (!write_out(pieces, used)) return;
  }
}

// With 5 bytes buffered, a text of kSize + 10 flushes the 5, copies kSize, flushes again and
// leaves 10 buffered.
void LineWriter::append_in_parts(std::string_view text) {
  while (!text.empty()) {
    make_room(text.size());
    const std::size_t part = std::min(text.size(), kSize - used_);
    std::memcpy(buffer_ + used_, text.data(), part);
    used_ += part;
    text.remove_prefix(part);
  }
}

void LineWriter::print(const char* format, ...) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::va_list arguments;
    va_start(arguments, format);
    // The result leaves out the NUL, which needs a byte too, hence the strict comparison below. A
    // failed first try leaves used_ alone, so its partial text is not kept.
    const int size = std::vsnprintf(buffer_ + used_, kSize - used_, format, arguments);
    va_end(arguments);
    if (size < 0) return;
    if (static_cast<std::size_t>(size) < kSize - used_) {
      used_ += static_cast<std::size_t>(size);
      return;
    }
    flush();  // and again into the empty buffer; a text longer than the buffer is cut
  }
  // The second flush had nothing to write, so the cut text still lies in the buffer; this counts
  // it in, without its NUL.
  used_ = kSize - 1;
}

LineWriter::LineWriter(std::string* memory)
    : fd_(-1), memory_(memory), own_(new char[kSize]), buffer_(own_.get()) {}

// The buffer is borrowed: it must hold kSize bytes and outlive the writer's use of it.
LineWriter::LineWriter(std::string* memory, char* buffer)
    : fd_(-1), memory_(memory), buffer_(buffer) {}

bool LineWriter::flush() {
  if (memory_ != nullptr) {
    memory_->append(buffer_, used_);
    used_ = 0;
    return true;
  }
  const std::size_t size = used_;
  used_ = 0;
  return write_out(buffer_, size);
}

bool LineWriter::write_out(iovec* pieces, std::size_t count) {
  while (count > 0 && error_ == 0) {
    const ssize_t written = ::writev(fd_, pieces, static_cast<int>(count));
    if (written < 0) {
      if (errno != EINTR) error_ = errno;
      continue;
    }
    // Past the pieces written whole, into the one written in part.
    auto left = static_cast<std::size_t>(written);
    // With pieces of 10 and 20 bytes and 15 written, the first is passed and the second resumes at
    // byte 5.
    for (; count > 0 && left >= pieces->iov_len; ++pieces, --count)
      left -= pieces->iov_len;
    if (count > 0) {
      pieces->iov_base = static_cast<char*>(pieces->iov_base) + left;
      pieces->iov_len -= left;
    }
  }
  return error_ == 0;
}

bool LineWriter::write_out(const char* next, std::size_t left) {
  while (left > 0 && error_ == 0) {
    const ssize_t written = ::write(fd_, next, left);
    if (written < 0) {
      // An interrupted call leaves error_ at 0 and is retried; another error ends the loop.
      if (errno != EINTR) error_ = errno;
      continue;
    }
    next += written;
    left -= static_cast<std::size_t>(written);
  }
  return error_ == 0;
}

// ---- input ----

LineReader::LineReader(int fd, LineWriter* idle_output)
    : fd_(fd), idle_output_(idle_output), buffer_(new char[kInitialSize]) {}

bool LineReader::grow() {
  const std::size_t size = size_ * 2;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]);
  if (buffer == nullptr) {
    error_ = ENOMEM;
    at_end_ = true;
    return false;
  }
  std::memcpy(buffer.get(), buffer_.get() + begin_, end_ - begin_);
  end_ -= begin_;
  begin_ = 0;
  buffer_ = std::move(buffer);
  size_ = size;
  return true;
}

bool LineReader::refill() {
  if (at_end_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == size_ && !grow()) return false;
  // If no input is waiting, the read may block, so finished output is sent first.
  if (idle_output_ != nullptr) {
    pollfd input = {fd_, POLLIN, 0};
    if (poll(&input, 1, 0) == 0) idle_output_->flush();
  }
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.get() + end_, size_ - end_);
    if (got > 0) {
      end_ += static_cast<std::size_t>(got);
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    at_end_ = true;
    if (got < 0) error_ = errno;
    return false;
  }
}

bool LineReader::take_line(std::size_t length, std::string_view* line) {
  const char* start = buffer_.get() + begin_;
  begin_ += length;
  if (begin_ < end_) ++begin_;  // the '\n'
  *line = std::string_view(start, length);
  return true;
}

// Expects the buffered bytes to have been searched already. `scanned` counts from begin_, so it
// stays right when refill moves the line, and long lines are not searched again from their start.
bool LineReader::next_in_parts(std::string_view* line) {
  std::size_t scanned = end_ - begin_;  // no '\n' lies in the first `scanned` bytes of the line
  while (refill()) {
    const void* newline =
        std::memchr(buffer_.get() + begin_ + scanned, '\n', end_ - begin_ - scanned);
    if (newline != nullptr) {
      const char* start = buffer_.get() + begin_;
      return take_line(static_cast<std::size_t>(static_cast<const char*>(newline) - start), line);
    }
    scanned = end_ - begin_;
  }
  // After a read error the unfinished line is withheld; at a plain end it is returned.
  if (end_ == begin_ || error_ != 0) return false;
  return take_line(end_ - begin_, line);  // the last line, without a '\n'
}

}  // namespace timeconv
