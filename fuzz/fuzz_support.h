// Helpers shared by the fuzz targets: inputs that are checked unchanged after each call,
// output buffers with guard bytes, and a check that stops the run with a message (so
// libFuzzer records the input as a finding).
#ifndef TIMEPKG_FUZZ_SUPPORT_H
#define TIMEPKG_FUZZ_SUPPORT_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "notation_constants.h"

namespace fuzz {

[[noreturn]] inline void fail(const char* file, int line, const char* what) {
  std::fprintf(stderr, "\n*** invariant broken at %s:%d: %s\n", file, line, what);
  std::fflush(stderr);
  std::abort();
}

#define FUZZ_CHECK(condition, what)                           \
  do {                                                        \
    if (!(condition)) ::fuzz::fail(__FILE__, __LINE__, what); \
  } while (0)

// Stops the run when the checks of the tests' reference readings (tests/reference/) have
// recorded a difference in `bad`, and prints the differences first.
#define FUZZ_CHECK_NO_MISMATCH(bad, what)                     \
  do {                                                        \
    if ((bad).count() != 0) {                                 \
      std::fprintf(stderr, "%s\n", (bad).examples().c_str()); \
      ::fuzz::fail(__FILE__, __LINE__, what);                 \
    }                                                         \
  } while (0)

// The fuzz input as a NUL-terminated, writable text on the heap of exactly its length
// plus the NUL, so that AddressSanitizer sees any read past the NUL. An embedded NUL
// ends the text early, as it would for any caller.
class Text {
 public:
  Text(const uint8_t* data, size_t size) : bytes_(size + 1), pristine_(size + 1) {
    if (size > 0) std::memcpy(bytes_.data(), data, size);
    bytes_[size] = '\0';
    pristine_ = bytes_;
  }
  char* get() { return bytes_.data(); }
  size_t length() const { return std::strlen(bytes_.data()); }
  bool unchanged() const { return bytes_ == pristine_; }

 private:
  std::vector<char> bytes_;
  std::vector<char> pristine_;
};

constexpr size_t kGuardBytes = 16;
constexpr char kGuard = '\x5a';
constexpr char kUnwritten = '\xa5';

// A caller's output buffer of `size` bytes with guard bytes after it. Every byte starts as
// kUnwritten, every guard as kGuard.
class OutBuffer {
 public:
  explicit OutBuffer(size_t size) : size_(size), bytes_(size + kGuardBytes) { reset(); }
  void reset() {
    std::memset(bytes_.data(), kUnwritten, size_);
    std::memset(bytes_.data() + size_, kGuard, kGuardBytes);
  }
  char* get() { return bytes_.data(); }
  const char* text() const { return bytes_.data(); }
  bool guards_intact() const {
    for (size_t i = size_; i < bytes_.size(); ++i) {
      if (bytes_[i] != kGuard) return false;
    }
    return true;
  }
  // True when a NUL lies within the buffer's `size` bytes.
  bool terminated() const { return std::memchr(bytes_.data(), '\0', size_) != nullptr; }
  bool untouched() const {
    for (size_t i = 0; i < size_; ++i) {
      if (bytes_[i] != kUnwritten) return false;
    }
    return true;
  }
  // Guards intact and a NUL inside the buffer: what every text-writing call must leave.
  bool sound() const { return guards_intact() && terminated(); }

 private:
  size_t size_;
  std::vector<char> bytes_;
};

// An output object of type T surrounded by guard bytes, starting as a known pattern, so a
// call can be checked for having left it unwritten or for writing outside it.
template <typename T>
class OutValue {
 public:
  OutValue() { reset(); }
  void reset() {
    std::memset(bytes_, kGuard, sizeof bytes_);
    std::memset(bytes_ + kGuardBytes, kUnwritten, sizeof(T));
  }
  T* get() { return reinterpret_cast<T*>(bytes_ + kGuardBytes); }
  T value() const {
    T v;
    std::memcpy(&v, bytes_ + kGuardBytes, sizeof v);
    return v;
  }
  bool untouched() const {
    for (size_t i = 0; i < sizeof(T); ++i) {
      if (bytes_[kGuardBytes + i] != kUnwritten) return false;
    }
    return true;
  }
  bool guards_intact() const {
    for (size_t i = 0; i < kGuardBytes; ++i) {
      if (bytes_[i] != kGuard || bytes_[kGuardBytes + sizeof(T) + i] != kGuard) return false;
    }
    return true;
  }

