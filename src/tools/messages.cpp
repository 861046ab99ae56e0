/*
 * Writes prefixed messages to standard error, first flushing the registered output so that
 * converted lines appear before the message about what followed them. Input quoted in a message
 * goes through Shown, which escapes it into a fixed array. Until an output is registered, messages
 * are written without any flush.
 */
#include "messages.h"

#include <cstdarg>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace timeconv {
namespace {

// Not owned: the writer must outlive the messages, or be replaced by a null pointer.
LineWriter* g_ordered_output = nullptr;

bool is_printable(unsigned char c) { return c >= 0x20 && c < 0x7f; }

void write_message(const char* format, std::va_list arguments, bool usage) {
  if (g_ordered_output != nullptr) g_ordered_output->flush();
  (void)std::fputs("timeconv: ", stderr);
  (void)std::vfprintf(stderr, format, arguments);
  (void)std::fputs(usage ? "\nTry 'timeconv --help' for more information.\n" : "\n", stderr);
}

}  // namespace

Shown::Shown(std::string_view text) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::size_t size = 0;
  std::size_t i = 0;
  // The limit is checked before each character, so an escape begun at 59 ends at 63; with "..."
  // and the NUL that makes 67 of the 68 bytes.
  for (; i < text.size() && size < kShownInput; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Doubled so that a typed \x1b differs from an escaped control byte.
    if (c == '\\') {
      text_[size++] = '\\';
      text_[size++] = '\\';
    } else if (c == '\0') {
      text_[size++] = '\\';
      text_[size++] = '0';
    } else if (!is_printable(c)) {
      text_[size++] = '\\';
      text_[size++] = 'x';
      text_[size++] = kHexDigits[c >> 4];
      text_[size++] = kHexDigits[c & 0xf];
    } else {
      text_[size++] = static_cast<char>(c);
    }
  }
  // Tests for input left over, not for the size reached: exactly 60 printable characters get no
  // dots.
  if (i < text.size()) {
    for (int dot = 0; dot < 3; ++dot)
      text_[size++] = '.';
  }
  text_[size] = '\0';
}

void keep_messages_in_order_with(LineWriter* output) {
  struct stat out {};
  struct stat err {};
  // Equal device and inode mean one file, as after 2>&1.
  const bool same_file = fstat(STDOUT_FILENO, &out) == 0 && fstat(STDERR_FILENO, &err) == 0 &&
                         out.st_dev == err.st_dev && out.st_ino == err.st_ino;
  const bool terminals = isatty(STDOUT_FILENO) == 1 && isatty(STDERR_FILENO) == 1;
  g_ordered_output = same_file || terminals ? output : nullptr;
}

void message(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  write_message(format, arguments, false);
  va_end(arguments);
}

void usage_message(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  write_message(format, arguments, true);
  va_end(arguments);
}

}  // namespace timeconv
