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
#include <unistd.h>

#include "converter.h"
#include "line_stream.h"
#include "messages.h"
#include "notations.h"
#include "options.h"
#include "time_format.h"

namespace timeconv {
namespace {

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
  (void)std::snprintf(out, size, "%s%s", n.form,
                      n.zone() == timepkg::zone_use::utc
                          ? ", UTC"
                          : (n.zone() == timepkg::zone_use::local ? ", local time" : ""));
}

// Every notation can be written.
const char* read_write_flags(const Notation& n) { return n.readable() ? "rw" : "w"; }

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
            "                       shape; needed for bare numbers (julian, unix, ...).\n"
            "                       Without it, a stream is read in the notation that the\n"
            "                       shape of its first value tells (said on standard\n"
            "                       error); a later value of another shape is an error\n"
            "  -t, --to=NOTATION    write only NOTATION\n"
            "  -t, --to='+FORMAT'   write the text of FORMAT, as date +FORMAT does\n"
            "  -f, --from='+FORMAT' read texts of FORMAT, the whole text, every field in\n"
            "                       its range; local time unless %z, %Z or %s is given\n"
            "  -F, --file=FILE      convert the lines of FILE (- for standard input); may be\n"
            "                       given more than once\n"
            "  -k, --field=LIST     convert field N of each line in place, keeping the rest\n"
            "                       of the line as it is; LIST is N, a range N-M or a list\n"
            "                       of both, as in -k 1,3-4\n"
            "  -S, --sed            convert every value of the --from notation found inside\n"
            "                       a line (a whole token: x495c0781 is no blackboard\n"
            "                       time), keeping every other byte\n"
            "  -j, --jobs=N         convert each regular FILE of --file in N threads (the\n"
            "                       same output as one thread); a pipe is read as a stream\n"
            "  -d, --delimiter=C    fields are separated by each C, not by runs of blanks\n"
            "                       (no quoting: a C inside quotes separates too)\n"
            "  -l, --local          read time strings as local time instead of UTC\n"
            "      --lenient        read time strings as the library's legacy readers do:\n"
            "                       hour 24, second 60 and day 366 of a common year carry\n"
            "                       (2005.123:24:00:00 is day 124), and a local time that a\n"
            "                       change skips reads with the offset before the change\n"
            "      --tz=ZONE        the local time zone of this run (instead of TZ)\n"
            "      --from-zone=ZONE the zone local inputs are read in (instead of --tz)\n"
            "      --to-zone=ZONE   the zone local outputs are written in (instead of --tz)\n"
            "      --repeated=WHICH a local time that a change repeats reads as its\n"
            "                       earliest (the default) or latest instant, or reject\n"
            "      --skipped=WHICH  a local time that a change skips is an error (reject,\n"
            "                       the default), or read with the offset before or after\n"
            "      --decimals=N     write julian, since1980, unix, mjd and jd with N (0-9)\n"
            "                       decimals, cut toward the past as date +%s and %N cut\n"
            "      --header[=N]     pass the first N lines (1) of each input through as\n"
            "                       they are\n"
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
    out.print("  %-13.*s %-2s  %s\n%*s", static_cast<int>(n->name().size()), n->name().data(),
              read_write_flags(*n), n->example, static_cast<int>(kFormColumn), "");
    print_wrapped(out, form, kFormColumn, kFormColumn);
  }
  out.print("%s",
            "\n"
            "A FORMAT's conversions, in the C locale: %Y %y %m %d %e %H %M %S %j %a %A %b\n"
            "%B %F %T %D %R %s %z %:z %Z %u %w %N (nanoseconds) %1N..%9N (that many\n"
            "decimals, cut) %t %%, and written only, %V %G (ISO 8601 week and year).\n"
            "\n"
            "Examples:\n"
            "  $ timeconv -f unix -t '+%a %d %b %Y %T.%3N %Z' 1115129109.25\n"
            "    Tue 03 May 2005 14:05:09.250 UTC\n"
            "  $ timeconv -f '+%d/%b/%Y:%T %z' -t iso8601 '03/May/2005:16:05:09 +0200'\n"
            "    2005-05-03T14:05:09Z\n"
            "  $ printf '0 x 1\\n' | timeconv -f unix -t bb -k 1,3\n"
            "    00000000 x 00000001\n"
            "  $ printf 'unix\\n0\\n' | timeconv --header -f unix -t bb\n"
            "    unix\n"
            "    00000000\n"
            "  $ timeconv --from-zone UTC --to-zone Asia/Tokyo -f tpipe -t tpipe \\\n"
            "      20050503140509\n"
            "    20050503230509\n"
            "  $ timeconv --tz Europe/Berlin --repeated=latest -f db -t iso8601 \\\n"
            "      '10/30/2005 02:30:00'\n"
            "    2005-10-30T01:30:00Z\n"
            "  $ timeconv --tz Europe/Berlin --skipped=after -f tpipe -t iso8601 \\\n"
            "      20050327023000\n"
            "    2005-03-27T00:30:00Z\n"
            "  $ timeconv --decimals 0 -f unix -t unix -- -0.25\n"
            "    -1\n"
            "  $ echo 'bb=495c077f x495c0781' | timeconv -S -f bb -t iso8601\n"
            "    bb=2008-12-31T23:59:59Z x495c0781\n"
            "  $ timeconv -f unixms -t iso8601 1715123123456\n"
            "    2024-05-07T23:05:23.456Z\n"
            "\n"
            "Exit status: 0 success, 1 an input that cannot be read or an output that\n"
            "cannot be written, 2 a usage error.\n");
}

