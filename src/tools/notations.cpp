// The notation table of timeconv over the library's C++ interface, and the recognition of
// an input's notation by its shape.
#include "notations.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace timeconv {
namespace {

using timepkg::notation;

// ---- recognition by shape ----

// Objects rather than functions, so that all_of inlines them: the shapes are asked for every
// line of a stream without --from.
constexpr auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
constexpr auto is_hex_digit = [](char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
};
constexpr auto is_alnum = [](char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
};

template <typename Predicate>
bool all_of(std::string_view text, Predicate predicate) {
  return std::all_of(text.begin(), text.end(), predicate);
}

// Four digits at the start of a text of at least four characters.
bool starts_with_four_digits(std::string_view text) {
  return is_digit(text[0]) && is_digit(text[1]) && is_digit(text[2]) && is_digit(text[3]);
}

bool looks_like_time_string(std::string_view text) {
  return text.size() >= 8 && starts_with_four_digits(text) && text[4] == '.' &&
         (text.size() == 8 || text[8] == ':');
}
bool starts_with_year_and(std::string_view text, char separator) {
  return text.size() > 5 && starts_with_four_digits(text) && text[4] == separator;
}
bool is_word_of_length(std::string_view text, std::size_t length) {
  return text.size() == length && is_digit(text[0]) && all_of(text, is_alnum);
}
bool looks_like_quad(std::string_view text) { return is_word_of_length(text, 17); }
bool looks_like_blackboard(std::string_view text) {
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return true;
  return text.size() == 8 && all_of(text, is_hex_digit);
}
bool looks_like_compact(std::string_view text) { return is_word_of_length(text, 13); }
bool looks_like_colon_form(std::string_view text) { return starts_with_year_and(text, ':'); }
bool looks_like_slash_date(std::string_view text) { return starts_with_year_and(text, '/'); }
bool looks_like_stamp(std::string_view text) { return is_word_of_length(text, 14); }
// Eight decimal digits are both a compact date and a blackboard time; eight characters
// with a letter beyond f can only be a mistyped date.
bool looks_like_compact_date(std::string_view text) {
  return is_word_of_length(text, 8) && (all_of(text, is_digit) || !all_of(text, is_hex_digit));
}
bool looks_like_vector(std::string_view text) {
  return !text.empty() && text.find(',') != std::string_view::npos &&
         (is_digit(text[0]) || text[0] == '-');
}
// YYYY-MM-DDT... or YYYY-MM-DD ...: an ISO 8601 time, in UTC when it ends in Z.
bool looks_like_iso8601(std::string_view text, bool utc) {
  return starts_with_year_and(text, '-') && text.size() > 10 &&
         (text[10] == 'T' || text[10] == ' ') && (text.back() == 'Z') == utc;
}
bool looks_like_iso8601_utc(std::string_view text) { return looks_like_iso8601(text, true); }
bool looks_like_iso8601_offset(std::string_view text) { return looks_like_iso8601(text, false); }
// YYYY-MM-DD alone: a date, the FITS form.
bool looks_like_fits_date(std::string_view text) {
  return text.size() == 10 && starts_with_year_and(text, '-') && text[7] == '-';
}
// MM/DD/YYYY HH:MM:SS.
bool looks_like_database(std::string_view text) {
  return text.size() == 19 && is_digit(text[0]) && text[2] == '/' && text[5] == '/' &&
         text[10] == ' ';
}
// D:HH:MM:SS (the days optionally negative) or HH:MM:SS: a delta time. (HH:MM:SS is also
// a VMS absolute time of today, read as one only with --from vms.)
bool looks_like_delta(std::string_view text) {
  const auto colons = std::count(text.begin(), text.end(), ':');
  return (colons == 2 || colons == 3) && (is_digit(text[0]) || text[0] == '-');
}
bool looks_like_integer(std::string_view text) {
  const std::size_t first = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  return text.size() > first && all_of(text.substr(first), is_digit);
}

bool looks_like_number(std::string_view text) {
  std::size_t digits = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (is_digit(c)) {
      ++digits;
    } else if (!(c == '.' || c == 'e' || c == 'E' ||
                 ((c == '+' || c == '-') &&
                  (i == 0 || text[i - 1] == 'e' || text[i - 1] == 'E')))) {
      return false;
    }
  }
  return digits > 0;
}

// ---- the table ----

