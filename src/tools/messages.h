// Messages on standard error. Input shown in a message is escaped and cut, so that control
// bytes and escape sequences never reach the terminal, a NUL cannot hide the rest of a
// value, and a huge argument is not echoed whole.
#ifndef TIMECONV_MESSAGES_H
#define TIMECONV_MESSAGES_H

#include <cstddef>
#include <string_view>

#include "line_stream.h"

namespace timeconv {

// Characters of an input shown at most; a longer one is cut and followed by "...".
constexpr std::size_t kShownInput = 60;

// A text as messages show it.
class Shown {
 public:
  // `text` with every byte outside printable ASCII written as \xHH (a NUL as \0) and a
  // backslash as \\, cut after kShownInput characters.
  explicit Shown(std::string_view text);
  const char* c_str() const { return text_; }

 private:
  char text_[kShownInput + 8];  // the last escape may pass the limit by 3; "..." and a NUL
};

// The output whose lines messages must not overtake: flushed before each message when it
// and standard error reach the same terminal or file.
void keep_messages_in_order_with(LineWriter* output);

// "timeconv: ", the printf-style text and a line break, on standard error.
void message(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same, followed by the hint of a usage error.
void usage_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace timeconv

#endif  // TIMECONV_MESSAGES_H
