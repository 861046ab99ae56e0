// The conversion of INPUTs and of lines (standard input or files) to the --to notation:
// whole lines, or fields of each line in place.
#ifndef TIMECONV_CONVERTER_H
#define TIMECONV_CONVERTER_H

#include "line_stream.h"
#include "options.h"

namespace timeconv {

// Converts the INPUTs of `options`, or else its files (standard input without any), one
// output line per input line, in order. Returns the exit status.
int convert_inputs(const Options& options, LineWriter& out);

}  // namespace timeconv

#endif  // TIMECONV_CONVERTER_H