// The notations in the order of the explanation, of --help and of --list.
constexpr Notation kNotations[] = {
    {notation::time_string, "time string", "YYYY.DDD:HH:MM:SS.sss, or cut after a field",
     "2005.123:14:05:09.250", looks_like_time_string},
    {notation::julian_seconds, "Julian seconds", "Julian Date x 86400", "211981889109.250",
     nullptr},
    {notation::seconds_since_1980, "seconds since 1980", "seconds since 1980-01-01 00:00:00 UTC",
     "799596309.250", nullptr},
    {notation::unix_seconds, "Unix seconds", "seconds since 1970-01-01 00:00:00 UTC",
     "1115129109.250", nullptr},
    {notation::unix_ms, "Unix milliseconds", "milliseconds since 1970, an integer", "1115129109250",
     nullptr},
    {notation::unix_us, "Unix microseconds", "microseconds since 1970, an integer",
     "1115129109250000", nullptr},
    {notation::unix_ns, "Unix nanoseconds", "nanoseconds since 1970, an integer",
     "1115129109250000000", nullptr},
    {notation::mjd, "Modified Julian Date", "Julian Date - 2400000.5", "53493.586912616", nullptr},
    {notation::julian_date, "Julian Date", "days since 1 January 4713 BC 12:00 UTC",
     "2453494.086912616", nullptr},
    {notation::compact, "compact string", "YYYYDDDHHMMSS, 13 digits, rounded to the second",
     "2005123140509", looks_like_compact},
    {notation::colon, "colon form", "YYYY:DDD:HH:MM:SS", "2005:123:14:05:09",
     looks_like_colon_form},
    {notation::yyyymmdd, "compact date", "YYYYMMDD, 8 digits", "20050503", looks_like_compact_date},
    {notation::slash_date, "slash date", "YYYY/MM/DD", "2005/05/03", looks_like_slash_date},
    {notation::weekday, "weekday", "weekday of the date", "Tuesday", nullptr},
    {notation::week, "week (Monday-Sunday)", "YYYY/MM/DD to YYYY/MM/DD", "2005/05/02 to 2005/05/08",
     nullptr},
    {notation::local_time_string, "time string", "YYYY.DDD:HH:MM:SS.sss", "2005.123:16:05:09.250",
     nullptr},
    {notation::tpipe, "TPIPE stamp", "YYYYMMDDHHMMSS, 14 digits", "20050503160509",
     looks_like_stamp},
    {notation::time_vector, "time vector", "year,month,day,hour,minute,second,0",
     "2005,5,3,16,5,9,0", looks_like_vector},
    {notation::fits_date, "FITS date", "YYYY-MM-DD, the new form", "2005-05-03",
     looks_like_fits_date},
    {notation::local_weekday, "weekday", "weekday of the local date", "Tuesday", nullptr},
    {notation::local_week, "week (Monday-Sunday)", "YYYY/MM/DD to YYYY/MM/DD",
     "2005/05/02 to 2005/05/08", nullptr},
    {notation::local_compact, "compact string", "YYYYDDDHHMMSS, cut to the second", "2005123160509",
     nullptr},
    {notation::database, "database form", "MM/DD/YYYY HH:MM:SS", "05/03/2005 16:05:09",
     looks_like_database},
    {notation::blackboard, "blackboard time", "8 hexadecimal digits of Unix seconds", "42778515",
     looks_like_blackboard},
    {notation::quadword, "VMS quadword", "100 ns ticks, 17 digits", "46218274592851730",
     looks_like_quad},
    {notation::vms_absolute, "VMS absolute time", "YYYY.DDD:HH:MM:SS (HH:MM:SS: today)",
     "2005.123:16:05:09", nullptr},
    {notation::iso8601, "ISO 8601", "YYYY-MM-DDTHH:MM:SS[.fff]Z", "2005-05-03T14:05:09.250Z",
     looks_like_iso8601_utc},
    {notation::iso8601_offset, "ISO 8601 with offset", "YYYY-MM-DDTHH:MM:SS[.fff]+HH:MM",
     "2005-05-03T16:05:09.250+02:00", looks_like_iso8601_offset},
    {notation::vms_delta, "VMS delta time",
     "a duration D:HH:MM:SS or HH:MM:SS (a sign: of the days)", "1:02:03:04", looks_like_delta},
    {notation::blackboard_delta, "blackboard delta text",
     "a duration days:HH:MM:SS, two digits a field", "1:02:03:04", nullptr},
    {notation::seconds, "seconds", "a duration in whole seconds", "93784", looks_like_integer},
};

