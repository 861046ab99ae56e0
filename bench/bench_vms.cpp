// VMS quadword times, time vectors, quadword texts and VMS time texts.
#include <array>
#include <cstdio>
#include <cstring>
#include <random>

#include "bench_support.h"
#include "notation_constants.h"
#include "time_utils_pkg.h"

namespace {

using bench::TimeText;
using bench::walk;

using timepkg::constants::kQuadOffset;
using timepkg::constants::kQuadTicksPerMicrosecond;
using timepkg::constants::kQuadTicksPerSecond;

using Quad = std::array<int, 2>;  // the 8 bytes a quadword parameter points to
using Vector = std::array<short, 7>;

// Turns the sample instants into quadwords, each with a random part below one second added. The
// generator is seeded with a constant, so every call gives the same list, and the benchmarks that
// build on it all start from the same instants.
std::vector<Quad> quadwords() {
  std::mt19937_64 rng(static_cast<unsigned long long>(kQuadOffset));
  std::uniform_int_distribution<long long> micro(0, 999999);
  std::vector<Quad> out;
  for (std::time_t t : bench::sample_time_t()) {
    // Scale first, shift last: t counts from 1970 and may be negative, and kQuadOffset then moves
    // the count to the quadword's own epoch. The random part is at most 999999 microseconds, so it
    // never reaches the next second.
    const long long ticks = static_cast<long long>(t) * kQuadTicksPerSecond +
                            micro(rng) * kQuadTicksPerMicrosecond + kQuadOffset;
    Quad q;
    // Copying the bytes puts the 64-bit count into two ints without an aliasing cast. It relies on
    // int having 4 bytes, so that both sides hold 8.
    std::memcpy(q.data(), &ticks, sizeof ticks);
    out.push_back(q);
  }
  return out;
}

// Time vectors, local time strings and TPIPE stamps of the sample quadwords in the current
// zone.
std::vector<Vector> time_vectors() {
  std::vector<Vector> out;
  for (Quad q : quadwords()) {
    Vector v{};
    TIME_unix_quad2tvec(v.data(), q.data());
    out.push_back(v);
  }
  return out;
}
std::vector<TimeText> local_time_strings() {
  std::vector<TimeText> out;
  for (Quad q : quadwords()) {
    TimeText s{};
    // The returned text is copied into the element's own array, cut at s.size() - 1 characters if
    // longer, so the inputs do not depend on the library's pointer afterwards.
    std::snprintf(s.data(), s.size(), "%s", TIME_quad2tzabe_c(q.data()));
    out.push_back(s);
  }
  return out;
}
std::vector<TimeText> local_stamps() {
  std::vector<TimeText> out;
  for (Quad q : quadwords()) {
    TimeText s{};
    std::snprintf(s.data(), s.size(), "%s", TIME_quad2tpipe_c(q.data()));
    out.push_back(s);
  }
  return out;
}

// Makes bench::kInputs delta times, about half "HH:MM:SS" and half with a leading day count, so
// that the reader meets both layouts in mixed order. Each field stays in its normal range.
std::vector<TimeText> delta_texts() {
  std::mt19937_64 rng(86400);
  std::uniform_int_distribution<int> days(0, 999), hours(0, 23), sixty(0, 59), layout(0, 1);
  std::vector<TimeText> out;
  for (std::size_t i = 0; i < bench::kInputs; ++i) {
    TimeText s{};
    if (layout(rng) == 0) {
      std::snprintf(s.data(), s.size(), "%02d:%02d:%02d", hours(rng), sixty(rng), sixty(rng));
    } else {
      // Days are not padded, so the length varies too, from "0:00:00:00" to "999:23:59:59".
      std::snprintf(s.data(), s.size(), "%d:%02d:%02d:%02d", days(rng), hours(rng), sixty(rng),
                    sixty(rng));
    }
    out.push_back(s);
  }
  return out;
}

// There is no input to step through, hence repeat instead of walk. The quadword is passed to
// DoNotOptimize as well as the result, so that the compiler cannot drop the stores into it.
void gettimeofday_unixquad(benchmark::State& state) {
  bench::repeat(state, [] {
    Quad q;
    benchmark::DoNotOptimize(TIME_unixquad(q.data()));
    benchmark::DoNotOptimize(q);
  });
}

// time_vectors() runs when the benchmark body is entered, not at registration, so the fields are
// local to the zone in force at that moment. Building the inputs earlier would tie them to another
// zone than the one they are read in.
void mktime_tvec2quad(benchmark::State& state) {
  walk(state, time_vectors(), [](Vector& v) {
    Quad q;
    benchmark::DoNotOptimize(TIME_unix_tvec2quad(v.data(), q.data()));
    benchmark::DoNotOptimize(q);
  });
}

void localtime_quad2tvec(benchmark::State& state) {
  walk(state, quadwords(), [](Quad& q) {
    Vector v;
    benchmark::DoNotOptimize(TIME_unix_quad2tvec(v.data(), q.data()));
    benchmark::DoNotOptimize(v);
  });
}

void mktime_tzabe2quad(benchmark::State& state) {
  walk(state, local_time_strings(), [](TimeText& s) {
    Quad q;
    TIME_tzabe2quad_c(s.data(), q.data());
    benchmark::DoNotOptimize(q);
  });
}

void mktime_tpipe2quad(benchmark::State& state) {
  walk(state, local_stamps(), [](TimeText& s) {
    Quad q;
    TIME_tpipe2quad_c(s.data(), q.data());
    benchmark::DoNotOptimize(q);
  });
}

void localtime_quad2tzabe(benchmark::State& state) {
  walk(state, quadwords(), [](Quad& q) { benchmark::DoNotOptimize(TIME_quad2tzabe_c(q.data())); });
}

void localtime_quad2tpipe(benchmark::State& state) {
  walk(state, quadwords(), [](Quad& q) { benchmark::DoNotOptimize(TIME_quad2tpipe_c(q.data())); });
}

void strptime_vms_delta(benchmark::State& state) {
  walk(state, delta_texts(), [](const TimeText& s) {
    std::time_t t;
    benchmark::DoNotOptimize(TIME_vms_delta_2_time_t(s.data(), &t));
    benchmark::DoNotOptimize(t);
  });
}

// Reads the same strings as mktime_tzabe2quad, written by TIME_quad2tzabe_c, so the two rows
// compare readers on equal input.
void strptime_mktime_vms_absolut(benchmark::State& state) {
  walk(state, local_time_strings(), [](const TimeText& s) {
    std::time_t t;
    benchmark::DoNotOptimize(TIME_vms_absolut_2_time_t(s.data(), &t));
    benchmark::DoNotOptimize(t);
  });
}

// Initialising this constant performs the registrations as a side effect; the 0 merely gives the
// lambda a value. The part of a name before the slash groups rows by the C library job involved.
// The clock and delta benchmarks are registered directly, the others through register_zoned.
const int registered = [] {
  benchmark::RegisterBenchmark("gettimeofday/TIME_unixquad", gettimeofday_unixquad);
  bench::register_zoned("mktime", "TIME_unix_tvec2quad", mktime_tvec2quad);
  bench::register_zoned("mktime", "TIME_tzabe2quad_c", mktime_tzabe2quad);
  bench::register_zoned("mktime", "TIME_tpipe2quad_c", mktime_tpipe2quad);
  bench::register_zoned("localtime", "TIME_unix_quad2tvec", localtime_quad2tvec);
  bench::register_zoned("localtime", "TIME_quad2tzabe_c", localtime_quad2tzabe);
  bench::register_zoned("localtime", "TIME_quad2tpipe_c", localtime_quad2tpipe);
  benchmark::RegisterBenchmark("strptime/TIME_vms_delta_2_time_t", strptime_vms_delta);
  bench::register_zoned("strptime+mktime", "TIME_vms_absolut_2_time_t",
                        strptime_mktime_vms_absolut);
  return 0;
}();

}  // namespace
