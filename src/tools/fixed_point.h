// Fixed-point text of doubles, as printf "%.*f" writes it, without printf's cost.
#ifndef TIMECONV_FIXED_POINT_H
#define TIMECONV_FIXED_POINT_H

#include <cstddef>

namespace timeconv {

// Writes `number` (finite) with `decimals` (0-9) digits after the point into `out`, which
// holds `size` bytes, and a NUL; returns the length, or 0 when the text does not fit.
// The text is exactly that of printf "%.*f" in the C locale: the binary value rounded to
// nearest, ties to even (0.0625 with 3 decimals is "0.062"), "-" for every negative
// value and for -0.0.
std::size_t format_fixed(double number, int decimals, char* out, std::size_t size);

// Writes `value` in decimal into `out` (`size` bytes) and a NUL; returns the length, or 0
// when it does not fit.
std::size_t format_integer(long long value, char* out, std::size_t size);

}  // namespace timeconv

#endif  // TIMECONV_FIXED_POINT_H
