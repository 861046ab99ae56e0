// A regular file converted in several threads (--jobs).
#ifndef TIMECONV_JOBS_H
#define TIMECONV_JOBS_H

#include "line_stream.h"
#include "options.h"

namespace timeconv {

// Converts the regular file open at `fd` (named `name`) in options.jobs threads and writes
// its lines and messages to `out` and standard error as one thread writes them: the same
// bytes in the same order. Returns the exit status, or -1 when `fd` is no regular file or
// there is no memory for the threads' buffers (the caller then reads it as a stream).
int convert_file_in_jobs(const Options& options, const Run& run, LineWriter& out, int fd,
                         const char* name);

}  // namespace timeconv

#endif  // TIMECONV_JOBS_H
