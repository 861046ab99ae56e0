// What the reference readings of every area share: the record of the differences a check
// finds, sweeps over many inputs (split over all cores, or in one thread where glibc's
// local-time state must not be shared), texts that end right before an unreadable page,
// guarded output buffers, the C-locale strtod, and the generators of the texts that
// several areas read. No test framework here: the fuzz targets use it too.
#ifndef TIMEPKG_TESTS_REFERENCE_COMMON_H
#define TIMEPKG_TESTS_REFERENCE_COMMON_H

#include <locale.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace reference {

// What a sweep found: the number of inputs on which the library and the reference
// differ, and the first few of them.
struct Report {
  long long mismatches;
  std::string examples;
};

// The findings of two sweeps in one report.
inline Report operator+(Report a, const Report& b) {
  a.mismatches += b.mismatches;
  a.examples += b.examples;
  return a;
}

// Collects mismatches from many threads; keeps the first few for the report.
class Mismatches {
 public:
  void add(const std::string& what) {
    const long long n = count_.fetch_add(1);
    if (n < 8) {
      std::lock_guard<std::mutex> lock(mutex_);
      examples_ += "\n  " + what;
    }
  }
  long long count() const { return count_.load(); }
  const std::string& examples() const { return examples_; }
  Report report() const { return {count(), examples_}; }

 private:
  std::atomic<long long> count_{0};
  std::mutex mutex_;
  std::string examples_;
};

// The text with every byte outside printable ASCII written as \xNN.
inline std::string printable(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7f) {
      out += ch;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

inline std::string in_quotes(const std::string& text) { return "\"" + printable(text) + "\""; }

inline bool same_double(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Runs `body(begin, end, rng)` over [0, count) split across all cores, each part with its
// own deterministic generator.
template <class Body>
void parallel_for(long long count, Body body) {
  const long long threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> pool;
  for (long long t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      std::mt19937_64 rng(0x5eed0000ULL + static_cast<unsigned long long>(t));
      body(count * t / threads, count * (t + 1) / threads, rng);
    });
  }
  for (std::thread& th : pool)
    th.join();
}

// A well-mixed 64-bit value of `x` (splitmix64's finaliser): the same for the same x,
// for inputs that an index, not a generator, must decide.
inline std::uint64_t mixed(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// Runs `check(rng, &bad)` `count` times, split across all cores.
template <class Check>
Report sweep(long long count, Check check) {
  Mismatches bad;
  parallel_for(count, [&](long long begin, long long end, std::mt19937_64& rng) {
    for (long long i = begin; i < end; ++i)
      check(rng, &bad);
  });
  return bad.report();
}

// Runs `check(index, rng, &bad)` for every index of [first, last), split across all cores.
template <class Check>
Report sweep_range(long long first, long long last, Check check) {
  Mismatches bad;
  parallel_for(last - first, [&](long long begin, long long end, std::mt19937_64& rng) {
    for (long long i = first + begin; i < first + end; ++i)
      check(i, rng, &bad);
  });
  return bad.report();
}

// Runs `check(rng, &bad)` `count` times in this thread, from the generator seeded with
// `seed`: for readings that go through glibc's mktime, whose answer for a local time a
// change repeats or skips depends on its previous call in the process.
template <class Check>
Report sweep_in_order(long long count, unsigned long long seed, Check check) {
  Mismatches bad;
  std::mt19937_64 rng(seed);
  for (long long i = 0; i < count; ++i)
    check(rng, &bad);
  return bad.report();
}

// Writable pages followed by an unreadable one, grown to the longest text placed so far.
class PageEnd {
 public:
  PageEnd() = default;
  ~PageEnd() { release(); }
  PageEnd(const PageEnd&) = delete;
  PageEnd& operator=(const PageEnd&) = delete;

  char* place(const std::string& text) {
    if (text.size() + 1 > writable_) grow(text.size() + 1);
    char* start = pages_ + writable_ - (text.size() + 1);
    std::memcpy(start, text.c_str(), text.size() + 1);
    return start;
  }

 private:
  void grow(std::size_t bytes) {
    release();
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    writable_ = (bytes + page - 1) / page * page;
    void* map =
        mmap(nullptr, writable_ + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED || mprotect(static_cast<char*>(map) + writable_, page, PROT_NONE) != 0) {
      std::abort();
    }
    pages_ = static_cast<char*>(map);
    mapped_ = writable_ + page;
  }
  void release() {
    if (pages_ != nullptr) munmap(pages_, mapped_);
    pages_ = nullptr;
  }

  char* pages_ = nullptr;
  std::size_t writable_ = 0, mapped_ = 0;
};

// A writable copy of `text` whose NUL is the last byte before an unreadable page, so that
// a read past the NUL faults in every build. One place per thread: valid until the
// thread's next call.
inline char* at_page_end(const std::string& text) {
  thread_local PageEnd pages;
  return pages.place(text);
}

// An output buffer of `Size` bytes and guard bytes after them; every byte starts as '#'.
template <std::size_t Size>
class Guarded {
 public:
  Guarded() { std::memset(bytes_, '#', sizeof bytes_); }
  char* data() { return bytes_; }
  bool terminated() const { return std::memchr(bytes_, '\0', Size) != nullptr; }
  bool guards_intact() const {
    return std::all_of(bytes_ + Size, bytes_ + sizeof bytes_, [](char c) { return c == '#'; });
  }
  bool sound() const { return terminated() && guards_intact(); }
  std::string text() const { return std::string(bytes_, strnlen(bytes_, Size)); }

 private:
  char bytes_[Size + 16];
};

// Runs `write(in, out)`, a function that reads a text and writes one, on a page-end copy
// of `text` and a guarded buffer of `Size` bytes; records `text` when the buffer does not
// hold `want` and a NUL, when the call wrote past it, or when it changed the text.
template <std::size_t Size>
void check_text_writer(void (*write)(char*, char*), const std::string& text,
                       const std::string& want, Mismatches* bad) {
  char* in = at_page_end(text);
  Guarded<Size> out;
  write(in, out.data());
  if (!out.sound() || out.text() != want || text != in) {
    bad->add(in_quotes(text) + ": " + in_quotes(out.text()) + " want " + in_quotes(want));
  }
}

// strtod with '.' as the decimal point, whatever the program's locale.
inline double strtod_c(const char* text, char** end) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return strtod_l(text, end, c_locale);
}

