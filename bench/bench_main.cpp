// Counts heap allocations (every malloc, calloc and realloc of the process, the library's
// and operator new's included), so that each benchmark reports how many a call made
// (counter "allocs/op"), and runs the benchmarks.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>

#include "bench_support.h"

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);

void* malloc(std::size_t size) {
  bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
  bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, size);
}
}

BENCHMARK_MAIN();
