// The VMS times as time_utils_pkg.h defines them, written out with the libc calls the
// definitions name (snprintf, sscanf, localtime_r, strptime, strtol, mktime), and the
// differential checks that hold the library's fast paths to them: time vectors to
// quadwords, time strings and TPIPE stamps to quadwords, quadwords to vectors and texts,
// VMS delta and absolute times. One input at a time (the fuzz targets) or swept at a
// given scale (the short and the long tests); the zone is the caller's.
#ifndef TIMEPKG_TESTS_REFERENCE_VMS_H
#define TIMEPKG_TESTS_REFERENCE_VMS_H

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <random>
#include <string>

#include "reference/common.h"
#include "reference/notation.h"
#include "time_utils_pkg.h"

namespace reference::vms {

// Wide enough for any product of a time_t and the ticks per second.
__extension__ typedef __int128 Wide;

inline std::int64_t load_quad(const int* quad) {
  std::int64_t ticks;
  std::memcpy(&ticks, quad, sizeof ticks);
  return ticks;
}

// ---- the readings -------------------------------------------------------------------------

// TIME_unix_tvec2quad: elements 0-5 rendered as the TPIPE stamp "%4d%02d%02d%02d%02d%02d",
// cut after 14 characters, read back as local time by TPIPE_to_time_t (whose own readings
// the stamps references check), then time_t x 10^7 + the offset, pinned to the ends of
// the int64 range where it leaves it.
inline std::int64_t sprintf_vector_quad(const short* tvec) {
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "%4d%02d%02d%02d%02d%02d", tvec[0], tvec[1], tvec[2], tvec[3],
                tvec[4], tvec[5]);
  stamp[14] = '\0';
  const Wide ticks = static_cast<Wide>(TPIPE_to_time_t(stamp)) * kQuadTicksPerSecond + kQuadOffset;
  if (ticks > INT64_MAX) return INT64_MAX;
  if (ticks < INT64_MIN) return INT64_MIN;
  return static_cast<std::int64_t>(ticks);
}

// A day of the year as month and day in the vector (December counting on, January 0 and
// below).
inline void set_month_day(int day_of_year, short* tvec) {
  const MonthDay md = month_day(tvec[0], day_of_year);
  tvec[1] = static_cast<short>(md.month);
  tvec[2] = static_cast<short>(md.day);
}

// TIME_tzabe2quad_c: sscanf at fixed positions, "%4hd" of the year at 0, "%3d" of the day
// of the year at 5, "%2hd" of hour, minute and second at 9, 12 and 15, each while the
// text still has a character at its position (and so at the one before) and the field
// before it was read; the day of the year split into month and day; the vector's
// quadword.
inline std::int64_t sscanf_time_string_quad(const char* text) {
  const auto reaches = [text](std::size_t position) {
    return strnlen(text, position + 1) > position;
  };
  short tvec[7] = {};
  std::sscanf(text, "%4hd", &tvec[0]);
  if (reaches(5)) {
    int day_of_year = 0;
    std::sscanf(text + 5, "%3d", &day_of_year);
    set_month_day(day_of_year, tvec);
    if (reaches(9)) {
      std::sscanf(text + 9, "%2hd", &tvec[3]);
      if (reaches(12)) {
        std::sscanf(text + 12, "%2hd", &tvec[4]);
        if (reaches(15)) std::sscanf(text + 15, "%2hd", &tvec[5]);
      }
    }
  }
  return sprintf_vector_quad(tvec);
}

// TIME_tpipe2quad_c: one sscanf "%4hd%2hd%2hd%2hd%2hd%2hd", a month or day of 0 made 1,
// the vector's quadword.
inline std::int64_t sscanf_stamp_quad(const char* text) {
  short tvec[7] = {};
  std::sscanf(text, "%4hd%2hd%2hd%2hd%2hd%2hd", &tvec[0], &tvec[1], &tvec[2], &tvec[3], &tvec[4],
              &tvec[5]);
  if (tvec[1] == 0) tvec[1] = 1;
  if (tvec[2] == 0) tvec[2] = 1;
  return sprintf_vector_quad(tvec);
}

