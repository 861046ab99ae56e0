// The command line of timeconv: its options read with getopt_long, each value checked, and
// the combinations that make no sense refused.
#include "options.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include <getopt.h>

#include "messages.h"
#include "time_format.h"
#include "tokens.h"

namespace timeconv {
namespace {

// The names of the notations that can be read (or, all of them, written), comma-separated.
void list_names(bool readable, char* out, std::size_t size) {
  // `used` counts the bytes before the terminator, so it gives both the place of the next name and
  // the test for whether a comma is due. The empty string set first is the result when no notation
  // qualifies, so `size` must be at least 1.
  std::size_t used = 0;
  out[0] = '\0';
  for (const Notation* n = notations_begin(); n != notations_end(); ++n) {
    if (readable && !n->readable()) continue;
    const int written = std::snprintf(out + used, size - used, "%s%.*s", used > 0 ? ", " : "",
                                      static_cast<int>(n->name().size()), n->name().data());
    // snprintf returns the length the text would have had, so a result that reaches the space left
    // means the name was cut. The list ends there, still terminated.
    if (written < 0 || static_cast<std::size_t>(written) >= size - used) break;
    used += static_cast<std::size_t>(written);
  }
}

// ---- options ----

bool is_negative_number(const char* arg) {
  // "-5" and "-.5" count as numbers. kShortOptions holds no digit and no '.', so this hides no
  // option; a short option named by a digit would be taken for an input by parse_options.
  return arg[0] == '-' && (arg[1] == '.' || (arg[1] >= '0' && arg[1] <= '9'));
}

// `*out` is set on success alone; take_option clears the field before the call, so a refused name
// leaves it null.
int resolve_notation(const char* name, bool for_reading, const Notation** out) {
  const Notation* n = find_notation(name);
  if (n != nullptr && (!for_reading || n->readable())) {
    *out = n;
    return kSuccess;
  }
  char names[1024];
  list_names(for_reading, names, sizeof names);
  usage_message("%s '%s' for %s; expected one of: %s",
                n == nullptr ? "unknown notation" : (for_reading ? "cannot read" : "cannot write"),
                Shown(name).c_str(), for_reading ? "--from" : "--to", names);
  return kUsage;
}

// A format string of --from or --to ("+%Y-%m-%d"), checked; `*format` is the text after
// the '+'.
int resolve_format(const char* text, bool for_reading, const char** format) {
  const Run unused;  // only compiled: nothing is read or written
  TimeFormat compiled(unused);
  // The '+' is skipped without a test, because take_option sends only values that begin with one.
  // A null result means the format compiled; otherwise the reason becomes the start of the
  // message.
  if (const char* reason = compiled.compile(text + 1, for_reading)) {
    usage_message("%s for %s: '%s'", reason, for_reading ? "--from" : "--to", Shown(text).c_str());
    return kUsage;
  }
  *format = text + 1;
  return kSuccess;
}

// The fields of --field: a number of 1 to 1000000, a range of them such as 2-4, or a
// list of both separated by commas, 1,3-5; added to `fields`.
int resolve_fields(const char* text, std::vector<unsigned>* fields) {
  constexpr unsigned kLastField = 1000000;
  const auto number = [](const char** p, unsigned* value) {
    const char* start = *p;
    *value = 0;
    // The test against kLastField ends the loop at the first digit that takes the value past it.
    // The value therefore stays at or below 10 x 1000000 + 9, and a long run of digits cannot
    // overflow: "10000000" stops just past the limit and is refused.
    for (; **p >= '0' && **p <= '9' && *value <= kLastField; ++*p)
      *value = *value * 10 + static_cast<unsigned>(**p - '0');
    return *p != start && *value >= 1 && *value <= kLastField;
  };
  const char* p = text;
  // Each round takes one number or range and the comma after it. "1,3-5" adds 1, then 3, 4 and 5.
  // "1," fails in the second round, where no digit follows, and "5-3" because its end is below its
  // start. Repeats and disorder are accepted, since check_combination sorts the fields and drops
  // duplicates. Groups before a bad one stay in `fields`, so the status has to be heeded.
  for (;;) {
    unsigned first = 0;
    unsigned last = 0;
    bool valid = number(&p, &first);
    last = first;
    if (valid && *p == '-') {
      ++p;
      valid = number(&p, &last) && last >= first;
    }
    if (!valid || (*p != ',' && *p != '\0')) {
      usage_message("fields must be numbers of 1 to %u or ranges of them, such as 1,3-5: '%s'",
                    kLastField, Shown(text).c_str());
      return kUsage;
    }
    for (unsigned field = first; field <= last; ++field)
      fields->push_back(field);
    if (*p == '\0') return kSuccess;
    ++p;
  }
}

// A count of 0 to `most`: the value of --decimals and --header.
template <typename Count>
int resolve_count(const char* option, const char* text, unsigned long long most, Count* count,
                  unsigned long long least = 0) {
  unsigned long long value = 0;
  const char* p = text;
  // As in resolve_fields, the loop stops once the value passes `most`, so it cannot overflow for
  // the limits used here. With a limit of 9, "12" becomes 1, then 12, and is refused.
  for (; *p >= '0' && *p <= '9' && value <= most; ++p)
    value = value * 10 + static_cast<unsigned>(*p - '0');
  // An empty value fails the first test; a sign, a blank or a trailing letter fails the second,
  // because the loop stops at it.
  if (p == text || *p != '\0' || value > most || value < least) {
    usage_message("%s takes a number of %llu to %llu: '%s'", option, least, most,
                  Shown(text).c_str());
    return kUsage;
  }
  *count = static_cast<Count>(value);
  return kSuccess;
}

// The words of --repeated and --skipped and the readings they choose.
template <typename Choice>
struct Word {
  const char* word;
  Choice choice;
};
constexpr Word<timepkg::repeated_time> kRepeatedChoices[] = {
    {"earliest", timepkg::repeated_time::earliest},
    {"latest", timepkg::repeated_time::latest},
    {"reject", timepkg::repeated_time::reject},
};
constexpr Word<timepkg::skipped_time> kSkippedChoices[] = {
    {"reject", timepkg::skipped_time::reject},
    {"before", timepkg::skipped_time::offset_before},
    {"after", timepkg::skipped_time::offset_after},
};

template <typename Choice, std::size_t count>
int resolve_choice(const char* option, const char* text, const Word<Choice> (&words)[count],
                   std::optional<Choice>* choice) {
  // The list of accepted words grows as the search passes each one, so it is complete exactly when
  // the message needs it. The longest, "earliest, latest, reject", has 24 characters and fits;
  // longer tables need a larger buffer.
  char expected[64] = "";
  for (const Word<Choice>& w : words) {
    // The match is exact: unlike option names, these words cannot be abbreviated. An option that
    // is not given leaves its optional empty, and set_up_run then takes the library's default.
    if (std::strcmp(text, w.word) == 0) {
      *choice = w.choice;
      return kSuccess;
    }
    const std::size_t used = std::strlen(expected);
    (void)std::snprintf(expected + used, sizeof expected - used, "%s%s", used > 0 ? ", " : "",
                        w.word);
  }
  usage_message("%s takes one of %s: '%s'", option, expected, Shown(text).c_str());
  return kUsage;
}

int resolve_delimiter(const char* text, char* delimiter) {
  // The empty string is tested first, so text[1] lies within the argument. One character means one
  // byte: a character of several bytes in UTF-8 is refused by the second test.
  if (text[0] == '\0' || text[1] != '\0' || text[0] == '\n') {
    usage_message("the delimiter must be one character other than a line break: '%s'",
                  Shown(text).c_str());
    return kUsage;
  }
  *delimiter = text[0];
  return kSuccess;
}

// The values getopt_long returns for the options that have no short form.
enum LongOnly : int {
  // Starting at 256 keeps these values clear of the option letters, of ':' and '?', and of the 1
  // that marks an input. The others count on from it.
  kZone = 256,
  kDelta,
  kList,
  kLenient,
  kFromZone,
  kToZone,
  kHeader,
  kRepeated,
  kSkipped,
  kDecimals,
};

// An option with a short form has its letter as the value, so one case of take_option serves both.
// --header has an optional value, which getopt_long accepts only as "--header=3"; in "--header 3"
// the 3 is an input. The entry of nulls at the end stops getopt_long and the loops of the two
// report functions.
constexpr option kLongOptions[] = {
    {"from", required_argument, nullptr, 'f'},
    {"to", required_argument, nullptr, 't'},
    {"local", no_argument, nullptr, 'l'},
    {"lenient", no_argument, nullptr, kLenient},
    {"tz", required_argument, nullptr, kZone},
    {"from-zone", required_argument, nullptr, kFromZone},
    {"to-zone", required_argument, nullptr, kToZone},
    {"repeated", required_argument, nullptr, kRepeated},
    {"skipped", required_argument, nullptr, kSkipped},
    {"decimals", required_argument, nullptr, kDecimals},
    {"header", optional_argument, nullptr, kHeader},
    {"file", required_argument, nullptr, 'F'},
    {"field", required_argument, nullptr, 'k'},
    {"delimiter", required_argument, nullptr, 'd'},
    {"delta", required_argument, nullptr, kDelta},
    {"sed", no_argument, nullptr, 'S'},
    {"jobs", required_argument, nullptr, 'j'},
    {"list", no_argument, nullptr, kList},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};
// '-': the inputs come back in order (as 1), so that a negative number can be told from an
// option; ':': a missing value comes back as ':' and getopt_long prints nothing.
constexpr char kShortOptions[] = "-:f:t:lF:k:d:Sj:hV";

// The message for the long option `arg` ("--na" or "--na=value") that getopt_long refused:
// unknown, ambiguous (with the options it abbreviates) or given a value it does not take.
void report_long_option(const char* arg) {
  // The name ends at '=' or at the end of the argument; options that begin with that much of it
  // count as matches. "--l" matches local, lenient and list, so it is ambiguous, while "--local=x"
  // matches one and is refused for its value.
  const char* name = arg + 2;
  const std::size_t length = std::strcspn(name, "=");
  char matches[256] = "";
  std::size_t used = 0;
  int count = 0;
  for (const option* o = kLongOptions; o->name != nullptr; ++o) {
    if (std::strncmp(o->name, name, length) != 0) continue;
    ++count;
    // Even if each option matched, the names with their quotes and dashes would take 210 bytes, so
    // `matches` has room. Longer names or more options eat into what is left.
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
      // For a missing value, getopt_long leaves the option's value in optopt. Looking the name up
      // by it gives the full name even when an abbreviation was typed: "--dec" is reported as
      // "--decimals".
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

// Applies one result of getopt_long. Plain settings are overwritten when repeated, while inputs,
// files, deltas and fields accumulate. The texts stored are pointers or views into argv, not
// copies, so argv must outlive `options`.
int take_option(int code, Options* options) {
  switch (code) {
    case 1:
      options->inputs.push_back(optarg);
      return kSuccess;
    case 'f':
      // The last --from counts, a notation or a format.
      options->from = nullptr;
      options->from_format = nullptr;
      // A leading '+' chooses between a format and a notation. With both fields cleared above, at
      // most one of them is set afterwards, which converts() and check_combination build on.
      if (optarg[0] == '+') return resolve_format(optarg, true, &options->from_format);
      return resolve_notation(optarg, true, &options->from);
    case 't':
      options->to = nullptr;
      options->to_format = nullptr;
      if (optarg[0] == '+') return resolve_format(optarg, false, &options->to_format);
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
    case kFromZone:
      options->from_zone = optarg;
      return kSuccess;
    case kToZone:
      options->to_zone = optarg;
      return kSuccess;
    case kRepeated:
      return resolve_choice("--repeated", optarg, kRepeatedChoices, &options->repeated);
    case kSkipped:
      return resolve_choice("--skipped", optarg, kSkippedChoices, &options->skipped);
    case kDecimals:
      return resolve_count("--decimals", optarg, 9, &options->decimals);
    case kHeader:
      // A bare --header comes with a null optarg and means one line. "--header=0" is accepted and
      // equals leaving the option out.
      if (optarg == nullptr) {
        options->header_lines = 1;
        return kSuccess;
      }
      return resolve_count("--header", optarg, 1000000000, &options->header_lines);
    case 'F':
      options->files.push_back(optarg);
      return kSuccess;
    case 'k':
      return resolve_fields(optarg, &options->fields);
    case 'd':
      // Recorded separately so that check_combination can tell a delimiter that was asked for from
      // the '\0' that `field` starts with.
      options->delimiter_given = true;
      return resolve_delimiter(optarg, &options->field.delimiter);
    case kDelta:
      options->deltas.push_back(optarg);
      return kSuccess;
    case 'S':
      options->sed = true;
      return kSuccess;
    case 'j':
      return resolve_count("--jobs", optarg, 1024, &options->jobs, 1);
    case kList:
      options->list = true;
      return kSuccess;
    case 'h':
      options->help = true;
      return kSuccess;
    // parse_options filters out '?' and ':' before the call, so what remains here is 'V'. A new
    // option needs a case of its own above, or it would set `version`.
    default:  // 'V'
      options->version = true;
      return kSuccess;
  }
}

}  // namespace

int parse_options(int argc, char** argv, Options* options) {
  // Silences getopt_long's own messages, since report_refused_option words them; setting optind to
  // 1 starts the scan at the first argument.
  opterr = 0;
  optind = 1;
  // True while getopt_long is between arguments rather than inside a cluster such as -lt:
  // only then can the next argument be a negative number.
  bool at_argument = true;
  for (;;) {
    // This has to come before getopt_long, which would read "-5" as an unknown option. Advancing
    // optind by hand makes getopt_long go on after the number.
    if (at_argument && optind < argc && is_negative_number(argv[optind])) {
      options->inputs.push_back(argv[optind++]);
      continue;
    }
    const int before = optind;
    const int code = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr);
    if (code == -1) break;
    // getopt_long moves optind only when it finishes an argument. In "-lS -5" the call that
    // returns 'l' leaves it in place, the one that returns 'S' moves it, and "-5" is then taken as
    // an input.
    at_argument = optind != before;
    if (code == '?' || code == ':') return report_refused_option(code, argv);
    if (const int status = take_option(code, options); status != kSuccess) return status;
  }
  // After "--", every argument is an input.
  for (int i = optind; i < argc; ++i)
    options->inputs.push_back(argv[i]);
  return kSuccess;
}

// Runs after parse_options and reports the first conflict it meets. It looks at neither `help`,
// `version` nor `list`: a command line with nothing but --help would end in "no INPUT given", so
// such requests have to be served before this call.
int check_combination(Options* options) {
  if (!options->deltas.empty() &&
      (!options->inputs.empty() || !options->files.empty() || options->from != nullptr ||
       converts(*options) || options->from_format != nullptr || !options->fields.empty())) {
    usage_message("%s", "--delta takes no INPUTs and no --from or --to, --file or --field");
    return kUsage;
  }
  if (!options->files.empty() && !options->inputs.empty()) {
    usage_message("%s", "give INPUTs or --file FILE, not both");
    return kUsage;
  }
  // unique drops only neighbouring duplicates, so the sort must come first. "--field 3,1 --field
  // 1-2" arrives as 3, 1, 1, 2 and becomes 1, 2, 3, with field.number 1.
  std::sort(options->fields.begin(), options->fields.end());
  options->fields.erase(std::unique(options->fields.begin(), options->fields.end()),
                        options->fields.end());
  if (!options->fields.empty()) options->field.number = options->fields.front();
  if (options->header_lines > 0 && (!converts(*options) || !options->inputs.empty())) {
    usage_message("%s", "--header needs --to and standard input or --file");
    return kUsage;
  }
  if ((!options->files.empty() || options->field.number != 0) && options->deltas.empty() &&
      !converts(*options)) {
    usage_message("%s needs --to NOTATION", options->files.empty() ? "--field" : "--file");
    return kUsage;
  }
  if (options->sed) {
    const char* problem = nullptr;
    // The order of these tests matters: the last one dereferences `from`, which the first has
    // shown to be set. A --from format fails here too, because it leaves `from` null.
    if (options->from == nullptr || !converts(*options)) {
      problem = "--sed needs --from NOTATION (not a format) and --to";
    } else if (!options->fields.empty()) {
      problem = "--sed finds the values in the whole line; it takes no --field";
    } else if (!TokenFinder(*options->from).usable()) {
      problem = "--sed cannot find values that hold a blank (--from db)";
    }
    if (problem != nullptr) {
      usage_message("%s", problem);
      return kUsage;
    }
  }
  // Field numbers start at 1, so 0 still means that no --field was given. The test relies on
  // field.number having been filled in above.
  if (options->delimiter_given && options->field.number == 0) {
    usage_message("%s", "--delimiter needs --field");
    return kUsage;
  }
  if ((options->from_format != nullptr && options->to != nullptr && is_duration(*options->to)) ||
      (options->to_format != nullptr && options->from != nullptr && is_duration(*options->from))) {
    usage_message("%s", "a format string reads and writes instants, not durations");
    return kUsage;
  }
  // Two notations must both be durations or both be instants. A format leaves its notation pointer
  // null, so that pairing is covered by the check before this one.
  if (options->from != nullptr && options->to != nullptr &&
      is_duration(*options->from) != is_duration(*options->to)) {
    usage_message("--from %.*s reads %s; --to %.*s writes %s",
                  static_cast<int>(options->from->name().size()), options->from->name().data(),
                  is_duration(*options->from) ? "durations" : "instants",
                  static_cast<int>(options->to->name().size()), options->to->name().data(),
                  is_duration(*options->to) ? "durations" : "instants");
    return kUsage;
  }
  if (options->local) {
    const Notation* time_string = time_string_notation(false);
    const Notation* local_time_string = time_string_notation(true);
    // Notations are compared by address. The plain time string is swapped for its local form, and
    // the local form itself is accepted. Without a --from notation nothing is replaced, and
    // `local` alone carries the choice.
    if (options->from == time_string) {
      options->from = local_time_string;
    } else if (options->from != nullptr && options->from != local_time_string) {
      usage_message("--local reads time strings; it does not apply to --from %.*s",
                    static_cast<int>(options->from->name().size()), options->from->name().data());
      return kUsage;
    }
  }
  if (options->deltas.empty() && options->inputs.empty() && !converts(*options)) {
    usage_message("%s", "no INPUT given; give one, or --to NOTATION to convert standard input");
    return kUsage;
  }
  return kSuccess;
}

}  // namespace timeconv
