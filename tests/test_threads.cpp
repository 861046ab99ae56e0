// Every function of the library called from 8 threads at once, for a bounded time, each
// result compared with the one computed before in a single thread. The zone is fixed
// before the threads start (a zone with daylight-saving time, so the zone rules are
// really consulted). Functions that read the clock are checked against the clock read
// around the call. Run under ThreadSanitizer (preset tsan) this also proves the absence
// of data races.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "reference/notation.h"
#include "test_support.h"
#include "time_pkg.h"
#include "time_utils_pkg.h"

namespace {

// ResultBuffersArePerThread also uses this number as the count of distinct buffer addresses it
// expects, so both tests scale together when it changes.
constexpr int kThreads = 8;
// The time is looked at only between passes over the calls, so a run lasts this long plus whatever
// remains of the pass under way.
constexpr auto kRunTime = std::chrono::milliseconds(2000);
constexpr long long kQuadOffset = reference::kQuadOffset;
constexpr long long kTicks = reference::kQuadTicksPerSecond;
using reference::kJul1970;
using reference::kJul1980;

// A result as text: every byte of a double, the status and the output together.
std::string exact(double value) {
  // The %a form is hexadecimal and loses no bits, so equal text means equal values. It also lets
  // NaN results be compared: as doubles they would never be equal, as text they are. The longest
  // finite value, such as -0x1.fffffffffffffp+1023, needs 24 characters.
  char text[40];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

// The bar keeps the two parts apart, so status 1 with output "23" cannot be mistaken for status 12
// with output "3".
std::string status_and(int status, const std::string& output) {
  return std::to_string(status) + "|" + output;
}

// Reads seven elements whatever it is given, so callers pass a full vector with every element set
// beforehand; otherwise a call that writes nothing would give random text.
std::string vector_text(const short* tvec) {
  std::string text;
  for (int i = 0; i < 7; ++i)
    text += std::to_string(tvec[i]) + ",";
  return text;
}

enum class Zone { kLocal, kUtc };

// The reentrant conversions fill a tm of this call's own, so the checks add no shared state
// between the threads. A time whose year does not fit a tm gives "?", which no clock text equals.
// The format must yield fewer than 64 characters, because strftime leaves the buffer unspecified
// when the text does not fit.
std::string render(std::time_t t, const char* format, Zone zone = Zone::kLocal) {
  std::tm local;
  if ((zone == Zone::kUtc ? gmtime_r(&t, &local) : localtime_r(&t, &local)) == nullptr) return "?";
  char text[64];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

// The clock as time() reads it, widened by a second either way: time() reads a coarse
// clock that may lag a few milliseconds behind the one gettimeofday() reads.
std::time_t clock_before() { return std::time(nullptr) - 1; }
std::time_t clock_after() { return std::time(nullptr) + 1; }

// Calls a clock function through `call`, which returns its result as text, and checks
// that the text renders (with `format`, in `zone`) a second of the clock around the call.
// Returns the empty string when it does.
std::string clock_text(const std::function<std::string()>& call, const char* format,
                       Zone zone = Zone::kLocal) {
  const std::time_t before = clock_before();
  const std::string text = call();
  const std::time_t after = clock_after();
  // Text cannot be tested against a range, so each second of the window is rendered and compared.
  // A call made wholly within second 100 is tried against 99, 100 and 101, which also covers a
  // date that changes at midnight during the call.
  for (std::time_t t = before; t <= after; ++t) {
    if (text == render(t, format, zone)) return "";
  }
  // Any text that is not empty counts as a failure: the expected result of a clock check is the
  // empty string, and this message then shows up as the mismatch.
  return "clock text " + text;
}

// The same for a function whose result is a count of seconds since 1970.
std::string clock_value(const std::function<long long()>& call) {
  const long long before = clock_before();
  const long long value = call();
  const long long after = clock_after();
  return value >= before && value <= after ? "" : "clock value " + std::to_string(value);
}

std::string clock_quad(const std::function<long long()>& call) {
  const long long before = clock_before();
  const long long quad = call();
  const long long after = clock_after();
  // Quadwords count kTicks per second from kQuadOffset at 1970 and carry a fraction. The upper
  // bound is therefore the start of the second following the window, exclusive: for a window of 99
  // to 101, anything from the first tick of 99 to the last tick of 101 passes.
  return quad >= before * kTicks + kQuadOffset && quad < (after + 1) * kTicks + kQuadOffset
             ? ""
             : "clock quadword " + std::to_string(quad);
}

// One library function, or a small group, with its table of inputs. `run` takes an index below
// `inputs` and is called from all threads at once on the same object, so it must keep its state in
// locals. An `inputs` of 1 marks a clock check that returns "" on success; a function with a fixed
// result therefore needs at least two inputs, or the single-threaded check in the test would
// reject it.
struct Call {
  const char* name;
  size_t inputs;
  std::function<std::string(size_t)> run;
};

// The tables are built before main and only read afterwards, so the threads share them without a
// lock. This one mixes valid times with a letter in the day, a sign in the seconds, day 366 of
// 2023, which has 365 days, second 60 and truncated or empty text, so that rejections are compared
// as well.
const std::vector<std::string> kTimeStrings = {"2005.123:14:05:09.250",
                                               "1980",
                                               "2048.019:03:14:07.000",
                                               "1911.347:20:45:52.000",
                                               "2004.366:23:59:59.999",
                                               "2005.1x3:00:00:00.000",
                                               "2005.123:14:05:+9.250",
                                               "2023.366:08:00:00.000",
                                               "2005.123:23:59:60.000",
                                               "not a time",
                                               "",
                                               "2005.1"};
// Seconds counted from Julian day 0. Some lie less than a millisecond off a whole second, which
// exercises rounding: 5373484.5 days is the start of the year 10000, and the value 0.4 ms before
// it sits where rounding could carry into a five-digit year.
const std::vector<double> kJulianSeconds = {211182292800.0,
                                            211981889109.25,
                                            213329776447.0,
                                            209034809152.0,
                                            211182292800.0006,
                                            2299159.5 * 86400.0,
                                            1721423.5 * 86400.0,
                                            5373484.5 * 86400.0 - 0.0004,
                                            std::numeric_limits<double>::quiet_NaN(),
                                            -1e300};
// Shared by functions that take the number as seconds, as a day of the year or as a year, so the
// extremes reach each of them as far out-of-range input.
const std::vector<int> kInts = {0, 1, -1, INT_MAX, INT_MIN, 799596309, 86400};
const std::vector<double> kMjds = {44239.0, 60000.5, 0.0, -678941.0, 7.0e6, 53371.499999};
const std::vector<std::string> kCompacts = {"2024075123045", "2024075", "2024", "",
                                            "9999366235959"};
const std::vector<std::string> kDates = {"19800101", "20240229", "20240230",
                                         "20481231", "2024",     "x"};
// The two stamps of 2024 fall on the hour that Berlin skips in March and the one it repeats in
// October. Their results must not depend on which conversions other threads have just made.
const std::vector<std::string> kStamps = {"20081231235959", "19700101000000", "2008",
                                          "2008XX31235959", "20081231240000", "2008 1 2 34530",
                                          "20240331023000", "20241027023000", ""};
// Hexadecimal seconds since 1970, with and without prefix: 495c077f is 1230767999, which is
// 2008-12-31 23:59:59 UTC and so already 2009 in Berlin. 7fffffff is the largest signed 32-bit
// value.
const std::vector<std::string> kBlackboards = {"495c077f", "0x495c077f", "0",
                                               "7fffffff", "ffffffff",   "zz"};
const std::vector<std::string> kDeltas = {
    "0001:02:03:04.00", "1:02:03:04", "-1:02:00:00", "1:2:3:4",   "no colon",
    "10:20:30",         "2:10:20:30", "24:00:00",    "1:2:3:4:5", "abc:01:02:03"};
// Day 366 and day 0 of 2005 do not exist, and the 1969 entry lies before 1970. In the leap year
// 2024, day 91 is 31 March and day 301 is 27 October, so the last two are again the skipped and
// the repeated half hour.
const std::vector<std::string> kAbsolutes = {
    "2005.123:14:05:09.250", "1970.001:00:00:00", "2005.366:00:00:00", "2005.000:00:00:00",
    "1969.365:23:59:59",     "2024.091:02:30:00", "2024.301:02:30:00"};
const std::vector<long long> kQuads = {
    kQuadOffset, kQuadOffset - 1, 46218274590351730LL, 44533831500351730LL,
    0,           LLONG_MAX,       LLONG_MIN,           46860000000000000LL};
// Year, month, day, hour, minute, second and a seventh field. Each entry needs all seven, because
// the calls pass on a bare pointer without a length. Month 13 and the year 999 are there as odd
// input.
const std::vector<std::vector<short>> kVectors = {
    {2000, 1, 1, 0, 0, 0, 0},   {2005, 5, 3, 14, 5, 9, 0},   {2008, 13, 1, 0, 0, 0, 0},
    {2024, 3, 31, 2, 30, 0, 0}, {2024, 10, 27, 2, 30, 0, 0}, {999, 1, 1, 0, 0, 0, 0}};
// -62167219200 is the start of the year 0 and 253402300800 that of the year 10000, both in UTC,
// one at either edge of four-digit years. LLONG_MAX has a year too large for a tm, so its
// conversion fails.
const std::vector<time_t> kTimes = {
    0, 1230767999, -1, 2147483647, 4102444800, -62167219200LL, 253402300800LL, LLONG_MAX};

std::vector<Call> core_calls() {
  return {
      {"time_str_2_jul", kTimeStrings.size(),
       [](size_t i) {
         // The library takes a plain char*, so each call gets a copy of its own: the shared table
         // stays untouched even if a function writes to its input, and no two threads pass the
         // same buffer.
         std::string text = kTimeStrings[i];
         // Outputs start from a fixed value, so a call that fails without writing still gives the
         // same text every time.
         double jul = -1;
         const int status = time_str_2_jul(text.data(), &jul);
         return status_and(status, exact(jul));
       }},
      {"time_str_2_dbl", kTimeStrings.size(),
       [](size_t i) {
         std::string text = kTimeStrings[i];
         double seconds = -1;
         const int status = time_str_2_dbl(text.data(), &seconds);
         return status_and(status, exact(seconds));
       }},
      {"time_str_2_int", kTimeStrings.size(),
       [](size_t i) {
         std::string text = kTimeStrings[i];
         int seconds = -1;
         const int status = time_str_2_int(text.data(), &seconds);
         return status_and(status, std::to_string(seconds));
       }},
      {"time_jul_2_str", kJulianSeconds.size(),
       [](size_t i) {
         double jul = kJulianSeconds[i];
         time_str_type text;
         const int status = time_jul_2_str(&jul, text);
         return status_and(status, text);
       }},
      {"time_jul_2_dbl and time_dbl_2_jul", kJulianSeconds.size(),
       [](size_t i) {
         double jul = kJulianSeconds[i], seconds = 0, back = 0;
         const int status = time_jul_2_dbl(&jul, &seconds) + 2 * time_dbl_2_jul(&seconds, &back);
         return status_and(status, exact(seconds) + exact(back));
       }},
      {"time_jul_2_int", kJulianSeconds.size(),
       [](size_t i) {
         double jul = kJulianSeconds[i];
         int seconds = -1;
         const int status = time_jul_2_int(&jul, &seconds);
         return status_and(status, std::to_string(seconds));
       }},
      {"time_int_2_jul", kInts.size(),
       [](size_t i) {
         int seconds = kInts[i];
         double jul = 0;
         const int status = time_int_2_jul(&seconds, &jul);
         return status_and(status, exact(jul));
       }},
      {"time_dbl_2_str", kJulianSeconds.size(),
       [](size_t i) {
         // Moves the table's values from Julian seconds to seconds counted from 1980. NaN and
         // -1e300 come through the subtraction unchanged.
         double seconds = kJulianSeconds[i] - kJul1980;
         time_str_type text;
         const int status = time_dbl_2_str(&seconds, text);
         return status_and(status, text);
       }},
      {"time_int_2_str", kInts.size(),
       [](size_t i) {
         int seconds = kInts[i];
         time_str_type text;
         const int status = time_int_2_str(&seconds, text);
         return status_and(status, text);
       }},
      {"time_current_str", 1,
       [](size_t) {
         // This text is compared in UTC, unlike the other clock texts, which are rendered in local
         // time. The format ends in a literal .000, so a result with a fraction of a second would
         // fail.
         return clock_text(
             [] {
               time_str_type text;
               time_current_str(text);
               return std::string(text);
             },
             "%Y.%j:%H:%M:%S.000", Zone::kUtc);
       }},
      {"time_current_jul, _dbl, _int", 1,
       [](size_t) {
         return clock_value([] {
           double jul = 0, seconds = 0;
           int whole = 0;
           // The || operators run the three reads strictly in this order, and the comparison below
           // relies on it: a later read may be ahead of an earlier one but never behind. The -1
           // returned on failure lies before any clock window and is reported as a mismatch.
           if (time_current_jul(&jul) != 0 || time_current_dbl(&seconds) != 0 ||
               time_current_int(&whole) != 0) {
             return -1LL;
           }
           // The three results count from different origins, so each is brought to whole seconds
           // since 1970 before they are compared.
           const long long from_jul = std::llround(jul - kJul1970);
           const long long from_dbl = std::llround(seconds + kJul1980 - kJul1970);
           const long long from_int = whole + std::llround(kJul1980 - kJul1970);
           // All three read the clock; a second may tick between them.
           const bool agree =
               from_dbl >= from_jul && from_int >= from_dbl && from_int - from_jul <= 1;
           // If the clock ticks after the first read, the values may be 100, 101 and 101, which
           // agree; 100, 102 and 102 do not. The first value then stands for all three in the
           // window check.
           return agree ? from_jul : -1LL;
         });
       }},
  };
}

std::vector<Call> calendar_calls() {
  return {
      {"TIME_mjd_2_jul and TIME_jul_2_mjd", kMjds.size(),
       [](size_t i) {
         double jul = 0, mjd = 0;
         TIME_mjd_2_jul(kMjds[i], &jul);
         TIME_jul_2_mjd(jul, &mjd);
         return exact(jul) + exact(mjd);
       }},
      {"TIME_mjd_2_pemo", kMjds.size(),
       [](size_t i) {
         char text[22];
         TIME_mjd_2_pemo(kMjds[i], text);
         return std::string(text);
       }},
      {"TIME_jul_2_YYYYDDDHHMMSS", kJulianSeconds.size(),
       [](size_t i) {
         // Year, day, hour, minute and second take 4 + 3 + 2 + 2 + 2 = 13 characters, and the
         // terminator fills the last place. The other buffers of this form are just as tight.
         char text[14];
         const int status = TIME_jul_2_YYYYDDDHHMMSS(kJulianSeconds[i], text);
         return status_and(status, text);
       }},
      {"TIME_mjd_2_YYYYDDDHHMMSS", kMjds.size(),
       [](size_t i) {
         char text[14];
         const int status = TIME_mjd_2_YYYYDDDHHMMSS(kMjds[i], text);
         return status_and(status, text);
       }},
      {"TIME_str_2_YYYYDDDHHMMSS", kTimeStrings.size(),
       [](size_t i) {
         std::string input = kTimeStrings[i];
         char text[14];
         TIME_str_2_YYYYDDDHHMMSS(input.data(), text);
         return std::string(text);
       }},
      {"TIME_YYYYDDDHHMMSS_2_str", kCompacts.size(),
       [](size_t i) {
         std::string input = kCompacts[i];
         time_str_type text;
         TIME_YYYYDDDHHMMSS_2_str(input.data(), text);
         return std::string(text);
       }},
      {"TIME_get_YYYYDDDHHMMSS_c", 1,
       [](size_t) {
         return clock_text(
             [] {
               char text[14];
               TIME_get_YYYYDDDHHMMSS_c(text);
               return std::string(text);
             },
             "%Y%j%H%M%S");
       }},
      {"TIME_day2month", kInts.size(),
       [](size_t i) {
         const char* first = TIME_day2month(2024, kInts[i]);
         // The text has to be copied before the second call, which reuses the thread's buffer and
         // overwrites what `first` points to. The second call is valid input on purpose: day 60 of
         // 2023 is 1 March.
         std::string text = first;
         const char* second = TIME_day2month(2023, 60);
         return text + (first == second ? "" : " moved") + second;
       }},
      {"TIME_str_2_mmdd", kTimeStrings.size(),
       [](size_t i) {
         std::string input = kTimeStrings[i];
         char date[9];
         TIME_str_2_mmdd(input.data(), date);
         return std::string(date);
       }},
      {"TIME_mmdd_2_jul", kDates.size(),
       [](size_t i) {
         std::string input = kDates[i];
         double jul = -1;
         const int weekday = TIME_mmdd_2_jul(input.data(), &jul);
         return status_and(weekday, exact(jul));
       }},
      {"TIME_jul_2_week", kInts.size(),
       [](size_t i) {
         double first = -1, last = -1;
         // The remainder keeps the sign of the number, so the table yields 0, 1, -1, 1, -2, 3 and
         // 0: small values on both sides of zero.
         const int status = TIME_jul_2_week(kJul1980, kInts[i] % 9, &first, &last);
         return status_and(status, exact(first) + exact(last));
       }},
  };
}

std::vector<Call> stamps_calls() {
  return {
      {"TPIPE_from_time_t", kTimes.size(),
       [](size_t i) {
         time_t t = kTimes[i];
         // The returned pointer refers to a buffer that the thread's next call overwrites, so the
         // text is copied into the result at once.
         return std::string(TPIPE_from_time_t(&t));
       }},
      {"TPIPE_to_time_t", kStamps.size(),
       [](size_t i) {
         std::string input = kStamps[i];
         return std::to_string(TPIPE_to_time_t(input.data()));
       }},
      {"TIME_bb_to_tpipe", kBlackboards.size(),
       [](size_t i) {
         std::string input = kBlackboards[i];
         char stamp[15];
         TIME_bb_to_tpipe(input.data(), stamp);
         return std::string(stamp);
       }},
      {"TIME_tpipe_to_bb", kStamps.size(),
       [](size_t i) {
         std::string input = kStamps[i];
         // Eight hexadecimal digits and the terminator.
         char bb[9];
         TIME_tpipe_to_bb(input.data(), bb);
         return std::string(bb);
       }},
      {"TIME_tzabe_to_BB_int", kTimeStrings.size(),
       [](size_t i) {
         std::string input = kTimeStrings[i];
         return std::to_string(TIME_tzabe_to_BB_int(input.data()));
       }},
      {"TIME_tdelta_to_BB_int", kDeltas.size(),
       [](size_t i) {
         std::string input = kDeltas[i];
         return std::to_string(TIME_tdelta_to_BB_int(input.data()));
       }},
      {"TIME_fits_date", kInts.size(),
       [](size_t i) {
         char text[40];
         TIME_fits_date(text, kInts[i], 12, 31);
         return std::string(text);
       }},
      {"TIME_fits_date of today", 1,
       [](size_t) {
         return clock_text(
             [] {
               char text[40];
               // The year -1 asks for today's date, so this result comes from the clock and cannot
               // be compared with one computed earlier.
               TIME_fits_date(text, -1, 0, 0);
               return std::string(text);
             },
             "%Y-%m-%d");
       }},
      {"TIME_now_DBform", 1,
       [](size_t) {
         return clock_text(
             [] {
               // Ten characters of date, a space and eight of time make 19, plus the terminator.
               char text[20];
               TIME_now_DBform(text);
               return std::string(text);
             },
             "%m/%d/%Y %H:%M:%S");
       }},
      {"TIME_BB_char", 1,
       [](size_t) {
         return clock_value([] {
           char text[9];
           TIME_BB_char(text);
           return static_cast<long long>(std::strtoll(text, nullptr, 16));
         });
       }},
      {"TPIPE_from_time_t, TPIPE_to_time_t, TIME_tpipe_to_bb of now", 1,
       [](size_t) {
         // A null argument stands for the current time in all three. The verdicts are joined, so
         // the result is empty only when each of them passes, and otherwise it holds the message
         // of every one that failed.
         std::string verdict =
             clock_text([] { return std::string(TPIPE_from_time_t(nullptr)); }, "%Y%m%d%H%M%S");
         verdict += clock_value([] { return static_cast<long long>(TPIPE_to_time_t(nullptr)); });
         verdict += clock_value([] {
           char bb[9];
           TIME_tpipe_to_bb(nullptr, bb);
           return static_cast<long long>(std::strtoll(bb, nullptr, 16));
         });
         return verdict;
       }},
  };
}

std::vector<Call> vms_calls() {
  return {
      {"TIME_unixquad", 1,
       [](size_t) {
         return clock_quad([] {
           long long quad = 0;
           // The quadword functions take the 64-bit value through an int pointer. On failure -1
           // falls outside the clock's window, so the status needs no check of its own.
           return TIME_unixquad(reinterpret_cast<int*>(&quad)) == 0 ? quad : -1LL;
         });
       }},
      {"TIME_unix_tvec2quad", kVectors.size(),
       [](size_t i) {
         std::vector<short> tvec = kVectors[i];
         long long quad = 0;
         const int status = TIME_unix_tvec2quad(tvec.data(), reinterpret_cast<int*>(&quad));
         return status_and(status, std::to_string(quad));
       }},
      {"TIME_unix_quad2tvec", kQuads.size(),
       [](size_t i) {
         long long quad = kQuads[i];
         short tvec[7] = {};
         const int status = TIME_unix_quad2tvec(tvec, reinterpret_cast<int*>(&quad));
         return status_and(status, vector_text(tvec));
       }},
      {"TIME_tzabe2quad_c", kTimeStrings.size(),
       [](size_t i) {
         std::string input = kTimeStrings[i];
         long long quad = 0;
         TIME_tzabe2quad_c(input.data(), reinterpret_cast<int*>(&quad));
         return std::to_string(quad);
       }},
      {"TIME_tpipe2quad_c", kStamps.size(),
       [](size_t i) {
         std::string input = kStamps[i];
         long long quad = 0;
         TIME_tpipe2quad_c(input.data(), reinterpret_cast<int*>(&quad));
         return std::to_string(quad);
       }},
      {"TIME_quad2tzabe_c", kQuads.size(),
       [](size_t i) {
         long long quad = kQuads[i];
         const char* text = TIME_quad2tzabe_c(reinterpret_cast<int*>(&quad));
         // The function can return null for a quadword it cannot express, and a std::string must
         // not be built from null.
         return std::string(text != nullptr ? text : "(null)");
       }},
      {"TIME_quad2tpipe_c", kQuads.size(),
       [](size_t i) {
         long long quad = kQuads[i];
         return std::string(TIME_quad2tpipe_c(reinterpret_cast<int*>(&quad)));
       }},
      {"quadword functions of now", 1,
       [](size_t) {
         std::string verdict = clock_quad([] {
           long long quad = 0;
           TIME_tzabe2quad_c(nullptr, reinterpret_cast<int*>(&quad));
           return quad;
         });
         verdict += clock_quad([] {
           long long quad = 0;
           TIME_tpipe2quad_c(nullptr, reinterpret_cast<int*>(&quad));
           return quad;
         });
         verdict += clock_text(
             [] {
               short tvec[7] = {};
               if (TIME_unix_quad2tvec(tvec, nullptr) != 0) return std::string("failed");
               char text[64];
               // Rebuilds a stamp from the vector's first six fields so the common text check can
               // be used; the seventh is not compared.
               std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", tvec[0], tvec[1],
                             tvec[2], tvec[3], tvec[4], tvec[5]);
               return std::string(text);
             },
             "%Y%m%d%H%M%S");
         verdict +=
             clock_text([] { return std::string(TIME_quad2tpipe_c(nullptr)); }, "%Y%m%d%H%M%S");
         verdict += clock_text(
             [] {
               const char* text = TIME_quad2tzabe_c(nullptr);
               return std::string(text != nullptr ? text : "(null)");
             },
             "%Y.%j:%H:%M:%S.000");
         return verdict;
       }},
      {"TIME_vms_delta_2_time_t", kDeltas.size(),
       [](size_t i) {
         // A value unlike the usual 0 or -1, so the text shows whether a failing call left the
         // output alone.
         time_t t = -7;
         const int status = TIME_vms_delta_2_time_t(kDeltas[i].c_str(), &t);
         return status_and(status, std::to_string(t));
       }},
      {"TIME_vms_absolut_2_time_t", kAbsolutes.size(),
       [](size_t i) {
         time_t t = -7;
         const int status = TIME_vms_absolut_2_time_t(kAbsolutes[i].c_str(), &t);
         return status_and(status, std::to_string(t));
       }},
      {"TIME_vms_absolut_2_time_t of a time of today", 1,
       [](size_t) {
         return clock_text(
             [] {
               time_t t = -7;
               // A time without a date is taken to be today's. Only the date comes from the clock
               // then, which is why the format below has 120000 as literal text.
               if (TIME_vms_absolut_2_time_t("12:00:00", &t) != 0) return std::string("failed");
               return render(t, "%Y%m%d%H%M%S");
             },
             "%Y%m%d120000");
       }},
  };
}

std::vector<Call> every_call() {
  std::vector<Call> calls;
  // The elements of the braced list are const, so the calls are copied out of it. Their order is
  // the same on every run, and the test uses the position in this list to pair a call with its
  // expected results.
  for (auto&& part : {core_calls(), calendar_calls(), stamps_calls(), vms_calls()}) {
    calls.insert(calls.end(), part.begin(), part.end());
  }
  return calls;
}

// The fixture's member is destroyed only after a test body has ended, with its threads joined, so
// TZ is never changed while another thread may be reading it.
class ThreadsTest : public ::testing::Test {
 protected:
  // A zone with daylight-saving time, set once before any thread starts.
  ScopedTZ zone_{"Europe/Berlin"};
};

}  // namespace

TEST_F(ThreadsTest, EveryFunctionGivesTheSingleThreadedResult) {
  const std::vector<Call> calls = every_call();
  // Indexed as expected[call][input]. It is complete before the first thread starts and only read
  // afterwards, so it needs no lock.
  std::vector<std::vector<std::string>> expected(calls.size());
  for (size_t c = 0; c < calls.size(); ++c) {
    for (size_t i = 0; i < calls[c].inputs; ++i)
      expected[c].push_back(calls[c].run(i));
  }
  // The clock checks must pass single-threaded too, or the comparison proves nothing.
  for (size_t c = 0; c < calls.size(); ++c) {
    if (calls[c].inputs == 1) {
      EXPECT_EQ(expected[c][0], "") << calls[c].name;
    }
  }

  std::atomic<long long> mismatches{0}, total_calls{0};
  std::mutex first_mismatch_lock;
  std::string first_mismatch;
  const auto deadline = std::chrono::steady_clock::now() + kRunTime;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // `t` is captured by value because the loop goes on changing it while the thread runs.
    // Everything else is captured by reference and outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      long long done = 0;
      // Every thread makes at least one full pass, each starting at another call.
      for (int pass = 0; pass == 0 || std::chrono::steady_clock::now() < deadline; ++pass) {
        for (size_t k = 0; k < calls.size(); ++k) {
          // With 44 calls the first pass starts at 0, 7, 14, 21, 28, 35, 42 and 5, so different
          // functions overlap. Adding the pass number shifts the start each time, and since k runs
          // over the whole list, every call is still made once per pass.
          const size_t c =
              (k + static_cast<size_t>(t) * 7 + static_cast<size_t>(pass)) % calls.size();
          for (size_t i = 0; i < calls[c].inputs; ++i) {
            const std::string result = calls[c].run(i);
            ++done;
            if (result == expected[c][i]) continue;
            // The increment returns the old count, so exactly one thread sees 0 and writes the
            // message. The main thread reads it after the joins.
            if (mismatches++ == 0) {
              std::lock_guard<std::mutex> lock(first_mismatch_lock);
              first_mismatch = std::string(calls[c].name) + " input " + std::to_string(i) +
                               ": got \"" + result + "\", single-threaded \"" + expected[c][i] +
                               "\"";
            }
          }
        }
      }
      // Added once at the end, so the threads do not contend for the counter on every call.
      total_calls += done;
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(mismatches.load(), 0) << first_mismatch;
  // One pass by each thread already exceeds this, because many calls have several inputs. It
  // guards against a run that passes by having done nothing.
  EXPECT_GT(total_calls.load(), static_cast<long long>(kThreads * calls.size()));
}

// The functions that return their own result buffer give each thread a buffer of its own,
// at the same address on every call in that thread.
TEST_F(ThreadsTest, ResultBuffersArePerThread) {
  struct Buffers {
    const char* stamp[2];
    const char* slash_date[2];
    const char* time_string[2];
    const char* quad_stamp[2];
  };
  std::vector<Buffers> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The reference is bound to this thread's own element when the lambda is created, so later
    // changes of `t` do not matter and no two threads write to the same element.
    threads.emplace_back([&mine = seen[static_cast<size_t>(t)]] {
      time_t now = 1230767999;
      long long quad = kQuadOffset;
      for (int call = 0; call < 2; ++call) {
        mine.stamp[call] = TPIPE_from_time_t(&now);
        // Days 60 and 61 of 2024 are 29 February and 1 March: the texts differ, yet the address
        // must be the same.
        mine.slash_date[call] = TIME_day2month(2024, 60 + call);
        mine.time_string[call] = TIME_quad2tzabe_c(reinterpret_cast<int*>(&quad));
        mine.quad_stamp[call] = TIME_quad2tpipe_c(reinterpret_cast<int*>(&quad));
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  const struct {
    const char* name;
    // A pointer to a member that is an array of two addresses, so one loop can check all four
    // functions.
    const char* (Buffers::*buffer)[2];
  } functions[] = {{"TPIPE_from_time_t", &Buffers::stamp},
                   {"TIME_day2month", &Buffers::slash_date},
                   {"TIME_quad2tzabe_c", &Buffers::time_string},
                   {"TIME_quad2tpipe_c", &Buffers::quad_stamp}};
  for (const auto& f : functions) {
    SCOPED_TRACE(f.name);
    std::set<const char*> addresses;
    for (const Buffers& b : seen) {
      // The threads have ended and their buffers with them, so the addresses are only compared
      // here and never followed.
      const char* const* pair = b.*(f.buffer);
      ASSERT_NE(pair[0], nullptr);
      EXPECT_EQ(pair[0], pair[1]) << "another address on the second call in one thread";
      addresses.insert(pair[0]);
    }
    EXPECT_EQ(addresses.size(), static_cast<size_t>(kThreads)) << "threads share a result buffer";
  }
}

// Found by the stress test: glibc's mktime resolves a local time that a daylight-saving
// change repeats or skips (with tm_isdst -1) by the offset of the previous mktime call in
// the process, in this thread or any other, so such times could give two instants. Every
// reader of local time resolves them the same way whatever came before.
TEST_F(ThreadsTest, RepeatedAndSkippedLocalTimesDoNotDependOnEarlierConversions) {
  // The same local time in the three notations that the readers below take between them.
  struct Moment {
    const char* name;
    const char* stamp;
    const char* time_string;
    short tvec[7];
  };
  // In Berlin 02:30 on 27 October 2024 happens twice (00:30 and 01:30 UTC) and 02:30 on
  // 31 March 2024 not at all.
  const Moment moments[] = {
      {"repeated", "20241027023000", "2024.301:02:30:00.000", {2024, 10, 27, 2, 30, 0, 0}},
      {"skipped", "20240331023000", "2024.091:02:30:00.000", {2024, 3, 31, 2, 30, 0, 0}},
  };
  // Each reader converts its function's output to seconds since 1970, so a dependence on earlier
  // calls would show as a plain difference in seconds.
  const struct {
    const char* name;
    std::function<long long(const Moment&)> seconds;
  } readers[] = {
      {"TPIPE_to_time_t",
       [](const Moment& m) {
         std::string stamp = m.stamp;
         return static_cast<long long>(TPIPE_to_time_t(stamp.data()));
       }},
      {"TIME_tpipe_to_bb",
       [](const Moment& m) {
         std::string stamp = m.stamp;
         char bb[9];
         TIME_tpipe_to_bb(stamp.data(), bb);
         return std::strtoll(bb, nullptr, 16);
       }},
      {"TIME_tpipe2quad_c",
       [](const Moment& m) {
         std::string stamp = m.stamp;
         long long quad = 0;
         TIME_tpipe2quad_c(stamp.data(), reinterpret_cast<int*>(&quad));
         return (quad - kQuadOffset) / kTicks;
       }},
      {"TIME_tzabe2quad_c",
       [](const Moment& m) {
         std::string text = m.time_string;
         long long quad = 0;
         TIME_tzabe2quad_c(text.data(), reinterpret_cast<int*>(&quad));
         return (quad - kQuadOffset) / kTicks;
       }},
      {"TIME_unix_tvec2quad",
       [](const Moment& m) {
         short tvec[7];
         std::memcpy(tvec, m.tvec, sizeof tvec);
         long long quad = 0;
         TIME_unix_tvec2quad(tvec, reinterpret_cast<int*>(&quad));
         return (quad - kQuadOffset) / kTicks;
       }},
      {"TIME_vms_absolut_2_time_t",
       [](const Moment& m) {
         time_t t = 0;
         // The first 17 characters are the time down to the seconds, as in 2024.301:02:30:00,
         // without the fraction.
         TIME_vms_absolut_2_time_t(std::string(m.time_string, 17).c_str(), &t);
         return static_cast<long long>(t);
       }},
  };
  char summer[] = "20240701120000", winter[] = "20240101120000";
  for (const Moment& moment : moments) {
    SCOPED_TRACE(moment.name);
    for (const auto& reader : readers) {
      SCOPED_TRACE(reader.name);
      // Converting a July time leaves Berlin's summer offset of two hours as the last one used,
      // and the January time below leaves the winter offset of one hour. Each must come directly
      // before the read it is meant to influence.
      TPIPE_to_time_t(summer);
      const long long after_summer = reader.seconds(moment);
      TPIPE_to_time_t(winter);
      const long long after_winter = reader.seconds(moment);
      // Only the agreement is checked, not which instant is chosen: for the repeated time both
      // 00:30 and 01:30 UTC would pass, as long as both reads give the same one. A dependence on
      // the earlier call would typically show as a difference of 3600.
      EXPECT_EQ(after_summer, after_winter);
    }
  }
}
