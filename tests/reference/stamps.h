// The stamp readers and writers as time_utils_pkg.h defines them, written out with the
// libc calls the definitions name (sscanf, atoi, mktime, timegm, strftime, snprintf), and
// the differential checks that hold the library's fast paths to them: TPIPE stamps,
// blackboard times, blackboard seconds from time strings and delta texts, FITS dates.
// One input at a time (the fuzz targets) or swept at a given scale (the short and the
// long tests); the zone is the caller's.
#ifndef TIMEPKG_TESTS_REFERENCE_STAMPS_H
#define TIMEPKG_TESTS_REFERENCE_STAMPS_H

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>

#include "reference/common.h"
#include "time_utils_pkg.h"

namespace reference::stamps {

// ---- the readings -------------------------------------------------------------------------

enum class Zone { kLocal, kUtc };

// strftime of the local (or UTC) fields of `t`; "" when they cannot be had.
inline std::string strftime_of(std::time_t t, const char* format, Zone zone = Zone::kLocal) {
  std::tm fields;
  if ((zone == Zone::kLocal ? localtime_r(&t, &fields) : gmtime_r(&t, &fields)) == nullptr) {
    return "";
  }
  char out[64];
  const std::size_t length = std::strftime(out, sizeof out, format, &fields);
  return std::string(out, length);
}

// The local time of the fields as glibc's mktime reads it, daylight-saving time left to
// the zone (tm_isdst = -1). For a local time that a change repeats or skips its answer
// depends on the process's previous call, which the library's readers do not follow:
// compare with it only in zones and at times without such changes.
inline std::time_t mktime_of(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields{};
  fields.tm_isdst = -1;
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  return std::mktime(&fields);
}

// TPIPE_to_time_t: one sscanf "%4d%2d%2d%2d%2d%2d" through the stamp, then mktime.
inline std::time_t sscanf_stamp_time(const std::string& stamp) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::sscanf(stamp.c_str(), "%4d%2d%2d%2d%2d%2d", &year, &month, &day, &hour, &minute, &second);
  return mktime_of(year, month, day, hour, minute, second);
}

