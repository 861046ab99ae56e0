// The file is cut into chunks at line boundaries; each thread takes the next chunk, reads
// it into a buffer of its own, converts it into another and copies the output into the
// chunk's slot, keeping its messages with the place in the output where they belong and
// line numbers counted from the chunk's start; the main thread writes the chunks in order,
// numbering their lines from the file's start.
//
// What costs most beside the conversion is memory the threads touch for the first time (a
// page fault for each page) and memory they have touched given back (a page-table walk and
// the flush of every processor's cache of it). So the threads allocate nothing a chunk:
// their buffers and the slots are in one block, which stays for the files after this one
// and is given back only by the exit, at a small part of that cost. A thread's buffers stay
// in its cache; writing the output straight into the slot, which another thread wrote long
// before and the writing has read since, costs more than the copy. Threads run at most
// `ahead` chunks ahead of the writing: chunk k's slot is then slot k % ahead. The file is
// read with pread(2), not mapped, as a mapping is also touched page by page and given back
// at the end.
#include "jobs.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "converter.h"
#include "messages.h"

namespace timeconv {
namespace {

constexpr std::size_t kChunkSize = std::size_t{1} << 17;
constexpr std::size_t kReadSize = 2 * kChunkSize;  // a chunk's lines, unless one is long
constexpr std::size_t kSlotSize = LineWriter::buffer_size();
// Chunks the threads may run ahead of the writing, a thread: the writing takes up to half
// of them at once, and leaves the threads room for two chunks each meanwhile.
constexpr std::size_t kAheadPerJob = 4;

// Bytes of the file read into memory: into the buffer given, or into one of its own where
// they do not fit.
class ReadBuffer {
 public:
  ReadBuffer(char* given, std::size_t size) : bytes_(given), capacity_(size) {}

  // Room for `size` bytes.
  char* room(std::size_t size) {
    if (size > capacity_) {
      own_.reset(new char[size]);
      bytes_ = own_.get();
      capacity_ = size;
    }
    return bytes_;
  }

