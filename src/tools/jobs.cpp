// The file is mapped into memory and cut into chunks at line boundaries; each thread takes
// the next chunk and converts it into memory, keeping its messages with the place in the
// output where they belong and line numbers counted from the chunk's start; the main thread
// writes the chunks in order, numbering their lines from the file's start. Threads run at
// most a few chunks ahead of the writing, so that memory stays bounded.
#include "jobs.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>

#include "converter.h"
#include "messages.h"

namespace timeconv {
namespace {

constexpr std::size_t kChunkSize = std::size_t{1} << 19;

struct Chunk {
  std::string output;
  std::vector<Converter::Kept> kept;
  unsigned long long lines = 0;
  bool done = false;  // under Jobs::mutex
};

// The mapped file and the chunks of its lines.
class Jobs {
 public:
  Jobs(const Options& options, const Run& run, std::string_view text, const char* name)
      : options_(options),
        run_(run),
        text_(text),
        name_(name),
        chunks_((text.size() + kChunkSize - 1) / kChunkSize) {
    for (auto& chunk : chunks_)
      chunk = std::make_unique<Chunk>();
  }

  // Converts every chunk and writes them to `out`; returns the exit status.
  int run(LineWriter& out, unsigned long long line_base);

 private:
  // Chunk k: from the first line that starts at or after k x kChunkSize to that of k + 1.
  std::size_t boundary(std::size_t k) const {
    if (k == 0) return 0;
    const std::size_t at = k * kChunkSize;
    if (at >= text_.size()) return text_.size();
    const void* newline = std::memchr(text_.data() + at - 1, '\n', text_.size() - (at - 1));
    return newline == nullptr
               ? text_.size()
               : static_cast<std::size_t>(static_cast<const char*>(newline) - text_.data()) + 1;
  }
  void convert(Converter& converter, LineWriter& memory, std::size_t k);
  void work(int* status);
  // Writes chunk k's lines and messages; false once the output fails.
  bool emit(LineWriter& out, std::size_t k);

  const Options& options_;
  const Run& run_;
  const std::string_view text_;
  const char* const name_;
  std::vector<std::unique_ptr<Chunk>> chunks_;
  const Notation* told_ = nullptr;  // the file's notation, told by an earlier chunk
  unsigned long long line_base_ = 0;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_ = 0;     // the next chunk a thread takes
  std::size_t written_ = 0;  // chunks written out
  bool stop_ = false;        // the output failed
};

void Jobs::convert(Converter& converter, LineWriter& memory, std::size_t k) {
  Chunk& chunk = *chunks_[k];
  const std::size_t begin = boundary(k);
  const std::size_t end = std::max(begin, boundary(k + 1));
  memory.redirect(&chunk.output);
  converter.keep_messages(&chunk.kept);
  converter.begin_stream(name_);
  converter.set_told(told_);
  chunk.lines = converter.convert_chunk(text_.substr(begin, end - begin), name_);
  memory.redirect(nullptr);  // the chunk written out, before it is freed
  converter.keep_messages(nullptr);
}

void Jobs::work(int* status) {
  std::string unused;
  LineWriter memory(&unused);
  Converter converter(options_, run_, memory);
  const std::size_t ahead = 2 * static_cast<std::size_t>(options_.jobs);
  for (;;) {
    std::size_t k = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock,
                    [&] { return stop_ || next_ >= chunks_.size() || next_ < written_ + ahead; });
      if (stop_ || next_ >= chunks_.size()) break;
      k = next_++;
    }
    convert(converter, memory, k);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      chunks_[k]->done = true;
    }
    changed_.notify_all();
  }
  *status = converter.status();
}

bool Jobs::emit(LineWriter& out, std::size_t k) {
  Chunk& chunk = *chunks_[k];
  std::size_t at = 0;
  for (const Converter::Kept& kept : chunk.kept) {
    out.write_through(std::string_view(chunk.output).substr(at, kept.output_at - at));
    at = kept.output_at;
    message("%s%llu%s", kept.before.c_str(), line_base_ + kept.line, kept.after.c_str());
  }
  out.write_through(std::string_view(chunk.output).substr(at));
  line_base_ += chunk.lines;
  chunks_[k].reset();
  return !out.failed();
}

int Jobs::run(LineWriter& out, unsigned long long line_base) {
  line_base_ = line_base;
  int status = kSuccess;
  // Without --from, the chunks are converted in this thread, in order, until one of them
  // has told the file's notation, which every later chunk then takes.
  {
    std::string unused;
    LineWriter memory(&unused);
    Converter converter(options_, run_, memory);
    while (converter.tells() && next_ < chunks_.size() && told_ == nullptr) {
      convert(converter, memory, next_);
      told_ = converter.told();
      if (!emit(out, next_++)) return std::max(converter.status(), kUnreadable);
      written_ = next_;
    }
    status = converter.status();
  }
  const std::size_t first = next_;
  std::vector<int> statuses(static_cast<std::size_t>(options_.jobs), kSuccess);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < statuses.size() && first < chunks_.size(); ++i)
    threads.emplace_back([this, &statuses, i] { work(&statuses[i]); });
  for (std::size_t k = first; k < chunks_.size(); ++k) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return chunks_[k]->done; });
    }
    const bool written = emit(out, k);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      written_ = k + 1;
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
  if (size == 0) return kSuccess;
  void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (mapped == MAP_FAILED) return -1;
  (void)madvise(mapped, size, MADV_SEQUENTIAL);
  std::string_view text(static_cast<const char*>(mapped), size);
  // The header lines, passed through as they are.
  unsigned long long headers = 0;
  for (; headers < options.header_lines && !text.empty(); ++headers) {
    const std::size_t end = text.find('\n');
    out.line(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  int status = kSuccess;
  if (!text.empty()) {
    Jobs jobs(options, run, text, name);
    status = jobs.run(out, headers);
  }
  (void)munmap(mapped, size);
  return status;
}

}  // namespace timeconv