// What the quadword readers give for a quadword: the local time of its seconds since 1970
// truncated toward zero (localtime_r), as the vector, the time string
// "%04d.%03d:%02d:%02d:%02d.000" and the stamp "%4d%02d%02d%02d%02d%02d".
struct QuadReading {
  short tvec[7];
  std::string time_string, stamp;
};
inline bool localtime_quad(std::int64_t quad, QuadReading* out) {
  const auto t =
      static_cast<std::time_t>((static_cast<Wide>(quad) - kQuadOffset) / kQuadTicksPerSecond);
  std::tm local;
  if (localtime_r(&t, &local) == nullptr) return false;
  const short year = static_cast<short>(local.tm_year + 1900);
  const short fields[7] = {year,
                           static_cast<short>(local.tm_mon + 1),
                           static_cast<short>(local.tm_mday),
                           static_cast<short>(local.tm_hour),
                           static_cast<short>(local.tm_min),
                           static_cast<short>(local.tm_sec),
                           0};
  std::memcpy(out->tvec, fields, sizeof fields);
  char text[64];
  std::snprintf(text, sizeof text, "%04d.%03d:%02d:%02d:%02d.000", year, local.tm_yday + 1,
                local.tm_hour, local.tm_min, local.tm_sec);
  out->time_string = text;
  std::snprintf(text, sizeof text, "%4d%02d%02d%02d%02d%02d", year, fields[1], fields[2], fields[3],
                fields[4], fields[5]);
  out->stamp = text;
  return true;
}

// TIME_vms_delta_2_time_t: no colon, or more than three, rejected; with three, the days
// are the text before the first colon as strtol reads it (rejected beyond the int range)
// and the clock follows that colon; the clock by strptime "%T".
inline int strptime_vms_delta(const char* text, std::time_t* ta) {
  const char* first_colon = std::strchr(text, ':');
  if (first_colon == nullptr) return 1;
  int colons = 0;
  for (const char* p = text; *p != '\0'; ++p)
    colons += *p == ':';
  if (colons > 3) return 1;
  long long day_seconds = 0;
  const char* clock = text;
  if (colons == 3) {
    const long days = std::strtol(std::string(text, first_colon).c_str(), nullptr, 10);
    if (days < INT_MIN || days > INT_MAX) return 1;
    day_seconds = days * 86400LL;
    clock = first_colon + 1;
  }
  std::tm fields{};
  if (strptime(clock, "%T", &fields) == nullptr) return 1;
  *ta = day_seconds + fields.tm_hour * 3600LL + fields.tm_min * 60LL + fields.tm_sec;
  return 0;
}

// TIME_vms_absolut_2_time_t of a text with a '.': strptime "%Y.%j:%T", the day of the
// year as month and day, read as the TPIPE stamp of those fields.
inline int strptime_vms_dated(const char* text, std::time_t* ta) {
  std::tm fields{};
  if (strptime(text, "%Y.%j:%T", &fields) == nullptr) return 1;
  const MonthDay md = month_day(fields.tm_year + 1900LL, fields.tm_yday + 1);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", fields.tm_year + 1900, md.month,
                md.day, fields.tm_hour, fields.tm_min, fields.tm_sec);
  const std::time_t t = TPIPE_to_time_t(stamp);
  *ta = t;
  return t == -1 ? 1 : 0;
}

// TIME_vms_absolut_2_time_t of a text without '.': strptime "%T", on today's local date
// with today's daylight-saving flag, as mktime reads it.
inline int strptime_vms_today(const char* text, std::time_t* ta) {
  std::tm fields{};
  if (strptime(text, "%T", &fields) == nullptr) return 1;
  const std::time_t now = std::time(nullptr);
  std::tm today;
  localtime_r(&now, &today);
  fields.tm_year = today.tm_year;
  fields.tm_mon = today.tm_mon;
  fields.tm_mday = today.tm_mday;
  fields.tm_isdst = today.tm_isdst;
  const std::time_t t = std::mktime(&fields);
  *ta = t;
  return t == -1 ? 1 : 0;
}

// ---- the checks of one input --------------------------------------------------------------

inline std::string show_vector(const short* tvec) {
  std::string text;
  for (int i = 0; i < 7; ++i)
    text += (i ? " " : "") + std::to_string(tvec[i]);
  return text;
}

