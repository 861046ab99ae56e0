// The conversion of INPUTs and of lines (standard input or files) to the --to notation:
// whole lines, fields of each line in place, or the tokens of a notation inside them.
#ifndef TIMECONV_CONVERTER_H
#define TIMECONV_CONVERTER_H

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "line_stream.h"
#include "notations.h"
#include "options.h"
#include "time_format.h"
#include "tokens.h"

namespace timeconv {

// Where a converted line comes from, for its messages: an argument (no name), a numbered
// line of standard input (an empty name) or of a named file.
struct Origin {
  const char* name;
  unsigned long long line;
};

// Converts INPUTs and lines to the --to notation: whole lines, or fields of each in place.
// Every input gives one output line, in order.
class Converter {
 public:
  Converter(const Options& options, const Run& run, LineWriter& out)
      : options_(options),
        run_(run),
        out_(out),
        to_duration_(options.to != nullptr && is_duration(*options.to)),
        values_(options.fields.size()),
        tokens_(options.sed ? std::make_unique<TokenFinder>(*options.from) : nullptr) {
    // Checked when the options were read.
    if (options.to_format != nullptr) {
      (void)to_format_.emplace(run_).compile(options.to_format, false);
    }
    if (options.from_format != nullptr) {
      (void)from_format_.emplace(run_).compile(options.from_format, true);
    }
  }

  // A stream (standard input or a file) starts: without --from, its notation is told again
  // by the shape of its first value.
  void begin_stream(const char* name);
  void convert(std::string_view line, const Origin& origin);
  int status() const { return status_; }

  // A message kept rather than said: its text before and after its line number, which
  // counts from the chunk's first line, and the bytes written before it.
  struct Kept {
    std::string before;
    unsigned long long line;
    std::string after;
    std::size_t output_at;
  };
  // Messages of lines kept in `*kept` from now on (nullptr: said at once).
  void keep_messages(std::vector<Kept>* kept) { kept_ = kept; }
  // Converts every line of `text` (lines ending in '\n', the last one perhaps not) of the
  // stream `name`, counting lines from 1; returns the number of lines.
  unsigned long long convert_chunk(std::string_view text, const char* name);
  // Whether the stream's notation has to be told by the shape of a value (no --from),
  // the one told so far, and the stream's notation told elsewhere (silently).
  bool tells() const;
  const Notation* told() const { return told_; }
  void set_told(const Notation* n);

 private:
  const char* read_value(std::string_view text, const Origin& origin, Instant* instant);
  const char* tell_stream(std::string_view text, const Origin& origin, Instant* instant);
  template <typename Use>
  const char* convert_value(std::string_view text, const Origin& origin, Use&& use);
  const char* read_duration_value(std::string_view text, long long* seconds) const;
  void convert_fields(std::string_view line, std::string_view body, const Origin& origin);
  bool field_of(std::string_view line, std::string_view body, const Origin& origin,
                std::size_t* begin, std::size_t* end);
  void convert_tokens(std::string_view line, const Origin& origin);
  void convert_formatted(std::string_view line, std::string_view body, const Origin& origin);
  const char* produce(std::string_view text, const Origin& origin, std::string* out);
  void report(const Origin& origin, std::string_view text, const char* reason, unsigned field = 0);
  // Says or keeps a message about line `line` of `origin`: `before`, the number, `after`.
  void say(const Origin& origin, const std::string& before, const std::string& after);

  const Options& options_;
  // The run's settings, copied beside the converter's other state: every line reads them
  // without a pointer to follow. The formats refer to this copy.
  const Run run_;
  LineWriter& out_;
  const bool to_duration_;  // asked for every line: kept
  int status_ = kSuccess;
  // Without --from: the notation of the stream being read, told by its first value's shape
  // (nullptr until a value has told it), and the name of the stream in messages.
  const Notation* told_ = nullptr;
  const char* stream_name_ = "";
  char other_shape_[160] = "";             // the reason for a value of another shape
  std::optional<TimeFormat> to_format_;    // --to '+FORMAT'
  std::optional<TimeFormat> from_format_;  // --from '+FORMAT'
  // The converted fields of a line, kept until the line is written.
  std::vector<std::string> values_;
  std::string value_;  // a value written in a format
  std::vector<std::size_t> bounds_;
  std::unique_ptr<TokenFinder> tokens_;  // --sed: the values of the --from notation
  std::vector<Kept>* kept_ = nullptr;
};

// Says that the input `name` (standard input if empty) cannot be read, for the errno
// `error`; returns kUnreadable.
int cannot_read(const char* name, int error);

// Converts the INPUTs of `options`, or else its files (standard input without any), one
// output line per input line, in order. Returns the exit status.
int convert_inputs(const Options& options, const Run& run, LineWriter& out);

}  // namespace timeconv

#endif  // TIMECONV_CONVERTER_H
