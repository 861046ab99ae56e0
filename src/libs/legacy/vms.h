// VMS quadword times (signed 64-bit counts of 100 ns ticks), time vectors (7 short of local
// calendar time) and VMS absolute and delta time texts.
#ifndef TIMEPKG_VMS_H
#define TIMEPKG_VMS_H

#include <cstdint>
#include <ctime>

namespace timepkg::vms {

constexpr int kVectorSize = 7;

// The quadword stored at `quad` (8 bytes, any alignment), and back.
std::int64_t load_quadword(const int* quad);
void store_quadword(int* quad, std::int64_t ticks);

// The quadword of the clock now; false when the clock cannot be read.
bool clock_quadword(std::int64_t* ticks);

// Stores the quadword of the clock now at `quad`; false, storing nothing, when the clock
// cannot be read.
bool store_clock_quadword(int* quad);

// The quadword of a Unix time, pinned to the int64 range.
std::int64_t quadword_of_time(std::time_t t);

// The local time vector of the quadword at `quad`, or of now for NULL; false when the
// clock or the platform fails.
bool vector_of_quadword(const int* quad, short* tvec);

// The local instant of elements 0-5 of the vector, as its TPIPE stamp (rendered in full,
// then cut after the fourteenth character as a 15-byte stamp buffer would cut it) reads.
std::time_t time_of_vector(const short* tvec);

// Elements 0-5 of the vector of a local time string read at its fixed positions (the
// elements of fields the text does not reach keep their values).
void read_time_string_vector(const char* text, short* tvec);

// Elements 0-5 of the vector of a TPIPE stamp; a month or day of 0 becomes 1.
void read_stamp_vector(const char* stamp, short* tvec);

// Stores at `quad` the quadword of the local text as `read_vector` reads it into a vector
// of zeros (the instant as time_of_vector reads it), or of now for NULL.
void store_quadword_of_text(const char* text, void (*read_vector)(const char*, short*), int* quad);

// store_quadword_of_text(text, read_time_string_vector, quad), by the day of the year
// without the vector where the text's fields are all in their ranges (years 1000-9999) and
// the zone engine reads the local time.
void store_quadword_of_time_string(const char* text, int* quad);

// "%04d.%03d:%02d:%02d:%02d.%03d" of the vector (30 bytes); false when it does not fit.
bool write_time_string_of_vector(const short* tvec, char* text);

// "%4d%02d%02d%02d%02d%02d" of the vector (40 bytes).
void write_stamp_of_vector(const short* tvec, char* text);

// Seconds of a VMS delta time "D:HH:MM:SS" or "HH:MM:SS"; false for a text refused.
bool seconds_of_delta_time(const char* text, std::time_t* seconds);

// The local instant of a VMS absolute time "YYYY.DDD:HH:MM:SS" or "HH:MM:SS" (today);
// false for a text refused or a time that cannot be represented.
bool time_of_absolute_time(const char* text, std::time_t* t);

}  // namespace timepkg::vms

#endif  // TIMEPKG_VMS_H
