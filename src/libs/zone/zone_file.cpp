// TZif zone files as glibc's tzfile reader takes them.
#include "zone/zone_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace timepkg::tz {
namespace {

// The counts of one TZif header, in the order the file gives them.
struct Header {
  unsigned char version;   // '\0' for version 1, else '2', '3', '4'
  std::uint32_t isutcnt;   // UT/local indicators
  std::uint32_t isstdcnt;  // standard/wall indicators
  std::uint32_t leapcnt;   // leap-second records
  std::uint32_t timecnt;   // transition times
  std::uint32_t typecnt;   // local time types
  std::uint32_t charcnt;   // bytes of abbreviation text
};

// "TZif", the version byte, 15 reserved bytes, then the six counts of 4 bytes each.
constexpr std::size_t kMagicSize = 4;
constexpr std::size_t kVersionAt = 4;
constexpr std::size_t kCountsAt = 20;
constexpr std::size_t kHeaderSize = kCountsAt + std::size_t{6} * 4;

std::uint32_t big_endian_32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::int64_t signed_big_endian(const unsigned char* p, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < size; ++i)
    value = value << 8 | p[i];
  if (size == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  return static_cast<std::int64_t>(value);
}

// The header at `p`, which has kHeaderSize bytes; false when the magic is not there.
bool read_header(const unsigned char* p, Header* header) {
  if (std::memcmp(p, "TZif", kMagicSize) != 0) return false;
  const unsigned char* counts = p + kCountsAt;
  *header = {p[kVersionAt],
             big_endian_32(counts),
             big_endian_32(counts + 4),
             big_endian_32(counts + 8),
             big_endian_32(counts + 12),
             big_endian_32(counts + 16),
             big_endian_32(counts + 20)};
  // glibc refuses more indicators than types.
  return header->isstdcnt <= header->typecnt && header->isutcnt <= header->typecnt;
}

// Bytes of the data block after `header`, whose times have `time_size` bytes.
std::uint64_t data_length(const Header& header, std::uint64_t time_size) {
  return header.timecnt * time_size           // transition times
         + header.timecnt                     // the local time type of each transition
         + header.typecnt * std::uint64_t{6}  // types: UT offset (4), DST flag, abbreviation
         + header.charcnt                     // abbreviation texts
         + header.leapcnt * (time_size + 4)   // leap seconds: occurrence, correction (4)
         + header.isstdcnt                    // standard/wall indicators
         + header.isutcnt;                    // UT/local indicators
}

// Where glibc looks for the second header: it skips the 32-bit block by a count of bytes
// that it computes from the counts read as int and widened to size_t (a count of 2^31 or
// more is negative), wrapping as size_t does, and seeks by it as a long from the end of the
// first header. False where that seek fails (a position below 0 or past the range of long).
bool position_after_first_block(const Header& header, std::uint64_t* at) {
  const auto widened = [](std::uint32_t count) {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(count)));
  };
  const std::uint64_t skip = widened(header.timecnt) * 5 + widened(header.typecnt) * 6 +
                             widened(header.charcnt) + widened(header.leapcnt) * 8 +
                             widened(header.isstdcnt) + widened(header.isutcnt);
  const auto offset = static_cast<std::int64_t>(skip);
  if (offset < -static_cast<std::int64_t>(kHeaderSize) ||
      offset > INT64_MAX - static_cast<std::int64_t>(kHeaderSize)) {
    return false;
  }
  *at = static_cast<std::uint64_t>(static_cast<std::int64_t>(kHeaderSize) + offset);
  return true;
}

// Reads the data block at `p` (data_length(header, time_size) bytes are there). False where
// glibc refuses it: a type index past the types, a DST flag other than 0 or 1, an
// abbreviation index past the text.
bool read_data(const unsigned char* p, const Header& header, std::size_t time_size,
               ZoneFileData* out) {
  out->transitions.resize(header.timecnt);
  for (std::int64_t& t : out->transitions) {
    t = signed_big_endian(p, time_size);
    p += time_size;
  }
  out->transition_types.assign(p, p + header.timecnt);
  p += header.timecnt;
  if (std::any_of(out->transition_types.begin(), out->transition_types.end(),
                  [&](std::uint8_t type) { return type >= header.typecnt; })) {
    return false;
  }
  out->types.resize(header.typecnt);
  for (LocalTimeType& type : out->types) {
    if (p[4] > 1 || p[5] > header.charcnt) return false;
    type = {static_cast<std::int32_t>(big_endian_32(p)), p[4] == 1, std::uint32_t{p[5]}};
    p += 6;
  }
  out->abbreviations.assign(reinterpret_cast<const char*>(p), header.charcnt);
  p += header.charcnt;
  out->leaps.resize(header.leapcnt);
  for (LeapSecond& leap : out->leaps) {
    leap = {signed_big_endian(p, time_size),
            static_cast<std::int32_t>(big_endian_32(p + time_size))};
    p += time_size + 4;
  }
  out->standard_indicators.assign(header.typecnt, false);
  out->ut_indicators.assign(header.typecnt, false);
  for (std::uint32_t i = 0; i < header.isstdcnt; ++i)
    out->standard_indicators[i] = *p++ != 0;
  for (std::uint32_t i = 0; i < header.isutcnt; ++i)
    out->ut_indicators[i] = *p++ != 0;
  return true;
}

