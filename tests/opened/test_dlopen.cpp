// The library opened with dlopen by a program not linked with it, as plugins and language
// bindings load it: its per-thread state must find room in the static TLS that glibc keeps
// for such libraries, and its conversions must work from every thread.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

using FromTimeT = char* (*)(std::time_t*);

std::string glibc_stamp(std::time_t t) {
  std::tm fields{};
  localtime_r(&t, &fields);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &fields);
  return text;
}

TEST(OpenedLibrary, ConvertsInEveryThread) {
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  void* library = dlopen(TIMEPKG_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  // TPIPE_from_time_t(time_t*), by its C++ name.
  const auto from_time_t = reinterpret_cast<FromTimeT>(dlsym(library, "_Z17TPIPE_from_time_tPl"));
  ASSERT_NE(from_time_t, nullptr) << dlerror();
  std::vector<std::string> failures(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < failures.size(); ++i) {
    threads.emplace_back([i, from_time_t, &failures] {
      for (std::time_t t = 1111111111 + static_cast<std::time_t>(i) * 7919;
           t < 1111111111 + 400 * 86400; t += 86400 / 3 + 1) {
        std::time_t instant = t;
        const std::string stamp = from_time_t(&instant);
        if (stamp != glibc_stamp(t)) {
          failures[i] = std::to_string(t) + ": " + stamp + " instead of " + glibc_stamp(t);
          return;
        }
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  for (const std::string& failure : failures)
    EXPECT_EQ(failure, "");
  // Not closed: the library's zone caches live as long as the process (threads may still
  // convert while it exits), and closing it would only lose them.
}

}  // namespace
