// The local-time functions from 1 to 8 threads at once, in three zones (UTC, Europe/Berlin,
// TZ unset), against the glibc calls that do the same work (localtime_r, mktime) and against
// Abseil's absl::ToCivilSecond / absl::FromCivil with a loaded zone, and the getenv("TZ")
// that each call of the library makes; beside Abseil, the C++ interface's timepkg::to_civil
// and timepkg::from_civil with a zone made once (zone::named, or zone::current for an
// unset TZ), which read no TZ. Each zone is set by the benchmark's Setup, before
// its threads start, and never while they run.
//
// Names are "zones/<function>/TZ=<zone>" ("TZ=unset" for an unset TZ), with Google
// Benchmark's "/threads:N" after them; every row reports items_per_second over wall time,
// from which bench/zones_table.py computes the throughput of N threads against one.
#include <absl/time/civil_time.h>
#include <absl/time/time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "bench_support.h"
#include "time_utils_pkg.h"
#include "timepkg.hpp"

namespace {

using bench::TimeText;

constexpr long long kQuadOffset = 35066983500351730LL;
constexpr long long kTicks = 10000000LL;

// ---- the zone of each benchmark, set before its threads start -------------------------------

std::string g_original_tz;
bool g_had_tz = false;

void set_tz(const char* zone) {
  if (zone == nullptr) {
    unsetenv("TZ");
  } else {
    setenv("TZ", zone, 1);
  }
  tzset();
}
void setup_utc(const benchmark::State&) { set_tz("UTC"); }
void setup_berlin(const benchmark::State&) { set_tz("Europe/Berlin"); }
void setup_unset(const benchmark::State&) { set_tz(nullptr); }
void restore_tz(const benchmark::State&) { set_tz(g_had_tz ? g_original_tz.c_str() : nullptr); }

struct ZoneSetting {
  const char* label;
  void (*setup)(const benchmark::State&);
  const char* absl_name;  // nullptr: absl::LocalTimeZone()
};
const ZoneSetting kSettings[] = {
    {"UTC", setup_utc, "UTC"},
    {"Europe/Berlin", setup_berlin, "Europe/Berlin"},
    {"unset", setup_unset, nullptr},
};

// ---- inputs: the sample instants in each notation ------------------------------------------

struct Inputs {
  std::vector<std::time_t> instants;
  std::vector<TimeText> stamps, hex, time_strings;
  std::vector<long long> quads;
  std::vector<std::tm> fields;  // local fields for mktime (tm_isdst -1)
  std::vector<absl::CivilSecond> civil;
  std::vector<timepkg::civil_time> civil_times;  // the same local times
};

const Inputs& inputs() {
  static const Inputs in = [] {
    Inputs made;
    made.instants = bench::sample_time_t();
    for (std::time_t t : made.instants) {
      std::tm f;
      gmtime_r(&t, &f);  // read as local times, these are as varied in every zone
      TimeText stamp{}, hex{}, text{};
      std::snprintf(stamp.data(), stamp.size(), "%04d%02d%02d%02d%02d%02d", f.tm_year + 1900,
                    f.tm_mon + 1, f.tm_mday, f.tm_hour, f.tm_min, f.tm_sec);
      // Blackboard times are 8 hex digits: those of the instant's low 32 bits (the instants
      // before 1970 stand for those of 2038-2106, as a blackboard reads them).
      std::snprintf(hex.data(), hex.size(), "%08x", static_cast<unsigned>(t & 0xffffffff));
      std::snprintf(text.data(), text.size(), "%04d.%03d:%02d:%02d:%02d.000", f.tm_year + 1900,
                    f.tm_yday + 1, f.tm_hour, f.tm_min, f.tm_sec);
      made.stamps.push_back(stamp);
      made.hex.push_back(hex);
      made.time_strings.push_back(text);
      made.quads.push_back(t * kTicks + kQuadOffset);
      f.tm_isdst = -1;
      made.fields.push_back(f);
      made.civil.emplace_back(f.tm_year + 1900, f.tm_mon + 1, f.tm_mday, f.tm_hour, f.tm_min,
                              f.tm_sec);
      timepkg::civil_time c;
      c.year = f.tm_year + 1900;
      c.month = f.tm_mon + 1;
      c.day = f.tm_mday;
      c.hour = f.tm_hour;
      c.minute = f.tm_min;
      c.second = f.tm_sec;
      made.civil_times.push_back(c);
    }
    return made;
  }();
  return in;
}

// Runs `call` on the inputs and reports the calls made as items, for the rate over wall time.
template <class T, class Call>
void run(benchmark::State& state, const std::vector<T>& values, Call call) {
  bench::walk(state, values, call);
  state.SetItemsProcessed(state.iterations());
}

// ---- the library's local-time functions -------------------------------------------------------

void tpipe_to_time_t(benchmark::State& state) {
  run(state, inputs().stamps,
      [](TimeText& s) { benchmark::DoNotOptimize(TPIPE_to_time_t(s.data())); });
}

void tpipe_from_time_t(benchmark::State& state) {
  run(state, inputs().instants, [](std::time_t t) {
    benchmark::DoNotOptimize(TPIPE_from_time_t(&t));
    benchmark::ClobberMemory();
  });
}

void unix_quad2tvec(benchmark::State& state) {
  run(state, inputs().quads, [](long long& quad) {
    short tvec[7];
    benchmark::DoNotOptimize(TIME_unix_quad2tvec(tvec, reinterpret_cast<int*>(&quad)));
    benchmark::DoNotOptimize(tvec);
  });
}

void bb_to_tpipe(benchmark::State& state) {
  run(state, inputs().hex, [](TimeText& hex) {
    char stamp[16];
    TIME_bb_to_tpipe(hex.data(), stamp);
    benchmark::DoNotOptimize(stamp);
  });
}

void tzabe2quad(benchmark::State& state) {
  run(state, inputs().time_strings, [](TimeText& text) {
    long long quad;
    TIME_tzabe2quad_c(text.data(), reinterpret_cast<int*>(&quad));
    benchmark::DoNotOptimize(quad);
  });
}

// ---- glibc: the calls that do the library's work ------------------------------------------------

void glibc_localtime_r(benchmark::State& state) {
  run(state, inputs().instants, [](std::time_t t) {
    std::tm fields;
    benchmark::DoNotOptimize(localtime_r(&t, &fields));
    benchmark::DoNotOptimize(fields);
  });
}

// What every call of the library costs at the least: looking at TZ.
void glibc_getenv(benchmark::State& state) {
  bench::repeat(state, [] { benchmark::DoNotOptimize(std::getenv("TZ")); });
  state.SetItemsProcessed(state.iterations());
}

void glibc_mktime(benchmark::State& state) {
  run(state, inputs().fields, [](const std::tm& local) {
    std::tm fields = local;
    benchmark::DoNotOptimize(std::mktime(&fields));
  });
}

// What the machine gives N threads at all, against which the threads' rows of the functions
// are read: arithmetic as busy as the functions' own code (four independent chains of adds,
// shifts and xors, several instructions a cycle) and about as long as one of their calls,
// alone ("machine:arithmetic") and with one load and store of the thread's own cache line
// per call ("+own line"), which shares nothing with other threads. A shared virtual machine
// often gives such code less than N times one thread, and code that touches memory at all
// less than arithmetic alone. (A dependent chain of multiplications, which leaves the core
// idle most of the time, scales better and would overstate what N threads can give.)
template <bool kTouchesMemory>
void machine_arithmetic(benchmark::State& state) {
  std::uint64_t a = static_cast<std::uint64_t>(state.thread_index()) + 1;
  std::uint64_t b = a + 1;
  std::uint64_t c = a + 2;
  std::uint64_t d = a + 3;
  alignas(64) std::uint64_t own[8] = {};  // on this thread's stack
  bench::repeat(state, [&] {
    if (kTouchesMemory) {
      own[0] += a;  // one load and one store of this thread's own cache line
      benchmark::ClobberMemory();
    }
    for (int i = 0; i < 16; ++i) {
      a += b ^ 7;
      b += c >> 1;
      c += d ^ a;
      d += a >> 3;
      benchmark::DoNotOptimize(a);
      benchmark::DoNotOptimize(b);
      benchmark::DoNotOptimize(c);
      benchmark::DoNotOptimize(d);
    }
  });
  benchmark::DoNotOptimize(own);
  state.SetItemsProcessed(state.iterations());
}

// ---- Abseil, the zone loaded once -----------------------------------------------------------

absl::TimeZone absl_zone(const ZoneSetting& setting) {
  absl::TimeZone zone;
  if (setting.absl_name == nullptr) return absl::LocalTimeZone();
  if (!absl::LoadTimeZone(setting.absl_name, &zone)) std::fprintf(stderr, "no absl zone\n");
  return zone;
}

// ---- the C++ interface, the zone made once --------------------------------------------------

timepkg::zone timepkg_zone(const ZoneSetting& setting) {
  if (setting.absl_name == nullptr) return timepkg::zone::current();
  const auto zone = timepkg::zone::named(setting.absl_name);
  if (!zone) std::fprintf(stderr, "no timepkg zone\n");
  return zone.value_or(timepkg::zone::utc());
}

void register_all() {
  const char* had = std::getenv("TZ");
  g_had_tz = had != nullptr;
  if (g_had_tz) g_original_tz = had;
  struct Function {
    const char* name;
    void (*run)(benchmark::State&);
  };
  const Function functions[] = {
      {"TPIPE_to_time_t", tpipe_to_time_t},
      {"TPIPE_from_time_t", tpipe_from_time_t},
      {"TIME_unix_quad2tvec", unix_quad2tvec},
      {"TIME_bb_to_tpipe", bb_to_tpipe},
      {"TIME_tzabe2quad_c", tzabe2quad},
      {"glibc:localtime_r", glibc_localtime_r},
      {"glibc:mktime", glibc_mktime},
      {"glibc:getenv TZ", glibc_getenv},
      {"machine:arithmetic", machine_arithmetic<false>},
      {"machine:arithmetic+own line", machine_arithmetic<true>},
  };
  for (const ZoneSetting& setting : kSettings) {
    const std::string suffix = std::string("/TZ=") + setting.label;
    const auto add = [&](const std::string& name, auto fn) {
      benchmark::RegisterBenchmark(("zones/" + name + suffix).c_str(), fn)
          ->Setup(setting.setup)
          ->Teardown(restore_tz)
          ->ThreadRange(1, 8)
          ->UseRealTime();
    };
    for (const Function& f : functions)
      add(f.name, f.run);
    add("absl:ToCivilSecond", [&setting](benchmark::State& state) {
      const absl::TimeZone zone = absl_zone(setting);
      run(state, inputs().instants, [&zone](std::time_t t) {
        benchmark::DoNotOptimize(absl::ToCivilSecond(absl::FromTimeT(t), zone));
      });
    });
    add("absl:FromCivil", [&setting](benchmark::State& state) {
      const absl::TimeZone zone = absl_zone(setting);
      run(state, inputs().civil, [&zone](const absl::CivilSecond& civil) {
        benchmark::DoNotOptimize(absl::FromCivil(civil, zone));
      });
    });
    add("timepkg::to_civil", [&setting](benchmark::State& state) {
      const timepkg::zone zone = timepkg_zone(setting);
      run(state, inputs().instants, [&zone](std::time_t t) {
        benchmark::DoNotOptimize(
            timepkg::to_civil(timepkg::instant(timepkg::ticks(t * kTicks)), zone));
      });
    });
    add("timepkg::from_civil", [&setting](benchmark::State& state) {
      const timepkg::zone zone = timepkg_zone(setting);
      run(state, inputs().civil_times, [&zone](const timepkg::civil_time& civil) {
        benchmark::DoNotOptimize(timepkg::from_civil(civil, zone));
      });
    });
  }
}

const int registered = (register_all(), 0);

}  // namespace