// Each notation of the library has one row.
constexpr bool one_row_per_notation() {
  if (std::size(kNotations) != std::size(timepkg::all_notations)) return false;
  for (const notation n : timepkg::all_notations) {
    int rows = 0;
    for (const Notation& row : kNotations)
      rows += row.id == n ? 1 : 0;
    if (rows != 1 || static_cast<std::size_t>(n) >= std::size(kNotations)) return false;
  }
  return true;
}
static_assert(one_row_per_notation(), "every notation of the library has one row");

// The row of each notation, by the notation's value.
constexpr auto kRowOf = [] {
  std::array<const Notation*, std::size(kNotations)> rows{};
  for (const Notation& row : kNotations)
    rows[static_cast<std::size_t>(row.id)] = &row;
  return rows;
}();

// "a bare number needs --from julian, since1980, ..." with the numeric notations built in.
const char* bare_number_reason() {
  // Made once, by the first thread that asks (threads of --jobs may ask at once).
  static const std::array<char, 160> kReason = [] {
    std::array<char, 160> reason{};
    std::size_t used = static_cast<std::size_t>(
        std::snprintf(reason.data(), reason.size(), "a bare number needs --from"));
    const char* separator = " ";
    for (const Notation* n = notations_begin(); n != notations_end(); ++n) {
      if (!n->readable() || n->looks_like != nullptr || n->zone() != timepkg::zone_use::none ||
          is_duration(*n)) {
        continue;
      }
      const int written =
          std::snprintf(reason.data() + used, reason.size() - used, "%s%.*s", separator,
                        static_cast<int>(n->name().size()), n->name().data());
      if (written < 0 || static_cast<std::size_t>(written) >= reason.size() - used) break;
      used += static_cast<std::size_t>(written);
      separator = ", ";
    }
    return reason;
  }();
  return kReason.data();
}

}  // namespace

const Notation* notations_begin() { return kNotations; }
const Notation* notations_end() { return kNotations + sizeof kNotations / sizeof kNotations[0]; }

const Notation* find_notation(std::string_view name) noexcept {
  const timepkg::result<notation> n = timepkg::notation_named(name);
  return n ? kRowOf[static_cast<std::size_t>(*n)] : nullptr;
}

const Notation* time_string_notation(bool local) {
  return kRowOf[static_cast<std::size_t>(local ? notation::local_time_string
                                               : notation::time_string)];
}

bool is_duration(const Notation& n) { return timepkg::is_duration(n.id); }

// Time strings strictly or as the legacy readers read them; every other notation strictly;
// repeated and skipped local times as the options chose.
timepkg::read_options Run::reading(notation n) const {
  timepkg::read_options options = ambiguous_;
  if (lenient_ && (n == notation::time_string || n == notation::local_time_string)) {
    options.carries = true;
    if (!skipped_given_) options.skipped = timepkg::skipped_time::offset_before;
  }
  return options;
}

// Whether any option changes how a notation is read.
void Run::update_default_reading() {
  default_reading_ =
      !lenient_ && !skipped_given_ && ambiguous_.repeated == timepkg::read_options().repeated;
}

void Run::set_lenient(bool lenient) {
  lenient_ = lenient;
  update_default_reading();
}

void Run::set_ambiguous_times(timepkg::repeated_time repeated, timepkg::skipped_time skipped) {
  ambiguous_.repeated = repeated;
  ambiguous_.skipped = skipped;
  skipped_given_ = skipped != timepkg::read_options().skipped;
  update_default_reading();
}

const char* Run::read_with_options(const Notation& n, std::string_view text, Instant* out) const {
  const timepkg::result<timepkg::instant> t = timepkg::parse(n.id, text, zone_, reading(n.id));
  if (!t) return reason_of(t.error());
  *out = {*t, false};
  return nullptr;
}

const char* read_duration(const Notation& n, std::string_view text, long long* seconds) {
  const timepkg::result<std::chrono::seconds> d = timepkg::parse_duration(n.id, text);
  if (!d) return reason_of(d.error());
  *seconds = d->count();
  return nullptr;
}

timepkg::result<timepkg::text> write_duration(const Notation& n, long long seconds) {
  return timepkg::format_duration(n.id, std::chrono::seconds(seconds));
}

