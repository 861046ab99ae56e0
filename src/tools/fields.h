// The field of a line that --field converts in place.
#ifndef TIMECONV_FIELDS_H
#define TIMECONV_FIELDS_H

#include <cstddef>
#include <string_view>

namespace timeconv {

// How the fields of a line are separated: by each occurrence of `delimiter`, or, when it is
// '\0', by runs of blanks (spaces and tabs), blanks before the first field starting none.
// There are no quotes: a delimiter inside quotes separates fields too.
struct FieldSplit {
  unsigned number;  // the field wanted, from 1
  char delimiter;
};

// The bytes [begin, end) of the wanted field of `line`, without the blanks around its
// value, or false when the line has fewer fields.
bool find_field(std::string_view line, const FieldSplit& split, std::size_t* begin,
                std::size_t* end);

}  // namespace timeconv

#endif  // TIMECONV_FIELDS_H