 private:
  alignas(16) char bytes_[kGuardBytes + sizeof(T) + kGuardBytes];
};

// Takes fixed-size values from the front of the fuzz input; missing bytes read as 0.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  template <typename T>
  T take() {
    unsigned char raw[sizeof(T)] = {};
    const size_t n = size_ < sizeof(T) ? size_ : sizeof(T);
    if (n > 0) std::memcpy(raw, data_, n);
    data_ += n;
    size_ -= n;
    T value;
    std::memcpy(&value, raw, sizeof value);
    return value;
  }
  const uint8_t* rest() const { return data_; }
  size_t rest_size() const { return size_; }

 private:
  const uint8_t* data_;
  size_t size_;
};

// Wide enough for any difference of two quadwords.
__extension__ typedef __int128 wide_int;

// The notations' constants, as the library defines them: Julian seconds of 1970-01-01 and
// of 1980-01-01 00:00:00 UTC, the quadword of 1970-01-01 00:00:00 UTC and its ticks per
// second.
using timepkg::constants::kJulianSecs1970;
using timepkg::constants::kJulianSecs1980;
using timepkg::constants::kQuadOffset;
using timepkg::constants::kQuadTicksPerSecond;

// Days from 1970-01-01 to year-month-day of the proleptic Gregorian calendar, month and
// day allowed to run out of their ranges (month 13 is January of the next year).
inline long long days_from_civil(long long year, long long month, long long day) {
  const long long m0 = month - 1;
  year += m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
  month = ((m0 % 12) + 12) % 12 + 1;
  year -= month <= 2 ? 1 : 0;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long yoe = year - era * 400;
  const long long doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + (day - 1);
}

struct Civil {
  long long year;
  int month, day, hour, minute, second, day_of_year;
};

inline bool is_leap(long long year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// UTC calendar fields of a count of seconds since 1970.
inline Civil civil_from_seconds(long long t) {
  long long days = t >= 0 ? t / 86400 : -((86399 - t) / 86400);
  const long long sod = t - days * 86400;
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long doe = days - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  Civil c;
  c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  c.year = yoe + era * 400 + (c.month <= 2 ? 1 : 0);
  c.hour = static_cast<int>(sod / 3600);
  c.minute = static_cast<int>(sod / 60 % 60);
  c.second = static_cast<int>(sod % 60);
  c.day_of_year =
      static_cast<int>(days_from_civil(c.year, c.month, c.day) - days_from_civil(c.year, 1, 1) + 1);
  return c;
}

// True when the target runs in UTC, where the checks that compute local time
// independently apply; set by FUZZ_ZONE_FROM_ENVIRONMENT before the first input.
inline bool g_utc = true;

// Sets the process's zone: TIMEPKG_FUZZ_TZ when given, UTC otherwise, and g_utc with it.
inline void set_zone_from_environment() {
  const char* zone = std::getenv("TIMEPKG_FUZZ_TZ");
  if (zone == nullptr || *zone == '\0') zone = "UTC";
  setenv("TZ", zone, 1);
  tzset();
  g_utc = std::strcmp(zone, "UTC") == 0 || std::strcmp(zone, "UTC0") == 0;
}

// libFuzzer's initializer for a target that runs in the zone TIMEPKG_FUZZ_TZ names.
#define FUZZ_ZONE_FROM_ENVIRONMENT()                   \
  extern "C" int LLVMFuzzerInitialize(int*, char***) { \
    ::fuzz::set_zone_from_environment();               \
    return 0;                                          \
  }

inline bool all_digits(const char* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (p[i] < '0' || p[i] > '9') return false;
  }
  return true;
}

inline int digits_value(const char* p, size_t n) {
  int v = 0;
  for (size_t i = 0; i < n; ++i)
    v = v * 10 + (p[i] - '0');
  return v;
}

}  // namespace fuzz

#endif  // TIMEPKG_FUZZ_SUPPORT_H
