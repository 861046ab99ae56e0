// The conversion loops of the Python package, over raw buffers: no Python object is
// touched between the first value and the last, so they run without the GIL and split
// across threads. Every value is read and written by timepkg.hpp's parse and format.
#ifndef TIMEPKG_PYTHON_CONVERT_H
#define TIMEPKG_PYTHON_CONVERT_H

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <mutex>
#include <thread>
#include <vector>

#include "timepkg.hpp"

namespace timepkg_python {

// The missing value of the integer outputs (quadwords, seconds, datetime64): NaT's bit
// pattern, which no quadword of an instant takes.
inline constexpr std::int64_t kMissingInt = std::numeric_limits<std::int64_t>::min();

// One input value, as a source hands it to the loop.
struct Item {
  enum class Kind : unsigned char { missing, text, integer, real, bad_type };
  Kind kind = Kind::missing;
  std::string_view text;  // Kind::text: valid while the source lives
  std::int64_t integer = 0;
  double real = 0;
};

// Where the values come from.
struct Source {
  enum class Kind : unsigned char {
    bytes,       // fixed-width byte strings (numpy S), NUL padded
    ucs4,        // fixed-width UCS-4 strings (numpy U), NUL padded
    int64,       // integers, their decimal text in the notation
    float64,     // floats, their shortest decimal text in the notation (NaN: missing)
    datetime64,  // int64 counts of `unit_ticks` ticks (or 1 / -unit_ticks of one); NaT missing
    items,       // a vector of Item, made from Python objects while the GIL was held
  };
  Kind kind = Kind::items;
  const void* data = nullptr;
  std::size_t width = 0;  // bytes: bytes per value; ucs4: characters per value
  std::int64_t unit_ticks = 1;  // datetime64: ticks per unit (> 0) or units per tick (< 0)
  const Item* items = nullptr;
  std::size_t size = 0;
};

// What the values become.
enum class Output : unsigned char {
  text,        // the notation's text, kept in a Texts store
  float64,     // the notation's text read as a double (Julian, Unix, 1980 seconds, MJD, JD)
  int64,       // quadwords, and the seconds of a duration
  datetime64,  // instants as int64 counts of a datetime64 unit
};

// How each value is read and written.
struct Plan {
  bool from_instants = false;  // the source holds datetime64 values, not a notation
  timepkg::notation from{};
  timepkg::zone from_zone;
  timepkg::read_options options;
  bool to_instants = false;  // datetime64 out, in `unit_ticks` as for Source
  timepkg::notation to{};
  timepkg::zone to_zone;
  std::int64_t unit_ticks = 1;
  Output output = Output::text;
  bool coerce = false;  // a value that cannot be converted: missing, not an error
  // Set by convert(): whether `from` and `to` are durations, and whether `options` are
  // the defaults (which the library reads fastest with parse() of three arguments).
  bool from_duration = false;
  bool to_duration = false;
  bool default_options = false;
};

// An uninitialised array of `n` trivial values for one call, in transparent huge pages
// where the kernel gives them (as numpy allocates its arrays): a large input's buffers then
// cost a few page faults, not one per 4 KiB.
template <class T>
class Buffer {
 public:
  explicit Buffer(std::size_t n) : data_(static_cast<T*>(allocate(n * sizeof(T)))) {}
  T* data() const { return data_.get(); }
  T& operator[](std::size_t i) const { return data_.get()[i]; }

 private:
  struct Free {
    void operator()(T* p) const { release(p); }
  };
  static void* allocate(std::size_t bytes);
  static void release(void* p);
  std::unique_ptr<T, Free> data_;
};

void* allocate_huge(std::size_t bytes);
void release_huge(void* p);
template <class T>
void* Buffer<T>::allocate(std::size_t bytes) {
  return allocate_huge(bytes);
}
template <class T>
void Buffer<T>::release(void* p) {
  release_huge(p);
}

// Texts written by the loop: one fixed slot per value (a text is at most
// timepkg::text::capacity characters), its length beside it.
class Texts {
 public:
  static constexpr unsigned char kMissing = 0xff;
  explicit Texts(std::size_t n) : chars_(n * kSlot), lengths_(n) {}
  char* slot(std::size_t i) { return chars_.data() + i * kSlot; }
  const char* slot(std::size_t i) const { return chars_.data() + i * kSlot; }
  unsigned char& length(std::size_t i) { return lengths_[i]; }
  unsigned char length(std::size_t i) const { return lengths_[i]; }

 private:
  static constexpr std::size_t kSlot = timepkg::text::capacity;
  Buffer<char> chars_;
  Buffer<unsigned char> lengths_;
};

// Where the loop writes: `texts` for Output::text, else `numbers` (double or int64).
struct Sink {
  Texts* texts = nullptr;
  void* numbers = nullptr;
};

// The first value that could not be converted (under coerce: none is reported).
struct Failure {
  std::size_t position = std::numeric_limits<std::size_t>::max();
  const char* reason = nullptr;
  bool failed() const { return reason != nullptr; }
};

// Converts every value of `source` into `sink` by `plan`, in `threads` threads (1: this
// one) of contiguous ranges; the result is the same for any number. Returns the first
// failure, lowest position first (none under coerce).
Failure convert(Plan plan, const Source& source, const Sink& sink, unsigned threads);

// A conversion handed over in order while it goes on: `threads` worker threads take blocks
// of values in turn, and next() gives the first block not yet handed over once it is
// converted, so that the caller can use it (make Python objects of it) meanwhile. The
// failure is convert()'s: blocks are taken in order, so every block before a failing one
// is converted too.
class Stream {
 public:
  Stream(const Plan& plan, const Source& source, const Sink& sink, unsigned threads);
  ~Stream();  // waits for the workers
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // The next block [begin, end), waited for; false when no block is left (after the last
  // one, or after a failure, where the blocks behind it are not converted).
  bool next(std::size_t& begin, std::size_t& end);
  // The first failure, once next() has given false.
  Failure failure() const;

 private:
  void work();

  Plan plan_;
  const Source& source_;
  const Sink& sink_;
  std::size_t blocks_;
  std::vector<Failure> failures_;      // per block
  std::vector<unsigned char> done_;   // per block, under mutex_
  std::atomic<std::size_t> taken_{0};  // blocks taken by the workers
  std::atomic<bool> stop_{false};      // a failure: take no more blocks
  std::size_t running_ = 0;            // workers still at work, under mutex_
  std::size_t handed_ = 0;             // blocks handed over by next()
  std::mutex mutex_;
  std::condition_variable converted_;
  std::vector<std::thread> workers_;
};

// The text of value `i` as it was read (a number as its decimal text), for messages.
std::string text_of(const Source& source, std::size_t i);

// The largest length in a store of texts.
std::size_t widest(const Texts& texts, std::size_t n);

// Writes the texts as fixed-width UCS-4 (numpy U), `width` characters each, missing ones
// empty; in `threads` threads.
void widen(const Texts& texts, std::size_t n, char32_t* out, std::size_t width, unsigned threads);

}  // namespace timepkg_python

#endif  // TIMEPKG_PYTHON_CONVERT_H
