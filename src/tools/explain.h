// Explain mode: each INPUT shown in every notation (a duration in every duration
// notation), one labelled line each, and the seconds of --delta texts.
#ifndef TIMECONV_EXPLAIN_H
#define TIMECONV_EXPLAIN_H

#include "line_stream.h"
#include "notations.h"
#include "options.h"

namespace timeconv {

// Explains each INPUT of `options`, read as --from or told by its shape (8 digits: both
// a compact date and a blackboard time), in blocks separated by blank lines. An input that
// cannot be read is said on standard error. Returns the exit status.
int explain_inputs(const Options& options, const Run& run, LineWriter& out);

// The seconds of each --delta TEXT as a VMS delta time and as a blackboard delta text,
// whichever reads it. Returns the exit status.
int explain_deltas(const Options& options, LineWriter& out);

}  // namespace timeconv

#endif  // TIMECONV_EXPLAIN_H