// 8 bytes of quadword followed by 8 guard bytes that no call may touch.
struct QuadBox {
  static constexpr int kGuard = 0x5a5a5a5a;
  int words[4] = {kGuard, kGuard, kGuard, kGuard};
  QuadBox() = default;
  explicit QuadBox(std::int64_t value) { std::memcpy(words, &value, sizeof value); }
  int* quad() { return words; }
  std::int64_t value() const { return load_quad(words); }
  bool guard_intact() const { return words[2] == kGuard && words[3] == kGuard; }
};

inline void check_vector_quad(const short* tvec, Mismatches* bad) {
  short copy[7];
  std::memcpy(copy, tvec, sizeof copy);
  QuadBox out;
  const int status = TIME_unix_tvec2quad(copy, out.quad());
  const std::int64_t want = sprintf_vector_quad(tvec);
  if (status != 0 || out.value() != want || !out.guard_intact() ||
      std::memcmp(copy, tvec, sizeof copy) != 0) {
    bad->add(show_vector(tvec) + ": " + std::to_string(out.value()) + " want " +
             std::to_string(want));
  }
}

inline void check_text_quad(void (*reader)(char*, int*), std::int64_t (*reference)(const char*),
                            const std::string& text, Mismatches* bad) {
  char* in = at_page_end(text);
  QuadBox out;
  reader(in, out.quad());
  const std::int64_t want = reference(text.c_str());
  if (out.value() != want || !out.guard_intact() || text != in) {
    bad->add(in_quotes(text) + ": " + std::to_string(out.value()) + " want " +
             std::to_string(want));
  }
}
inline void check_time_string_quad(const std::string& text, Mismatches* bad) {
  check_text_quad(TIME_tzabe2quad_c, sscanf_time_string_quad, text, bad);
}
inline void check_stamp_quad(const std::string& text, Mismatches* bad) {
  check_text_quad(TIME_tpipe2quad_c, sscanf_stamp_quad, text, bad);
}

// The vector, the time string and the stamp of a quadword, which the readers never change.
inline void check_quad_readings(std::int64_t ticks, Mismatches* bad) {
  QuadReading want;
  if (!localtime_quad(ticks, &want)) return;
  int quad[2];
  std::memcpy(quad, &ticks, sizeof ticks);
  short tvec[8];
  std::fill(std::begin(tvec), std::end(tvec), static_cast<short>(0x5a5a));
  const int status = TIME_unix_quad2tvec(tvec, quad);
  const char* time_string = TIME_quad2tzabe_c(quad);
  const char* stamp = TIME_quad2tpipe_c(quad);
  if (status != 0 || std::memcmp(tvec, want.tvec, sizeof want.tvec) != 0 || tvec[7] != 0x5a5a ||
      time_string == nullptr || want.time_string != time_string || want.stamp != stamp ||
      load_quad(quad) != ticks) {
    bad->add(std::to_string(ticks) + ": " + show_vector(tvec) + " " +
             in_quotes(time_string ? time_string : "NULL") + " " + in_quotes(stamp) + " want " +
             show_vector(want.tvec) + " " + in_quotes(want.time_string) + " " +
             in_quotes(want.stamp));
  }
}

// The difference between the library's reading of a VMS text and the reference's, or "".
inline std::string vms_difference(int (*reader)(const char*, time_t*),
                                  int (*reference)(const char*, time_t*), const std::string& text) {
  const char* in = at_page_end(text);
  std::time_t ta = 12345, want = 12345;
  const int status = reader(in, &ta);
  const int want_status = reference(text.c_str(), &want);
  if (status == want_status && ta == want && text == in) return "";
  return in_quotes(text) + ": " + std::to_string(status) + " " + std::to_string(ta) + " want " +
         std::to_string(want_status) + " " + std::to_string(want);
}

inline void check_vms_delta(const std::string& text, Mismatches* bad) {
  const std::string difference = vms_difference(TIME_vms_delta_2_time_t, strptime_vms_delta, text);
  if (!difference.empty()) bad->add(difference);
}