void print_list(LineWriter& out) {
  constexpr std::size_t kFormColumn = 20;
  for (const Notation* n = notations_begin(); n != notations_end(); ++n) {
    char form[256];
    describe_form(*n, form, sizeof form);
    out.print("%-13.*s %-5s ", static_cast<int>(n->name().size()), n->name().data(),
              read_write_flags(*n));
    print_wrapped(out, form, kFormColumn, kFormColumn);
  }
}

// ---- explanation ----

// "time string (UTC)", "TPIPE stamp (local)"; with `zone`, the local zone named: that of
// the reading with `input`, else that of the writing ("TPIPE stamp (local, Europe/Berlin
// CEST)").
void full_label(const Run& run, const Notation& n, const Instant& instant, char* out,
                std::size_t size, bool zone, bool input) {
  if (n.zone() == timepkg::zone_use::none) {
    (void)std::snprintf(out, size, "%s", n.label);
  } else if (n.zone() == timepkg::zone_use::utc) {
    (void)std::snprintf(out, size, "%s (UTC)", n.label);
  } else if (!zone) {
    (void)std::snprintf(out, size, "%s (local)", n.label);
  } else {
    char name[96];
    run.describe_local_zone(instant, name, sizeof name, input);
    (void)std::snprintf(out, size, "%s (local, %s)", n.label, name);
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

// The rows in columns; a value (or reason) that would pass the 80th column is broken at
// its blanks, its lines continued under its first.
void print_rows(LineWriter& out, const Row* rows, std::size_t count) {
  std::size_t name_width = 0;
  std::size_t label_width = 0;
  for (std::size_t i = 0; i < count; ++i) {
    name_width = std::max(name_width, rows[i].notation->name().size());
    label_width = std::max(label_width, std::strlen(rows[i].label));
  }
  const std::size_t value_column = 2 + name_width + 1 + label_width + 2;
  for (std::size_t i = 0; i < count; ++i) {
    const Row& row = rows[i];
    out.print("  %-*.*s %-*s  ", static_cast<int>(name_width),
              static_cast<int>(row.notation->name().size()), row.notation->name().data(),
              static_cast<int>(label_width), row.label);
    char value[256];
    (void)std::snprintf(value, sizeof value, row.reason == nullptr ? "%s" : "(%s)",
                        row.reason == nullptr ? row.value.c_str() : row.reason);
    print_wrapped(out, value, value_column, value_column);
  }
}

constexpr std::size_t kMostRows = 64;

void print_explanation(LineWriter& out, const Run& run, std::string_view text,
                       const Notation* read_as, const Instant& instant,
                       const char* read_by = nullptr) {
  static Row rows[kMostRows];
  std::size_t count = 0;
  for (const Notation* n = notations_begin(); n != notations_end() && count < kMostRows; ++n) {
    if (is_duration(*n)) continue;
    Row& row = rows[count++];
    row.notation = n;
    full_label(run, *n, instant, row.label, sizeof row.label, false, false);
    const timepkg::result<timepkg::text> written = run.write(*n, instant);
    row.value = written.value_or(timepkg::text());
    row.reason = written ? nullptr : reason_of(written.error());
  }
  char heading[160] = "the current time";
  if (read_as != nullptr) full_label(run, *read_as, instant, heading, sizeof heading, true, true);
  if (read_by != nullptr) (void)std::snprintf(heading, sizeof heading, "%s", read_by);
  char zone[96];
  run.describe_local_zone(instant, zone, sizeof zone);
  out.print("%.*s as %s\n  local times in %s\n", static_cast<int>(text.size()), text.data(),
            heading, zone);
  print_rows(out, rows, count);
}

// A duration in every duration notation.
void print_duration(LineWriter& out, std::string_view text, const Notation& read_as,
                    long long seconds) {
  static Row rows[kMostRows];
  std::size_t count = 0;
  for (const Notation* n = notations_begin(); n != notations_end() && count < kMostRows; ++n) {
    if (!is_duration(*n)) continue;
    Row& row = rows[count++];
    row.notation = n;
    (void)std::snprintf(row.label, sizeof row.label, "%s", n->label);
    const timepkg::result<timepkg::text> written = write_duration(*n, seconds);
    row.value = written.value_or(timepkg::text());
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
int explain(LineWriter& out, const Run& run, std::string_view text, const Options& options,
            int* blocks) {
  Instant instant;
  if (options.from != nullptr && is_duration(*options.from)) {
    const char* reason = nullptr;
    if (explain_duration(out, text, *options.from, &reason, blocks)) return kSuccess;
    message("%s: '%s'", reason, Shown(text).c_str());
    return kUnreadable;
  }
  if (options.from_format != nullptr && !is_now(text)) {
    TimeFormat format(run);
    (void)format.compile(options.from_format, true);  // checked with the options
    if (const char* reason = format.read(text, &instant)) {
      message("%s: '%s'", reason, Shown(text).c_str());
      return kUnreadable;
    }
    if ((*blocks)++ > 0) out.line("");
    char heading[160];
    (void)std::snprintf(heading, sizeof heading, "the format +%s", options.from_format);
    print_explanation(out, run, text, nullptr, instant, heading);
    return kSuccess;
  }
  if (is_now(text) || options.from != nullptr) {
    const Notation* read_as = is_now(text) ? nullptr : options.from;
    if (const char* reason =
            read_as == nullptr ? read_now(&instant) : run.read(*read_as, text, &instant)) {
      message("%s: '%s'", reason, Shown(text).c_str());
      return kUnreadable;
    }
    if ((*blocks)++ > 0) out.line("");
    print_explanation(out, run, text, read_as, instant);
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
    if (const char* reason = run.read(*n, text, &instant)) {
      if (first_reason == nullptr) first_reason = reason;
      continue;
    }
    if ((*blocks)++ > 0) out.line("");
    print_explanation(out, run, text, n, instant);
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

int run_with(const Options& options, const Run& run, LineWriter& out) {
  if (!options.deltas.empty()) {
    int status = kSuccess;
    for (std::string_view delta : options.deltas) {
      status = std::max(status, explain_delta(out, trim_blanks(delta)));
    }
    return status;
  }
  if (converts(options)) return convert_inputs(options, run, out);
  int status = kSuccess;
  int blocks = 0;
  for (std::string_view input : options.inputs) {
    if (out.failed()) break;
    status = std::max(status, explain(out, run, trim_blanks(input), options, &blocks));
  }
  return status;
}

// Sets the zone that `option` names with `set`; a usage error when it names none.
int named_zone(const char* option, const char* zone_text, Run* run,
               void (Run::*set)(const timepkg::zone&, const char*)) {
  const timepkg::result<timepkg::zone> zone = timepkg::zone::named(zone_text);
  if (!zone) {
    const std::string_view reason = zone.error().message();
    usage_message(
        "unknown time zone '%s' for %s: %.*s (expected a zone such as Europe/Berlin, UTC or "
        "a TZ rule such as CET-1CEST,M3.5.0,M10.5.0/3)",
        Shown(zone_text).c_str(), option, static_cast<int>(reason.size()), reason.data());
    return kUsage;
  }
  (run->*set)(*zone, zone_text);
  return kSuccess;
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
int set_zone(const char* zone_text, Run* run) {
  if (zone_text != nullptr) return named_zone("--tz", zone_text, run, &Run::set_local_zone);

  const char* tz = std::getenv("TZ");
  if (tz == nullptr) {
    run->set_local_zone(timepkg::zone::current(), "system zone");
    return kSuccess;
  }
  // glibc reads an empty TZ (or ":" alone) as UTC, on purpose.
  if (tz[0] == '\0' || std::strcmp(tz, ":") == 0) {
    run->set_local_zone(timepkg::zone::utc(), "UTC");
    return kSuccess;
  }
  const timepkg::zone current = timepkg::zone::current();
  const timepkg::result<timepkg::zone> named = timepkg::zone::named(tz);
  if (!named && reads_as_utc(current)) {
    const std::string_view reason = named.error().message();
    message("TZ '%s' names no time zone; local times are UTC (%.*s)", Shown(tz).c_str(),
            static_cast<int>(reason.size()), reason.data());
    run->set_local_zone(current, "UTC");
    return kSuccess;
  }
  run->set_local_zone(current, tz);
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
  Run run;
  if (const int status = set_zone(options.zone, &run); status != kSuccess) return status;
  if (options.from_zone != nullptr) {
    if (const int status = named_zone("--from-zone", options.from_zone, &run, &Run::set_input_zone);
        status != kSuccess) {
      return status;
    }
  }
  if (options.to_zone != nullptr) {
    if (const int status = named_zone("--to-zone", options.to_zone, &run, &Run::set_output_zone);
        status != kSuccess) {
      return status;
    }
  }
  run.set_lenient(options.lenient);
  run.set_ambiguous_times(options.repeated.value_or(timepkg::read_options().repeated),
                          options.skipped.value_or(timepkg::read_options().skipped));
  run.set_decimals(options.decimals);
  return run_with(options, run, out);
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