 private:
  std::unique_ptr<char[]> own_;
  char* bytes_;
  std::size_t capacity_;
};

// Reads the file's bytes [begin, end) into `buffer`: false on a read error (*error its
// errno). A file that has become shorter gives the bytes it still has.
bool read_bytes(int fd, std::size_t begin, std::size_t end, ReadBuffer& buffer,
                std::string_view* bytes, int* error) {
  char* room = buffer.room(end - begin);
  std::size_t done = 0;
  while (begin + done < end) {
    const ssize_t got =
        pread(fd, room + done, end - begin - done, static_cast<off_t>(begin + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *error = errno;
      return false;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  *bytes = std::string_view(room, done);
  return true;
}

// The offset just past the first '\n' at or after `at` in the file of `size` bytes, or its
// end (also when it cannot be read there: the read of the chunk then says so).
std::size_t line_end_after(int fd, std::size_t at, std::size_t size) {
  char window[4096];
  while (at < size) {
    const ssize_t got =
        pread(fd, window, std::min(sizeof window, size - at), static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (const void* newline = std::memchr(window, '\n', static_cast<std::size_t>(got)))
      return at + static_cast<std::size_t>(static_cast<const char*>(newline) - window) + 1;
    at += static_cast<std::size_t>(got);
  }
  return size;
}

struct Chunk {
  std::string overflow;  // the output that did not fit in the slot, before the slot's bytes
  std::size_t in_slot = 0;
  std::vector<Converter::Kept> kept;
  unsigned long long lines = 0;
  int read_error = 0;  // the errno of a failed read: the chunk is not converted
  bool done = false;   // under Jobs::mutex
};

// The file and the chunks of its lines.
class Jobs {
 public:
  // The memory the threads read and write into, left untouched until they do.
  static std::size_t block_size(const Options& options) {
    const auto jobs = static_cast<std::size_t>(options.jobs);
    return (jobs + 1) * (kReadSize + kSlotSize) + kAheadPerJob * jobs * kSlotSize;
  }

  // The lines to convert: the file's bytes from `start` to `size`; `block` of block_size().
  Jobs(const Options& options, const Run& run, int fd, std::size_t start, std::size_t size,
       const char* name, char* block)
      : options_(options),
        run_(run),
        fd_(fd),
        start_(start),
        size_(size),
        name_(name),
        ahead_(kAheadPerJob * static_cast<std::size_t>(options.jobs)),
        chunks_((size - start + kChunkSize - 1) / kChunkSize),
        block_(block) {
    for (auto& chunk : chunks_)
      chunk = std::make_unique<Chunk>();
  }

  // Converts every chunk and writes them to `out`; returns the exit status.
  int run(LineWriter& out, unsigned long long line_base);

 private:
  // Chunk k: from the first line that starts at or after start_ + k x kChunkSize to that of
  // k + 1.
  std::size_t boundary(std::size_t k) const {
    if (k == 0) return start_;
    const std::size_t at = start_ + k * kChunkSize;
    return at >= size_ ? size_ : line_end_after(fd_, at - 1, size_);
  }
  // In the block: thread i's buffers (i < jobs; jobs for the main thread), then the slots,
  // chunk k's the slot k % ahead_.
  char* read_buffer(std::size_t i) const { return block_ + i * (kReadSize + kSlotSize); }
  char* write_buffer(std::size_t i) const { return read_buffer(i) + kReadSize; }
  char* slot(std::size_t k) const {
    return read_buffer(static_cast<std::size_t>(options_.jobs) + 1) + (k % ahead_) * kSlotSize;
  }
  // `memory` writes through `output`.
  void convert(Converter& converter, LineWriter& memory, const char* output, ReadBuffer& buffer,
               std::size_t k);
  void work(std::size_t i, int* status);
  // Adds chunk k's output bytes [from, to) to pieces_.
  void add(const Chunk& chunk, std::size_t k, std::size_t from, std::size_t to);
  // Writes the lines and messages of the chunks [begin, end), their lines in as few writes
  // as the messages allow; false once the output fails or a chunk could not be read
  // (*status then kUnreadable).
  bool emit(LineWriter& out, std::size_t begin, std::size_t end, int* status);

  const Options& options_;
  const Run& run_;
  const int fd_;
  const std::size_t start_;
  const std::size_t size_;
  const char* const name_;
  const std::size_t ahead_;
  std::vector<std::unique_ptr<Chunk>> chunks_;
  char* const block_;
  const Notation* told_ = nullptr;        // the file's notation, told by an earlier chunk
  std::vector<std::string_view> pieces_;  // output of chunks to write, in order
  unsigned long long line_base_ = 0;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_ = 0;     // the next chunk a thread takes
  std::size_t written_ = 0;  // chunks written out
  // All the threads are made. They start only then: a thread's first steps (allocations, page
  // faults) hold up the making of the next in the kernel, which took ten times as long.
  bool started_ = false;
  bool stop_ = false;  // the output failed, or the input could not be read
};

void Jobs::convert(Converter& converter, LineWriter& memory, const char* output, ReadBuffer& buffer,
                   std::size_t k) {
  Chunk& chunk = *chunks_[k];
  const std::size_t begin = boundary(k);
  const std::size_t end = std::max(begin, boundary(k + 1));
  std::string_view bytes;
  if (!read_bytes(fd_, begin, end, buffer, &bytes, &chunk.read_error)) return;
  memory.redirect(&chunk.overflow);
  converter.keep_messages(&chunk.kept);
  converter.begin_stream(name_);
  converter.set_told(told_);
  chunk.lines = converter.convert_chunk(bytes, name_);
  converter.keep_messages(nullptr);
  const std::size_t size = memory.take();
  if (chunk.overflow.empty()) {
    std::memcpy(slot(k), output, size);
    chunk.in_slot = size;
  } else {
    chunk.overflow.append(output, size);
  }
}

void Jobs::work(std::size_t i, int* status) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return started_; });
  }
  std::string unused;
  LineWriter memory(&unused, write_buffer(i));
  Converter converter(options_, run_, memory);
  ReadBuffer buffer(read_buffer(i), kReadSize);
  for (;;) {
    std::size_t k = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock,
                    [&] { return stop_ || next_ >= chunks_.size() || next_ < written_ + ahead_; });
      if (stop_ || next_ >= chunks_.size()) break;
      k = next_++;
    }
    convert(converter, memory, write_buffer(i), buffer, k);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      chunks_[k]->done = true;
    }
    changed_.notify_all();
  }
  *status = converter.status();
}