// What glibc reads soundly: at least one type (without one it crashes), every abbreviation
// ending inside the text (glibc would read on past it), transitions and leap seconds in
// order (its searches assume it).
bool is_sound(const ZoneFileData& data) {
  if (data.types.empty()) return false;
  const std::string& text = data.abbreviations;
  for (const LocalTimeType& type : data.types) {
    if (text.find('\0', type.abbreviation) == std::string::npos) return false;
  }
  if (!std::is_sorted(data.transitions.begin(), data.transitions.end())) return false;
  for (std::size_t i = 1; i < data.leaps.size(); ++i) {
    if (data.leaps[i].transition <= data.leaps[i - 1].transition) return false;
  }
  return true;
}

FileIdentity identity_of(const struct stat& status) {
  return {status.st_dev,  status.st_ino, status.st_size,
          status.st_mtim, true,          S_ISREG(status.st_mode)};
}

}  // namespace

FileVerdict read_zone_file(const unsigned char* bytes, std::size_t size, ZoneFileData* out) {
  if (size > kMaxZoneFileSize) return FileVerdict::refused;
  Header header;
  if (size < kHeaderSize || !read_header(bytes, &header)) return FileVerdict::unreadable;
  std::uint64_t data_at = kHeaderSize;
  std::size_t time_size = 4;
  if (header.version != '\0') {
    // glibc skips the 32-bit block and reads the header and the data of the 64-bit one.
    std::uint64_t second_header_at = 0;
    if (!position_after_first_block(header, &second_header_at) ||
        second_header_at + kHeaderSize > size || !read_header(bytes + second_header_at, &header)) {
      return FileVerdict::unreadable;
    }
    data_at = second_header_at + kHeaderSize;
    time_size = 8;
  }
  const std::uint64_t data_end = data_at + data_length(header, time_size);
  // A version 2+ file needs at least two bytes after its data (the footer's newlines).
  if (data_end + (time_size == 8 ? 2 : 0) > size) return FileVerdict::unreadable;
  ZoneFileData data;
  if (!read_data(bytes + data_at, header, time_size, &data)) return FileVerdict::unreadable;
  data.footer_intact = time_size == 4;
  if (time_size == 8 && bytes[data_end] == '\n') {
    // glibc reads the text between the newline and the file's last byte, up to a NUL.
    const char* footer = reinterpret_cast<const char*>(bytes + data_end + 1);
    const std::size_t length = size - static_cast<std::size_t>(data_end) - 2;
    data.footer.assign(footer, strnlen(footer, length));
    data.footer_intact = bytes[size - 1] == '\n' && data.footer.size() == length &&
                         data.footer.find('\n') == std::string::npos;
  }
  if (!is_sound(data)) return FileVerdict::refused;
  *out = std::move(data);
  return FileVerdict::zone;
}

bool FileIdentity::operator==(const FileIdentity& other) const {
  return exists == other.exists && regular == other.regular && device == other.device &&
         inode == other.inode && size == other.size && modified.tv_sec == other.modified.tv_sec &&
         modified.tv_nsec == other.modified.tv_nsec;
}

FileIdentity identify_file(const char* path) {
  struct stat status;
  if (stat(path, &status) != 0) return {};
  return identity_of(status);
}

FileVerdict load_zone_file(const char* path, ZoneFileData* out, FileIdentity* identity) {
  *identity = FileIdentity();
  // Looked at before it is opened, so that opening never waits on a FIFO or wakes a device.
  struct stat status;
  if (stat(path, &status) != 0) return FileVerdict::unreadable;
  *identity = identity_of(status);
  if (!S_ISREG(status.st_mode)) return FileVerdict::unreadable;
  if (static_cast<std::uint64_t>(status.st_size) > kMaxZoneFileSize) return FileVerdict::refused;
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  // Unreadable for now (no descriptor left, say): looked at again when TZ next names it.
  identity->exists = false;
  if (fd < 0) return FileVerdict::unreadable;
  FileVerdict verdict = FileVerdict::unreadable;
  if (fstat(fd, &status) == 0) {
    if (!S_ISREG(status.st_mode)) {
      *identity = identity_of(status);
    } else if (status.st_size >= 0 &&
               static_cast<std::uint64_t>(status.st_size) > kMaxZoneFileSize) {
      *identity = identity_of(status);
      verdict = FileVerdict::refused;
    } else if (status.st_size >= 0) {
      std::vector<unsigned char> bytes(static_cast<std::size_t>(status.st_size));
      std::size_t got = 0;
      while (got < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
      }
      // A file that changed size while it was read is read again at the next look.
      if (got == bytes.size()) {
        verdict = read_zone_file(bytes.data(), bytes.size(), out);
        *identity = identity_of(status);
      }
    }
  }
  close(fd);
  return verdict;
}

}  // namespace timepkg::tz
