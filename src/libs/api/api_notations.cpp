// The notations of the C++ interface by name, from the table of api_notations.h.
#include "api/api_notations.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace timepkg::api::notations {
bool named(std::string_view name, notation* out) {
  const Info* end = std::end(kNotations);
  const Info* found =
      std::find_if(std::begin(kNotations), end, [name](const Info& n) { return n.name == name; });
  if (found == end) return false;
  *out = found->value;
  return true;
}

}  // namespace timepkg::api::notations