void Jobs::add(const Chunk& chunk, std::size_t k, std::size_t from, std::size_t to) {
  const std::string_view head(chunk.overflow);
  const std::string_view tail(slot(k), chunk.in_slot);
  if (from < head.size()) pieces_.push_back(head.substr(from, std::min(to, head.size()) - from));
  from = std::max(from, head.size());
  if (to > from) pieces_.push_back(tail.substr(from - head.size(), to - from));
}

bool Jobs::emit(LineWriter& out, std::size_t begin, std::size_t end, int* status) {
  const auto write = [&] {
    out.write_through(pieces_.data(), pieces_.size());
    pieces_.clear();
  };
  for (std::size_t k = begin; k < end; ++k) {
    const Chunk& chunk = *chunks_[k];
    if (chunk.read_error != 0) {
      write();
      *status = std::max(*status, cannot_read(name_, chunk.read_error));
      return false;
    }
    std::size_t at = 0;
    for (const Converter::Kept& kept : chunk.kept) {
      add(chunk, k, at, kept.output_at);
      at = kept.output_at;
      write();
      message("%s%llu%s", kept.before.c_str(), line_base_ + kept.line, kept.after.c_str());
    }
    add(chunk, k, at, chunk.overflow.size() + chunk.in_slot);
    line_base_ += chunk.lines;
  }
  write();
  for (std::size_t k = begin; k < end; ++k)
    chunks_[k].reset();
  return !out.failed();
}

int Jobs::run(LineWriter& out, unsigned long long line_base) {
  line_base_ = line_base;
  int status = kSuccess;
  // Without --from, the chunks are converted in this thread, in order, until one of them
  // has told the file's notation, which every later chunk then takes.
  {
    const auto self = static_cast<std::size_t>(options_.jobs);  // this thread's buffers
    std::string unused;
    LineWriter memory(&unused, write_buffer(self));
    Converter converter(options_, run_, memory);
    ReadBuffer buffer(read_buffer(self), kReadSize);
    while (converter.tells() && next_ < chunks_.size() && told_ == nullptr) {
      convert(converter, memory, write_buffer(self), buffer, next_);
      told_ = converter.told();
      if (!emit(out, next_, next_ + 1, &status))
        return std::max({status, converter.status(), kUnreadable});
      ++next_;
      written_ = next_;
    }
    status = std::max(status, converter.status());
  }
  const std::size_t first = next_;
  std::vector<int> statuses(static_cast<std::size_t>(options_.jobs), kSuccess);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < statuses.size() && first < chunks_.size(); ++i)
    threads.emplace_back([this, &statuses, i] { work(i, &statuses[i]); });
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    started_ = true;
  }
  changed_.notify_all();
  // Chunk k and those after it that are ready, up to half the window, in one write.
  for (std::size_t k = first, end = first; k < chunks_.size(); k = end) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return chunks_[k]->done; });
      for (end = k + 1; end < chunks_.size() && end - k < ahead_ / 2 && chunks_[end]->done;)
        ++end;
    }
    const bool written = emit(out, k, end, &status);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      written_ = end;
      stop_ = !written;
    }
    changed_.notify_all();
    if (!written) break;
  }
  for (std::thread& thread : threads)
    thread.join();
  for (const int s : statuses)
    status = std::max(status, s);
  return status;
}

}  // namespace

int convert_file_in_jobs(const Options& options, const Run& run, LineWriter& out, int fd,
                         const char* name) {
  struct stat file {};
  if (fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) return -1;
  const auto size = static_cast<std::size_t>(file.st_size);
  // The block, for this process's life (the options stay the same for its files).
  static char* const block = new (std::nothrow) char[Jobs::block_size(options)];
  if (block == nullptr) return -1;
  // The header lines, passed through as they are.
  std::size_t start = 0;
  unsigned long long headers = 0;
  ReadBuffer buffer(nullptr, 0);
  for (; headers < options.header_lines && start < size; ++headers) {
    const std::size_t end = line_end_after(fd, start, size);
    std::string_view line;
    int error = 0;
    if (!read_bytes(fd, start, end, buffer, &line, &error)) return cannot_read(name, error);
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    out.line(line);
    start = end;
  }
  if (start >= size) return kSuccess;
  Jobs jobs(options, run, fd, start, size, name, block);
  return jobs.run(out, headers);
}

}  // namespace timeconv
