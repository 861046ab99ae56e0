// The delta reader's one allocation: when it fails, the process ends with exit status 1
// and its message on standard error.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "time_utils_pkg.h"

// The allocator of this program, so that one allocation can be made to fail: the library
// binds malloc to the program's definition, which forwards to the next one (libc's, or
// the sanitizer's) unless a failure was asked for. It runs before the sanitizer runtime
// is set up, so it is not instrumented itself.
namespace {
bool fail_next_allocation = false;

void fail_next_malloc(bool fail) {
  __atomic_store_n(&fail_next_allocation, fail, __ATOMIC_SEQ_CST);
}
}  // namespace

extern "C" __attribute__((no_sanitize("address", "undefined", "thread"))) void* malloc(
    size_t size) {
  using MallocFunction = void* (*)(size_t);
  static MallocFunction next_malloc = nullptr;
  if (next_malloc == nullptr) {
    next_malloc = reinterpret_cast<MallocFunction>(dlsym(RTLD_NEXT, "malloc"));
  }
  if (__atomic_exchange_n(&fail_next_allocation, false, __ATOMIC_SEQ_CST)) return nullptr;
  return next_malloc(size);
}

TEST(VmsDeltaTimeDeathTest, OutOfMemoryEndsTheProcess) {
  time_t out = 0;
  EXPECT_EXIT(
      {
        fail_next_malloc(true);
        TIME_vms_delta_2_time_t("1:00:00:00", &out);
      },
      ::testing::ExitedWithCode(1), ::testing::Eq("ZENU: Out of memory\n"));
  // Without a day count nothing is allocated.
  EXPECT_EXIT(
      {
        fail_next_malloc(true);
        const int status = TIME_vms_delta_2_time_t("00:00:01", &out);
        fail_next_malloc(false);
        std::exit(status == 0 && out == 1 ? 7 : 8);
      },
      ::testing::ExitedWithCode(7), ::testing::Eq(""));
}
