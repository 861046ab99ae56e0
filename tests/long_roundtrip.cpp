// Every whole second of the int range of seconds since 1980 formats as a time string and
// reads back to exactly the same Julian seconds. Runs on all cores.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <thread>
#include <vector>

#include "reference/notation.h"
#include "time_pkg.h"

TEST(LongRoundTrip, EveryWholeSecondOfTheIntRange) {
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  const long long first = INT_MIN, count = 1LL << 32;
  std::atomic<long long> failures{0}, first_failure{LLONG_MAX};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      const long long begin = first + count * t / threads;
      const long long end = first + count * (t + 1) / threads;
      char text[22];
      for (long long n = begin; n < end; ++n) {
        double jul = reference::kJul1980 + static_cast<double>(n), back = 0;
        time_jul_2_str(&jul, text);
        if (time_str_2_jul(text, &back) != 0 || back != jul) {
          ++failures;
          long long seen = first_failure.load();
          while (n < seen && !first_failure.compare_exchange_weak(seen, n)) {
          }
        }
      }
    });
  }
  for (std::thread& th : pool)
    th.join();
  EXPECT_EQ(failures.load(), 0) << "first failing second: " << first_failure.load();
}
