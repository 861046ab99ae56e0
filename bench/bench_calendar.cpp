// MJD, compact day-of-year strings, month/day dates and weeks.
#include <cstdio>

#include "bench_support.h"
#include "time_utils_pkg.h"

namespace {

using bench::TimeText;
using bench::walk;

// Days are seconds over 86400, and MJD counts them from Julian day 2400000.5: 210866760000 s is
// day 2440587.5, so MJD 40587.
std::vector<double> mjds() {
  std::vector<double> out;
  for (double j : bench::sample_jul_secs())
    out.push_back(j / 86400.0 - 2400000.5);
  return out;
}

// Lets the library write its own input for format_compact_2_str, one text per sample instant.
std::vector<TimeText> compact_strings() {
  std::vector<TimeText> out;
  for (double j : bench::sample_jul_secs()) {
    TimeText t{};
    TIME_jul_2_YYYYDDDHHMMSS(j, t.data());
    out.push_back(t);
  }
  return out;
}

std::vector<TimeText> compact_dates() {
  std::vector<TimeText> out;
  // Taken by value: the sample strings are const, while the library wants a writable char*.
  for (TimeText t : bench::sample_time_strings()) {
    TimeText d{};
    TIME_str_2_mmdd(t.data(), d.data());
    out.push_back(d);
  }
  return out;
}

// The two leading numbers of a time string, split beforehand so that format_day2month times the
// conversion without any text reading.
struct YearDay {
  int year, day;
};
std::vector<YearDay> years_and_days() {
  std::vector<YearDay> out;
  for (const TimeText& t : bench::sample_time_strings()) {
    // Zeroed first, so a string that did not match would give 0 and 0. "2005.045:..." gives 2005
    // and 45: %d reads decimal despite the leading zero and stops at the colon.
    YearDay yd{};
    (void)std::sscanf(t.data(), "%d.%d", &yd.year, &yd.day);
    out.push_back(yd);
  }
  return out;
}

// The vector from mjds() is a temporary, so it binds to the const overload of walk, which copies
// it; building and copying both happen before timing starts.
void parse_mjd_2_jul(benchmark::State& state) {
  walk(state, mjds(), [](double m) {
    double j;
    TIME_mjd_2_jul(m, &j);
    benchmark::DoNotOptimize(j);
  });
}

void parse_jul_2_mjd(benchmark::State& state) {
  walk(state, bench::sample_jul_secs(), [](double j) {
    double m;
    TIME_jul_2_mjd(j, &m);
    benchmark::DoNotOptimize(m);
  });
}

void format_mjd_2_pemo(benchmark::State& state) {
  walk(state, mjds(), [](double m) {
    // Room for 21 characters and the terminator.
    char out[22];
    TIME_mjd_2_pemo(m, out);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  });
}

void format_jul_2_compact(benchmark::State& state) {
  walk(state, bench::sample_jul_secs(), [](double j) {
    // YYYYDDDHHMMSS is 13 characters, plus the terminator.
    char out[14];
    // The returned value and the buffer are both marked as used, and ClobberMemory makes the
    // writes to the buffer count as visible, so the compiler cannot drop the work.
    benchmark::DoNotOptimize(TIME_jul_2_YYYYDDDHHMMSS(j, out));
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  });
}

void format_mjd_2_compact(benchmark::State& state) {
  walk(state, mjds(), [](double m) {
    char out[14];
    benchmark::DoNotOptimize(TIME_mjd_2_YYYYDDDHHMMSS(m, out));
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  });
}

void format_str_2_compact(benchmark::State& state) {
  // The lambda may take a non-const reference because walk hands it elements of its own copy.
  // Whatever a call wrote into its text would still be there on the next lap over the inputs.
  walk(state, bench::sample_time_strings(), [](TimeText& t) {
    char out[14];
    TIME_str_2_YYYYDDDHHMMSS(t.data(), out);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  });
}

void format_compact_2_str(benchmark::State& state) {
  walk(state, compact_strings(), [](TimeText& t) {
    char out[22];
    TIME_YYYYDDDHHMMSS_2_str(t.data(), out);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  });
}

void format_day2month(benchmark::State& state) {
  walk(state, years_and_days(),
       [](const YearDay& yd) { benchmark::DoNotOptimize(TIME_day2month(yd.year, yd.day)); });
}

void format_str_2_mmdd(benchmark::State& state) {
  walk(state, bench::sample_time_strings(), [](TimeText& t) {
    char out[9];
    TIME_str_2_mmdd(t.data(), out);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  });
}

void parse_mmdd_2_jul(benchmark::State& state) {
  // Reads back what TIME_str_2_mmdd wrote in compact_dates, so the two functions must agree on the
  // layout.
  walk(state, compact_dates(), [](TimeText& d) {
    double j;
    benchmark::DoNotOptimize(TIME_mmdd_2_jul(d.data(), &j));
    benchmark::DoNotOptimize(j);
  });
}

void parse_jul_2_week(benchmark::State& state) {
  walk(state, bench::sample_jul_secs(), [](double j) {
    double first, last;
    // The argument 3 stays the same throughout, so the instant alone varies from call to call.
    benchmark::DoNotOptimize(TIME_jul_2_week(j, 3, &first, &last));
    benchmark::DoNotOptimize(first);
    benchmark::DoNotOptimize(last);
  });
}

// Takes its moment from the clock instead of the samples, hence repeat and not walk; it is
// registered once per zone.
void local_get_compact(benchmark::State& state) {
  bench::repeat(state, [] {
    char out[14];
    TIME_get_YYYYDDDHHMMSS_c(out);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  });
}

// Runs during static initialization. The part of a name before the first slash is its group, which
// decides the reference it is compared with.
const int registered = [] {
  benchmark::RegisterBenchmark("parse/TIME_mjd_2_jul", parse_mjd_2_jul);
  benchmark::RegisterBenchmark("parse/TIME_jul_2_mjd", parse_jul_2_mjd);
  benchmark::RegisterBenchmark("parse/TIME_mmdd_2_jul", parse_mmdd_2_jul);
  benchmark::RegisterBenchmark("parse/TIME_jul_2_week", parse_jul_2_week);
  benchmark::RegisterBenchmark("format/TIME_mjd_2_pemo", format_mjd_2_pemo);
  benchmark::RegisterBenchmark("format/TIME_jul_2_YYYYDDDHHMMSS", format_jul_2_compact);
  benchmark::RegisterBenchmark("format/TIME_mjd_2_YYYYDDDHHMMSS", format_mjd_2_compact);
  benchmark::RegisterBenchmark("format/TIME_str_2_YYYYDDDHHMMSS", format_str_2_compact);
  benchmark::RegisterBenchmark("format/TIME_YYYYDDDHHMMSS_2_str", format_compact_2_str);
  benchmark::RegisterBenchmark("format/TIME_day2month", format_day2month);
  benchmark::RegisterBenchmark("format/TIME_str_2_mmdd", format_str_2_mmdd);
  bench::register_zoned("clock", "TIME_get_YYYYDDDHHMMSS_c", local_get_compact);
  return 0;
}();

}  // namespace
