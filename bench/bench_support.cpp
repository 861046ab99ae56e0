/*
 * Generates the shared benchmark inputs from a fixed seed, on the first call of an accessor, and
 * keeps them for the whole run. The double, int and text arrays describe the same instants at
 * equal indexes, while the time_t values are drawn separately.
 */
#include "bench_support.h"

#include <climits>
#include <random>

#include "time_pkg.h"

namespace bench {

std::atomic<long long> g_allocations{0};

namespace {

struct Samples {
  std::vector<double> jul_secs, secs_1980;
  std::vector<int> int_secs;
  std::vector<TimeText> strings;
  std::vector<std::time_t> time_t_values;

  Samples() {
    std::mt19937_64 rng(20050503);
    std::uniform_int_distribution<long long> second(INT_MIN, INT_MAX);
    std::uniform_int_distribution<int> milli(0, 999);
    std::uniform_int_distribution<long long> unix_second(315532800LL, 2145916799LL);
    for (std::size_t i = 0; i < kInputs; ++i) {
      const long long n = second(rng);
      const double secs = static_cast<double>(n) + milli(rng) / 1000.0;
      secs_1980.push_back(secs);
      // Julian seconds are rounded here, at steps of about 3e-5 s, so the exact parse checks
      // expect this rounded sum.
      jul_secs.push_back(kJulianSecs1980 + secs);
      int_secs.push_back(static_cast<int>(n));
      TimeText text{};
      // A copy, because time_jul_2_str takes a pointer to its input.
      double jul = jul_secs.back();
      time_jul_2_str(&jul, text.data());
      strings.push_back(text);
      time_t_values.push_back(static_cast<std::time_t>(unix_second(rng)));
    }
  }
};

const Samples& samples() {
  static const Samples s;
  return s;
}

}  // namespace

const std::vector<double>& sample_jul_secs() { return samples().jul_secs; }
const std::vector<double>& sample_secs_1980() { return samples().secs_1980; }
const std::vector<int>& sample_int_secs() { return samples().int_secs; }
const std::vector<TimeText>& sample_time_strings() { return samples().strings; }
const std::vector<std::time_t>& sample_time_t() { return samples().time_t_values; }

}  // namespace bench
