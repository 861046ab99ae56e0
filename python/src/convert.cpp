#include "convert.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <mutex>
#include <system_error>
#include <thread>
#include <type_traits>

#include <sys/mman.h>

namespace timepkg_python {
namespace {

// Ranges shorter than this are not worth a thread of their own.
constexpr std::size_t kMinRange = 1 << 14;

// Room for the shortest fixed-point text of any double: 309 digits before the point, or
// "0." and 323 zeros before the last digit of the smallest subnormal.
constexpr std::size_t kNumberText = 400;

// How many ranges `n` values split into for `threads` threads.
std::size_t ranges_for(std::size_t n, unsigned threads) {
  return std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(1, n / kMinRange));
}

// Runs fn(r, begin, end) for the `ranges` contiguous ranges r of [0, n), each in a thread of
// its own, the last one in this thread.
template <class Fn>
void split(std::size_t n, std::size_t ranges, Fn&& fn) {
  std::vector<std::thread> started;
  started.reserve(ranges - 1);
  for (std::size_t r = 0; r < ranges; ++r) {
    const std::size_t begin = n * r / ranges;
    const std::size_t end = n * (r + 1) / ranges;
    if (r + 1 == ranges) {
      fn(r, begin, end);
      break;
    }
    try {
      started.emplace_back([&fn, r, begin, end] { fn(r, begin, end); });
    } catch (const std::system_error&) {
      fn(r, begin, end);  // no thread to be had: this one does the range
    }
  }
  for (std::thread& t : started) t.join();
}

// Writes a double whose shortest decimal text has at most 3, 6 or 9 decimals as the
// integer m = value x 10^k with the point set k digits from its end: the same value as the
// shortest text (to_chars) has, so the same instant once read. Why: with |value| x 10^k <
// 2^52, m is exact and so is 10^k, the division m / 10^k rounds once, and when it gives
// back `value` the decimal m / 10^k lies in value's rounding interval, whose width, one
// ulp < 10^-k, leaves room for no other decimal of k places, and the shortest text, being
// in that interval with at most k decimals (m / 10^k is a candidate), has that value.
// Returns the length, or 0 where another text is needed (more decimals, larger values).
std::size_t write_few_decimals(double value, char* out) {
  static constexpr double kScales[] = {1e3, 1e6, 1e9};
  static constexpr int kDecimals[] = {3, 6, 9};
  constexpr double kExact = 4503599627370496.0;  // 2^52
  const double magnitude = std::fabs(value);
  for (std::size_t s = 0; s < 3; ++s) {
    const double scaled = magnitude * kScales[s];
    if (!(scaled < kExact)) return 0;
    const double m = std::nearbyint(scaled);
    if (m / kScales[s] != magnitude) continue;
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits,
                                       static_cast<std::int64_t>(m));
    auto length = static_cast<std::size_t>(written.ptr - digits);
    const auto decimals = static_cast<std::size_t>(kDecimals[s]);
    std::size_t n = 0;
    if (std::signbit(value) && m != 0) out[n++] = '-';
    if (length <= decimals) {  // 0.000ddd: zeros before the digits
      out[n++] = '0';
      out[n++] = '.';
      for (std::size_t z = length; z < decimals; ++z) out[n++] = '0';
      std::memcpy(out + n, digits, length);
      return n + length;
    }
    std::memcpy(out + n, digits, length - decimals);
    n += length - decimals;
    out[n++] = '.';
    std::memcpy(out + n, digits + length - decimals, decimals);
    return n + decimals;
  }
  return 0;
}

