#include "tokens.h"

namespace timeconv {
namespace {

bool is_alnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_number_notation(const Notation& n) {
  return n.zone() == timepkg::zone_use::none && n.looks_like == nullptr;
}

}  // namespace

TokenFinder::TokenFinder(const Notation& n) : notation_(n) {
  // What tells a token that cannot be a value: the notation's shape, or a number's start.
  if (is_duration(n)) {
    check_ = Check::kAny;
  } else if (n.looks_like != nullptr || &n == time_string_notation(true)) {
    check_ = Check::kShape;
  } else if (n.zone() == timepkg::zone_use::none) {
    check_ = Check::kNumber;
  }
  for (int c = 0; c < 256; ++c)
    continues_[c] = is_alnum(static_cast<unsigned char>(c)) || c == '_';
  // The punctuation of the notation's texts, taken from its example and its form.
  for (const char* text : {n.example, n.form}) {
    if (text == nullptr) continue;
    for (const char* p = text; *p != '\0'; ++p) {
      const auto c = static_cast<unsigned char>(*p);
      if (text == n.example && c == ' ') usable_ = false;
      if (text == n.example && !is_alnum(c) && c != ' ') continues_[c] = true;
    }
  }
  // Signs: of negative numbers, and of offsets west of UTC.
  if (is_number_notation(n) || n.id == timepkg::notation::quadword || is_duration(n)) {
    continues_[static_cast<unsigned char>('-')] = true;
  }
  if (n.id == timepkg::notation::iso8601 || n.id == timepkg::notation::iso8601_offset) {
    continues_[static_cast<unsigned char>('-')] = true;
    continues_[static_cast<unsigned char>('+')] = true;
  }
  for (int c = 0; c < 256; ++c) {
    // A token cut from a run starts with a letter, a digit or a sign: a number's, with a
    // digit or a sign.
    const bool number_start = (c >= '0' && c <= '9') || c == '-';
    may_start_[c] = continues_[c] && (check_ != Check::kNumber || number_start);
  }
}

bool TokenFinder::next(std::string_view line, std::size_t from, std::size_t* begin,
                       std::size_t* end) const {
  const auto continues = [this](char c) { return continues_[static_cast<unsigned char>(c)]; };
  // As 0 or 1, so that four of them are told by one test, without a branch each.
  const auto may_start = [this, line](std::size_t at) {
    return static_cast<unsigned>(may_start_[static_cast<unsigned char>(line[at])]);
  };
  const auto continues_at = [this, line](std::size_t at) {
    return static_cast<unsigned>(continues_[static_cast<unsigned char>(line[at])]);
  };
  std::size_t i = from;
  for (;;) {
    // Four bytes a test, then one.
    while (i + 4 <= line.size() &&
           (may_start(i) | may_start(i + 1) | may_start(i + 2) | may_start(i + 3)) == 0) {
      i += 4;
    }
    while (i < line.size() && may_start(i) == 0)
      ++i;
    if (i == line.size()) return false;
    // The run of continuing characters around it.
    std::size_t start = i;
    while (start > from && continues(line[start - 1]))
      --start;
    while (i + 4 <= line.size() && (continues_at(i) & continues_at(i + 1) & continues_at(i + 2) &
                                    continues_at(i + 3)) != 0) {
      i += 4;
    }
    while (i < line.size() && continues(line[i]))
      ++i;
    std::size_t stop = i;
    // Punctuation at the ends, but a sign before a digit.
    while (start < stop && !is_alnum(static_cast<unsigned char>(line[start])) &&
           !(line[start] == '-' && start + 1 < stop &&
             is_alnum(static_cast<unsigned char>(line[start + 1])))) {
      ++start;
    }
    while (stop > start && !is_alnum(static_cast<unsigned char>(line[stop - 1])))
      --stop;
    if (start < stop) {
      *begin = start;
      *end = stop;
      return true;
    }
  }
}

}  // namespace timeconv
