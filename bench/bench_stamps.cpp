// TPIPE stamps, blackboard times and seconds, database and FITS dates.
#include <cstdio>
#include <random>

#include "bench_support.h"
#include "time_utils_pkg.h"

namespace {

using bench::TimeText;
using bench::walk;

// TPIPE stamps of the sample instants in the current zone.
std::vector<TimeText> tpipe_stamps() {
  // Benchmarks must call this from their own body, where TZ is already set, and not at
  // registration.
  std::vector<TimeText> out;
  for (std::time_t t : bench::sample_time_t()) {
    TimeText s{};
    // Copies the text into an array of its own, cut to 31 characters at most, so the stamps do not
    // depend on what later calls do with the returned pointer.
    std::snprintf(s.data(), s.size(), "%s", TPIPE_from_time_t(&t));
    out.push_back(s);
  }
  return out;
}

// An instant of 315532800, the start of 1980, becomes "12cea600".
std::vector<TimeText> blackboard_times() {
  std::vector<TimeText> out;
  for (std::time_t t : bench::sample_time_t()) {
    TimeText s{};
    // Blackboard times are 8 hex digits: those of the instant's low 32 bits (the instants
    // before 1970 stand for those of 2038-2106, as a blackboard reads them).
    std::snprintf(s.data(), s.size(), "%08x", static_cast<unsigned>(t & 0xffffffff));
    out.push_back(s);
  }
  return out;
}

// Random durations as days:hours:minutes:seconds.fraction, such as "7:03:00:41.09". The days are
// not padded, and the number after the dot runs from 0 to 59, not 99. The longest text has 16
// characters and fits a TimeText.
std::vector<TimeText> delta_texts() {
  // A fixed seed, so repeated runs of one build time the same texts.
  std::mt19937_64 rng(1230767999);
  std::uniform_int_distribution<int> days(0, 9999), hours(0, 23), sixty(0, 59);
  std::vector<TimeText> out;
  for (std::size_t i = 0; i < bench::kInputs; ++i) {
    TimeText s{};
    std::snprintf(s.data(), s.size(), "%d:%02d:%02d:%02d.%02d", days(rng), hours(rng), sixty(rng),
                  sixty(rng), sixty(rng));
    out.push_back(s);
  }
  return out;
}

// A calendar date with the full year and the month counted from 1.
struct Date {
  int year, month, day;
};
std::vector<Date> dates() {
  std::vector<Date> out;
  for (std::time_t t : bench::sample_time_t()) {
    std::tm tm;
    // UTC fields, so the dates are the same under each TZ.
    gmtime_r(&t, &tm);
    // tm counts years from 1900 and months from 0: 105 and 4 stand for May 2005.
    out.push_back({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday});
  }
  return out;
}

void localtime_tpipe_from_time_t(benchmark::State& state) {
  // t is the lambda's own copy, so its address can be passed without exposing the sample.
  walk(state, bench::sample_time_t(),
       [](std::time_t t) { benchmark::DoNotOptimize(TPIPE_from_time_t(&t)); });
}

void mktime_tpipe_to_time_t(benchmark::State& state) {
  walk(state, tpipe_stamps(),
       [](TimeText& s) { benchmark::DoNotOptimize(TPIPE_to_time_t(s.data())); });
}

void localtime_bb_to_tpipe(benchmark::State& state) {
  walk(state, blackboard_times(), [](TimeText& h) {
    // A stamp of 14 characters and the terminator.
    char out[15];
    TIME_bb_to_tpipe(h.data(), out);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  });
}

void mktime_tpipe_to_bb(benchmark::State& state) {
  walk(state, tpipe_stamps(), [](TimeText& s) {
    // Eight hex digits and the terminator, the layout that blackboard_times produces.
    char out[9];
    TIME_tpipe_to_bb(s.data(), out);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  });
}

void format_bb_char(benchmark::State& state) {
  // Has no input and is registered once, without a zone.
  bench::repeat(state, [] {
    char out[9];
    TIME_BB_char(out);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  });
}

void parse_tzabe_to_bb_int(benchmark::State& state) {
  walk(state, bench::sample_time_strings(),
       [](TimeText& t) { benchmark::DoNotOptimize(TIME_tzabe_to_BB_int(t.data())); });
}

void parse_tdelta_to_bb_int(benchmark::State& state) {
  // Durations need texts of their own, as the sample time strings hold a year and day of year in
  // place of a count of days.
  walk(state, delta_texts(),
       [](TimeText& t) { benchmark::DoNotOptimize(TIME_tdelta_to_BB_int(t.data())); });
}

void clock_now_dbform(benchmark::State& state) {
  bench::repeat(state, [] {
    char out[20];
    TIME_now_DBform(out);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  });
}

void clock_fits_date_today(benchmark::State& state) {
  bench::repeat(state, [] {
    char out[36];
    // The year -1 with zero month and day is the case registered as "today"; clock_fits_date_given
    // passes real dates to the same function.
    TIME_fits_date(out, -1, 0, 0);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  });
}

void clock_fits_date_given(benchmark::State& state) {
  // The dates are made before timing, so the loop does not pay for gmtime_r.
  walk(state, dates(), [](const Date& d) {
    char out[36];
    TIME_fits_date(out, d.year, d.month, d.day);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  });
}

// Functions that read or write local time, or the current time in the clock group, run once per
// zone; the other three are registered once.
const int registered = [] {
  bench::register_zoned("localtime", "TPIPE_from_time_t", localtime_tpipe_from_time_t);
  bench::register_zoned("localtime", "TIME_bb_to_tpipe", localtime_bb_to_tpipe);
  bench::register_zoned("mktime", "TPIPE_to_time_t", mktime_tpipe_to_time_t);
  bench::register_zoned("mktime", "TIME_tpipe_to_bb", mktime_tpipe_to_bb);
  benchmark::RegisterBenchmark("format/TIME_BB_char", format_bb_char);
  benchmark::RegisterBenchmark("parse/TIME_tzabe_to_BB_int", parse_tzabe_to_bb_int);
  benchmark::RegisterBenchmark("parse/TIME_tdelta_to_BB_int", parse_tdelta_to_bb_int);
  bench::register_zoned("clock", "TIME_now_DBform", clock_now_dbform);
  bench::register_zoned("clock", "TIME_fits_date(today)", clock_fits_date_today);
  bench::register_zoned("clock", "TIME_fits_date(given date)", clock_fits_date_given);
  return 0;
}();

}  // namespace