// Value `i` of a source as text: a view of the source's own bytes where it holds them,
// else written into `scratch`. Sets `kind` to missing or bad_type where there is no text.
std::string_view text_at(const Source& source, std::size_t i, std::string& scratch,
                         Item::Kind& kind) {
  kind = Item::Kind::text;
  auto number_text = [&scratch](auto value) {
    scratch.resize(kNumberText);
    char* const first = scratch.data();
    std::to_chars_result written{};
    if constexpr (std::is_floating_point_v<decltype(value)>) {
      const std::size_t few = write_few_decimals(value, first);
      if (few != 0) return std::string_view(first, few);
      written = std::to_chars(first, first + scratch.size(), value, std::chars_format::fixed);
    } else {
      written = std::to_chars(first, first + scratch.size(), value);
    }
    return std::string_view(first, static_cast<std::size_t>(written.ptr - first));
  };
  switch (source.kind) {
    case Source::Kind::bytes: {
      const char* p = static_cast<const char*>(source.data) + i * source.width;
      const void* nul = std::memchr(p, 0, source.width);
      return {p, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - p) : source.width};
    }
    case Source::Kind::ucs4: {
      const char32_t* p = static_cast<const char32_t*>(source.data) + i * source.width;
      if (scratch.size() < source.width * 4) scratch.resize(source.width * 4);  // UTF-8 room
      char* const out = scratch.data();
      std::size_t length = 0;
      while (length < source.width && p[length] != 0) ++length;
      char32_t all = 0;
      for (std::size_t k = 0; k < length; ++k) all |= p[k];
      if (all < 0x80) {  // ASCII, as every notation's text: one narrowing loop
        for (std::size_t k = 0; k < length; ++k) out[k] = static_cast<char>(p[k]);
        return {out, length};
      }
      std::size_t n = 0;
      for (std::size_t k = 0; k < length; ++k) {
        const char32_t c = p[k];
        if (c < 0x80) {
          out[n++] = static_cast<char>(c);
          continue;
        }
        // Not ASCII, so no notation's text: kept as UTF-8 for the reader to refuse and the
        // message to show.
        if (c < 0x800) {
          out[n++] = static_cast<char>(0xc0 | (c >> 6));
        } else if (c < 0x10000) {
          out[n++] = static_cast<char>(0xe0 | (c >> 12));
          out[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        } else {
          out[n++] = static_cast<char>(0xf0 | ((c >> 18) & 0x07));
          out[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3f));
          out[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        }
        out[n++] = static_cast<char>(0x80 | (c & 0x3f));
      }
      return {out, n};
    }
    case Source::Kind::int64:
      return number_text(static_cast<const std::int64_t*>(source.data)[i]);
    case Source::Kind::float64: {
      const double value = static_cast<const double*>(source.data)[i];
      if (std::isnan(value)) {
        kind = Item::Kind::missing;
        return {};
      }
      if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
      return number_text(value);
    }
    case Source::Kind::datetime64: {
      const std::int64_t value = static_cast<const std::int64_t*>(source.data)[i];
      if (value == kMissingInt) kind = Item::Kind::missing;
      return number_text(value);
    }
    case Source::Kind::items: {
      const Item& item = source.items[i];
      kind = item.kind;
      switch (item.kind) {
        case Item::Kind::text:
          return item.text;
        case Item::Kind::integer:
          kind = Item::Kind::text;
          return number_text(item.integer);
        case Item::Kind::real:
          if (std::isnan(item.real)) {
            kind = Item::Kind::missing;
            return {};
          }
          kind = Item::Kind::text;
          if (std::isinf(item.real)) return item.real > 0 ? "inf" : "-inf";
          return number_text(item.real);
        case Item::Kind::missing:
        case Item::Kind::bad_type:
          return {};
      }
      return {};
    }
  }
  kind = Item::Kind::bad_type;
  return {};
}

// The double of a decimal text as the library writes numbers ("-123.456": digits with an
// optional sign and point), or false. With at most 19 digits and a mantissa of at most
// 2^53, the mantissa and the power of ten are exact doubles, so one IEEE division rounds
// the exact quotient once: the nearest double, as from_chars gives it (Clinger's fast path).
bool read_short_decimal(std::string_view text, double& out) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                       1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                       1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  std::uint64_t mantissa = 0;
  int digits = 0;
  int decimals = -1;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && decimals < 0) {
      decimals = 0;
      continue;
    }
    if (c < '0' || c > '9' || ++digits > 19) return false;
    mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
    if (decimals >= 0) ++decimals;
  }
  if (digits == 0 || mantissa > (std::uint64_t{1} << 53)) return false;
  const double value = static_cast<double>(mantissa) / kPowers[decimals < 0 ? 0 : decimals];
  out = negative ? -value : value;
  return true;
}

// One value read: an instant, or the seconds of a duration.
struct Read {
  enum class State : unsigned char { value, missing, failed };
  State state = State::missing;
  std::int64_t count = 0;  // ticks of an instant, or seconds of a duration
  const char* reason = nullptr;
};

Read failed(const char* reason) { return {Read::State::failed, 0, reason}; }

// Ticks of `value` counted in datetime64 units of `unit_ticks` (see Source).
Read ticks_of_units(std::int64_t value, std::int64_t unit_ticks) {
  if (value == kMissingInt) return {};
  if (unit_ticks < 0) {
    // Finer than a tick: the ticks that have begun (floor), as numpy casts to a coarser unit.
    const std::int64_t per_tick = -unit_ticks;
    std::int64_t ticks = value / per_tick;
    if (value % per_tick < 0) --ticks;
    return {Read::State::value, ticks, nullptr};
  }
  std::int64_t ticks = 0;
  if (__builtin_mul_overflow(value, unit_ticks, &ticks)) {
    return failed("outside the span of an instant");
  }
  return {Read::State::value, ticks, nullptr};
}

