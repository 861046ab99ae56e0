#include "converter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "fields.h"
#include "jobs.h"
#include "messages.h"
#include "notations.h"
#include "time_format.h"
#include "tokens.h"

namespace timeconv {
namespace {

// The bytes that may be read at a text's characters: its whole buffer.
constexpr std::size_t kTextBuffer = timepkg::text::capacity + 1;

// Hands the text `written` to `use`; nullptr, or the reason it has none.
template <typename Use>
__attribute__((always_inline)) inline const char* use_text(
    const timepkg::result<timepkg::text>& written, Use&& use) {
  if (!written) return reason_of(written.error());
  use(written->view());
  return nullptr;
}

}  // namespace

void Converter::begin_stream(const char* name) {
  told_ = nullptr;
  stream_name_ = name;
}

void Converter::set_told(const Notation* n) {
  told_ = n;
  if (n != nullptr) {
    (void)std::snprintf(other_shape_, sizeof other_shape_,
                        "not the shape of %.*s, the notation of this input (give --from)",
                        static_cast<int>(n->name().size()), n->name().data());
  }
}

bool Converter::tells() const {
  return options_.from == nullptr && from_format_ == std::nullopt && !to_duration_;
}

unsigned long long Converter::convert_chunk(std::string_view text, const char* name) {
  Origin origin = {name, 0};
  while (!text.empty() && !out_.failed()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    ++origin.line;
    convert(line, origin);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return origin.line;
}

// The first value of a stream without --from whose shape fits one notation tells the
// stream's notation, said once on standard error; an 8-digit value (a compact date or a
// blackboard time) tells none.
const char* Converter::tell_stream(std::string_view text, const Origin& origin, Instant* instant) {
  const Recognition recognition = recognise(text, options_.local);
  if (recognition.count == 0) return recognition.reason;
  if (recognition.count > 1) {
    return "8 digits are a compact date or a blackboard time: give --from yyyymmdd or --from bb";
  }
  told_ = recognition.candidates[0];
  const bool standard_input =
      stream_name_[0] == '\0' || std::strcmp(stream_name_, "standard input") == 0;
  const std::string stream =
      standard_input ? "standard input" : "'" + std::string(Shown(stream_name_).c_str()) + "'";
  say(origin,
      "reading " + stream + " as " + std::string(told_->name()) + " (" + told_->label +
          ", told by the shape of line ",
      "); give --from to choose");
  set_told(told_);
  return run_.read(*told_, text, instant);
}

// Reads one value: "now", the --from notation, the notation told for the stream, or (an
// INPUT) the one notation its shape fits.
__attribute__((always_inline)) inline const char* Converter::read_value(std::string_view text,
                                                                        const Origin& origin,
                                                                        Instant* instant) {
  if (text.empty()) return "empty input";
  if (is_now(text)) return read_now(instant);
  if (options_.from != nullptr) return run_.read(*options_.from, text, instant);
  if (from_format_) return from_format_->read(text, instant);
  if (origin.name != nullptr) {
    if (told_ == nullptr) return tell_stream(text, origin, instant);
    if (told_ == time_string_by_shape(text, options_.local) || fits_shape(*told_, text)) {
      return run_.read(*told_, text, instant);
    }
    return other_shape_;
  }
  if (const Notation* n = time_string_by_shape(text, options_.local))
    return run_.read(*n, text, instant);
  const Recognition recognition = recognise(text, options_.local);
  if (recognition.count == 0) return recognition.reason;
  if (recognition.count > 1) {
    return "8 digits are a compact date or a blackboard time: give --from yyyymmdd or --from bb";
  }
  return run_.read(*recognition.candidates[0], text, instant);
}

// Reads one duration in the --from notation, or in the one its shape fits; nullptr with
// `*seconds` set, or the reason.
const char* Converter::read_duration_value(std::string_view text, long long* seconds) const {
  if (text.empty()) return "empty input";
  const Notation* from = options_.from;
  if (from == nullptr) {
    const Recognition recognition = recognise_duration(text, true);
    if (recognition.count == 0) return recognition.reason;
    from = recognition.candidates[0];
  }
  return read_duration(*from, text, seconds);
}

// Hands the text of the value in the --to notation to `use`; nullptr, or the reason there
// is none.
template <typename Use>
__attribute__((always_inline)) inline const char* Converter::convert_value(std::string_view text,
                                                                           const Origin& origin,
                                                                           Use&& use) {
  if (to_duration_) {
    long long seconds = 0;
    if (const char* reason = read_duration_value(text, &seconds)) return reason;
    return use_text(write_duration(*options_.to, seconds), use);
  }
  Instant instant;
  if (const char* reason = read_value(text, origin, &instant)) return reason;
  return use_text(run_.write(*options_.to, instant), use);
}

// Appends the value of `text` in the --to notation or format to `*out`; nullptr, or the
// reason there is none.
const char* Converter::produce(std::string_view text, const Origin& origin, std::string* out) {
  if (!to_format_) {
    return convert_value(text, origin, [out](std::string_view value) { out->append(value); });
  }
  Instant instant;
  if (const char* reason = read_value(text, origin, &instant)) return reason;
  return to_format_->write(instant, out);
}

void Converter::report(const Origin& origin, std::string_view text, const char* reason,
                       unsigned field) {
  status_ = kUnreadable;
  std::string after = ": ";
  if (field != 0) after += "field " + std::to_string(field) + ": ";
  after += reason;
  after += ": '";
  after += Shown(text).c_str();
  after += "'";
  if (origin.name == nullptr) {  // an INPUT: no line
    message("%s", after.c_str() + 2);
    return;
  }
  std::string before = origin.name[0] != '\0' ? std::string(Shown(origin.name).c_str()) + ": " : "";
  say(origin, before + "line ", after);
}

void Converter::say(const Origin& origin, const std::string& before, const std::string& after) {
  if (kept_ != nullptr) {
    kept_->push_back({before, origin.line, after, out_.written()});
    return;
  }
  message("%s%llu%s", before.c_str(), origin.line, after.c_str());
}

__attribute__((always_inline)) inline void Converter::convert(std::string_view line,
                                                              const Origin& origin) {
  // The '\r' of a CR LF line ending stays in the output of --field, as every byte but the
  // field's does.
  if (tokens_ != nullptr) {
    convert_tokens(line, origin);
    return;
  }
  std::string_view body = line;
  if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
  if (to_format_ && options_.fields.size() <= 1) {
    convert_formatted(line, body, origin);
    return;
  }
  if (options_.field.number == 0) {
    const std::string_view text = trim_blanks(body);
    const char* reason = convert_value(
        text, origin, [this](std::string_view value) __attribute__((always_inline)) {
          out_.line(value, kTextBuffer);
        });
    if (reason != nullptr) {
      out_.line(std::string_view());
      report(origin, text, reason);
    }
    return;
  }
  if (options_.fields.size() > 1) {
    convert_fields(line, body, origin);
    return;
  }
  std::size_t begin = 0;
  std::size_t end = 0;
  if (!field_of(line, body, origin, &begin, &end)) return;
  const std::string_view text = body.substr(begin, end - begin);
  const char* reason = convert_value(
      text, origin, [&](std::string_view value) __attribute__((always_inline)) {
        out_.spliced_line(line, begin, end, value, kTextBuffer);
      });
  if (reason != nullptr) {
    out_.line(line);
    report(origin, text, reason, options_.field.number);
  }
}

// The bytes [*begin, *end) of the field of --field in `body`; false, with the line written
// as it was and reported, for a line without it or with an empty one.
bool Converter::field_of(std::string_view line, std::string_view body, const Origin& origin,
                         std::size_t* begin, std::size_t* end) {
  const bool found = find_field(body, options_.field, begin, end);
  if (found && *end > *begin) return true;
  out_.line(line);
  report(origin, found ? std::string_view() : body, found ? "empty field" : "no such field",
         options_.field.number);
  return false;
}

// Several fields: each is converted, and the line is written with all of them replaced, or
// left as it was when one of them cannot be (each such field reported).
void Converter::convert_fields(std::string_view line, std::string_view body, const Origin& origin) {
  bounds_.clear();
  bool all_read = true;
  for (std::size_t i = 0; i < options_.fields.size(); ++i) {
    const unsigned field = options_.fields[i];
    std::size_t begin = 0;
    std::size_t end = 0;
    if (!find_field(body, FieldSplit{field, options_.field.delimiter}, &begin, &end)) {
      report(origin, body, "no such field", field);
      all_read = false;
      break;  // nor any later one
    }
    const std::string_view text = body.substr(begin, end - begin);
    values_[i].clear();
    const char* reason = text.empty() ? "empty field" : produce(text, origin, &values_[i]);
    if (reason != nullptr) {
      report(origin, text, reason, field);
      all_read = false;
      continue;
    }
    bounds_.push_back(begin);
    bounds_.push_back(end);
  }
  if (!all_read) {
    out_.line(line);
    return;
  }
  std::size_t at = 0;
  for (std::size_t i = 0; i < options_.fields.size(); ++i) {
    out_.append(line.substr(at, bounds_[2 * i] - at));
    out_.append(values_[i]);
    at = bounds_[2 * i + 1];
  }
  out_.line(line.substr(at));
}

// A whole line or one field written in the --to format.
void Converter::convert_formatted(std::string_view line, std::string_view body,
                                  const Origin& origin) {
  value_.clear();
  if (options_.field.number == 0) {  // written where the output is buffered
    const std::string_view text = trim_blanks(body);
    Instant instant;
    const char* reason = read_value(text, origin, &instant);
    char* at = out_.reserve(to_format_->longest() + 1);
    std::size_t size = 0;
    if (reason == nullptr) reason = to_format_->write(instant, at, &size);
    if (reason != nullptr) {
      size = 0;
      report(origin, text, reason);
      at = out_.reserve(1);  // a message may have flushed the output
    }
    at[size] = '\n';
    out_.commit(size + 1);
    return;
  }
  std::size_t begin = 0;
  std::size_t end = 0;
  if (!field_of(line, body, origin, &begin, &end)) return;
  const std::string_view text = body.substr(begin, end - begin);
  if (const char* reason = produce(text, origin, &value_)) {
    out_.line(line);
    report(origin, text, reason, options_.field.number);
    return;
  }
  out_.append(line.substr(0, begin));
  out_.append(value_);
  out_.line(line.substr(end));
}

// Every token of the --from notation's shape that reads in it is replaced by its text in
// the --to notation; every other byte is kept. A token that does not read is text like any
// other; one that reads but has no text in the --to notation is kept and reported.
void Converter::convert_tokens(std::string_view line, const Origin& origin) {
  std::size_t at = 0;  // the bytes before it are written
  std::size_t begin = 0;
  std::size_t end = 0;
  // The bytes [from, to) of the line (within it: no check).
  const auto bytes = [line](std::size_t from, std::size_t to) {
    return std::string_view(line.data() + from, to - from);
  };
  for (std::size_t from = 0; tokens_->next(line, from, &begin, &end); from = end) {
    const std::string_view token = bytes(begin, end);
    if (!tokens_->may_be_value(token)) continue;
    if (!to_duration_ && !to_format_) {  // the common case: an instant in a notation
      Instant instant;
      if (run_.read(*options_.from, token, &instant) != nullptr) continue;
      const timepkg::result<timepkg::text> value = run_.write(*options_.to, instant);
      if (!value) {
        report(origin, token, reason_of(value.error()));
        continue;
      }
      out_.append(bytes(at, begin));
      out_.append(value->view(), kTextBuffer);
      at = end;
      continue;
    }
    const char* reason = nullptr;
    timepkg::result<timepkg::text> value = timepkg::text();
    if (to_duration_) {
      long long seconds = 0;
      if (read_duration(*options_.from, token, &seconds) != nullptr) continue;
      value = write_duration(*options_.to, seconds);
    } else {  // an instant in a format
      Instant instant;
      if (run_.read(*options_.from, token, &instant) != nullptr) continue;
      value_.clear();
      reason = to_format_->write(instant, &value_);
    }
    if (reason == nullptr && !value) reason = reason_of(value.error());
    if (reason != nullptr) {
      report(origin, token, reason);
      continue;
    }
    out_.append(bytes(at, begin));
    out_.append(to_duration_ ? value->view() : std::string_view(value_));
    at = end;
  }
  out_.line(bytes(at, line.size()));
}

namespace {

// Converts the lines of `fd` until its end, a read error or a failed write.
int convert_lines(Converter& converter, LineWriter& out, int fd, const char* name,
                  unsigned long long header_lines) {
  LineReader reader(fd, &out);
  Origin origin = {name, 0};
  std::string_view line;
  converter.begin_stream(name);
  // The header lines, passed through as they are.
  for (unsigned long long left = header_lines; left > 0 && !out.failed() && reader.next(&line);
       --left) {
    ++origin.line;
    out.line(line);
  }
  while (!out.failed() && reader.next(&line)) {
    ++origin.line;
    converter.convert(line, origin);
  }
  return reader.error() == 0 ? kSuccess : cannot_read(name, reader.error());
}

}  // namespace

int cannot_read(const char* name, int error) {
  if (name[0] == '\0') {
    message("cannot read the input: %s", std::strerror(error));
  } else {
    message("cannot read '%s': %s", Shown(name).c_str(), std::strerror(error));
  }
  return kUnreadable;
}

int convert_inputs(const Options& options, const Run& run, LineWriter& out) {
  Converter converter(options, run, out);
  int status = kSuccess;
  if (!options.inputs.empty()) {
    for (std::string_view input : options.inputs) {
      if (out.failed()) break;
      converter.convert(input, Origin{nullptr, 0});
    }
  } else if (options.files.empty()) {
    status = convert_lines(converter, out, STDIN_FILENO, "", options.header_lines);
  } else {
    for (const char* file : options.files) {
      if (out.failed()) break;
      if (std::strcmp(file, "-") == 0) {
        status = std::max(status, convert_lines(converter, out, STDIN_FILENO, "standard input",
                                                options.header_lines));
        continue;
      }
      const int fd = open(file, O_RDONLY | O_CLOEXEC);
      if (fd < 0) {
        message("cannot open '%s': %s", Shown(file).c_str(), std::strerror(errno));
        status = kUnreadable;
        continue;
      }
      const int in_jobs = options.jobs > 1 ? convert_file_in_jobs(options, run, out, fd, file) : -1;
      status = std::max(
          status,
          in_jobs >= 0 ? in_jobs : convert_lines(converter, out, fd, file, options.header_lines));
      (void)close(fd);
    }
  }
  return std::max(status, converter.status());
}

}  // namespace timeconv
