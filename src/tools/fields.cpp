#include "fields.h"

namespace timeconv {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::size_t skip_blanks(std::string_view line, std::size_t i) {
  while (i < line.size() && is_blank(line[i]))
    ++i;
  return i;
}

}  // namespace

bool find_field(std::string_view line, const FieldSplit& split, std::size_t* begin,
                std::size_t* end) {
  std::size_t start = 0;
  std::size_t stop = 0;
  if (split.delimiter == '\0') {
    start = skip_blanks(line, 0);
    for (unsigned field = 1;; ++field) {
      if (start == line.size()) return false;
      stop = start;
      while (stop < line.size() && !is_blank(line[stop]))
        ++stop;
      if (field == split.number) break;
      start = skip_blanks(line, stop);
    }
  } else {
    for (unsigned field = 1;; ++field) {
      const std::size_t next = line.find(split.delimiter, start);
      stop = next == std::string_view::npos ? line.size() : next;
      if (field == split.number) break;
      if (next == std::string_view::npos) return false;
      start = next + 1;
    }
    start = skip_blanks(line, start);
    while (stop > start && is_blank(line[stop - 1]))
      --stop;
  }
  *begin = start;
  *end = stop;
  return true;
}

}  // namespace timeconv
