// The numeric notations of the C++ interface: decimal counts of seconds or days from an
// epoch (Julian seconds, seconds since 1980, Unix seconds, MJD, JD), blackboard times and
// quadwords, as text and as values.
#ifndef TIMEPKG_API_NUMBERS_H
#define TIMEPKG_API_NUMBERS_H

#include <cstdint>
#include <string_view>

#include "api/api_support.h"

namespace timepkg::api::numbers {

// A decimal notation `n`: julian_seconds, seconds_since_1980, unix_seconds, mjd, julian_date
// (made for these alone). Read exactly from its digits and rounded to the nearest tick
// (halves away from zero); written with 3 decimals (seconds) or 9 (days), rounded halves up.
template <notation n>
result<instant> read_decimal(std::string_view text) noexcept;
template <notation n>
result<text> write_decimal(instant t) noexcept;

// A decimal notation with `decimals` (0 to 9) decimals, cut toward the past.
template <notation n>
result<text> write_decimal_cut(instant t, int decimals) noexcept;

// Integer counts since 1970-01-01 00:00:00 UTC: `n` unix_ms, unix_us, unix_ns (made for
// these alone). Read exactly (nanoseconds rounded to the nearest tick, halves away from
// zero), written cut toward the past.
template <notation n>
result<instant> read_unix_count(std::string_view text) noexcept;
template <notation n>
result<text> write_unix_count(instant t) noexcept;

// 8 hexadecimal digits of Unix seconds, "0x" or "0X" before them allowed.
result<instant> read_blackboard(std::string_view text) noexcept;
result<text> write_blackboard(instant t) noexcept;

// The decimal digits of a quadword, with an optional sign.
result<instant> read_quadword(std::string_view text) noexcept;
result<text> write_quadword(instant t) noexcept;

result<instant> instant_of_quadword(std::int64_t quad) noexcept;
result<std::int64_t> quadword_of(instant t) noexcept;
double julian_seconds_of(instant t) noexcept;
result<instant> instant_of_julian_seconds(double jul_secs) noexcept;

}  // namespace timepkg::api::numbers

#endif  // TIMEPKG_API_NUMBERS_H
