#include "explain.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>

#include "help.h"
#include "messages.h"
#include "time_format.h"

namespace timeconv {
namespace {

// Says on standard error why `text` has no explanation; the status of an input that
// cannot be read.
int report_unreadable(std::string_view text, const char* reason) {
  message("%s: '%s'", reason, Shown(text).c_str());
  return kUnreadable;
}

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

// One row a notation at most.
constexpr std::size_t kMostRows = std::size(timepkg::all_notations);

// A row's value: the text written, or the reason there is none.
void set_value(Row* row, const timepkg::result<timepkg::text>& written) {
  row->value = written.value_or(timepkg::text());
  row->reason = written ? nullptr : reason_of(written.error());
}

void print_explanation(LineWriter& out, const Run& run, std::string_view text,
                       const Notation* read_as, const Instant& instant,
                       const char* read_by = nullptr) {
  static Row rows[kMostRows];
  std::size_t count = 0;
  for (const Notation* n = notations_begin(); n != notations_end(); ++n) {
    if (is_duration(*n)) continue;
    Row& row = rows[count++];
    row.notation = n;
    full_label(run, *n, instant, row.label, sizeof row.label, false, false);
    set_value(&row, run.write(*n, instant));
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
  for (const Notation* n = notations_begin(); n != notations_end(); ++n) {
    if (!is_duration(*n)) continue;
    Row& row = rows[count++];
    row.notation = n;
    (void)std::snprintf(row.label, sizeof row.label, "%s", n->label);
    set_value(&row, write_duration(*n, seconds));
  }
  out.print("%.*s as %s\n", static_cast<int>(text.size()), text.data(), read_as.label);
  print_rows(out, rows, count);
}

// Explains `text` as the duration notation `n`; nullptr, or the reason it is none.
const char* explain_duration(LineWriter& out, std::string_view text, const Notation& n,
                             int* blocks) {
  long long seconds = 0;
  if (const char* reason = read_duration(n, text, &seconds)) return reason;
  if ((*blocks)++ > 0) out.line("");
  print_duration(out, text, n, seconds);
  return nullptr;
}

// Explains one input; `*blocks` counts the explanations printed so far, which are
// separated by blank lines.
int explain(LineWriter& out, const Run& run, std::string_view text, const Options& options,
            int* blocks) {
  Instant instant;
  if (options.from != nullptr && is_duration(*options.from)) {
    const char* reason = explain_duration(out, text, *options.from, blocks);
    return reason == nullptr ? kSuccess : report_unreadable(text, reason);
  }
  if (options.from_format != nullptr && !is_now(text)) {
    TimeFormat format(run);
    (void)format.compile(options.from_format, true);  // checked with the options
    if (const char* reason = format.read(text, &instant)) return report_unreadable(text, reason);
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
      return report_unreadable(text, reason);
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
    const int status = report_unreadable(text, recognition.reason);
    return recognition.needs_from ? kUsage : status;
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
    const char* reason = explain_duration(out, text, *as_duration.candidates[0], blocks);
    printed = printed || reason == nullptr;
    if (first_reason == nullptr) first_reason = reason;
  }
  return printed ? kSuccess : report_unreadable(text, first_reason);
}

int explain_delta(LineWriter& out, std::string_view text) {
  long long vms_seconds = 0, blackboard_seconds = 0;
  const char* vms_reason = read_vms_delta(text, &vms_seconds);
  const char* blackboard_reason = read_blackboard_delta(text, &blackboard_seconds);
  if (vms_reason != nullptr && blackboard_reason != nullptr) {
    return report_unreadable(text, vms_reason);
  }
  out.print("%.*s as a delta time\n", static_cast<int>(text.size()), text.data());
  if (vms_reason == nullptr) out.print("  VMS delta time         %lld seconds\n", vms_seconds);
  if (blackboard_reason == nullptr) {
    out.print("  blackboard delta text  %lld seconds\n", blackboard_seconds);
  }
  return kSuccess;
}

}  // namespace

int explain_inputs(const Options& options, const Run& run, LineWriter& out) {
  int status = kSuccess;
  int blocks = 0;
  for (std::string_view input : options.inputs) {
    if (out.failed()) break;
    status = std::max(status, explain(out, run, trim_blanks(input), options, &blocks));
  }
  return status;
}

int explain_deltas(const Options& options, LineWriter& out) {
  int status = kSuccess;
  for (std::string_view delta : options.deltas) {
    status = std::max(status, explain_delta(out, trim_blanks(delta)));
  }
  return status;
}

}  // namespace timeconv
