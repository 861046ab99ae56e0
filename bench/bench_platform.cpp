// The bare platform calls that the library's local-time and clock functions wrap: the
// reference of each group other than parse and format.
#include <sys/time.h>

#include <cstring>
#include <ctime>

#include "bench_support.h"

namespace {

using bench::walk;

// Breaks the sample instants into local fields for the mktime benchmarks. It has to run inside a
// ZoneScope, because the fields depend on the TZ in force.
std::vector<std::tm> local_fields() {
  std::vector<std::tm> out;
  for (std::time_t t : bench::sample_time_t()) {
    std::tm tm;
    localtime_r(&t, &tm);
    // -1 makes mktime work out for itself whether summer time applies, instead of being told by
    // localtime_r.
    tm.tm_isdst = -1;
    out.push_back(tm);
  }
  return out;
}

void localtime_plain(benchmark::State& state) {
  // Dereferenced so that the fields count as used, not just the pointer to the shared static
  // result.
  walk(state, bench::sample_time_t(),
       [](std::time_t t) { benchmark::DoNotOptimize(*std::localtime(&t)); });
}

void localtime_reentrant(benchmark::State& state) {
  walk(state, bench::sample_time_t(), [](std::time_t t) {
    std::tm tm;
    // localtime_r is not required to look at TZ again as localtime does, so tzset is called to
    // match.
    tzset();
    benchmark::DoNotOptimize(localtime_r(&t, &tm));
    benchmark::DoNotOptimize(tm);
  });
}

void mktime_plain(benchmark::State& state) {
  walk(state, local_fields(), [](const std::tm& fields) {
    // mktime normalizes its argument and fills in tm_isdst, so it gets a copy; otherwise the next
    // lap would start from answered fields.
    std::tm tm = fields;
    benchmark::DoNotOptimize(std::mktime(&tm));
  });
}

// What resolving a local time without mktime's guess costs at the least: the offsets 17
// hours either side of it.
void mktime_two_probes(benchmark::State& state) {
  walk(state, local_fields(), [](const std::tm& fields) {
    std::tm a, b, utc = fields;
    tzset();
    // Reads the local fields as if they were UTC, so t is off from the true instant by the zone's
    // offset. For noon in Berlin in winter t is 12:00 UTC while the instant is 11:00 UTC, and the
    // probes fall at 19:00 the day before and 05:00 the day after.
    const std::time_t t = timegm(&utc);
    const std::time_t before = t - 17 * 3600, after = t + 17 * 3600;
    benchmark::DoNotOptimize(localtime_r(&before, &a));
    benchmark::DoNotOptimize(localtime_r(&after, &b));
    // Equal offsets on both sides suggest no clock change in between, so one offset would settle
    // the answer.
    benchmark::DoNotOptimize(a.tm_gmtoff == b.tm_gmtoff);
  });
}

void clock_local(benchmark::State& state) {
  bench::repeat(state, [] {
    const std::time_t now = std::time(nullptr);
    benchmark::DoNotOptimize(*std::localtime(&now));
  });
}

void clock_gettimeofday(benchmark::State& state) {
  bench::repeat(state, [] {
    timeval now;
    benchmark::DoNotOptimize(gettimeofday(&now, nullptr));
    benchmark::DoNotOptimize(now);
  });
}

// Cuts the time of day out of each string: the first 9 characters are "YYYY.DDD:", so
// "2005.123:14:05:09.250" gives "14:05:09". The zeroed array supplies the terminator.
std::vector<bench::TimeText> clock_texts() {
  std::vector<bench::TimeText> out;
  for (const bench::TimeText& t : bench::sample_time_strings()) {
    bench::TimeText c{};
    std::memcpy(c.data(), t.data() + 9, 8);  // "HH:MM:SS"
    out.push_back(c);
  }
  return out;
}

void strptime_clock(benchmark::State& state) {
  walk(state, clock_texts(), [](const bench::TimeText& t) {
    // strptime sets just the fields its format names, so the rest must start at zero.
    std::tm tm{};
    benchmark::DoNotOptimize(strptime(t.data(), "%T", &tm));
    benchmark::DoNotOptimize(tm);
  });
}

void strptime_mktime(benchmark::State& state) {
  walk(state, bench::sample_time_strings(), [](const bench::TimeText& t) {
    std::tm tm{};
    // Reading stops after the seconds, so the fraction is left over.
    benchmark::DoNotOptimize(strptime(t.data(), "%Y.%j:%T", &tm));
    // The zeroed tm says standard time; without -1 a summer time would come out an hour off.
    tm.tm_isdst = -1;
    benchmark::DoNotOptimize(std::mktime(&tm));
  });
}

// gettimeofday and strptime %T do not depend on TZ, so they are registered once; the others run
// per zone.
const int registered = [] {
  bench::register_zoned("localtime", "platform:localtime", localtime_plain);
  bench::register_zoned("localtime", "other:tzset+localtime_r", localtime_reentrant);
  bench::register_zoned("mktime", "platform:mktime", mktime_plain);
  bench::register_zoned("mktime", "other:tzset+timegm+2 localtime_r", mktime_two_probes);
  bench::register_zoned("clock", "platform:time+localtime", clock_local);
  benchmark::RegisterBenchmark("gettimeofday/platform:gettimeofday", clock_gettimeofday);
  benchmark::RegisterBenchmark("strptime/platform:strptime %T", strptime_clock);
  bench::register_zoned("strptime+mktime", "platform:strptime+mktime", strptime_mktime);
  return 0;
}();

}  // namespace
