// The core: time string parser and formatter, seconds since 1980, the current time; the
// floor and the peers for parsing and formatting.
#include <cmath>
#include <cstring>
#include <string>

#include "bench_support.h"
#include "floor.h"
#include "peers.h"
#include "time_pkg.h"

namespace {

using bench::sample_int_secs;
using bench::sample_jul_secs;
using bench::sample_secs_1980;
using bench::sample_time_strings;
using bench::TimeText;
using bench::walk;

// Every sample parsed by `parse` must give the library's Julian seconds (after `to_jul`)
// within `tolerance`; otherwise the benchmark reports an error instead of a time.
template <class Parse>
bool parse_agrees(benchmark::State& state, Parse parse, double tolerance) {
  // Both arrays come from the same pass over the random instants, so equal indexes mean equal
  // moments.
  const auto& texts = sample_time_strings();
  const auto& expected = sample_jul_secs();
  for (std::size_t i = 0; i < bench::kInputs; ++i) {
    const double got = parse(texts[i].data());
    // Written as a negated <= so that NaN fails too: a comparison with NaN is false, and a parser
    // that reports failure as NaN is caught here, where a plain > would let it pass.
    if (!(std::fabs(got - expected[i]) <= tolerance)) {
      state.SkipWithError(("wrong result for " + std::string(texts[i].data())).c_str());
      // The caller must return on false, before it enters the timed loop.
      return false;
    }
  }
  return true;
}

// Every sample formatted by `format` (given its index) must give the library's text.
template <class Format>
bool format_agrees(benchmark::State& state, Format format) {
  const auto& texts = sample_time_strings();
  for (std::size_t i = 0; i < bench::kInputs; ++i) {
    // Takes an index and not a value because the formatters start from different numbers, some
    // from Julian seconds and some from Unix seconds. Holding the result in a std::string makes
    // the comparison one of contents, not of pointers.
    const std::string got = format(i);
    if (got != texts[i].data()) {
      state.SkipWithError(("wrong text " + got + " for " + texts[i].data()).c_str());
      return false;
    }
  }
  return true;
}

// ---- parse -------------------------------------------------------------------------

void parse_floor(benchmark::State& state) {
  // A tolerance of 0 asks for the very double that the samples hold, not just one that rounds to
  // the same millisecond.
  if (!parse_agrees(state, floor_impl::parse, 0.0)) return;
  walk(state, sample_time_strings(),
       [](const TimeText& t) { benchmark::DoNotOptimize(floor_impl::parse(t.data())); });
}

void parse_peer_glibc(benchmark::State& state) {
  // The peer counts from 1970, so the check shifts its result to Julian seconds. The timed loop
  // below calls the peer without that addition.
  auto to_jul = [](const char* t) { return peers::glibc_parse(t) + peers::kUnixEpochJulianSecs; };
  // Doubles near 2.1e11 are about 3e-5 s apart, so a sum rounded another way may miss by a step.
  // 1e-4 lets that through and still catches an error of one millisecond.
  if (!parse_agrees(state, to_jul, 1e-4)) return;
  walk(state, sample_time_strings(),
       [](const TimeText& t) { benchmark::DoNotOptimize(peers::glibc_parse(t.data())); });
}

void parse_peer_date(benchmark::State& state) {
  auto to_jul = [](const char* t) { return peers::date_parse(t) + peers::kUnixEpochJulianSecs; };
  if (!parse_agrees(state, to_jul, 1e-4)) return;
  walk(state, sample_time_strings(),
       [](const TimeText& t) { benchmark::DoNotOptimize(peers::date_parse(t.data())); });
}

void parse_peer_erfa(benchmark::State& state) {
  // Needs no shift, as erfa_parse is compared with the Julian seconds directly.
  if (!parse_agrees(state, peers::erfa_parse, 1e-4)) return;
  walk(state, sample_time_strings(),
       [](const TimeText& t) { benchmark::DoNotOptimize(peers::erfa_parse(t.data())); });
}

void parse_time_str_2_jul(benchmark::State& state) {
  // Adapts the library call to parse_agrees, which passes const text and expects a returned
  // number.
  auto parse = [](const char* t) {
    TimeText copy;
    // Copies the full 32 bytes, not just the string, so t must point at the start of a TimeText,
    // as it does when parse_agrees calls this.
    std::memcpy(copy.data(), t, copy.size());
    double jul = 0;
    // A nonzero return code becomes NAN, which parse_agrees turns into an error.
    return time_str_2_jul(copy.data(), &jul) == 0 ? jul : NAN;
  };
  if (!parse_agrees(state, parse, 0.0)) return;
  auto texts = sample_time_strings();  // writable: the parameter is a plain char*
  // texts is a non-const lvalue, so walk uses it in place and makes no second copy.
  walk(state, texts, [](TimeText& t) {
    double jul;
    benchmark::DoNotOptimize(time_str_2_jul(t.data(), &jul));
    benchmark::DoNotOptimize(jul);
  });
}

void parse_time_str_2_dbl(benchmark::State& state) {
  auto texts = sample_time_strings();
  walk(state, texts, [](TimeText& t) {
    double secs;
    // Both the return code and the output are kept alive; otherwise the compiler could drop the
    // store to secs.
    benchmark::DoNotOptimize(time_str_2_dbl(t.data(), &secs));
    benchmark::DoNotOptimize(secs);
  });
}

void parse_time_str_2_int(benchmark::State& state) {
  auto texts = sample_time_strings();
  walk(state, texts, [](TimeText& t) {
    int secs;
    benchmark::DoNotOptimize(time_str_2_int(t.data(), &secs));
    benchmark::DoNotOptimize(secs);
  });
}

// ---- format ------------------------------------------------------------------------

void format_floor(benchmark::State& state) {
  const auto& jul = sample_jul_secs();
  // Writes into a local buffer and returns a string for the check alone; the timed lambda below
  // repeats the call without building a string.
  auto format = [&](std::size_t i) {
    char out[32];
    floor_impl::format(jul[i], out);
    return std::string(out);
  };
  if (!format_agrees(state, format)) return;
  walk(state, jul, [](double j) {
    char out[32];
    floor_impl::format(j, out);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  });
}

// Converted ahead of the timed loops, so the peers are not charged for the change of epoch. The
// fractions keep the rounding of the Julian values: a sample at .123 s may lie up to about 1.5e-5
// s to either side, so a formatter has to round to milliseconds, not cut off, to pass
// format_agrees.
std::vector<double> unix_seconds() {
  std::vector<double> out;
  for (double j : sample_jul_secs())
    out.push_back(j - peers::kUnixEpochJulianSecs);
  return out;
}

void format_peer_glibc(benchmark::State& state) {
  // Kept in a local because the check lambda reads it by index and the timed loop walks it
  // afterwards.
  const auto unix_secs = unix_seconds();
  auto format = [&](std::size_t i) {
    char out[32];
    peers::glibc_format(unix_secs[i], out);
    return std::string(out);
  };
  if (!format_agrees(state, format)) return;
  walk(state, unix_secs, [](double s) {
    char out[32];
    peers::glibc_format(s, out);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  });
}

void format_peer_date(benchmark::State& state) {
  const auto unix_secs = unix_seconds();
  if (!format_agrees(state, [&](std::size_t i) { return peers::date_format(unix_secs[i]); }))
    return;
  // The text comes back by value, so there is no caller's buffer to clobber, and the cost of
  // making the result is part of the timing.
  walk(state, unix_secs, [](double s) { benchmark::DoNotOptimize(peers::date_format(s)); });
}

void format_peer_erfa(benchmark::State& state) {
  const auto& jul = sample_jul_secs();
  auto format = [&](std::size_t i) {
    char out[32];
    // Works from Julian seconds like the library, so the samples go in unchanged.
    peers::erfa_format(jul[i], out);
    return std::string(out);
  };
  if (!format_agrees(state, format)) return;
  walk(state, jul, [](double j) {
    char out[32];
    peers::erfa_format(j, out);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  });
}

// There is no format_agrees step because the sample strings were written by time_jul_2_str itself;
// the check would compare the function with its own output.
void format_time_jul_2_str(benchmark::State& state) {
  walk(state, sample_jul_secs(), [](double j) {
    char out[22];
    // The library takes its number by pointer, so the address of the lambda's own copy is passed
    // and the sample stays untouched.
    benchmark::DoNotOptimize(time_jul_2_str(&j, out));
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  });
}

void format_time_dbl_2_str(benchmark::State& state) {
  walk(state, sample_secs_1980(), [](double s) {
    char out[22];
    benchmark::DoNotOptimize(time_dbl_2_str(&s, out));
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  });
}

void format_time_int_2_str(benchmark::State& state) {
  // Whole seconds, without the milliseconds that the double samples carry.
  walk(state, sample_int_secs(), [](int s) {
    char out[22];
    benchmark::DoNotOptimize(time_int_2_str(&s, out));
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  });
}

// ---- numeric conversions -----------------------------------------------------------

void convert_time_jul_2_dbl(benchmark::State& state) {
  // The numeric conversions read and write through pointers; both the return code and the result
  // are marked as used.
  walk(state, sample_jul_secs(), [](double j) {
    double s;
    benchmark::DoNotOptimize(time_jul_2_dbl(&j, &s));
    benchmark::DoNotOptimize(s);
  });
}

void convert_time_dbl_2_jul(benchmark::State& state) {
  walk(state, sample_secs_1980(), [](double s) {
    double j;
    benchmark::DoNotOptimize(time_dbl_2_jul(&s, &j));
    benchmark::DoNotOptimize(j);
  });
}

void convert_time_jul_2_int(benchmark::State& state) {
  walk(state, sample_jul_secs(), [](double j) {
    int s;
    benchmark::DoNotOptimize(time_jul_2_int(&j, &s));
    benchmark::DoNotOptimize(s);
  });
}

void convert_time_int_2_jul(benchmark::State& state) {
  walk(state, sample_int_secs(), [](int s) {
    double j;
    benchmark::DoNotOptimize(time_int_2_jul(&s, &j));
    benchmark::DoNotOptimize(j);
  });
}

// ---- the clock ---------------------------------------------------------------------

void clock_platform(benchmark::State& state) {
  // The reference for this group: reads the clock and splits it into UTC fields, with no text
  // made.
  bench::repeat(state, [] {
    const std::time_t now = std::time(nullptr);
    std::tm utc;
    benchmark::DoNotOptimize(gmtime_r(&now, &utc));
    benchmark::DoNotOptimize(utc);
  });
}

void clock_time_current_str(benchmark::State& state) {
  // The clock moves on between calls, so there is no fixed expected value to check the text
  // against.
  bench::repeat(state, [] {
    char out[22];
    benchmark::DoNotOptimize(time_current_str(out));
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  });
}

void clock_time_current_jul(benchmark::State& state) {
  bench::repeat(state, [] {
    double j;
    benchmark::DoNotOptimize(time_current_jul(&j));
    benchmark::DoNotOptimize(j);
  });
}

void clock_time_current_dbl(benchmark::State& state) {
  bench::repeat(state, [] {
    double s;
    benchmark::DoNotOptimize(time_current_dbl(&s));
    benchmark::DoNotOptimize(s);
  });
}

void clock_time_current_int(benchmark::State& state) {
  // As the input is the clock itself, this times reading it together with the conversion to int.
  bench::repeat(state, [] {
    int s;
    benchmark::DoNotOptimize(time_current_int(&s));
    benchmark::DoNotOptimize(s);
  });
}

}  // namespace

