// timeconv: explains an instant in every notation of the timepkg library, converts
// streams of values from one notation to another, and reads durations.
//
//   timeconv [OPTIONS] INPUT...             every notation of each input, labelled
//   timeconv [OPTIONS] --to NOTATION INPUT  each input in one notation
//   timeconv [OPTIONS] --to NOTATION        standard input (or -F files), one value a line
//   timeconv --delta TEXT                   seconds of a VMS delta or blackboard delta
//
// Exit status: 0 success; 1 an input that cannot be read, or output that cannot be
// written; 2 a usage error.
#include <algorithm>
#include <cstring>

#include <unistd.h>

#include "converter.h"
#include "explain.h"
#include "help.h"
#include "line_stream.h"
#include "messages.h"
#include "notations.h"
#include "options.h"
#include "setup.h"

namespace timeconv {
namespace {

int start(int argc, char** argv, LineWriter& out) {
  Options options;
  if (const int status = parse_options(argc, argv, &options); status != kSuccess) return status;
  if (options.help) {
    print_help(out);
    return kSuccess;
  }
  if (options.version) {
    out.print("timeconv (timepkg) %s\n", TIMECONV_VERSION);
    return kSuccess;
  }
  if (options.list) {
    print_list(out);
    return kSuccess;
  }
  if (const int status = check_combination(&options); status != kSuccess) return status;
  Run run;
  if (const int status = set_up_run(options, &run); status != kSuccess) return status;
  if (!options.deltas.empty()) return explain_deltas(options, out);
  if (converts(options)) return convert_inputs(options, run, out);
  return explain_inputs(options, run, out);
}

}  // namespace
}  // namespace timeconv

int main(int argc, char** argv) {
  using namespace timeconv;
  LineWriter out(STDOUT_FILENO);
  keep_messages_in_order_with(&out);
  const int status = start(argc, argv, out);
  if (!out.flush()) {
    message("write error: %s", std::strerror(out.error()));
    return std::max(status, kUnreadable);
  }
  return status;
}