Read read_value(const Plan& plan, const Source& source, std::size_t i, std::string& scratch) {
  if (plan.from_instants) {
    return ticks_of_units(static_cast<const std::int64_t*>(source.data)[i], source.unit_ticks);
  }
  Item::Kind kind = Item::Kind::text;
  const std::string_view text = text_at(source, i, scratch, kind);
  if (kind == Item::Kind::missing) return {};
  if (kind != Item::Kind::text) return failed("not a text or a number");
  if (plan.from_duration) {
    const auto d = timepkg::parse_duration(plan.from, text);
    if (!d) return failed(d.error().message().data());
    return {Read::State::value, static_cast<std::int64_t>(d->count()), nullptr};
  }
  const auto t = plan.default_options
                     ? timepkg::parse(plan.from, text, plan.from_zone)
                     : timepkg::parse(plan.from, text, plan.from_zone, plan.options);
  if (!t) return failed(t.error().message().data());
  return {Read::State::value, t->time_since_epoch().count(), nullptr};
}

// Writes value `i`; returns the reason when it has no output.
const char* write_value(const Plan& plan, const Read& read, const Sink& sink, std::size_t i) {
  switch (plan.output) {
    case Output::text: {
      unsigned char& length = sink.texts->length(i);
      length = Texts::kMissing;
      if (read.state != Read::State::value) return nullptr;
      const auto text =
          plan.to_duration
              ? timepkg::format_duration(plan.to, std::chrono::seconds(read.count))
              : timepkg::format(plan.to, timepkg::instant(timepkg::ticks(read.count)),
                                plan.to_zone);
      if (!text) return text.error().message().data();
      std::memcpy(sink.texts->slot(i), text->c_str(), text->size());
      length = static_cast<unsigned char>(text->size());
      return nullptr;
    }
    case Output::float64: {
      double& out = static_cast<double*>(sink.numbers)[i];
      out = std::numeric_limits<double>::quiet_NaN();
      if (read.state != Read::State::value) return nullptr;
      const auto text = timepkg::format(plan.to, timepkg::instant(timepkg::ticks(read.count)),
                                        plan.to_zone);
      if (!text) return text.error().message().data();
      if (!read_short_decimal(text->view(), out)) {
        std::from_chars(text->c_str(), text->c_str() + text->size(), out);
      }
      return nullptr;
    }
    case Output::int64: {
      std::int64_t& out = static_cast<std::int64_t*>(sink.numbers)[i];
      out = kMissingInt;
      if (read.state != Read::State::value) return nullptr;
      if (plan.to_duration) {
        out = read.count;
        return nullptr;
      }
      const auto quad = timepkg::to_quadword(timepkg::instant(timepkg::ticks(read.count)));
      if (!quad) return quad.error().message().data();
      out = *quad;
      return nullptr;
    }
    case Output::datetime64: {
      std::int64_t& out = static_cast<std::int64_t*>(sink.numbers)[i];
      out = kMissingInt;
      if (read.state != Read::State::value) return nullptr;
      if (plan.unit_ticks > 0) {
        std::int64_t units = read.count / plan.unit_ticks;
        if (read.count % plan.unit_ticks < 0) --units;
        out = units;
      } else if (__builtin_mul_overflow(read.count, -plan.unit_ticks, &out) ||
                 out == kMissingInt) {
        out = kMissingInt;
        return "outside the span of the datetime64 unit";
      }
      return nullptr;
    }
  }
  return nullptr;
}

void convert_range(const Plan& plan, const Source& source, const Sink& sink, std::size_t begin,
                   std::size_t end, Failure& failure) {
  std::string scratch;
  for (std::size_t i = begin; i < end; ++i) {
    Read read = read_value(plan, source, i, scratch);
    const char* reason = read.reason;
    if (read.state == Read::State::failed) read.state = Read::State::missing;
    const char* unwritten = write_value(plan, read, sink, i);
    if (!reason) reason = unwritten;
    if (reason && !plan.coerce) {
      failure = {i, reason};
      return;
    }
  }
}

