// TPIPE stamps (local "YYYYMMDDHHMMSS"), blackboard times (8 hex digits of Unix seconds),
// blackboard seconds from time strings and delta texts, the database form and FITS dates.
#ifndef TIMEPKG_STAMPS_H
#define TIMEPKG_STAMPS_H

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "civil/civil.h"

namespace timepkg::stamps {

constexpr std::size_t kStampBufferSize = 15;

// The fields of a stamp each scanned on its own at its fixed offset; offsets past the
// stamp's NUL are never touched and leave their field 0.
civil::CivilTime read_stamp_by_offset(const char* stamp);

// Writes the local-time stamp of `t` (15 bytes); the empty string when `t` has no local
// time or its year's text does not fit.
void write_stamp(std::time_t t, char* stamp);

// The value that sscanf's "%x" stores into a 32-bit unsigned.
std::uint32_t read_blackboard_time(const char* htime);

// Writes `t` as "%08lx" renders it, cut to its leading 8 digits, and a NUL: 9 bytes.
void write_blackboard_time(std::time_t t, char* htime);

// Seconds since 1970 of the fields of "YYYY.DDD:HH:MM:SS" at their fixed positions, each
// read as atoi reads it, counted as UTC without any carry limit.
std::time_t seconds_of_time_string(const char* text);

// Seconds of a delta text "days:HH:MM:SS" (fields as atoi reads them at their positions
// after the first colon within 20 characters), pinned to the time_t range; -1 without a
// colon.
std::time_t seconds_of_delta_text(const char* text);

// "MM/DD/YYYY HH:MM:SS" of the local time now (20 bytes); the empty string when the clock
// has no local time or its text does not fit.
void write_database_form_now(char* timestamp);

// The FITS DATE text of the date, or of today's local date when `year` is -1 (see
// TIME_fits_date).
void write_fits_date(char* s, int year, int month, int day);

}  // namespace timepkg::stamps

#endif  // TIMEPKG_STAMPS_H