// TIME_tpipe_to_bb: sscanf "%4d" at offset 0 and "%2d" at 4, 6, 8, 10 and 12, each on
// its own (offsets past the text read the NULs of the padding), then mktime, then "%08lx"
// of the 64-bit value cut to its leading 8 digits.
inline std::string sscanf_stamp_blackboard(const std::string& stamp) {
  const std::string padded = stamp + std::string(14, '\0');
  int fields[6] = {};
  for (int i = 0; i < 6; ++i)
    std::sscanf(padded.c_str() + (i == 0 ? 0 : 2 + 2 * i), i == 0 ? "%4d" : "%2d", &fields[i]);
  const std::time_t t = mktime_of(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
  char rendered[32];
  std::snprintf(rendered, sizeof rendered, "%08lx", static_cast<unsigned long>(t));
  return std::string(rendered, 8);
}

// TIME_bb_to_tpipe: sscanf "%x", then the local stamp of that time_t by strftime
// "%Y%m%d%H%M%S". Only for texts whose number fits the 32 bits of "%x" (strtoul tells):
// false for the others, whose reading sscanf leaves undefined.
inline bool sscanf_blackboard_stamp(const std::string& htime, std::string* stamp) {
  const int saved_errno = errno;
  errno = 0;
  const unsigned long value = std::strtoul(htime.c_str(), nullptr, 16);
  const bool fits = errno == 0 && value <= 0xffffffffUL;
  errno = saved_errno;
  if (!fits) return false;
  unsigned scanned = 0;
  std::sscanf(htime.c_str(), "%x", &scanned);
  *stamp = strftime_of(static_cast<std::time_t>(scanned), "%Y%m%d%H%M%S");
  return true;
}

// The fields of a time string as TIME_tzabe_to_BB_int reads them: atoi of the characters
// [0,4) [5,8) [9,11) [12,14) [15,17), each cut out by a NUL planted after it.
struct AtoiTimeString {
  int year, day_of_year, hour, minute, second;
};
inline AtoiTimeString atoi_time_string(const std::string& text) {
  char cbuf[24] = {};
  std::memcpy(cbuf, text.data(), std::min(text.size(), sizeof cbuf));
  AtoiTimeString f;
  cbuf[4] = '\0';
  f.year = std::atoi(cbuf);
  cbuf[8] = '\0';
  f.day_of_year = std::atoi(cbuf + 5);
  cbuf[11] = '\0';
  f.hour = std::atoi(cbuf + 9);
  cbuf[14] = '\0';
  f.minute = std::atoi(cbuf + 12);
  cbuf[17] = '\0';
  f.second = std::atoi(cbuf + 15);
  return f;
}

// The calendar's count of those fields: 1 January of the year through timegm, then the
// days, hours, minutes and seconds at their full amounts.
inline long long timegm_time_string_seconds(const AtoiTimeString& f) {
  std::tm january_first{};
  january_first.tm_year = f.year - 1900;
  january_first.tm_mday = 1;
  return static_cast<long long>(timegm(&january_first)) + (f.day_of_year - 1) * 86400LL +
         f.hour * 3600LL + f.minute * 60LL + f.second;
}

// The 32-bit form with (yr + 1) / 4 leap days, here formed in 64 bits: right from 1969 to
// 2038-01-19 03:14:07.
inline long long leap_by_four_time_string_seconds(const AtoiTimeString& f) {
  const long long yr = f.year - 1970;
  return (yr * 365 + (yr + 1) / 4 + (f.day_of_year - 1)) * 86400 + f.hour * 3600LL +
         f.minute * 60LL + f.second;
}

// TIME_tdelta_to_BB_int: the first 20 characters, the days atoi'ed up to the first colon
// and hours, minutes and seconds from 1, 4 and 7 after it, each cut out by a NUL planted
// after its two characters. Only for texts whose first colon, if any, lies at index 9 or
// before (false for the others): then every planted NUL lies inside the 20 bytes and the
// days fit atoi's int. -1 for a text without a colon.
inline bool atoi_delta_seconds(const std::string& text, long long* seconds) {
  char cbuf[20] = {};
  std::memcpy(cbuf, text.data(), std::min(text.size(), sizeof cbuf));
  const char* colon = static_cast<const char*>(std::memchr(cbuf, ':', sizeof cbuf));
  if (colon == nullptr) {
    *seconds = -1;
    return true;
  }
  const long i = colon - cbuf;
  if (i > 9) return false;
  cbuf[i] = '\0';
  const long days = std::atoi(cbuf);
  cbuf[i + 3] = '\0';
  const long hours = std::atoi(cbuf + i + 1);
  cbuf[i + 6] = '\0';
  const long minutes = std::atoi(cbuf + i + 4);
  cbuf[i + 9] = '\0';
  const long secs = std::atoi(cbuf + i + 7);
  *seconds = days * 86400 + hours * 3600 + minutes * 60 + secs;
  return true;
}

// TIME_fits_date in its new form (the clock past 1998): "%4.4d-%2.2d-%2.2d".
inline std::string sprintf_fits_date(int year, int month, int day) {
  char text[48];
  std::snprintf(text, sizeof text, "%4.4d-%2.2d-%2.2d", year, month, day);
  return text;
}

// ---- the checks of one input --------------------------------------------------------------

// Both stamp readers against sscanf and mktime (see mktime_of for the zones this holds
// in); neither may change the stamp or write past the 9 bytes of a blackboard time.
inline void check_stamp_readers(const std::string& stamp, Mismatches* bad) {
  char* in = at_page_end(stamp);
  const std::time_t t = TPIPE_to_time_t(in);
  const std::time_t want_t = sscanf_stamp_time(stamp);
  Guarded<9> htime;
  TIME_tpipe_to_bb(in, htime.data());
  const std::string want_htime = sscanf_stamp_blackboard(stamp);
  if (t != want_t || !htime.sound() || htime.text() != want_htime || stamp != in) {
    bad->add(in_quotes(stamp) + ": " + std::to_string(t) + " " + in_quotes(htime.text()) +
             " want " + std::to_string(want_t) + " " + in_quotes(want_htime));
  }
}

inline void check_blackboard_stamp(const std::string& htime, Mismatches* bad) {
  std::string want;
  if (sscanf_blackboard_stamp(htime, &want))
    check_text_writer<15>(TIME_bb_to_tpipe, htime, want, bad);
}

// The count against the calendar, and, inside 1969.001 to 2038.019:03:14:07, against the
// 32-bit form.
inline void check_time_string_seconds(const std::string& text, Mismatches* bad) {
  char* in = at_page_end(text);
  const long long seconds = TIME_tzabe_to_BB_int(in);
  const AtoiTimeString fields = atoi_time_string(text);
  const long long want = timegm_time_string_seconds(fields);
  const long long by_four = leap_by_four_time_string_seconds(fields);
  const bool in_32_bits = fields.year >= 1969 && by_four >= -31536000LL && by_four <= INT_MAX;
  if (seconds != want || (in_32_bits && seconds != by_four) || text != in) {
    bad->add(in_quotes(text) + ": " + std::to_string(seconds) + " want " + std::to_string(want) +
             (in_32_bits ? " (32-bit form " + std::to_string(by_four) + ")" : ""));
  }
}

inline void check_delta_seconds(const std::string& text, Mismatches* bad) {
  long long want;
  if (!atoi_delta_seconds(text, &want)) return;
  char* in = at_page_end(text);
  const long long seconds = TIME_tdelta_to_BB_int(in);
  if (seconds != want || text != in) {
    bad->add(in_quotes(text) + ": " + std::to_string(seconds) + " want " + std::to_string(want));
  }
}

// The FITS date of any values but year -1 (today), with the clock past 1998.
inline void check_fits_date(int year, int month, int day, Mismatches* bad) {
  if (year == -1) return;
  Guarded<36> out;
  TIME_fits_date(out.data(), year, month, day);
  const std::string want = sprintf_fits_date(year, month, day);
  if (!out.sound() || out.text() != want) {
    bad->add(std::to_string(year) + " " + std::to_string(month) + " " + std::to_string(day) + ": " +
             in_quotes(out.text()) + " want " + in_quotes(want));
  }
}

// ---- the sweeps ---------------------------------------------------------------------------

// Stamps of every shape, `count` random texts of digits, blanks, signs and letters, and
// about a third as many stamps of 14 to 16 digits (every field out of range at times),
// through both stamp readers. In one thread (see mktime_of).
inline Report stamp_readers(long long count) {
  Mismatches bad;
  for (const char* stamp :
       {"", "2", "20081231", "2008123123595", "20081231235959", "  2008 12 31", "+2008+1+2+3+4+5",
        "-999-1-1-1-1-1", "2008-1-1", "0000000000000", "\t2008\n12\v3", "x2008", "2008x",
        "20081231 23:59", "99999999999999", "--12", "+-12", "1 2 3 4 5 6 7"}) {
    check_stamp_readers(stamp, &bad);
  }
  return bad.report() + sweep_in_order(count, 20240305, [](std::mt19937_64& rng, Mismatches* out) {
           check_stamp_readers(mostly_digits(rng, " +-x\t", 16), out);
           if (rng() % 3 != 0) return;
           std::string stamp(14 + rng() % 3, '0');
           for (char& c : stamp)
             c = static_cast<char>('0' + rng() % 10);
           check_stamp_readers(stamp, out);
         });
}

// Hexadecimal texts of every shape and `count` random ones, through TIME_bb_to_tpipe.
inline Report blackboard_stamps(long long count) {
  Mismatches bad;
  for (const char* htime : {"0x0", "0xg", "+1f", "-0", "  \n1a", "1aZ", "x1", "00000000ffffffff",
                            "0x0000000012345678", "FfFfFfFf"}) {
    check_blackboard_stamp(htime, &bad);
  }
  return bad.report() + sweep(count, [](std::mt19937_64& rng, Mismatches* out) {
           check_blackboard_stamp(mostly_digits(rng, "abcdefABCDEFxX +-g\t", 12), out);
         });
}

// Time strings of odd fields, `count` random texts and half as many formatted time
// strings of 1969-2037, through TIME_tzabe_to_BB_int.
inline Report time_string_seconds(long long count) {
  Mismatches bad;
  for (const char* text : {"   1.  2: 3: 4: 5", "+123.+45:+6:-7:+8", "-999.-99:-9:-9:-9",
                           "0000.000:00:00:00", "\t\t\t\t\t\t\t\t\t\t\t\t"}) {
    check_time_string_seconds(text, &bad);
  }
  return bad.report() + sweep(count, [](std::mt19937_64& rng, Mismatches* out) {
           check_time_string_seconds(mostly_digits(rng, " +-.:x\t", 24), out);
           if (rng() % 2 != 0) return;
           std::uniform_int_distribution<int> year_of(1969, 2037), day_of(1, 366), hour_of(0, 23),
               sixty(0, 59);
           char text[32];
           std::snprintf(text, sizeof text, "%04d.%03d:%02d:%02d:%02d.%03d", year_of(rng),
                         day_of(rng), hour_of(rng), sixty(rng), sixty(rng), sixty(rng));
           check_time_string_seconds(text, out);
         });
}

// Delta texts of odd fields, `count` random texts and two fifths as many formatted deltas
// (days of 1 to 9 digits, any separators), through TIME_tdelta_to_BB_int.
inline Report delta_seconds(long long count) {
  Mismatches bad;
  for (const char* text :
       {":", "::::", "+:+1:+2:+3", "- 1: -2: -3: -4", "123456789:99:99:99.99", "\t1:\t2:\t3:\t4"}) {
    check_delta_seconds(text, &bad);
  }
  return bad.report() + sweep(count, [](std::mt19937_64& rng, Mismatches* out) {
           check_delta_seconds(mostly_digits(rng, " +-.:::x\t", 24), out);
           if (rng() % 5 >= 2) return;
           static const char kSeparators[] = ":.x ";
           std::uniform_int_distribution<long> days_of(0, 999999999);
           std::uniform_int_distribution<int> field_of(0, 99), separator_of(0, 3), shift(0, 29);
           char text[40];
           std::snprintf(text, sizeof text, "%ld:%02d%c%02d%c%02d.%02d", days_of(rng) >> shift(rng),
                         field_of(rng), kSeparators[separator_of(rng)], field_of(rng),
                         kSeparators[separator_of(rng)], field_of(rng), field_of(rng));
           check_delta_seconds(text, out);
         });
}

// `count` FITS dates: half of them of values at the edges of the widths and the int range,
// half of small values.
inline Report fits_dates(long long count) {
  return sweep(count, [](std::mt19937_64& rng, Mismatches* bad) {
    static constexpr int kEdges[] = {INT_MIN, -10000, -1000, -999, -2,  0,    1,    9,     10,
                                     12,      31,     99,    100,  999, 1000, 9999, 10000, INT_MAX};
    auto value = [&](int span) {
      return rng() % 2 == 0 ? kEdges[rng() % (sizeof kEdges / sizeof kEdges[0])]
                            : static_cast<int>(rng() % static_cast<unsigned>(span)) - 5;
    };
    const int year = value(12000), month = value(110), day = value(110);
    check_fits_date(year, month, day, bad);
  });
}

}  // namespace reference::stamps

#endif  // TIMEPKG_TESTS_REFERENCE_STAMPS_H
