// Where in a text a reader of the C++ interface found it wrong, for error::offset().
#ifndef TIMEPKG_API_OFFSETS_H
#define TIMEPKG_API_OFFSETS_H

#include <cstdint>
#include <string_view>

#include "api/api_support.h"

namespace timepkg::api::offsets {

// The error `e` that the reader of notation `n` gave for `text`, with the index of the
// text's first wrong character: `reader_at` - 1 where the reader told it (0: it did not), or
// else found from the notation's layout (for a field out of range, the field's first
// character). A malformed text whose first wrong character is a carriage return says so.
error located(notation n, std::string_view text, const error& e, std::uint32_t reader_at) noexcept;

}  // namespace timepkg::api::offsets

#endif  // TIMEPKG_API_OFFSETS_H
