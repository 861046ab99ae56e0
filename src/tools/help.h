// What --help and --list print, and the wrapping of text at 80 columns that the
// explanations share.
#ifndef TIMECONV_HELP_H
#define TIMECONV_HELP_H

#include <cstddef>
#include <string_view>

#include "line_stream.h"

namespace timeconv {

// Prints `text`, which starts at `column`, broken at blanks so that no line passes the
// 80th column; continued lines start at `indent`.
void print_wrapped(LineWriter& out, std::string_view text, std::size_t column, std::size_t indent);

// The usage, the options, the shapes of the inputs, the notations and examples.
void print_help(LineWriter& out);
// Each notation's name, whether it can be read and written, and its form.
void print_list(LineWriter& out);

}  // namespace timeconv

#endif  // TIMECONV_HELP_H
