// timeconv: explains an instant in every notation of the timepkg library, converts
// streams of values from one notation to another, and reads durations.
//
//   timeconv [OPTIONS] INPUT...             every notation of each input, labelled
//   timeconv [OPTIONS] --to NOTATION INPUT  each input in one notation
//   timeconv [OPTIONS] --to NOTATION        standard input, one value a line
//   timeconv --delta TEXT                   seconds of a VMS delta or blackboard delta
//
// Exit status: 0 success, 1 an input that cannot be read, 2 a usage error.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include <getopt.h>

#include "line_stream.h"
#include "notations.h"

namespace timeconv {
namespace {

constexpr int kSuccess = 0;
constexpr int kUnreadable = 1;
constexpr int kUsage = 2;

// Shown in messages; a longer input is cut.
constexpr std::size_t kShownInput = 80;

struct Options {
  const Notation* from = nullptr;
  const Notation* to = nullptr;
  bool local = false;
  bool lenient = false;  // time strings read as the library reads them, carries included
  const char* zone = nullptr;
  bool help = false;
  bool version = false;
  bool list = false;
  std::vector<std::string_view> inputs;
  std::vector<std::string_view> deltas;
};

void print_usage_error(const char* format, const char* detail) {
  (void)std::fprintf(stderr, "timeconv: ");
  (void)std::fprintf(stderr, format, detail);
  (void)std::fprintf(stderr, "\nTry 'timeconv --help' for more information.\n");
}

void report_unreadable(const char* where, std::string_view text, const char* reason) {
  const bool cut = text.size() > kShownInput;
  (void)std::fprintf(stderr, "timeconv: %s%s: '%.*s%s'\n", where, reason,
                     static_cast<int>(cut ? kShownInput : text.size()), text.data(),
                     cut ? "..." : "");
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

// The names of the notations that can be read (or written), comma-separated.
void list_names(bool readable, char* out, std::size_t size) {
  std::size_t used = 0;
  out[0] = '\0';
  for (const Notation* n = notations_begin(); n != notations_end(); ++n) {
    if (readable ? !n->readable : !n->writable) continue;
    const int written =
        std::snprintf(out + used, size - used, "%s%s", used > 0 ? ", " : "", n->name);
    if (written < 0 || static_cast<std::size_t>(written) >= size - used) break;
    used += static_cast<std::size_t>(written);
  }
}

// ---- options ----

bool is_negative_number(const char* arg) {
  return arg[0] == '-' && (arg[1] == '.' || (arg[1] >= '0' && arg[1] <= '9'));
}

int resolve_notation(const char* name, bool for_reading, const Notation** out) {
  const Notation* n = find_notation(name);
  if (n != nullptr && (for_reading ? n->readable : n->writable)) {
    *out = n;
    return kSuccess;
  }
  char names[1024];
  list_names(for_reading, names, sizeof names);
  (void)std::fprintf(
      stderr, "timeconv: %s '%s' for %s; expected one of: %s\n",
      n == nullptr ? "unknown notation" : (for_reading ? "cannot read" : "cannot write"), name,
      for_reading ? "--from" : "--to", names);
  return kUsage;
}

// The values getopt_long returns for the options that have no short form.
enum LongOnly : int { kZone = 256, kDelta, kList, kLenient };

constexpr option kLongOptions[] = {
    {"from", required_argument, nullptr, 'f'},     {"to", required_argument, nullptr, 't'},
    {"local", no_argument, nullptr, 'l'},          {"tz", required_argument, nullptr, kZone},
    {"delta", required_argument, nullptr, kDelta}, {"lenient", no_argument, nullptr, kLenient},
    {"list", no_argument, nullptr, kList},         {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},        {nullptr, 0, nullptr, 0},
};
// '-': the inputs come back in order (as 1), so that a negative number can be told from an
// option; ':': a missing value comes back as ':' and getopt_long prints nothing.
constexpr char kShortOptions[] = "-:f:t:lhV";

// The long option `arg` ("--na" or "--na=value") names: the options it abbreviates, for the
// message of an unknown or ambiguous one.
void report_long_option(const char* arg) {
  const char* name = arg + 2;
  const std::size_t length = std::strcspn(name, "=");
  char matches[256] = "";
  std::size_t used = 0;
  int count = 0;
  for (const option* o = kLongOptions; o->name != nullptr; ++o) {
    if (std::strncmp(o->name, name, length) != 0) continue;
    ++count;
    const int written = std::snprintf(matches + used, sizeof matches - used, " '--%s'", o->name);
    if (written > 0 && static_cast<std::size_t>(written) < sizeof matches - used) {
      used += static_cast<std::size_t>(written);
    }
  }
  if (count > 1) {
    (void)std::fprintf(stderr, "timeconv: option '--%.*s' is ambiguous; possibilities:%s\n",
                       static_cast<int>(length), name, matches);
    (void)std::fprintf(stderr, "Try 'timeconv --help' for more information.\n");
  } else if (count == 1 && name[length] == '=') {
    print_usage_error("option '%s' takes no value", arg);
  } else {
    print_usage_error("unknown option '%s'", arg);
  }
}

// The option at argv[optind - 1] (or in the short-option cluster there) that getopt_long
// refused with `code`.
int report_refused_option(int code, char** argv) {
  const char* arg = argv[optind - 1];
  if (arg[0] == '-' && arg[1] == '-') {
    if (code == ':') {
      const option* o = kLongOptions;
      while (o->name != nullptr && o->val != optopt)
        ++o;
      (void)std::fprintf(stderr, "timeconv: option '--%s' needs a value\n", o->name);
      (void)std::fprintf(stderr, "Try 'timeconv --help' for more information.\n");
    } else {
      report_long_option(arg);
    }
    return kUsage;
  }
  const char option_text[] = {'-', static_cast<char>(optopt), '\0'};
  print_usage_error(code == ':' ? "option '%s' needs a value" : "unknown option '%s'", option_text);
  return kUsage;
}

int parse_options(int argc, char** argv, Options* options) {
  opterr = 0;
  optind = 1;
  // True while getopt_long is between arguments rather than inside a cluster such as -lt:
  // only then can the next argument be a negative number.
  bool at_argument = true;
  for (;;) {
    if (at_argument && optind < argc && is_negative_number(argv[optind])) {
      options->inputs.push_back(argv[optind++]);
      continue;
    }
    const int before = optind;
    const int code = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr);
    if (code == -1) break;
    at_argument = optind != before;
    switch (code) {
      case 1:
        options->inputs.push_back(optarg);
        break;
      case 'f':
        if (resolve_notation(optarg, true, &options->from) != kSuccess) return kUsage;
        break;
      case 't':
        if (resolve_notation(optarg, false, &options->to) != kSuccess) return kUsage;
        break;
      case 'l':
        options->local = true;
        break;
      case kZone:
        options->zone = optarg;
        break;
      case kDelta:
        options->deltas.push_back(optarg);
        break;
      case kLenient:
        options->lenient = true;
        break;
      case kList:
        options->list = true;
        break;
      case 'h':
        options->help = true;
        break;
      case 'V':
        options->version = true;
        break;
      default:
        return report_refused_option(code, argv);
    }
  }
  // After "--", every argument is an input.
  for (int i = optind; i < argc; ++i)
    options->inputs.push_back(argv[i]);
  return kSuccess;
}

// ---- help ----

constexpr std::size_t kHelpWidth = 80;

// Prints `text`, which starts at `column`, broken at blanks so that no line passes
// kHelpWidth; continued lines start at `indent`.
void print_wrapped(std::string_view text, std::size_t column, std::size_t indent) {
  while (column + text.size() > kHelpWidth) {
    std::size_t cut = text.rfind(' ', kHelpWidth - column);
    if (cut == std::string_view::npos || cut == 0) cut = text.find(' ');
    if (cut == std::string_view::npos) break;
    std::printf("%.*s\n%*s", static_cast<int>(cut), text.data(), static_cast<int>(indent), "");
    text.remove_prefix(cut + 1);
    column = indent;
  }
  std::printf("%.*s\n", static_cast<int>(text.size()), text.data());
}

// "YYYY.DDD:HH:MM:SS.sss, UTC": a notation's form and zone.
void describe_form(const Notation& n, char* out, std::size_t size) {
  (void)std::snprintf(
      out, size, "%s%s", n.form,
      n.zone == Zone::kUtc ? ", UTC" : (n.zone == Zone::kLocal ? ", local time" : ""));
}

const char* read_write_flags(const Notation& n) {
  return n.readable && n.writable ? "rw" : (n.readable ? "r" : "w");
}

void print_help() {
  std::printf(
      "Usage: timeconv [OPTION]... INPUT...\n"
      "       timeconv [OPTION]... --to=NOTATION [INPUT]...\n"
      "       timeconv --delta=TEXT...\n"
      "\n"
      "Shows each INPUT in every notation of the timepkg library, one labelled line\n"
      "each. With --to, writes each INPUT in that notation only; without INPUTs it\n"
      "converts standard input, one value a line, for pipelines (a line that cannot\n"
      "be read is reported on standard error and left empty in the output).\n"
      "\n"
      "Options (a long option may be abbreviated while it stays unambiguous; short\n"
      "options may be bundled, as in -lt julian, and take attached values, -funix):\n"
      "  -f, --from=NOTATION  read the inputs in NOTATION instead of telling it by\n"
      "                       shape; needed for bare numbers (julian, unix, ...)\n"
      "  -t, --to=NOTATION    write only NOTATION\n"
      "  -l, --local          read time strings as local time instead of UTC\n"
      "      --lenient        read time strings as the library does: fields out of\n"
      "                       range carry into the next (2005.123:24:00:00 is day 124)\n"
      "      --tz=ZONE        the local time zone of this run (instead of TZ)\n"
      "      --delta=TEXT     print the seconds of a VMS delta time (D:HH:MM:SS or\n"
      "                       HH:MM:SS) or blackboard delta text (days:HH:MM:SS)\n"
      "      --list           list the notation names\n"
      "  -h, --help           show this help\n"
      "  -V, --version        show the version\n"
      "  --                   end of the options; later arguments are INPUTs\n"
      "\n"
      "An INPUT is recognised by its shape: a time string\n"
      "(YYYY.DDD[:HH[:MM[:SS[.sss]]]]), 13 digits (compact string), 14 digits (TPIPE\n"
      "stamp), 17 digits (VMS quadword), 8 digits (both a YYYYMMDD date and a\n"
      "blackboard time; both are shown), 8 hex digits or 0x and 8 hex digits\n"
      "(blackboard time), YYYY:DDD:HH:MM:SS, YYYY/MM/DD, a time vector\n"
      "Y,M,D,h,m,s,0, or the word now.\n"
      "\n"
      "Notations (r: can be read, w: can be written; the examples are one instant,\n"
      "with the local forms in Europe/Berlin):\n");
  constexpr std::size_t kFormColumn = 20;
  for (const Notation* n = notations_begin(); n != notations_end(); ++n) {
    char form[256];
    describe_form(*n, form, sizeof form);
    std::printf("  %-13s %-2s  %s\n%*s", n->name, read_write_flags(*n), n->example,
                static_cast<int>(kFormColumn), "");
    print_wrapped(form, kFormColumn, kFormColumn);
  }
  std::printf(
      "\n"
      "Exit status: 0 success, 1 an input that cannot be read or an output that\n"
      "cannot be written, 2 a usage error.\n");
}

void print_list() {
  constexpr std::size_t kFormColumn = 19;
  for (const Notation* n = notations_begin(); n != notations_end(); ++n) {
    char form[256];
    describe_form(*n, form, sizeof form);
    const int written = std::printf("%-12s %-5s ", n->name, read_write_flags(*n));
    print_wrapped(form, written > 0 ? static_cast<std::size_t>(written) : 0, kFormColumn);
  }
}

// ---- explanation ----

void full_label(const Notation& n, const Instant& instant, char* out, std::size_t size) {
  if (n.zone == Zone::kNone) {
    (void)std::snprintf(out, size, "%s", n.label);
  } else if (n.zone == Zone::kUtc) {
    (void)std::snprintf(out, size, "%s (UTC)", n.label);
  } else {
    char zone[96];
    describe_local_zone(instant, zone, sizeof zone);
    (void)std::snprintf(out, size, "%s (local, %s)", n.label, zone);
  }
}

void print_explanation(std::string_view text, const Notation* read_as, const Instant& instant) {
  struct Row {
    const Notation* notation;
    char label[160];
    char value[kValueSize];
    const char* reason;
  };
  static Row rows[64];
  std::size_t count = 0;
  std::size_t label_width = 0;
  for (const Notation* n = notations_begin(); n != notations_end() && count < 64; ++n) {
    if (!n->writable || (n->now_only && !instant.is_now)) continue;
    Row& row = rows[count++];
    row.notation = n;
    full_label(*n, instant, row.label, sizeof row.label);
    row.reason = write(*n, instant, row.value);
    label_width = std::max(label_width, std::strlen(row.label));
  }
  char heading[160] = "the current time";
  if (read_as != nullptr) full_label(*read_as, instant, heading, sizeof heading);
  std::printf("%.*s as %s\n", static_cast<int>(text.size()), text.data(), heading);
  for (std::size_t i = 0; i < count; ++i) {
    const Row& row = rows[i];
    if (row.reason == nullptr) {
      std::printf("  %-12s %-*s  %s\n", row.notation->name, static_cast<int>(label_width),
                  row.label, row.value);
    } else {
      std::printf("  %-12s %-*s  (%s)\n", row.notation->name, static_cast<int>(label_width),
                  row.label, row.reason);
    }
  }
}

// Explains one input; `*blocks` counts the explanations printed so far, which are
// separated by blank lines.
int explain(std::string_view text, const Options& options, int* blocks) {
  Instant instant;
  if (is_now(text) || options.from != nullptr) {
    const Notation* read_as = is_now(text) ? nullptr : options.from;
    if (const char* reason =
            read_as == nullptr ? read_now(&instant) : read(*read_as, text, &instant)) {
      report_unreadable("", text, reason);
      return kUnreadable;
    }
    if ((*blocks)++ > 0) std::printf("\n");
    print_explanation(text, read_as, instant);
    return kSuccess;
  }
  const Recognition recognition = recognise(text, options.local);
  if (recognition.count == 0) {
    report_unreadable("", text, recognition.reason);
    return recognition.needs_from ? kUsage : kUnreadable;
  }
  const char* first_reason = nullptr;
  bool printed = false;
  for (int i = 0; i < recognition.count; ++i) {
    const Notation* n = recognition.candidates[i];
    if (const char* reason = read(*n, text, &instant)) {
      if (first_reason == nullptr) first_reason = reason;
      continue;
    }
    if ((*blocks)++ > 0) std::printf("\n");
    print_explanation(text, n, instant);
    printed = true;
  }
  if (printed) return kSuccess;
  report_unreadable("", text, first_reason);
  return kUnreadable;
}

// ---- conversion ----

// Reads one value for a conversion: "now", the --from notation, or the one notation its
// shape fits. `*needs_from` is set when only --from could tell.
const char* read_value(std::string_view text, const Options& options, Instant* instant,
                       bool* needs_from) {
  *needs_from = false;
  if (text.empty()) return "empty input";
  if (is_now(text)) return read_now(instant);
  if (options.from != nullptr) return read(*options.from, text, instant);
  const Recognition recognition = recognise(text, options.local);
  if (recognition.count == 0) {
    *needs_from = recognition.needs_from;
    return recognition.reason;
  }
  if (recognition.count > 1) {
    *needs_from = true;
    return "8 digits are a compact date or a blackboard time: give --from yyyymmdd or --from bb";
  }
  return read(*recognition.candidates[0], text, instant);
}

const char* convert(std::string_view text, const Options& options, char* value, bool* needs_from) {
  Instant instant;
  if (const char* reason = read_value(text, options, &instant, needs_from)) return reason;
  return write(*options.to, instant, value);
}

int convert_arguments(const Options& options) {
  int status = kSuccess;
  for (std::string_view input : options.inputs) {
    const std::string_view text = trim_blanks(input);
    char value[kValueSize];
    bool needs_from;
    if (const char* reason = convert(text, options, value, &needs_from)) {
      report_unreadable("", text, reason);
      status = std::max(status, needs_from ? kUsage : kUnreadable);
      continue;
    }
    std::printf("%s\n", value);
  }
  return status;
}

int convert_stream(const Options& options) {
  LineReader reader(stdin);
  LineWriter writer(stdout);
  int status = kSuccess;
  unsigned long long number = 0;
  std::string_view line;
  bool too_long;
  while (reader.next(&line, &too_long)) {
    ++number;
    char value[kValueSize];
    bool needs_from;
    const char* reason =
        too_long ? "line too long" : convert(trim_blanks(line), options, value, &needs_from);
    if (reason != nullptr) {
      writer.line(std::string_view());
      char where[48];
      (void)std::snprintf(where, sizeof where, "line %llu: ", number);
      report_unreadable(where, line, reason);
      status = kUnreadable;
      continue;
    }
    writer.line(value);
  }
  if (!writer.flush()) {
    (void)std::fprintf(stderr, "timeconv: cannot write the output: %s\n", std::strerror(errno));
    return kUnreadable;
  }
  if (reader.failed()) {
    (void)std::fprintf(stderr, "timeconv: cannot read the input: %s\n", std::strerror(errno));
    return kUnreadable;
  }
  return status;
}

// ---- durations ----

int explain_delta(std::string_view text) {
  long long vms_seconds = 0, blackboard_seconds = 0;
  const char* vms_reason = read_vms_delta(text, &vms_seconds);
  const char* blackboard_reason = read_blackboard_delta(text, &blackboard_seconds);
  if (vms_reason != nullptr && blackboard_reason != nullptr) {
    report_unreadable("", text, vms_reason);
    return kUnreadable;
  }
  std::printf("%.*s as a delta time\n", static_cast<int>(text.size()), text.data());
  if (vms_reason == nullptr) std::printf("  VMS delta time         %lld seconds\n", vms_seconds);
  if (blackboard_reason == nullptr) {
    std::printf("  blackboard delta text  %lld seconds\n", blackboard_seconds);
  }
  return kSuccess;
}

int run(const Options& options) {
  if (!options.deltas.empty()) {
    int status = kSuccess;
    for (std::string_view delta : options.deltas) {
      status = std::max(status, explain_delta(trim_blanks(delta)));
    }
    return status;
  }
  if (options.to != nullptr) {
    return options.inputs.empty() ? convert_stream(options) : convert_arguments(options);
  }
  int status = kSuccess;
  int blocks = 0;
  for (std::string_view input : options.inputs) {
    status = std::max(status, explain(trim_blanks(input), options, &blocks));
  }
  return status;
}

// The zone of the local notations: the one --tz names (refused when it is none), or the
// one TZ names at the start (unset: the system's /etc/localtime).
int set_zone(const char* zone_text) {
  if (zone_text != nullptr) {
    const timepkg::result<timepkg::zone> zone = timepkg::zone::named(zone_text);
    if (!zone) {
      const std::string_view reason = zone.error().message();
      (void)std::fprintf(stderr,
                         "timeconv: unknown time zone '%s' for --tz: %.*s (expected a zone such as "
                         "Europe/Berlin, UTC or a TZ rule such as CET-1CEST,M3.5.0,M10.5.0/3)\n"
                         "Try 'timeconv --help' for more information.\n",
                         zone_text, static_cast<int>(reason.size()), reason.data());
      return kUsage;
    }
    set_local_zone(*zone, zone_text);
    return kSuccess;
  }
  const char* tz = std::getenv("TZ");
  // glibc reads an empty TZ as UTC.
  set_local_zone(timepkg::zone::current(),
                 tz == nullptr ? "system zone" : (*tz != '\0' ? tz : "UTC"));
  return kSuccess;
}

int check_combination(Options* options) {
  if (!options->deltas.empty() &&
      (!options->inputs.empty() || options->from != nullptr || options->to != nullptr)) {
    print_usage_error("%s", "--delta takes no INPUTs and no --from or --to");
    return kUsage;
  }
  if (options->local) {
    const Notation* time_string = time_string_notation(false);
    const Notation* local_time_string = time_string_notation(true);
    if (local_time_string == time_string) {
      print_usage_error("%s", "--local needs the library's VMS functions, which are not built in");
      return kUsage;
    }
    if (options->from == time_string) {
      options->from = local_time_string;
    } else if (options->from != nullptr && options->from != local_time_string) {
      print_usage_error("--local reads time strings; it does not apply to --from %s",
                        options->from->name);
      return kUsage;
    }
  }
  if (options->deltas.empty() && options->inputs.empty() && options->to == nullptr) {
    print_usage_error("%s", "no INPUT given; give one, or --to NOTATION to convert standard input");
    return kUsage;
  }
  return kSuccess;
}

}  // namespace
}  // namespace timeconv

int main(int argc, char** argv) {
  using namespace timeconv;
  Options options;
  if (const int status = parse_options(argc, argv, &options); status != kSuccess) return status;
  if (options.help) {
    print_help();
    return kSuccess;
  }
  if (options.version) {
    std::printf("timeconv (timepkg) %s\n", TIMECONV_VERSION);
    return kSuccess;
  }
  if (options.list) {
    print_list();
    return kSuccess;
  }
  if (const int status = set_zone(options.zone); status != kSuccess) return status;
  if (const int status = check_combination(&options); status != kSuccess) return status;
  return run(options);
}
