// The C++ interface (timepkg.hpp) beside the legacy functions it stands next to: reading and
// writing time strings, and the local notations in the zones of the other benchmarks.
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.h"
#include "timepkg.hpp"

namespace {

using bench::sample_jul_secs;
using bench::sample_time_strings;
using bench::TimeText;
using bench::walk;

constexpr double kJulianSecs1970 = 210866760000.0;

timepkg::instant instant_of_jul(double jul) {
  return timepkg::instant(timepkg::ticks(std::llround((jul - kJulianSecs1970) * 1000.0) * 10000));
}

const std::vector<timepkg::instant>& sample_instants() {
  static const std::vector<timepkg::instant> instants = [] {
    std::vector<timepkg::instant> out;
    for (double jul : sample_jul_secs())
      out.push_back(instant_of_jul(jul));
    return out;
  }();
  return instants;
}

void parse_time_string(benchmark::State& state) {
  const auto& texts = sample_time_strings();
  const auto& expected = sample_instants();
  for (std::size_t i = 0; i < bench::kInputs; ++i) {
    const auto got = timepkg::parse(timepkg::notation::time_string, texts[i].data());
    if (!got || *got != expected[i]) {
      state.SkipWithError(("wrong result for " + std::string(texts[i].data())).c_str());
      return;
    }
  }
  walk(state, texts, [](const TimeText& t) {
    const std::string_view text(t.data(), 21);
    benchmark::DoNotOptimize(timepkg::parse(timepkg::notation::time_string, text));
  });
}

void format_time_string(benchmark::State& state) {
  const auto& texts = sample_time_strings();
  const auto& instants = sample_instants();
  for (std::size_t i = 0; i < bench::kInputs; ++i) {
    const auto got = timepkg::format(timepkg::notation::time_string, instants[i]);
    if (!got || *got != texts[i].data()) {
      state.SkipWithError(("wrong text for " + std::string(texts[i].data())).c_str());
      return;
    }
  }
  walk(state, instants, [](timepkg::instant t) {
    auto text = timepkg::format(timepkg::notation::time_string, t);
    benchmark::DoNotOptimize(text);
    benchmark::ClobberMemory();
  });
}

const int registered = [] {
  benchmark::RegisterBenchmark("parse/timepkg::parse(time_string)", parse_time_string);
  benchmark::RegisterBenchmark("format/timepkg::format(time_string)", format_time_string);
  return 0;
}();

}  // namespace
