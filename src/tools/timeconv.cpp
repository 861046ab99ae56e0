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
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include "fields.h"
#include "line_stream.h"
#include "messages.h"
#include "notations.h"

namespace timeconv {
namespace {

constexpr int kSuccess = 0;
constexpr int kUnreadable = 1;
constexpr int kUsage = 2;

struct Options {
  const Notation* from = nullptr;
  const Notation* to = nullptr;
  bool local = false;
  bool lenient = false;  // time strings read as the library reads them, carries included
  const char* zone = nullptr;
  bool help = false;
  bool version = false;
  bool list = false;
  FieldSplit field = {0, '\0'};  // number 0: whole lines
  bool delimiter_given = false;
  std::vector<std::string_view> inputs;
  std::vector<const char*> files;
  std::vector<std::string_view> deltas;
};

__attribute__((always_inline)) inline std::string_view trim_blanks(std::string_view text) {
  const auto is_blank = [](char c) { return c == ' ' || c == '\t'; };
  // The common case first: every line of a stream comes here.
  if (text.empty() || (!is_blank(text.front()) && !is_blank(text.back()))) return text;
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
  message("%s '%s' for %s; expected one of: %s",
          n == nullptr ? "unknown notation" : (for_reading ? "cannot read" : "cannot write"),
          Shown(name).c_str(), for_reading ? "--from" : "--to", names);
  return kUsage;
}

// The field number of --field: 1 to 1000000.
int resolve_field(const char* text, unsigned* number) {
  constexpr unsigned kLastField = 1000000;
  unsigned value = 0;
  const char* p = text;
  for (; *p >= '0' && *p <= '9' && value <= kLastField; ++p)
    value = value * 10 + static_cast<unsigned>(*p - '0');
  if (p == text || *p != '\0' || value == 0 || value > kLastField) {
    usage_message("field number must be 1 to %u: '%s'", kLastField, Shown(text).c_str());
    return kUsage;
  }
  *number = value;
  return kSuccess;
}

int resolve_delimiter(const char* text, char* delimiter) {
  if (text[0] == '\0' || text[1] != '\0' || text[0] == '\n') {
    usage_message("the delimiter must be one character other than a line break: '%s'",
                  Shown(text).c_str());
    return kUsage;
  }
  *delimiter = text[0];
  return kSuccess;
}

// The values getopt_long returns for the options that have no short form.
enum LongOnly : int { kZone = 256, kDelta, kList, kLenient };

constexpr option kLongOptions[] = {
    {"from", required_argument, nullptr, 'f'},
    {"to", required_argument, nullptr, 't'},
    {"local", no_argument, nullptr, 'l'},
    {"lenient", no_argument, nullptr, kLenient},
    {"tz", required_argument, nullptr, kZone},
    {"file", required_argument, nullptr, 'F'},
    {"field", required_argument, nullptr, 'k'},
    {"delimiter", required_argument, nullptr, 'd'},
    {"delta", required_argument, nullptr, kDelta},
    {"list", no_argument, nullptr, kList},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};
// '-': the inputs come back in order (as 1), so that a negative number can be told from an
// option; ':': a missing value comes back as ':' and getopt_long prints nothing.
constexpr char kShortOptions[] = "-:f:t:lF:k:d:hV";

// The message for the long option `arg` ("--na" or "--na=value") that getopt_long refused:
// unknown, ambiguous (with the options it abbreviates) or given a value it does not take.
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
    usage_message("option '--%s' is ambiguous; possibilities:%s",
                  Shown(std::string_view(name, length)).c_str(), matches);
  } else if (count == 1 && name[length] == '=') {
    usage_message("option '%s' takes no value", Shown(arg).c_str());
  } else {
    usage_message("unknown option '%s'", Shown(arg).c_str());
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
      usage_message("option '--%s' needs a value", o->name);
    } else {
      report_long_option(arg);
    }
    return kUsage;
  }
  const char option_text[] = {'-', static_cast<char>(optopt), '\0'};
  if (code == ':') {
    usage_message("option '%s' needs a value", option_text);
  } else {
    usage_message("unknown option '%s'", Shown(option_text).c_str());
  }
  return kUsage;
}