namespace {

// The notations of one kind (instants or durations) that have a shape, in table order:
// the candidates of every line of a stream without --from.
struct Shaped {
  const Notation* notations[std::size(kNotations)];
  int count;
};

const Shaped& shaped(bool durations) {
  static const auto kKinds = [] {
    std::array<Shaped, 2> kinds{};
    for (const Notation* n = notations_begin(); n != notations_end(); ++n) {
      Shaped& kind = kinds[is_duration(*n) ? 1 : 0];
      if (n->looks_like != nullptr) kind.notations[kind.count++] = n;
    }
    return kinds;
  }();
  return kKinds[durations ? 1 : 0];
}

// A year and a point open a time string, and no other instant's shape: the colon, slash
// and ISO forms want another separator after the year, the digit words and the blackboard
// time no point at all, the database form a slash at 2. Only a time vector, which wants a
// comma, could fit as well.
bool only_a_time_string_fits(std::string_view text) {
  return text.size() >= 5 && starts_with_four_digits(text) && text[4] == '.' &&
         text.find(',') == std::string_view::npos;
}

// The notations of one kind whose shape `text` fits; counts of seconds only with
// `bare_numbers`.
__attribute__((always_inline)) inline Recognition recognise_among(std::string_view text,
                                                                  bool durations, bool local,
                                                                  bool bare_numbers) {
  Recognition result{{nullptr, nullptr}, 0, nullptr, false};
  if (!durations && only_a_time_string_fits(text)) {
    // The year and the point are there: the rest of looks_like_time_string.
    if (text.size() == 8 || (text.size() > 8 && text[8] == ':'))
      result.candidates[result.count++] = time_string_notation(local);
    return result;
  }
  const Shaped& candidates = shaped(durations);
  for (int i = 0; i < candidates.count && result.count < 2; ++i) {
    const Notation* n = candidates.notations[i];
    if (n->id == notation::seconds && !bare_numbers) continue;
    if (n->looks_like(text)) {
      result.candidates[result.count++] =
          n->looks_like == looks_like_time_string ? time_string_notation(local) : n;
    }
  }
  return result;
}

}  // namespace

Recognition recognise(std::string_view text, bool local) {
  Recognition result = recognise_among(text, false, local, false);
  if (result.count == 0) {
    if (looks_like_number(text)) {
      result.needs_from = true;
      result.reason = bare_number_reason();
    } else {
      result.reason = "not a notation timeconv knows (see timeconv --list)";
    }
  }
  return result;
}

bool fits_shape(const Notation& n, std::string_view text) {
  if (&n == time_string_notation(true)) return looks_like_time_string(text);
  return n.looks_like != nullptr && n.looks_like(text);
}

Recognition recognise_duration(std::string_view text, bool bare_numbers) {
  Recognition result = recognise_among(text, true, false, bare_numbers);
  if (result.count == 0) {
    result.reason = "not a duration D:HH:MM:SS or a number of seconds (see timeconv --list)";
  }
  return result;
}

const char* read_now(Instant* out) {
  *out = {std::chrono::time_point_cast<timepkg::ticks>(std::chrono::system_clock::now()), true};
  return nullptr;
}

const char* read_vms_delta(std::string_view text, long long* seconds) {
  return read_duration(*find_notation("vmsdelta"), text, seconds);
}

const char* read_blackboard_delta(std::string_view text, long long* seconds) {
  return read_duration(*find_notation("bbdelta"), text, seconds);
}

void Run::set_local_zone(const timepkg::zone& zone, const char* zone_name) {
  set_input_zone(zone, zone_name);
  set_output_zone(zone, zone_name);
}

void Run::set_input_zone(const timepkg::zone& zone, const char* zone_name) {
  zone_ = zone;
  zone_name_ = zone_name;
}

void Run::set_output_zone(const timepkg::zone& zone, const char* zone_name) {
  to_zone_ = zone;
  to_zone_name_ = zone_name;
}

void Run::describe_local_zone(const Instant& instant, char* out, std::size_t size,
                              bool input) const {
  const timepkg::zone& zone = input ? zone_ : to_zone_;
  const char* name = input ? zone_name_ : to_zone_name_;
  const timepkg::result<timepkg::local_offset> offset = timepkg::offset_at(zone, instant.time);
  const char* abbreviation = offset ? offset->abbreviation : "";
  if (abbreviation[0] == '\0' || std::strcmp(name, abbreviation) == 0) {
    (void)std::snprintf(out, size, "%s", name);
  } else {
    (void)std::snprintf(out, size, "%s %s", name, abbreviation);
  }
}

}  // namespace timeconv
