// TPIPE stamps (local "YYYYMMDDHHMMSS"), blackboard times (8 hex digits of Unix seconds),
// blackboard seconds from time strings and delta texts, the database form and FITS dates.
#ifndef TIMEPKG_STAMPS_H
#define TIMEPKG_STAMPS_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "civil/civil.h"
#include "civil/digits.h"
#include "civil/year_tables.h"

namespace timepkg::stamps {

constexpr std::size_t kStampLength = 14;  // "YYYYMMDDHHMMSS"
constexpr std::size_t kStampBufferSize = kStampLength + 1;

// The fields of a stamp each scanned on its own at its fixed offset; offsets past the
// stamp's NUL are never touched and leave their field 0.
civil::CivilTime read_stamp_by_offset(const char* stamp);

// ---- the TPIPE stamp "YYYYMMDDHHMMSS": its one writer, from fields or from the tables ----

// Writes "HHMMSS" and the NUL after the 8 digits of a stamp's date.
inline void write_stamp_clock(unsigned hour, unsigned minute, unsigned second, char* stamp) {
  using digits::write_digits;
  write_digits(stamp + 8, 2, hour);
  write_digits(stamp + 10, 2, minute);
  write_digits(stamp + 12, 2, second);
  stamp[14] = '\0';
}

// Writes the 14 digits and the NUL of fields with a year of four digits and the others in
// their ranges (as localtime_r gives them), which "%4d%02d%02d%02d%02d%02d" writes alike.
inline void write_stamp_digits(const civil::CivilTime& f, char* stamp) {
  using digits::write_digits;
  write_digits(stamp, 4, static_cast<unsigned>(f.year));
  write_digits(stamp + 4, 2, static_cast<unsigned>(f.month));
  write_digits(stamp + 6, 2, static_cast<unsigned>(f.day));
  write_stamp_clock(static_cast<unsigned>(f.hour), static_cast<unsigned>(f.minute),
                    static_cast<unsigned>(f.second), stamp);
}

// The same for the local seconds `local`, civil::kTableFirstSecond <= local <
// civil::kTableEndSecond: the date in one store of 8 bytes from the calendar tables' digits.
inline void write_table_stamp(std::int64_t local, char* stamp) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first digit in the lowest byte");
  const auto [day, second_of_day] = civil::table_second(local);
  const civil::TableDay t = civil::table_day(day);
  const std::uint64_t month_day = civil::kDateDigits.month_day[t.leap][t.day_of_year];
  const std::uint64_t date = civil::kDateDigits.year[t.year] | month_day << 32;
  std::memcpy(stamp, &date, 8);
  const civil::ClockTime clock = civil::clock_of(second_of_day);
  write_stamp_clock(clock.hour, clock.minute, clock.second, stamp);
}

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

// ---- the database form "MM/DD/YYYY HH:MM:SS" ----

constexpr std::size_t kDatabaseFormLength = 19;

// Writes the 19 characters, without a NUL, of fields with a year of four digits and the
// others in their ranges: the one writer of the layout, for the legacy function and the
// interface alike.
inline void write_database_digits(const civil::CivilTime& f, char* timestamp) {
  using digits::write_digits;
  write_digits(timestamp, 2, static_cast<unsigned>(f.month));
  timestamp[2] = '/';
  write_digits(timestamp + 3, 2, static_cast<unsigned>(f.day));
  timestamp[5] = '/';
  write_digits(timestamp + 6, 4, static_cast<unsigned>(f.year));
  timestamp[10] = ' ';
  write_digits(timestamp + 11, 2, static_cast<unsigned>(f.hour));
  timestamp[13] = ':';
  write_digits(timestamp + 14, 2, static_cast<unsigned>(f.minute));
  timestamp[16] = ':';
  write_digits(timestamp + 17, 2, static_cast<unsigned>(f.second));
}

// "MM/DD/YYYY HH:MM:SS" of the local time now (20 bytes); the empty string when the clock
// has no local time or its text does not fit.
void write_database_form_now(char* timestamp);

// The FITS DATE text of the date, or of today's local date when `year` is -1 (see
// TIME_fits_date).
void write_fits_date(char* s, int year, int month, int day);

}  // namespace timepkg::stamps

#endif  // TIMEPKG_STAMPS_H