// A dated text, or a time of today (read again if the clock ticked meanwhile, so that both
// readings took the same today).
inline void check_vms_absolute(const std::string& text, Mismatches* bad) {
  const bool dated = text.find('.') != std::string::npos;
  std::string difference;
  std::time_t before;
  do {
    before = std::time(nullptr);
    difference = vms_difference(TIME_vms_absolut_2_time_t,
                                dated ? strptime_vms_dated : strptime_vms_today, text);
  } while (!dated && std::time(nullptr) != before);
  if (!difference.empty()) bad->add(difference);
}

// ---- inputs -------------------------------------------------------------------------------

// A vector field around every width and range edge of the stamp's fields, or beyond.
inline short edgy_field(std::mt19937_64& rng, bool year) {
  static constexpr short kYearEdges[] = {-32768, -10000, -1000, -999, -101, -100, -99,   -10,
                                         -9,     -1,     0,     1,    9,    10,   99,    100,
                                         999,    1000,   1969,  1970, 2038, 9999, 10000, 32767};
  static constexpr short kFieldEdges[] = {-32768, -100, -99, -11, -10, -9,  -1,  0,
                                          1,      9,    10,  12,  13,  23,  24,  31,
                                          59,     60,   61,  99,  100, 101, 999, 32767};
  switch (rng() % 4) {
    case 0:
      return year ? kYearEdges[rng() % std::size(kYearEdges)]
                  : kFieldEdges[rng() % std::size(kFieldEdges)];
    case 1:
      return static_cast<short>(rng());
    default:
      return year ? static_cast<short>(900 + rng() % 9300)
                  : static_cast<short>(static_cast<int>(rng() % 121) - 15);
  }
}

// ---- the sweeps ---------------------------------------------------------------------------

// `count` vectors of edgy fields through TIME_unix_tvec2quad.
inline Report vector_quads(long long count) {
  return sweep(count, [](std::mt19937_64& rng, Mismatches* bad) {
    short tvec[7];
    tvec[0] = edgy_field(rng, true);
    for (int e = 1; e < 7; ++e)
      tvec[e] = edgy_field(rng, false);
    check_vector_quad(tvec, bad);
  });
}

// `count` local time strings and stamps, each with every variant of it, through
// TIME_tzabe2quad_c and TIME_tpipe2quad_c.
inline Report text_quads(long long count) {
  return sweep(count, [](std::mt19937_64& rng, Mismatches* bad) {
    for_each_variant(valid_local_text(rng, Layout::kTimeString),
                     [&](const std::string& text) { check_time_string_quad(text, bad); });
    for_each_variant(valid_local_text(rng, Layout::kStamp),
                     [&](const std::string& text) { check_stamp_quad(text, bad); });
  });
}

// `count` quadwords through the vector and both texts: half of them raw 64-bit values
// (the years -27369 to 31086), half near the years 1000-9999 and a tick either side of a
// whole second.
inline Report quad_readings(long long count) {
  return sweep(count, [](std::mt19937_64& rng, Mismatches* bad) {
    auto ticks = static_cast<std::int64_t>(rng());
    if (rng() % 2 == 0) {
      const auto seconds = static_cast<std::int64_t>(rng() % 350000000000ULL) - 33000000000LL;
      ticks = quad_of_unix(seconds) + static_cast<std::int64_t>(rng() % 3) - 1;
    }
    check_quad_readings(ticks, bad);
  });
}

// `count` local time strings, each with every variant of it, as VMS absolute times; their
// clocks as times of today; deltas of up to 99999 days and of minutes and seconds.
inline Report vms_texts(long long count) {
  return sweep(count, [](std::mt19937_64& rng, Mismatches* bad) {
    const std::string time_string = valid_local_text(rng, Layout::kTimeString);
    const std::string clock = time_string.substr(9, 8);
    for_each_variant(time_string, [&](const std::string& text) {
      if (text.find('.') != std::string::npos) check_vms_absolute(text, bad);
    });
    for_each_variant(clock, [&](const std::string& text) {
      if (text.find('.') == std::string::npos) check_vms_absolute(text, bad);
    });
    for (const std::string& delta : {std::to_string(rng() % 100000) + ":" + clock,
                                     clock.substr(0, 5) + ":" + std::to_string(rng() % 62)}) {
      for_each_variant(delta, [&](const std::string& text) { check_vms_delta(text, bad); });
    }
  });
}

}  // namespace reference::vms

#endif  // TIMEPKG_TESTS_REFERENCE_VMS_H
