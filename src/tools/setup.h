// The Run of a command line: its zones and its readings, from the options.
#ifndef TIMECONV_SETUP_H
#define TIMECONV_SETUP_H

#include "notations.h"
#include "options.h"

namespace timeconv {

// Sets `*run` up from checked `options`: the zone of the local notations that --tz names,
// or the one TZ names, read by the library as glibc reads it (unset: the system's
// /etc/localtime; a TZ that glibc reads as UTC though it names no UTC zone, a misspelt
// name or a file that is no zone file, gets a warning; the library never opens a FIFO);
// the zones of --from-zone and --to-zone; --lenient, --repeated, --skipped and
// --decimals. Returns kSuccess, or kUsage for a zone option that names no zone.
int set_up_run(const Options& options, Run* run);

}  // namespace timeconv

#endif  // TIMECONV_SETUP_H
