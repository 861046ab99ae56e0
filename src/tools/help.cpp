// The texts of --help and --list: the tool's own words around the notation table.
#include "help.h"

#include <cstdio>

#include "notations.h"

namespace timeconv {
namespace {

// The limit print_wrapped breaks at, counted without the newline: text that starts at column 20
// has room for 60 characters. The literals of print_help do not pass through it; their lines are
// broken by hand.
constexpr std::size_t kHelpWidth = 80;
// The column of a notation's form in --help and --list.
constexpr std::size_t kFormColumn = 20;

// "YYYY.DDD:HH:MM:SS.sss, UTC": a notation's form and zone.
void describe_form(const Notation& n, char* out, std::size_t size) {
  (void)std::snprintf(out, size, "%s%s", n.form,
                      n.zone() == timepkg::zone_use::utc
                          ? ", UTC"
                          : (n.zone() == timepkg::zone_use::local ? ", local time" : ""));
}

// Every notation can be written.
const char* read_write_flags(const Notation& n) { return n.readable() ? "rw" : "w"; }

}  // namespace

// Takes one line at a time off the front of `text` until the rest fits, then writes the rest and a
// newline. The caller has already printed as far as `column`; only continued lines are padded
// here. Both `column` and `indent` must be at most kHelpWidth, since the room left is an unsigned
// difference. For example, 70 characters from column 20 with the last fitting blank at index 60
// give a line of 60 characters, and the 9 after the blank go on at `indent`.
void print_wrapped(LineWriter& out, std::string_view text, std::size_t column, std::size_t indent) {
  // A text that ends exactly at the width stays whole: 20 + 60 is 80, not more. Bytes are counted,
  // one to a column.
  while (column + text.size() > kHelpWidth) {
    // The search starts one past the last character that fits, because a blank there is dropped
    // and takes no column: from column 20 the blank may be at index 60, with characters 0 to 59
    // filling the line.
    std::size_t cut = text.rfind(' ', kHelpWidth - column);
    // With no blank in the room left, the line runs on to the first blank after it: a word longer
    // than the room is kept whole and passes the width.
    if (cut == std::string_view::npos || cut == 0) cut = text.find(' ');
    // A single word is left; the print after the loop writes it, however long it is.
    if (cut == std::string_view::npos) break;
    // The view has no NUL at `cut`, so the precision ends the piece. The empty string padded to
    // `indent` brings the next piece to its column.
    out.print("%.*s\n%*s", static_cast<int>(cut), text.data(), static_cast<int>(indent), "");
    // The blank goes too, or the next line would start with it. At least one character is removed
    // each time, so the loop ends.
    text.remove_prefix(cut + 1);
    column = indent;
  }
  // Reached for an empty text as well, so the line the caller began is always ended.
  out.print("%.*s\n", static_cast<int>(text.size()), text.data());
}

// The options and input shapes are literal text, so a change to them elsewhere has to be repeated
// here. The notations between the two literals are read from the table and follow it by
// themselves.
void print_help(LineWriter& out) {
  // The text is an argument of "%s" because it holds percent signs, as in %z, which print would
  // take for conversions of its own. As one call it must also fit in the writer's buffer, since
  // print cuts a longer text.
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
  for (const Notation* n = notations_begin(); n != notations_end(); ++n) {
    // Holds 255 characters and the NUL. snprintf cuts a longer form and still terminates it, so it
    // can be passed on as a string_view.
    char form[256];
    describe_form(*n, form, sizeof form);
    // 2 blanks, 13 for the name, 1 blank, 2 for the flags and 2 blanks make 20, so the example
    // starts at kFormColumn, and the padding after the newline puts the form right below it. A
    // name longer than 13 would shift its example but not its form.
    out.print("  %-13.*s %-2s  %s\n%*s", static_cast<int>(n->name().size()), n->name().data(),
              read_write_flags(*n), n->example, static_cast<int>(kFormColumn), "");
    // The first column given must be the one the print above stopped at, as print_wrapped cannot
    // see it; change both together.
    print_wrapped(out, form, kFormColumn, kFormColumn);
  }
  // Again an argument of "%s", as the conversions are to be shown and not carried out: the %% in
  // the list comes out as two signs.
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

// Walks the same table in the same order as print_help, but leaves out the examples and puts the
// form on the name's own line.
void print_list(LineWriter& out) {
  for (const Notation* n = notations_begin(); n != notations_end(); ++n) {
    char form[256];
    describe_form(*n, form, sizeof form);
    // 13 for the name, 1 blank, 5 for the flags and 1 blank make 20, which is kFormColumn. Names
    // must stay within 13 characters for the count passed to print_wrapped to hold.
    out.print("%-13.*s %-5s ", static_cast<int>(n->name().size()), n->name().data(),
              read_write_flags(*n));
    // Start and indent are the same, so a form too long for its line continues below its own
    // beginning.
    print_wrapped(out, form, kFormColumn, kFormColumn);
  }
}

}  // namespace timeconv
