// Shared inputs and the loop every benchmark runs: a pre-generated array of realistic,
// varied values walked in order, one call per iteration.
//
// Names are "<group>/<what>": in group "parse" and "format" the entry "floor" is the
// reference and "peer:..." are the alternatives a user would pick; in the other groups
// the entry "platform:..." is the bare platform call that the library's functions wrap.
#ifndef TIMEPKG_BENCH_SUPPORT_H
#define TIMEPKG_BENCH_SUPPORT_H

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "notation_constants.h"

namespace bench {

constexpr std::size_t kInputs = 4096;  // a power of two: the walk wraps with a mask
using timepkg::constants::kJulianSecs1980;

using TimeText = std::array<char, 32>;

// Whole-millisecond instants spread over the int range of seconds since 1980, as Julian
// seconds.
const std::vector<double>& sample_jul_secs();
// The same instants as seconds since 1980, and as whole seconds (int).
const std::vector<double>& sample_secs_1980();
const std::vector<int>& sample_int_secs();
// The same instants as time strings "YYYY.DDD:HH:MM:SS.sss".
const std::vector<TimeText>& sample_time_strings();
// Random time_t values between 1980 and 2037.
const std::vector<std::time_t>& sample_time_t();

// Heap allocations of the whole process so far (counted in bench_main.cpp).
extern std::atomic<long long> g_allocations;

// Reports the heap allocations made since `before`, per iteration, as "allocs/op".
inline void report_allocations(benchmark::State& state, long long before) {
  const long long made = g_allocations.load(std::memory_order_relaxed) - before;
  state.counters["allocs/op"] = benchmark::Counter(
      static_cast<double>(made) / static_cast<double>(state.iterations() ? state.iterations() : 1));
}

// Runs `call(input)` once per iteration, walking `inputs` in order (writable, as the
// library's text parameters are plain char*).
template <class T, class Call>
void walk(benchmark::State& state, std::vector<T>& inputs, Call call) {
  std::size_t i = 0;
  const long long before = g_allocations.load(std::memory_order_relaxed);
  for (auto _ : state) {
    call(inputs[i]);
    i = (i + 1) & (kInputs - 1);
  }
  report_allocations(state, before);
}
template <class T, class Call>
void walk(benchmark::State& state, const std::vector<T>& inputs, Call call) {
  std::vector<T> copy = inputs;
  walk(state, copy, call);
}

// Runs `call()` once per iteration (functions without input).
template <class Call>
void repeat(benchmark::State& state, Call call) {
  const long long before = g_allocations.load(std::memory_order_relaxed);
  for (auto _ : state)
    call();
  report_allocations(state, before);
}

// Sets TZ (and calls tzset) for the lifetime of the object.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    const char* old = std::getenv("TZ");
    had_old_ = old != nullptr;
    if (had_old_) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneScope() {
    if (had_old_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ZoneScope(const ZoneScope&) = delete;
  ZoneScope& operator=(const ZoneScope&) = delete;

 private:
  bool had_old_ = false;
  std::string old_;
};

// The zones every local-time benchmark runs under.
constexpr const char* kZones[] = {"UTC", "Europe/Berlin"};

// Registers `fn(state, zone)` once per zone, as "<group>/<what>/TZ=<zone>".
template <class Fn>
void register_zoned(const std::string& group, const std::string& what, Fn fn) {
  for (const char* zone : kZones) {
    benchmark::RegisterBenchmark((group + "/" + what + "/TZ=" + zone).c_str(),
                                 [fn, zone](benchmark::State& state) {
                                   ZoneScope scope(zone);
                                   fn(state);
                                 });
  }
}

}  // namespace bench

#endif  // TIMEPKG_BENCH_SUPPORT_H