int take_option(int code, Options* options) {
  switch (code) {
    case 1:
      options->inputs.push_back(optarg);
      return kSuccess;
    case 'f':
      return resolve_notation(optarg, true, &options->from);
    case 't':
      return resolve_notation(optarg, false, &options->to);
    case 'l':
      options->local = true;
      return kSuccess;
    case kLenient:
      options->lenient = true;
      return kSuccess;
    case kZone:
      options->zone = optarg;
      return kSuccess;
    case 'F':
      options->files.push_back(optarg);
      return kSuccess;
    case 'k':
      return resolve_field(optarg, &options->field.number);
    case 'd':
      options->delimiter_given = true;
      return resolve_delimiter(optarg, &options->field.delimiter);
    case kDelta:
      options->deltas.push_back(optarg);
      return kSuccess;
    case kList:
      options->list = true;
      return kSuccess;
    case 'h':
      options->help = true;
      return kSuccess;
    default:  // 'V'
      options->version = true;
      return kSuccess;
  }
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
    if (code == '?' || code == ':') return report_refused_option(code, argv);
    if (const int status = take_option(code, options); status != kSuccess) return status;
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
void print_wrapped(LineWriter& out, std::string_view text, std::size_t column, std::size_t indent) {
  while (column + text.size() > kHelpWidth) {
    std::size_t cut = text.rfind(' ', kHelpWidth - column);
    if (cut == std::string_view::npos || cut == 0) cut = text.find(' ');
    if (cut == std::string_view::npos) break;
    out.print("%.*s\n%*s", static_cast<int>(cut), text.data(), static_cast<int>(indent), "");
    text.remove_prefix(cut + 1);
    column = indent;
  }
  out.print("%.*s\n", static_cast<int>(text.size()), text.data());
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

void print_help(LineWriter& out) {
  out.print("%s",
            "Usage: timeconv [OPTION]... INPUT...\n"
            "       timeconv [OPTION]... --to=NOTATION [INPUT]...\n"
            "       timeconv [OPTION]... --to=NOTATION --file=FILE...\n"
            "       timeconv --delta=TEXT...\n"
            "\n"
            "Shows each INPUT in every notation of the timepkg library, one labelled line\n"
            "each. With --to, writes each INPUT in that notation only, one line each; without\n"
            "INPUTs it converts standard input (or the --file FILEs), one value a line, for\n"
            "pipelines. A value that cannot be read is reported on standard error and its\n"
            "output line left empty (with --field: the line left as it was).\n"
            "\n"
            "Options (a long option may be abbreviated while it stays unambiguous; short\n"
            "options may be bundled, as in -lt julian, and take attached values, -funix):\n"
            "  -f, --from=NOTATION  read the inputs in NOTATION instead of telling it by\n"
            "                       shape; needed for bare numbers (julian, unix, ...)\n"
            "  -t, --to=NOTATION    write only NOTATION\n"
            "  -F, --file=FILE      convert the lines of FILE (- for standard input); may be\n"
            "                       given more than once\n"
            "  -k, --field=N        convert field N of each line in place, keeping the rest\n"
            "                       of the line as it is\n"
            "  -d, --delimiter=C    fields are separated by each C, not by runs of blanks\n"
            "                       (no quoting: a C inside quotes separates too)\n"
            "  -l, --local          read time strings as local time instead of UTC\n"
            "      --lenient        read time strings as the library's legacy readers do:\n"
            "                       hour 24, second 60 and day 366 of a common year carry\n"
            "                       (2005.123:24:00:00 is day 124), and a local time that a\n"
            "                       change skips reads with the offset before the change\n"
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
            "(blackboard time), YYYY:DDD:HH:MM:SS, YYYY/MM/DD, YYYY-MM-DD (FITS date),\n"
            "MM/DD/YYYY HH:MM:SS, ISO 8601 (YYYY-MM-DDTHH:MM:SS[.fffffff] with Z or +HH:MM,\n"
            "a blank for the T), a time vector Y,M,D,h,m,s,0, a delta time D:HH:MM:SS or\n"
            "HH:MM:SS, or the word now. With --to a duration (vmsdelta, bbdelta, seconds),\n"
            "a bare integer is a number of seconds. The sign of a delta text belongs to\n"
            "its days: -1:02:00:00 is -1 day + 2 hours, -79200 seconds.\n"
            "\n"
            "Notations (r: can be read, w: can be written; the examples are one instant,\n"
            "with the local forms in Europe/Berlin, and one duration):\n");
  constexpr std::size_t kFormColumn = 20;
  for (const Notation* n = notations_begin(); n != notations_end(); ++n) {
    char form[256];
    describe_form(*n, form, sizeof form);
    out.print("  %-13s %-2s  %s\n%*s", n->name, read_write_flags(*n), n->example,
              static_cast<int>(kFormColumn), "");
    print_wrapped(out, form, kFormColumn, kFormColumn);
  }
  out.print("%s",
            "\n"
            "Exit status: 0 success, 1 an input that cannot be read or an output that\n"
            "cannot be written, 2 a usage error.\n");
}

void print_list(LineWriter& out) {
  constexpr std::size_t kFormColumn = 20;
  for (const Notation* n = notations_begin(); n != notations_end(); ++n) {
    char form[256];
    describe_form(*n, form, sizeof form);
    out.print("%-13s %-5s ", n->name, read_write_flags(*n));
    print_wrapped(out, form, kFormColumn, kFormColumn);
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

// One line of an explanation: a notation's name, its label and its value (or the reason
// it has none), in columns as wide as the widest.
struct Row {
  const Notation* notation;
  char label[160];
  timepkg::text value;
  const char* reason;
};

void print_rows(LineWriter& out, const Row* rows, std::size_t count) {
  std::size_t name_width = 0;
  std::size_t label_width = 0;
  for (std::size_t i = 0; i < count; ++i) {
    name_width = std::max(name_width, std::strlen(rows[i].notation->name));
    label_width = std::max(label_width, std::strlen(rows[i].label));
  }
  for (std::size_t i = 0; i < count; ++i) {
    const Row& row = rows[i];
    out.print(row.reason == nullptr ? "  %-*s %-*s  %s\n" : "  %-*s %-*s  (%s)\n",
              static_cast<int>(name_width), row.notation->name, static_cast<int>(label_width),
              row.label, row.reason == nullptr ? row.value.c_str() : row.reason);
  }
}

constexpr std::size_t kMostRows = 64;

void print_explanation(LineWriter& out, std::string_view text, const Notation* read_as,
                       const Instant& instant) {
  static Row rows[kMostRows];
  std::size_t count = 0;
  for (const Notation* n = notations_begin(); n != notations_end() && count < kMostRows; ++n) {
    if (!n->writable || is_duration(*n)) continue;
    Row& row = rows[count++];
    row.notation = n;
    full_label(*n, instant, row.label, sizeof row.label);
    const timepkg::result<timepkg::text> written = write(*n, instant);
    row.value = *written;
    row.reason = written ? nullptr : reason_of(written.error());
  }
  char heading[160] = "the current time";
  if (read_as != nullptr) full_label(*read_as, instant, heading, sizeof heading);
  out.print("%.*s as %s\n", static_cast<int>(text.size()), text.data(), heading);
  print_rows(out, rows, count);
}

// A duration in every duration notation.
void print_duration(LineWriter& out, std::string_view text, const Notation& read_as,
                    long long seconds) {
  static Row rows[kMostRows];
  std::size_t count = 0;
  for (const Notation* n = notations_begin(); n != notations_end() && count < kMostRows; ++n) {
    if (!n->writable || !is_duration(*n)) continue;
    Row& row = rows[count++];
    row.notation = n;
    (void)std::snprintf(row.label, sizeof row.label, "%s", n->label);
    const timepkg::result<timepkg::text> written = write_duration(*n, seconds);
    row.value = *written;
    row.reason = written ? nullptr : reason_of(written.error());
  }
  out.print("%.*s as %s\n", static_cast<int>(text.size()), text.data(), read_as.label);
  print_rows(out, rows, count);
}

// Explains `text` as the duration notation `n`; false with `*reason` when it is none.
bool explain_duration(LineWriter& out, std::string_view text, const Notation& n,
                      const char** reason, int* blocks) {
  long long seconds = 0;
  if (const char* refused = read_duration(n, text, &seconds)) {
    *reason = refused;
    return false;
  }
  if ((*blocks)++ > 0) out.line("");
  print_duration(out, text, n, seconds);
  return true;
}

// Explains one input; `*blocks` counts the explanations printed so far, which are
// separated by blank lines.
int explain(LineWriter& out, std::string_view text, const Options& options, int* blocks) {
  Instant instant;
  if (options.from != nullptr && is_duration(*options.from)) {
    const char* reason = nullptr;
    if (explain_duration(out, text, *options.from, &reason, blocks)) return kSuccess;
    message("%s: '%s'", reason, Shown(text).c_str());
    return kUnreadable;
  }
  if (is_now(text) || options.from != nullptr) {
    const Notation* read_as = is_now(text) ? nullptr : options.from;
    if (const char* reason =
            read_as == nullptr ? read_now(&instant) : read(*read_as, text, &instant)) {
      message("%s: '%s'", reason, Shown(text).c_str());
      return kUnreadable;
    }
    if ((*blocks)++ > 0) out.line("");
    print_explanation(out, text, read_as, instant);
    return kSuccess;
  }
  const Recognition recognition = recognise(text, options.local);
  // A delta time by its shape; a bare integer is a count of seconds only with --from.
  const Recognition as_duration = recognise_duration(text, false);
  const bool delta_shaped = as_duration.count > 0;
  if (recognition.count == 0 && !delta_shaped) {
    message("%s: '%s'", recognition.reason, Shown(text).c_str());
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
    if ((*blocks)++ > 0) out.line("");
    print_explanation(out, text, n, instant);
    printed = true;
  }
  if (delta_shaped) {
    const char* reason = nullptr;
    printed = explain_duration(out, text, *as_duration.candidates[0], &reason, blocks) || printed;
    if (first_reason == nullptr) first_reason = reason;
  }
  if (printed) return kSuccess;
  message("%s: '%s'", first_reason, Shown(text).c_str());
  return kUnreadable;
}

// ---- conversion ----

// Where a converted line comes from, for its messages: an argument (no name), a numbered
// line of standard input (an empty name) or of a named file.
struct Origin {
  const char* name;
  unsigned long long line;
};

// The bytes that may be read at a text's characters: its whole buffer.
constexpr std::size_t kTextBuffer = timepkg::text::capacity + 1;

// Converts INPUTs and lines to the --to notation: whole lines, or one field of each in
// place. Every input gives one output line, in order.
class Converter {
 public:
  Converter(const Options& options, LineWriter& out)
      : options_(options), out_(out), to_duration_(is_duration(*options.to)) {}

  void convert(std::string_view line, const Origin& origin);
  // A line longer than the input buffer, of which `start` is the beginning.
  void refuse_long_line(std::string_view start, const Origin& origin);
  int status() const { return status_; }

 private:
  const char* read_value(std::string_view text, Instant* instant) const;
  timepkg::result<timepkg::text> convert_value(std::string_view text) const;
  timepkg::result<timepkg::text> convert_duration(std::string_view text) const;
  void report(const Origin& origin, std::string_view text, const char* reason);

  const Options& options_;
  LineWriter& out_;
  const bool to_duration_;  // asked for every line: kept
  int status_ = kSuccess;
};

// Reads one value: "now", the --from notation, or the one notation its shape fits.
__attribute__((always_inline)) inline const char* Converter::read_value(std::string_view text,
                                                                        Instant* instant) const {
  if (text.empty()) return "empty input";
  if (is_now(text)) return read_now(instant);
  if (options_.from != nullptr) return read(*options_.from, text, instant);
  if (const Notation* n = time_string_by_shape(text, options_.local))
    return read(*n, text, instant);
  const Recognition recognition = recognise(text, options_.local);
  if (recognition.count == 0) return recognition.reason;
  if (recognition.count > 1) {
    return "8 digits are a compact date or a blackboard time: give --from yyyymmdd or --from bb";
  }
  return read(*recognition.candidates[0], text, instant);
}

// Reads one duration in the --from notation, or in the one its shape fits, and writes it.
timepkg::result<timepkg::text> Converter::convert_duration(std::string_view text) const {
  const auto refused = [](const char* reason) {
    return timepkg::error(timepkg::errc::malformed, reason);
  };
  if (text.empty()) return refused("empty input");
  const Notation* from = options_.from;
  if (from == nullptr) {
    const Recognition recognition = recognise_duration(text, true);
    if (recognition.count == 0) return refused(recognition.reason);
    from = recognition.candidates[0];
  }
  long long seconds = 0;
  if (const char* reason = read_duration(*from, text, &seconds)) return refused(reason);
  return write_duration(*options_.to, seconds);
}

// The text of the value in the --to notation, or the reason there is none (the error's
// message; its code is not used).
__attribute__((always_inline)) inline timepkg::result<timepkg::text> Converter::convert_value(
    std::string_view text) const {
  if (to_duration_) return convert_duration(text);
  Instant instant;
  if (const char* reason = read_value(text, &instant)) {
    return timepkg::error(timepkg::errc::malformed, reason);
  }
  return write(*options_.to, instant);
}

void Converter::report(const Origin& origin, std::string_view text, const char* reason) {
  status_ = kUnreadable;
  char where[256] = "";
  if (origin.name != nullptr) {
    (void)std::snprintf(where, sizeof where, "%s%sline %llu: ", Shown(origin.name).c_str(),
                        origin.name[0] != '\0' ? ": " : "", origin.line);
  }
  if (options_.field.number != 0) {
    const std::size_t used = std::strlen(where);
    (void)std::snprintf(where + used, sizeof where - used, "field %u: ", options_.field.number);
  }
  message("%s%s: '%s'", where, reason, Shown(text).c_str());
}

__attribute__((always_inline)) inline void Converter::convert(std::string_view line,
                                                              const Origin& origin) {
  // The '\r' of a CR LF line ending stays in the output of --field, as every byte but the
  // field's does.
  std::string_view body = line;
  if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
  if (options_.field.number == 0) {
    const std::string_view text = trim_blanks(body);
    const timepkg::result<timepkg::text> value = convert_value(text);
    if (!value) {
      out_.line(std::string_view());
      report(origin, text, reason_of(value.error()));
      return;
    }
    out_.line(value->view(), kTextBuffer);
    return;
  }
  std::size_t begin = 0;
  std::size_t end = 0;
  if (!find_field(body, options_.field, &begin, &end)) {
    out_.line(line);
    report(origin, body, "no such field");
    return;
  }
  const std::string_view text = body.substr(begin, end - begin);
  if (text.empty()) {
    out_.line(line);
    report(origin, text, "empty field");
    return;
  }
  const timepkg::result<timepkg::text> value = convert_value(text);
  if (!value) {
    out_.line(line);
    report(origin, text, reason_of(value.error()));
    return;
  }
  out_.spliced_line(line, begin, end, value->view(), kTextBuffer);
}

void Converter::refuse_long_line(std::string_view start, const Origin& origin) {
  out_.line(std::string_view());
  report(origin, start, "line too long");
}

// Converts the lines of `fd` until its end, a read error or a failed write.
int convert_lines(Converter& converter, LineWriter& out, int fd, const char* name) {
  LineReader reader(fd, &out);
  Origin origin = {name, 0};
  std::string_view line;
  bool too_long;
  while (!out.failed() && reader.next(&line, &too_long)) {
    ++origin.line;
    if (too_long) {
      converter.refuse_long_line(line, origin);
    } else {
      converter.convert(line, origin);
    }
  }
  if (reader.error() == 0) return kSuccess;
  if (name[0] == '\0') {
    message("cannot read the input: %s", std::strerror(reader.error()));
  } else {
    message("cannot read '%s': %s", Shown(name).c_str(), std::strerror(reader.error()));
  }
  return kUnreadable;
}

int convert_inputs(const Options& options, LineWriter& out) {
  Converter converter(options, out);
  int status = kSuccess;
  if (!options.inputs.empty()) {
    for (std::string_view input : options.inputs) {
      if (out.failed()) break;
      converter.convert(input, Origin{nullptr, 0});
    }
  } else if (options.files.empty()) {
    status = convert_lines(converter, out, STDIN_FILENO, "");
  } else {
    for (const char* file : options.files) {
      if (out.failed()) break;
      if (std::strcmp(file, "-") == 0) {
        status = std::max(status, convert_lines(converter, out, STDIN_FILENO, "standard input"));
        continue;
      }
      const int fd = open(file, O_RDONLY | O_CLOEXEC);
      if (fd < 0) {
        message("cannot open '%s': %s", Shown(file).c_str(), std::strerror(errno));
        status = kUnreadable;
        continue;
      }
      status = std::max(status, convert_lines(converter, out, fd, file));
      (void)close(fd);
    }
  }
  return std::max(status, converter.status());
}

// ---- durations ----

int explain_delta(LineWriter& out, std::string_view text) {
  long long vms_seconds = 0, blackboard_seconds = 0;
  const char* vms_reason = read_vms_delta(text, &vms_seconds);
  const char* blackboard_reason = read_blackboard_delta(text, &blackboard_seconds);
  if (vms_reason != nullptr && blackboard_reason != nullptr) {
    message("%s: '%s'", vms_reason, Shown(text).c_str());
    return kUnreadable;
  }
  out.print("%.*s as a delta time\n", static_cast<int>(text.size()), text.data());
  if (vms_reason == nullptr) out.print("  VMS delta time         %lld seconds\n", vms_seconds);
  if (blackboard_reason == nullptr) {
    out.print("  blackboard delta text  %lld seconds\n", blackboard_seconds);
  }
  return kSuccess;
}

int run(const Options& options, LineWriter& out) {
  if (!options.deltas.empty()) {
    int status = kSuccess;
    for (std::string_view delta : options.deltas) {
      status = std::max(status, explain_delta(out, trim_blanks(delta)));
    }
    return status;
  }
  if (options.to != nullptr) return convert_inputs(options, out);
  int status = kSuccess;
  int blocks = 0;
  for (std::string_view input : options.inputs) {
    if (out.failed()) break;
    status = std::max(status, explain(out, trim_blanks(input), options, &blocks));
  }
  return status;
}

// Whether `zone` is UTC at every instant looked at: offset 0, no daylight-saving time.
bool reads_as_utc(const timepkg::zone& zone) {
  // 1900, 1970, January and July of 2000 and of 2024, July of 2100.
  constexpr long long kInstants[] = {-2208988800LL, 0LL,          947894400LL, 963619200LL,
                                     1705276800LL,  1721001600LL, 4119033600LL};
  return std::all_of(std::begin(kInstants), std::end(kInstants), [&](long long seconds) {
    const auto offset = timepkg::offset_at(
        zone, timepkg::instant(
                  std::chrono::duration_cast<timepkg::ticks>(std::chrono::seconds(seconds))));
    return offset && offset->utc_offset.count() == 0 && !offset->daylight_saving;
  });
}

// The zone of the local notations: the one --tz names (refused when it is none), or the
// one TZ names at the start (unset: the system's /etc/localtime), read by the library as
// glibc reads it. A TZ that glibc reads as UTC though it names no UTC zone (a misspelt
// name, a file that is no zone file) gets a warning; the library never opens a FIFO.
int set_zone(const char* zone_text) {
  if (zone_text != nullptr) {
    const timepkg::result<timepkg::zone> zone = timepkg::zone::named(zone_text);
    if (!zone) {
      const std::string_view reason = zone.error().message();
      usage_message(
          "unknown time zone '%s' for --tz: %.*s (expected a zone such as Europe/Berlin, UTC or "
          "a TZ rule such as CET-1CEST,M3.5.0,M10.5.0/3)",
          Shown(zone_text).c_str(), static_cast<int>(reason.size()), reason.data());
      return kUsage;
    }
    set_local_zone(*zone, zone_text);
    return kSuccess;
  }
  const char* tz = std::getenv("TZ");
  if (tz == nullptr) {
    set_local_zone(timepkg::zone::current(), "system zone");
    return kSuccess;
  }
  // glibc reads an empty TZ (or ":" alone) as UTC, on purpose.
  if (tz[0] == '\0' || std::strcmp(tz, ":") == 0) {
    set_local_zone(timepkg::zone::utc(), "UTC");
    return kSuccess;
  }
  const timepkg::zone current = timepkg::zone::current();
  const timepkg::result<timepkg::zone> named = timepkg::zone::named(tz);
  if (!named && reads_as_utc(current)) {
    const std::string_view reason = named.error().message();
    message("TZ '%s' names no time zone; local times are UTC (%.*s)", Shown(tz).c_str(),
            static_cast<int>(reason.size()), reason.data());
    set_local_zone(current, "UTC");
    return kSuccess;
  }
  set_local_zone(current, tz);
  return kSuccess;
}

int check_combination(Options* options) {
  if (!options->deltas.empty() &&
      (!options->inputs.empty() || !options->files.empty() || options->from != nullptr ||
       options->to != nullptr || options->field.number != 0)) {
    usage_message("%s", "--delta takes no INPUTs and no --from or --to, --file or --field");
    return kUsage;
  }
  if (!options->files.empty() && !options->inputs.empty()) {
    usage_message("%s", "give INPUTs or --file FILE, not both");
    return kUsage;
  }
  if ((!options->files.empty() || options->field.number != 0) && options->deltas.empty() &&
      options->to == nullptr) {
    usage_message("%s needs --to NOTATION", options->files.empty() ? "--field" : "--file");
    return kUsage;
  }
  if (options->delimiter_given && options->field.number == 0) {
    usage_message("%s", "--delimiter needs --field");
    return kUsage;
  }
  if (options->from != nullptr && options->to != nullptr &&
      is_duration(*options->from) != is_duration(*options->to)) {
    usage_message("--from %s reads %s; --to %s writes %s", options->from->name,
                  is_duration(*options->from) ? "durations" : "instants", options->to->name,
                  is_duration(*options->to) ? "durations" : "instants");
    return kUsage;
  }
  if (options->local) {
    const Notation* time_string = time_string_notation(false);
    const Notation* local_time_string = time_string_notation(true);
    if (local_time_string == time_string) {
      usage_message("%s", "--local needs the library's VMS functions, which are not built in");
      return kUsage;
    }
    if (options->from == time_string) {
      options->from = local_time_string;
    } else if (options->from != nullptr && options->from != local_time_string) {
      usage_message("--local reads time strings; it does not apply to --from %s",
                    options->from->name);
      return kUsage;
    }
  }
  if (options->deltas.empty() && options->inputs.empty() && options->to == nullptr) {
    usage_message("%s", "no INPUT given; give one, or --to NOTATION to convert standard input");
    return kUsage;
  }
  return kSuccess;
}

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
  if (const int status = set_zone(options.zone); status != kSuccess) return status;
  set_lenient(options.lenient);
  return run(options, out);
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
