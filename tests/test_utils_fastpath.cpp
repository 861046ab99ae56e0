// The utilities' fast paths against their literal definition: the texts rendered with
// snprintf and read back with sscanf exactly as the header comments describe, on random
// and adversarial inputs, in UTC and in a zone with daylight-saving changes.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "reference/notation.h"
#include "test_support.h"
#include "time_pkg.h"
#include "time_utils_pkg.h"

namespace {

// The quadword of 1970-01-01 00:00:00 UTC in ticks of 100 ns. Ticks are Unix seconds * 10000000
// plus this offset, so 2000-01-01 UTC (946684800 s) is 44533831500351730.
constexpr std::int64_t kQuadOffset = 35066983500351730;
constexpr const char* kZones[] = {"UTC", "Europe/Berlin"};

// Copies the bytes of the two ints instead of casting the pointer: an int array need not be
// aligned for a 64-bit value, and a cast read would break the aliasing rules.
std::int64_t load_quad(const int* quad) {
  std::int64_t ticks;
  std::memcpy(&ticks, quad, sizeof ticks);
  return ticks;
}

// ---- literal readers and writers ------------------------------------------------------

int leap_of(int year) { return (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 1 : 0; }

// The stamp of the vector, cut to 14 characters, read back by TPIPE_to_time_t.
std::int64_t literal_tvec2quad(const short* tvec) {
  char tpipe[40];
  // Each short prints as six characters at most ("-32768"), so 36 and the NUL fit. The widths add
  // up to at least 14, so the cut at index 14 lands inside the text or on its NUL. A second of 100
  // after "200505031405" keeps only its "10".
  std::snprintf(tpipe, sizeof tpipe, "%4d%02d%02d%02d%02d%02d", tvec[0], tvec[1], tvec[2], tvec[3],
                tvec[4], tvec[5]);
  tpipe[14] = '\0';
  const std::time_t utime = TPIPE_to_time_t(tpipe);
  std::int64_t ticks;
  // When the product or the sum leaves the 64-bit range, the result is the limit on the side of
  // utime's sign; the builtins report the overflow without undefined behaviour.
  if (__builtin_mul_overflow(static_cast<std::int64_t>(utime), 10000000, &ticks) ||
      __builtin_add_overflow(ticks, kQuadOffset, &ticks)) {
    ticks = utime < 0 ? INT64_MIN : INT64_MAX;
  }
  return ticks;
}

// The year in tvec[0] must be set first, as it picks the leap row. Entry m of imonth counts the
// days up to the end of month m: day 60 of 2005 passes 31 and 59, stops at month 3 and leaves day
// 60 - 59 = 1. Days past the year stay in December (434 gives December 100), days below 1 stay in
// January.
void literal_set_date(int day_of_year, short* tvec) {
  const int leap = leap_of(tvec[0]);
  int month = 1;
  while (month < 12 && imonth[leap][month] < day_of_year)
    ++month;
  tvec[1] = static_cast<short>(month);
  tvec[2] = static_cast<short>(day_of_year - imonth[leap][month - 1]);
}

std::int64_t literal_tzabe2quad(const char* text) {
  short tvec[7] = {};
  // The length decides which fields may be scanned, since a pointer past the NUL would read
  // outside the text. Each threshold is the field's start index plus one; the last field starts at
  // 15, so looking further than 16 is needless.
  const std::size_t reach = strnlen(text, 16);
  std::sscanf(text, "%4hd", &tvec[0]);
  // With "2005." month and day both stay 0. With "2005.abc" the scan is made but fails, the day of
  // the year stays 0, and the date becomes January 0.
  if (reach >= 6) {
    int day_of_year = 0;
    std::sscanf(text + 5, "%3d", &day_of_year);
    literal_set_date(day_of_year, tvec);
    if (reach >= 10) {
      std::sscanf(text + 9, "%2hd", &tvec[3]);
      if (reach >= 13) {
        std::sscanf(text + 12, "%2hd", &tvec[4]);
        if (reach >= 16) std::sscanf(text + 15, "%2hd", &tvec[5]);
      }
    }
  }
  return literal_tvec2quad(tvec);
}

std::int64_t literal_tpipe2quad(const char* text) {
  short tvec[7] = {};
  // sscanf stops at the first field without a number and the later ones keep their 0:
  // "2005XX03140509" gives only the year. Month and day are then raised to 1, whether the 0 was
  // missing or written.
  std::sscanf(text, "%4hd%2hd%2hd%2hd%2hd%2hd", &tvec[0], &tvec[1], &tvec[2], &tvec[3], &tvec[4],
              &tvec[5]);
  if (tvec[1] == 0) tvec[1] = 1;
  if (tvec[2] == 0) tvec[2] = 1;
  return literal_tvec2quad(tvec);
}

// ---- inputs ---------------------------------------------------------------------------

// Values around every width and range edge of the stamp's fields, and some beyond.
short edgy_field(std::mt19937_64& rng, bool year) {
  static constexpr short kYearEdges[] = {-32768, -10000, -1000, -999, -101, -100, -99,   -10,
                                         -9,     -1,     0,     1,    9,    10,   99,    100,
                                         999,    1000,   1969,  1970, 2038, 9999, 10000, 32767};
  static constexpr short kFieldEdges[] = {-32768, -100, -99, -11, -10, -9,  -1,  0,
                                          1,      9,    10,  12,  13,  23,  24,  31,
                                          59,     60,   61,  99,  100, 101, 999, 32767};
  // A quarter of the draws are listed edges, a quarter are arbitrary shorts, and half are near the
  // plausible range: 900 to 10199 for a year, -15 to 105 for another field.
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

// Valid texts of random local instants 1900-2100 (and a few far years), as the library's
// own writers give them.
std::vector<std::string> valid_texts(std::mt19937_64& rng, int count, bool stamp) {
  // The zone must be set before the call, because localtime_r turns the instants into local
  // fields. The 6311433600 seconds are 73049 days, counted from 1900-01-01 UTC.
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) {
    const std::time_t t = static_cast<std::time_t>(rng() % 6311433600ULL) - 2208988800;
    std::tm local;
    localtime_r(&t, &local);
    char text[64];
    if (stamp) {
      std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900,
                    local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    } else {
      // tm_yday counts from 0 and the text from 1. The milliseconds are random, so a reader that
      // let them into its result would show up.
      std::snprintf(text, sizeof text, "%04d.%03d:%02d:%02d:%02d.%03d", local.tm_year + 1900,
                    local.tm_yday + 1, local.tm_hour, local.tm_min, local.tm_sec,
                    static_cast<int>(rng() % 1000));
    }
    texts.emplace_back(text);
  }
  return texts;
}

constexpr char kOddBytes[] = {'0', '5', '9', ' ', '\t', '-', '+', '.', ':', 'x', 'e', '\0'};

// Each text, every one-byte change of it, and every prefix of it (cut by a NUL or a blank).
template <typename Check>
void for_each_variant(const std::vector<std::string>& texts, Check check) {
  for (const std::string& text : texts) {
    check(text.c_str());
    for (std::size_t i = 0; i <= text.size(); ++i) {
      for (char odd : kOddBytes) {
        std::string changed = text;
        if (i == text.size()) {
          // Past the end the byte is appended with two digits behind it. When the byte is a NUL,
          // the "12" lies beyond the end of the C string and must not be read.
          changed.push_back(odd);
          changed += "12";
        } else {
          changed[i] = odd;
        }
        check(changed.c_str());
      }
      check(text.substr(0, i).c_str());
      check((text.substr(0, i) + " " + text.substr(i)).c_str());
    }
  }
}

// ---- tests ----------------------------------------------------------------------------

TEST(UtilsFastPath, VectorToQuadwordMatchesTheStampReading) {
  std::mt19937_64 rng(1);
  for (const char* zone : kZones) {
    SCOPED_TRACE(zone);
    ScopedTZ tz(zone);
    for (int i = 0; i < 200000; ++i) {
      short tvec[7];
      tvec[0] = edgy_field(rng, true);
      // Element 6 is random too, although the literal side does not look at it; a result that
      // depended on it would differ.
      for (int e = 1; e < 7; ++e)
        tvec[e] = edgy_field(rng, false);
      int quad[2];
      ASSERT_EQ(TIME_unix_tvec2quad(tvec, quad), 0);
      ASSERT_EQ(load_quad(quad), literal_tvec2quad(tvec))
          << tvec[0] << ' ' << tvec[1] << ' ' << tvec[2] << ' ' << tvec[3] << ' ' << tvec[4] << ' '
          << tvec[5];
    }
  }
}

TEST(UtilsFastPath, TimeStringAndStampToQuadwordMatchTheScans) {
  struct Reader {
    const char* name;
    void (*read)(char*, int*);
    std::int64_t (*literal)(const char*);
    bool stamp;
  };
  const Reader readers[] = {{"TIME_tzabe2quad_c", TIME_tzabe2quad_c, literal_tzabe2quad, false},
                            {"TIME_tpipe2quad_c", TIME_tpipe2quad_c, literal_tpipe2quad, true}};
  std::mt19937_64 rng(2);
  for (const char* zone : kZones) {
    ScopedTZ tz(zone);
    for (const Reader& reader : readers) {
      SCOPED_TRACE(std::string(zone) + " " + reader.name);
      for_each_variant(valid_texts(rng, 300, reader.stamp), [&](const char* text) {
        // The readers take a writable char*, so each gets its own copy, which ends at the first
        // NUL of the variant.
        std::string copy = text;
        int quad[2];
        reader.read(&copy[0], quad);
        // A failed ASSERT inside the lambda leaves only the lambda, so the remaining variants are
        // still tried.
        ASSERT_EQ(load_quad(quad), reader.literal(text)) << '"' << text << '"';
      });
    }
  }
}

TEST(UtilsFastPath, QuadwordToTimeStringAndStampMatchPrintf) {
  std::mt19937_64 rng(4);
  for (const char* zone : kZones) {
    SCOPED_TRACE(zone);
    ScopedTZ tz(zone);
    for (int i = 0; i < 100000; ++i) {
      // Raw 64-bit values reach the years -27369 to 31086; the others lie near 1000-9999
      // and their edges.
      std::int64_t ticks = static_cast<std::int64_t>(rng());
      if (i % 2 == 0) {
        const auto seconds = static_cast<std::int64_t>(rng() % 350000000000ULL) - 33000000000LL;
        // The seconds run from about year 924 to 12015. The last term puts the value one tick
        // before, on or one tick after a whole second, where a wrong rounding direction shows.
        ticks = seconds * 10000000 + kQuadOffset + static_cast<std::int64_t>(rng() % 3) - 1;
      }
      int quad[2];
      std::memcpy(quad, &ticks, sizeof ticks);
      short tvec[7];
      ASSERT_EQ(TIME_unix_quad2tvec(tvec, quad), 0);
      char zabe[48], stamp[48];
      // The inverse of literal_set_date: days before the month plus the day. The expected texts
      // are built from the library's own vector, so this test compares the text writers with
      // TIME_unix_quad2tvec and does not check the vector itself.
      const int day_of_year = imonth[leap_of(tvec[0])][tvec[1] - 1] + tvec[2];
      std::snprintf(zabe, sizeof zabe, "%04d.%03d:%02d:%02d:%02d.%03d", tvec[0], day_of_year,
                    tvec[3], tvec[4], tvec[5], tvec[6]);
      std::snprintf(stamp, sizeof stamp, "%4d%02d%02d%02d%02d%02d", tvec[0], tvec[1], tvec[2],
                    tvec[3], tvec[4], tvec[5]);
      ASSERT_STREQ(TIME_quad2tzabe_c(quad), zabe) << ticks;
      ASSERT_STREQ(TIME_quad2tpipe_c(quad), stamp) << ticks;
    }
  }
}

// ---- VMS texts through strptime ---------------------------------------------------------

// The delta reading: a day count before the first of three colons (int range), then the
// clock by strptime's "%T".
int literal_vms_delta(const char* text, std::time_t* ta) {
  const char* first_colon = std::strchr(text, ':');
  if (first_colon == nullptr) return 1;
  int colons = 0;
  for (const char* p = text; *p != '\0'; ++p)
    colons += *p == ':';
  if (colons > 3) return 1;
  long long day_seconds = 0;
  const char* clock = text;
  if (colons == 3) {
    // A day part without a number, such as "abc" or an empty one, counts as 0. A number too large
    // for long comes back as the limit of long, which the int range check then refuses where long
    // has 64 bits.
    const long days = std::strtol(std::string(text, first_colon).c_str(), nullptr, 10);
    if (days < INT_MIN || days > INT_MAX) return 1;
    day_seconds = days * 86400LL;
    clock = first_colon + 1;
  }
  std::tm fields{};
  // "%T" needs all three numbers and ignores what follows them. "2:10:20:30" gives 172800 + 37230
  // = 210030. *ta is written only on success.
  if (strptime(clock, "%T", &fields) == nullptr) return 1;
  *ta = day_seconds + fields.tm_hour * 3600LL + fields.tm_min * 60LL + fields.tm_sec;
  return 0;
}

// The dated absolute reading: strptime's "%Y.%j:%T", the day of the year as month and
// day, read as the stamp of those fields.
int literal_vms_dated(const char* text, std::time_t* ta) {
  std::tm fields{};
  if (strptime(text, "%Y.%j:%T", &fields) == nullptr) return 1;
  const reference::MonthDay md = reference::month_day(fields.tm_year + 1900, fields.tm_yday + 1);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", fields.tm_year + 1900, md.month,
                md.day, fields.tm_hour, fields.tm_min, fields.tm_sec);
  // The instant one second before 1970 is also -1, so it counts as a failure; *ta still receives
  // the -1, unlike after a failed parse.
  const std::time_t t = TPIPE_to_time_t(stamp);
  *ta = t;
  return t == -1 ? 1 : 0;
}

// The time of day on today's date with today's daylight-saving flag, as mktime reads it.
int literal_vms_today(const char* text, std::time_t* ta) {
  std::tm fields{};
  if (strptime(text, "%T", &fields) == nullptr) return 1;
  const std::time_t now = std::time(nullptr);
  std::tm today;
  localtime_r(&now, &today);
  fields.tm_year = today.tm_year;
  fields.tm_mon = today.tm_mon;
  fields.tm_mday = today.tm_mday;
  // Taking over the current flag instead of -1 keeps mktime from choosing one itself, which
  // matters on a day when the clock changes.
  fields.tm_isdst = today.tm_isdst;
  const std::time_t t = std::mktime(&fields);
  *ta = t;
  return t == -1 ? 1 : 0;
}

TEST(UtilsFastPath, VmsTextsMatchStrptime) {
  std::mt19937_64 rng(5);
  for (const char* zone : kZones) {
    ScopedTZ tz(zone);
    const std::vector<std::string> time_strings = valid_texts(rng, 200, false);
    std::vector<std::string> clocks, deltas;
    for (const std::string& text : time_strings) {
      // In "2005.123:14:05:09.250" the clock is the 8 characters from index 9. The deltas add a
      // day count of 0 to 99999, or replace the seconds by 0 to 61 without a leading zero.
      clocks.push_back(text.substr(9, 8));
      deltas.push_back(std::to_string(rng() % 100000) + ":" + clocks.back());
      deltas.push_back(clocks.back().substr(0, 5) + ":" + std::to_string(rng() % 62));
    }
    auto compare = [](const char* text, int (*fast)(const char*, std::time_t*),
                      int (*literal)(const char*, std::time_t*)) {
      // Both outputs start from the same value, so the comparison also covers whether a rejected
      // text leaves the output alone.
      std::time_t fast_ta = 12345, literal_ta = 12345;
      const int fast_status = fast(text, &fast_ta);
      const int literal_status = literal(text, &literal_ta);
      ASSERT_EQ(fast_status, literal_status) << '"' << text << '"';
      ASSERT_EQ(fast_ta, literal_ta) << '"' << text << '"';
    };
    SCOPED_TRACE(zone);
    for_each_variant(deltas, [&](const char* text) {
      compare(text, TIME_vms_delta_2_time_t, literal_vms_delta);
    });
    for_each_variant(time_strings, [&](const char* text) {
      // The dot separates the two absolute readings: variants with one are compared with the dated
      // form here, those without one with the time of day in the last loop.
      if (std::strchr(text, '.') != nullptr)
        compare(text, TIME_vms_absolut_2_time_t, literal_vms_dated);
    });
    for_each_variant(clocks, [&](const char* text) {
      if (std::strchr(text, '.') != nullptr) return;
      std::time_t before;
      do {  // today's date: again if the clock ticked meanwhile
        before = std::time(nullptr);
        compare(text, TIME_vms_absolut_2_time_t, literal_vms_today);
      } while (std::time(nullptr) != before);
    });
  }
}

}  // namespace