// ---- texts that several areas read ------------------------------------------------------

// A text of up to `max_length` characters, three in four of them digits and the others
// from `alphabet`.
template <class Rng>
std::string mostly_digits(Rng& rng, const std::string& alphabet, std::size_t max_length) {
  std::uniform_int_distribution<std::size_t> length_of(0, max_length);
  std::uniform_int_distribution<std::size_t> any_char(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> digit_or_other(0, 3);
  std::uniform_int_distribution<int> digit_of(0, 9);
  std::string text(length_of(rng), ' ');
  for (char& c : text) {
    c = digit_or_other(rng) < 3 ? static_cast<char>('0' + digit_of(rng)) : alphabet[any_char(rng)];
  }
  return text;
}

// The time string ("YYYY.DDD:HH:MM:SS.sss") or the TPIPE stamp ("YYYYMMDDHHMMSS") of a
// random local instant of 1900-2100, as the library's own writers give them.
enum class Layout { kTimeString, kStamp };
inline std::string valid_local_text(std::mt19937_64& rng, Layout layout) {
  const std::time_t t = static_cast<std::time_t>(rng() % 6311433600ULL) - 2208988800;
  std::tm local;
  localtime_r(&t, &local);
  char text[64];
  if (layout == Layout::kStamp) {
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  } else {
    std::snprintf(text, sizeof text, "%04d.%03d:%02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_yday + 1, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(rng() % 1000));
  }
  return text;
}

// `text`, every one-byte change of it to a byte that matters to the readers (past its end
// the byte and "12" are appended), and every prefix of it, alone (as a NUL in its place
// would cut it) and followed by a blank and the rest.
template <class Check>
void for_each_variant(const std::string& text, Check check) {
  static constexpr char kOddBytes[] = {'0', '5', '9', ' ', '\t', '-', '+', '.', ':', 'x', 'e'};
  check(text);
  for (std::size_t i = 0; i <= text.size(); ++i) {
    for (const char odd : kOddBytes) {
      std::string changed = text;
      if (i == text.size()) {
        changed.push_back(odd);
        changed += "12";
      } else {
        changed[i] = odd;
      }
      check(changed);
    }
    check(text.substr(0, i));
    check(text.substr(0, i) + " " + text.substr(i));
  }
}

}  // namespace reference

#endif  // TIMEPKG_TESTS_REFERENCE_COMMON_H
