// The command line of timeconv as the options set it, shared by the parts of the tool.
#ifndef TIMECONV_OPTIONS_H
#define TIMECONV_OPTIONS_H

#include <optional>
#include <string_view>
#include <vector>

#include "fields.h"
#include "notations.h"

namespace timeconv {

// Exit statuses.
constexpr int kSuccess = 0;
constexpr int kUnreadable = 1;
constexpr int kUsage = 2;

struct Options {
  const Notation* from = nullptr;
  const Notation* to = nullptr;
  const char* from_format = nullptr;  // --from '+FORMAT': the text after the '+'
  const char* to_format = nullptr;    // --to '+FORMAT'
  bool local = false;
  bool lenient = false;             // time strings read as the library reads them, carries included
  const char* zone = nullptr;       // --tz: both zones
  const char* from_zone = nullptr;  // --from-zone: the zone local forms are read in
  const char* to_zone = nullptr;    // --to-zone: the zone local forms are written in
  bool help = false;
  bool version = false;
  bool list = false;
  FieldSplit field = {0, '\0'};  // number 0: whole lines; else the first of `fields`
  std::vector<unsigned> fields;  // --field: the fields converted, ascending, each once
  bool delimiter_given = false;
  unsigned jobs = 1;  // --jobs: threads converting a regular file
  bool sed = false;   // --sed: every value of the --from notation inside a line converted
  unsigned long long header_lines = 0;             // --header: lines of each input passed through
  std::optional<timepkg::repeated_time> repeated;  // --repeated, when given
  std::optional<timepkg::skipped_time> skipped;    // --skipped, when given
  int decimals = -1;  // --decimals: of the number notations (-1: the notation's own)
  std::vector<std::string_view> inputs;
  std::vector<const char*> files;
  std::vector<std::string_view> deltas;
};

// Whether the run converts (--to NOTATION or --to '+FORMAT') rather than explains.
inline bool converts(const Options& options) {
  return options.to != nullptr || options.to_format != nullptr;
}

// Reads the command line into `options` (GNU conventions: getopt_long, abbreviations,
// bundles, negative numbers taken as INPUTs). Returns kSuccess or kUsage (said on
// standard error).
int parse_options(int argc, char** argv, Options* options);
// Refuses the options that do not go together, and completes the others (the fields in
// order, --local's time string notation). Returns kSuccess or kUsage.
int check_combination(Options* options);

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

}  // namespace timeconv

#endif  // TIMECONV_OPTIONS_H
