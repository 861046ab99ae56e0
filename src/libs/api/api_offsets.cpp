// The offsets of the readers' errors, found after the reader refused a text: the layouts'
// fields by position, the numbers by their characters.
#include "api/api_offsets.h"

#include <cstddef>

#include "api/api_notations.h"

namespace timepkg::api::offsets {
namespace {

constexpr error kCarriageReturn = malformed("unexpected carriage return");

// The fields of a notation's text (see notations::Info::fields); empty for the notations
// without a fixed layout.
std::string_view layout_of(notation n, std::string_view text) {
  if (n == notation::vms_absolute && text.size() > 2 && text[2] == ':') return "hh:mm:ss";
  return notations::info(n).fields;
}

constexpr bool is_hex_digit(char c) {
  return digits::is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

constexpr bool is_field(char c) {
  return c == 'Y' || c == 'M' || c == 'D' || c == 'J' || c == 'h' || c == 'm' || c == 's' ||
         c == 'f';
}

// The first character of `text` that does not fit `layout` (its length when the text is
// a beginning of it).
std::size_t first_misfit(std::string_view text, std::string_view layout) {
  std::size_t i = 0;
  while (i < text.size() && i < layout.size() &&
         (is_field(layout[i]) ? digits::is_digit(text[i]) : text[i] == layout[i])) {
    ++i;
  }
  return i;
}

// The first character that cannot continue a number of the notation: a sign, digits, a
// point and digits (decimal), "0x" and 8 hexadecimal digits (blackboard).
std::size_t first_misfit_of_number(notation n, std::string_view text) {
  std::size_t i = 0;
  if (n == notation::blackboard) {
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) i = 2;
    const std::size_t first = i;
    while (i < text.size() && i - first < 8 && is_hex_digit(text[i]))
      ++i;
    return i;
  }
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && digits::is_digit(text[i]))
    ++i;
  if (n != notation::quadword && i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && digits::is_digit(text[i]))
      ++i;
  }
  return i;
}

// The field a range error names, by the first word of its message.
char field_of(std::string_view message) {
  constexpr struct {
    std::string_view start;
    char field;
  } kFields[] = {{"month", 'M'}, {"day of the month", 'D'}, {"day of the year", 'J'},
                 {"hour", 'h'},  {"minute", 'm'},           {"second", 's'},
                 {"year", 'Y'}};
  for (const auto& f : kFields) {
    if (message.substr(0, f.start.size()) == f.start) return f.field;
  }
  return '\0';
}

}  // namespace

error located(notation n, std::string_view text, const error& e, std::uint32_t reader_at) noexcept {
  std::size_t at = 0;
  const std::string_view layout = layout_of(n, text);
  if (reader_at != 0) {
    at = reader_at - 1;
  } else if (e.code() == errc::malformed) {
    at = layout.empty() ? first_misfit_of_number(n, text) : first_misfit(text, layout);
  } else if (e.code() == errc::field_out_of_range) {
    const std::size_t field = layout.find(field_of(e.message()));
    at = field == std::string_view::npos ? 0 : field;
  }
  if (e.code() == errc::malformed && at < text.size() && text[at] == '\r') {
    return error(kCarriageReturn.code(), kCarriageReturn.message().data(), at);
  }
  return error(e.code(), e.message().data(), at);
}

}  // namespace timepkg::api::offsets
