// The notation table of the C++ interface, for the library's own use.
#ifndef TIMEPKG_API_NOTATIONS_H
#define TIMEPKG_API_NOTATIONS_H

#include <string_view>

#include "timepkg.hpp"

namespace timepkg::api::notations {

// Holds one constant row of properties per notation and finds it in two ways: by value, where the
// enumerator itself is the row index, and by name, through a linear search of the same rows. The
// index lookup is right only while row order and enumerator values agree, so a compile-time check
// ties the two together. A value past the table gets a separate fallback row, which the name
// search never sees.
struct Info {
  notation value;
  std::string_view name;  // "" for a value outside the enumeration
  zone_use zone;
  bool readable;
  // Set in three rows, vmsdelta, bbdelta and seconds; each of them also has zone_use::none and is
  // not readable.
  bool duration;
};

const Info& info(notation n);
// The notation of a name; false for none.
bool named(std::string_view name, notation* out);

}  // namespace timepkg::api::notations

#endif  // TIMEPKG_API_NOTATIONS_H