// The macros register the functions during static initialization. Name replaces the function name
// in the report, and the part before the slash puts the entry in a group; "floor" is the reference
// for this one.
BENCHMARK(parse_floor)->Name("parse/floor");
BENCHMARK(parse_peer_erfa)->Name("parse/peer:erfa eraDtf2d");
BENCHMARK(parse_peer_glibc)->Name("parse/peer:glibc strptime+timegm+strtod");
BENCHMARK(parse_peer_date)->Name("parse/peer:date::parse");
BENCHMARK(parse_time_str_2_jul)->Name("parse/time_str_2_jul");
BENCHMARK(parse_time_str_2_dbl)->Name("parse/time_str_2_dbl");
BENCHMARK(parse_time_str_2_int)->Name("parse/time_str_2_int");

// The same layout as for parsing: the reference, the peers, then the library's own functions.
BENCHMARK(format_floor)->Name("format/floor");
BENCHMARK(format_peer_erfa)->Name("format/peer:erfa eraD2dtf+snprintf");
BENCHMARK(format_peer_glibc)->Name("format/peer:glibc gmtime_r+strftime+snprintf");
BENCHMARK(format_peer_date)->Name("format/peer:date::format");
BENCHMARK(format_time_jul_2_str)->Name("format/time_jul_2_str");
BENCHMARK(format_time_dbl_2_str)->Name("format/time_dbl_2_str");
BENCHMARK(format_time_int_2_str)->Name("format/time_int_2_str");

// Registered under "parse" although the functions are named convert, so they are measured against
// parse/floor.
BENCHMARK(convert_time_jul_2_dbl)->Name("parse/time_jul_2_dbl");
BENCHMARK(convert_time_dbl_2_jul)->Name("parse/time_dbl_2_jul");
BENCHMARK(convert_time_jul_2_int)->Name("parse/time_jul_2_int");
BENCHMARK(convert_time_int_2_jul)->Name("parse/time_int_2_jul");

// Registered once and not per zone, unlike the clock entries that go through register_zoned.
BENCHMARK(clock_platform)->Name("clock/platform:time+gmtime_r");
BENCHMARK(clock_time_current_str)->Name("clock/time_current_str");
BENCHMARK(clock_time_current_jul)->Name("clock/time_current_jul");
BENCHMARK(clock_time_current_dbl)->Name("clock/time_current_dbl");
BENCHMARK(clock_time_current_int)->Name("clock/time_current_int");