// The plan's facts that hold for the whole call, settled once.
Plan settled(Plan plan) {
  plan.from_duration = !plan.from_instants && timepkg::is_duration(plan.from);
  plan.to_duration = !plan.to_instants && timepkg::is_duration(plan.to);
  const timepkg::read_options defaults;
  plan.default_options = plan.options.repeated == defaults.repeated &&
                         plan.options.skipped == defaults.skipped &&
                         plan.options.carries == defaults.carries &&
                         plan.options.legacy_span == defaults.legacy_span;
  return plan;
}

}  // namespace

void* allocate_huge(std::size_t bytes) {
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  if (bytes < kHugePage) {
    void* p = std::malloc(bytes == 0 ? 1 : bytes);
    if (!p) throw std::bad_alloc();
    return p;
  }
  const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* p = std::aligned_alloc(kHugePage, rounded);
  if (!p) throw std::bad_alloc();
  madvise(p, rounded, MADV_HUGEPAGE);  // advice only: without it, small pages
  return p;
}

void release_huge(void* p) { std::free(p); }


Failure convert(Plan plan, const Source& source, const Sink& sink, unsigned threads) {
  plan = settled(plan);
  const std::size_t ranges = ranges_for(source.size, threads);
  std::vector<Failure> failures(ranges);
  split(source.size, ranges, [&](std::size_t r, std::size_t begin, std::size_t end) {
    convert_range(plan, source, sink, begin, end, failures[r]);
  });
  for (const Failure& f : failures) {
    if (f.failed()) return f;  // the ranges in order: the first failure is the lowest
  }
  return {};
}

Stream::Stream(const Plan& plan, const Source& source, const Sink& sink, unsigned threads)
    : plan_(settled(plan)),
      source_(source),
      sink_(sink),
      blocks_((source.size + kMinRange - 1) / kMinRange),
      failures_(blocks_),
      done_(blocks_, 0) {
  const std::size_t workers = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(1, blocks_));
  workers_.reserve(workers);
  for (std::size_t w = 0; w < workers; ++w) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      ++running_;
    }
    try {
      workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      const std::lock_guard<std::mutex> lock(mutex_);
      --running_;
      if (!workers_.empty()) break;
      running_ = 1;  // no thread to be had: this one converts it all now
      work();
    }
  }
}

Stream::~Stream() {
  stop_ = true;
  for (std::thread& t : workers_) t.join();
}

void Stream::work() {
  while (!stop_) {
    const std::size_t block = taken_++;
    if (block >= blocks_) break;
    const std::size_t begin = block * kMinRange;
    const std::size_t end = std::min(source_.size, begin + kMinRange);
    convert_range(plan_, source_, sink_, begin, end, failures_[block]);
    if (failures_[block].failed()) stop_ = true;
    const std::lock_guard<std::mutex> lock(mutex_);
    done_[block] = 1;
    converted_.notify_all();
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  --running_;
  converted_.notify_all();
}

bool Stream::next(std::size_t& begin, std::size_t& end) {
  if (handed_ == blocks_) return false;
  std::unique_lock<std::mutex> lock(mutex_);
  converted_.wait(lock, [this] { return done_[handed_] || running_ == 0; });
  if (!done_[handed_]) return false;  // behind a failure: never converted
  begin = handed_ * kMinRange;
  end = std::min(source_.size, begin + kMinRange);
  ++handed_;
  return true;
}

Failure Stream::failure() const {
  for (std::size_t b = 0; b < handed_; ++b) {
    if (failures_[b].failed()) return failures_[b];
  }
  return {};
}

std::string text_of(const Source& source, std::size_t i) {
  std::string scratch;
  Item::Kind kind = Item::Kind::text;
  const std::string_view text = text_at(source, i, scratch, kind);
  return std::string(text);
}

std::size_t widest(const Texts& texts, std::size_t n) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (texts.length(i) != Texts::kMissing) width = std::max<std::size_t>(width, texts.length(i));
  }
  return width;
}

void widen(const Texts& texts, std::size_t n, char32_t* out, std::size_t width,
           unsigned threads) {
  split(n, ranges_for(n, threads), [&](std::size_t, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      char32_t* to = out + i * width;
      const std::size_t length = texts.length(i) == Texts::kMissing ? 0 : texts.length(i);
      const auto* from = reinterpret_cast<const unsigned char*>(texts.slot(i));
      // One loop over the whole width, bytes past the text (unwritten) replaced by NULs:
      // the compiler widens it in vector registers.
      for (std::size_t k = 0; k < width; ++k) to[k] = k < length ? from[k] : 0;
    }
  });
}

}  // namespace timepkg_python
