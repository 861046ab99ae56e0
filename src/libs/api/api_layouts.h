// The text layouts of the C++ interface's calendar notations, each with a strict reader and
// a writer. A reader takes the whole text to the wall time it names (its date and time of
// day counted as if they were UTC) or to the reason it refuses the text; a writer takes the
// calendar fields of a wall time to the text, or to the reason it has none. Which zone the
// wall time is in is the caller's business (api.cpp): the same layout serves a UTC and a
// local notation.
#ifndef TIMEPKG_API_LAYOUTS_H
#define TIMEPKG_API_LAYOUTS_H

#include <cstdint>
#include <cstring>
#include <string_view>

#include "api/api_support.h"
#include "legacy/time_string.h"

namespace timepkg::api::layouts {

// What a reader found.
struct Wall {
  std::int64_t ticks = 0;    // the date and time of day of the text, as if UTC
  int offset_seconds = 0;    // ISO 8601 with an offset: the offset the text gives
  bool time_of_day = false;  // a VMS absolute time of a time of day alone: `ticks` is it
  // Second 60, `ticks` carried into the next minute: a leap second if the zone inserts one
  // there (a zone that counts leap seconds shows it so); otherwise see unless_carried().
  bool leap_second = false;
  // Where a reader that refused the text found it wrong, plus 1; 0: the layout tells (see
  // offsets::located).
  std::uint32_t error_at = 0;
};

// Which texts of the shared layouts a reader takes beyond the strict ones.
struct Leniency {
  bool carries = false;      // time strings: hour 24, second 60, day 366 of a common year
  bool legacy_span = false;  // only within the span of the legacy reader
};

// A wall time with second 60 in a zone that inserts no second there: nullptr where a time
// string's carries (`carries`: read with them) take it as the next minute's 00 (thousandths
// 000), else the error of its range.
const error* unless_carried(const Wall& wall, bool carries);

// "YYYY.DDD:HH:MM:SS.sss", or cut after a whole field ("2005.123", "2005.123:14",
// "2005.123:14:05:09.2"): completed from "0000.001:00:00:00.000".
const error* read_time_string(std::string_view text, const Leniency& leniency, Wall* out);
// Writes the fields, rounded to the millisecond already; `local` picks the wording of the
// year's error.
const error* write_time_string(const Fields& f, bool local, text* out);
// The text write_time_string gives for the UTC fields of `count` ticks (whole milliseconds)
// in the years of the calendar tables (1800-2399), their date and time of day from the
// tables and written by the layout's one writer. False, having written nothing, for the
// other instants.
bool write_table_time_string(std::int64_t count, text* out);

// The strict reading of a time string written in full with digits, every field in its
// range and the date from 1583 on, where no other check applies: the common case, inline.
// False, having decided nothing, for any other text (read_time_string decides it). For the
// texts it takes it gives read_time_string's wall time: the same fields, strictly in range
// (day 366 left to it), no span to check after 1582-10-15. The checks around the layout's
// one word reader.
inline bool read_plain_time_string(std::string_view text, std::int64_t* ticks) {
  if (text.size() != constants::kTimeStringLength) return false;
  time_string::Digits d;
  if (!time_string::read_full_time_string_digits(text.data(), &d)) return false;
  const bool plain = (d.year >= 1583) & (d.day_of_year >= 1) & (d.day_of_year <= 365) &
                     (d.hour <= 23) & (d.minute <= 59) & (d.second <= 59);
  if (!plain) return false;
  *ticks = ticks_of_four_digit_ordinal(d.year, d.day_of_year, d.hour, d.minute, d.second) +
           d.millis * kTicksPerMilli;
  return true;
}

// "YYYYDDDHHMMSS".
const error* read_compact(std::string_view text, const Leniency& leniency, Wall* out);
const error* write_compact(const Fields& f, bool local, text* out);

// "YYYY:DDD:HH:MM:SS".
const error* read_colon(std::string_view text, const Leniency& leniency, Wall* out);
const error* write_colon(const Fields& f, text* out);

// Dates: "YYYYMMDD", "YYYY/MM/DD" and "YYYY-MM-DD" (`separator` '\0', '/', '-'), read as
// their 00:00.
const error* read_date(std::string_view text, char separator, const Leniency& leniency, Wall* out);
const error* write_date(const Fields& f, char separator, bool local, text* out);

// "Sunday" .. "Saturday", and "YYYY/MM/DD to YYYY/MM/DD" from Monday to Sunday.
const error* write_weekday(const Fields& f, text* out);
const error* write_week(const Fields& f, text* out);

// "YYYYMMDDHHMMSS" (the TPIPE stamp).
const error* read_stamp(std::string_view text, Wall* out);
const error* write_stamp(const Fields& f, text* out);

// "MM/DD/YYYY HH:MM:SS".
const error* read_database(std::string_view text, Wall* out);
const error* write_database(const Fields& f, text* out);

// "YYYY.DDD:HH:MM:SS", or "HH:MM:SS" alone (a time of day: `time_of_day` set).
const error* read_vms_absolute(std::string_view text, Wall* out);
const error* write_vms_absolute(const Fields& f, text* out);

// "year,month,day,hour,minute,second,0": a year of 4 digits, the others of 1 or 2. With
// either leniency, as the legacy reader takes it: blanks around each number, up to 5
// digits and a sign each.
const error* read_time_vector(std::string_view text, const Leniency& leniency, Wall* out);
const error* write_time_vector(const Fields& f, text* out);

// "YYYY-MM-DDTHH:MM:SS" (a blank or "t" for the T; the seconds may be left out) with 1 to
// 9 decimals after a point or a comma (8 and 9 rounded to the nearest tick, halves up) or
// none, then "Z" or "z", or an offset "+HH:MM", "+HHMM", "+HH" or "+HH:MM:SS" ("-" west of
// UTC) (`offset_seconds`, 0 for Z); the writer writes Z, or with `with_offset` the offset
// `offset_seconds` after the time.
const error* read_iso8601(std::string_view text, Wall* out);

// The days of a month of a year of four digits (month 1..12), the leap rule in unsigned
// arithmetic, and the days before it in the year.
struct MonthOfYear {
  int length;
  int days_before;
};
inline MonthOfYear month_of_four_digit_year(unsigned year, int month) {
  const int leap = civil::is_leap(year) ? 1 : 0;
  return {civil::month_length(leap, month), civil::kDaysBeforeMonth[leap][month - 1]};
}

// The strict reading of the writer's UTC form "YYYY-MM-DDTHH:MM:SS.sssZ" (a blank for the T
// taken as one), every field in its range: the common case, inline. False, having decided
// nothing, for any other text (read_iso8601 decides it). For the texts it takes it gives
// read_iso8601's wall time, at offset 0. The text is matched as three words that do not
// overlap, and its fields taken from them as digit pairs.
inline constexpr WordPattern kIsoDateAndHour = word_pattern("dddd-dd-ddTdd:dd");
inline constexpr WordPattern kIsoSecondsUtc = word_pattern(":dd.dddZ");
__attribute__((always_inline)) inline bool read_written_iso8601(std::string_view text,
                                                                std::int64_t* ticks) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "byte 10 is byte 2 of word [8, 16)");
  if (text.size() != 24) return false;
  std::uint64_t words[3];  // "YYYY-MM-", "DDTHH:MM", ":SS.sssZ"
  std::memcpy(&words[0], text.data(), 8);
  std::memcpy(&words[1], text.data() + 8, 8);
  std::memcpy(&words[2], text.data() + 16, 8);
  if (text[10] == ' ') words[1] ^= std::uint64_t{' ' ^ 'T'} << 16;
  const bool fits =
      word_fits(words[0], kIsoDateAndHour.digit_lanes[0], kIsoDateAndHour.literals[0]) &&
      word_fits(words[1], kIsoDateAndHour.digit_lanes[1], kIsoDateAndHour.literals[1]) &&
      word_fits(words[2], kIsoSecondsUtc.digit_lanes[0], kIsoSecondsUtc.literals[0]);
  if (!fits) return false;
  const std::uint64_t date = digit_pairs_of(words[0]);
  const std::uint64_t clock = digit_pairs_of(words[1]);
  const std::uint64_t seconds = digit_pairs_of(words[2]);
  const auto year = static_cast<unsigned>(100 * byte_at(date, 0) + byte_at(date, 2));
  const int month = byte_at(date, 5), day = byte_at(clock, 0);
  const int hour = byte_at(clock, 3), minute = byte_at(clock, 6), second = byte_at(seconds, 1);
  const int millis = 10 * byte_at(seconds, 4) + (byte_at(words[2], 6) & 0xf);
  if (month < 1 || month > 12) return false;
  const MonthOfYear m = month_of_four_digit_year(year, month);
  const bool plain =
      (day >= 1) & (day <= m.length) & (hour <= 23) & (minute <= 59) & (second <= 59);
  if (!plain) return false;
  *ticks = ticks_of_four_digit_ordinal(static_cast<int>(year), m.days_before + day, hour, minute,
                                       second) +
           millis * kTicksPerMilli;
  return true;
}
const error* write_iso8601(const Fields& f, bool with_offset, int offset_seconds, text* out);
// The text write_iso8601 gives without an offset for the UTC fields of `count` ticks, for
// the instants of the years of the calendar tables (1800-2399): the date from the tables'
// digits and the text in a few stores of 8 bytes. False, having written nothing, for the
// other instants.
bool write_table_iso8601(std::int64_t count, text* out);

}  // namespace timepkg::api::layouts

#endif  // TIMEPKG_API_LAYOUTS_H
