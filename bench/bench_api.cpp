// The C++ interface (timepkg.hpp) beside the legacy functions it stands next to: reading and
// writing time strings, and the local notations in the zones of the other benchmarks.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.h"
#include "time_utils_pkg.h"
#include "timepkg.hpp"

namespace {

using bench::sample_jul_secs;
using bench::sample_time_strings;
using bench::TimeText;
using bench::walk;

using timepkg::constants::kJulianSecs1970;

// Rounds to whole milliseconds before scaling to ticks, so the double's error below a millisecond
// never reaches the instant. A tick is 100 ns: 1.25 s after 1970 gives 1250 ms, then 12500000
// ticks.
timepkg::instant instant_of_jul(double jul) {
  return timepkg::instant(timepkg::ticks(std::llround((jul - kJulianSecs1970) * 1000.0) * 10000));
}

// Entry i is the instant of entry i in sample_time_strings(); the checks below rely on that shared
// order. Built on the first call and kept, so later calls only hand out the reference.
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
  // Every input is checked before the timed loop starts. A mismatch marks the benchmark as failed
  // and returns, so no time is reported for wrong results.
  for (std::size_t i = 0; i < bench::kInputs; ++i) {
    const auto got = timepkg::parse(timepkg::notation::time_string, texts[i].data());
    if (!got || *got != expected[i]) {
      state.SkipWithError(("wrong result for " + std::string(texts[i].data())).c_str());
      return;
    }
  }
  walk(state, texts, [](const TimeText& t) {
    // 21 is the length of "YYYY.DDD:HH:MM:SS.sss"; the view leaves out the rest of the 32-byte
    // array and needs no strlen inside the timed call.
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
    // Together with DoNotOptimize, makes the compiler treat the text's bytes as read, so writing
    // them cannot be dropped.
    benchmark::ClobberMemory();
  });
}

// The zone TZ names, as a timepkg::zone (the zoned benchmarks set TZ for the legacy rows).
timepkg::zone zone_of_tz() { return timepkg::zone::current(); }

void localtime_format_tpipe(benchmark::State& state) {
  // Must run inside the benchmark body, where register_zoned's ZoneScope has already set TZ. Made
  // once, so the loop does not time its construction.
  const timepkg::zone zone = zone_of_tz();
  std::vector<timepkg::instant> instants;
  for (std::time_t t : bench::sample_time_t())
    instants.push_back(timepkg::instant(timepkg::ticks(t * 10000000LL)));
  for (std::size_t i = 0; i < bench::kInputs; ++i) {
    std::time_t t = bench::sample_time_t()[i];
    const auto got = timepkg::format(timepkg::notation::tpipe, instants[i], zone);
    if (!got || *got != TPIPE_from_time_t(&t)) {
      state.SkipWithError("the stamp differs from TPIPE_from_time_t's");
      return;
    }
  }
  walk(state, instants, [&zone](timepkg::instant t) {
    auto text = timepkg::format(timepkg::notation::tpipe, t, zone);
    benchmark::DoNotOptimize(text);
    benchmark::ClobberMemory();
  });
}

void mktime_parse_tpipe(benchmark::State& state) {
  const timepkg::zone zone = zone_of_tz();
  std::vector<TimeText> stamps;
  for (std::time_t t : bench::sample_time_t()) {
    TimeText s{};
    std::snprintf(s.data(), s.size(), "%s", TPIPE_from_time_t(&t));
    stamps.push_back(s);
  }
  for (TimeText& s : stamps) {
    const auto got = timepkg::parse(timepkg::notation::tpipe, s.data(), zone);
    // Compared with the legacy reader's answer, not the time_t the stamp came from: in the hour
    // Berlin repeats in autumn, one stamp fits two instants.
    if (!got || got->time_since_epoch().count() != TPIPE_to_time_t(s.data()) * 10000000LL) {
      state.SkipWithError(("wrong result for " + std::string(s.data())).c_str());
      return;
    }
  }
  walk(state, stamps, [&zone](const TimeText& s) {
    // 14 characters are YYYYMMDDHHMMSS, without the NUL.
    benchmark::DoNotOptimize(
        timepkg::parse(timepkg::notation::tpipe, std::string_view(s.data(), 14), zone));
  });
}

// The initialiser runs before main, so the benchmarks are registered when BENCHMARK_MAIN starts
// them; the value itself is not used.
const int registered = [] {
  benchmark::RegisterBenchmark("parse/timepkg::parse(time_string)", parse_time_string);
  benchmark::RegisterBenchmark("format/timepkg::format(time_string)", format_time_string);
  // Registers one benchmark per entry of kZones, such as
  // "localtime/timepkg::format(tpipe)/TZ=UTC".
  bench::register_zoned("localtime", "timepkg::format(tpipe)", localtime_format_tpipe);
  bench::register_zoned("mktime", "timepkg::parse(tpipe)", mktime_parse_tpipe);
  return 0;
}();

}  // namespace
