// TZif zone files (RFC 8536, versions 1 to 4) as glibc's tzfile reader takes them: which
// files it reads, which it fails to read, and what it reads from them.
#ifndef TIMEPKG_ZONE_FILE_H
#define TIMEPKG_ZONE_FILE_H

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace timepkg::tz {

struct LocalTimeType {
  std::int32_t offset;  // seconds east of UTC
  bool is_dst;
  std::uint32_t abbreviation;  // index of its NUL-terminated text in the abbreviations
};

struct LeapSecond {
  std::int64_t transition;  // the instant from which `correction` applies
  std::int32_t correction;  // leap seconds counted so far
};

// What glibc reads from a zone file: the 64-bit block of a version 2+ file (the 32-bit one
// of a version 1 file) and the footer rule text.
struct ZoneFileData {
  std::vector<std::int64_t> transitions;  // non-decreasing
  std::vector<std::uint8_t> transition_types;
  std::vector<LocalTimeType> types;
  std::string abbreviations;      // every abbreviation text ends with a NUL inside it
  std::vector<LeapSecond> leaps;  // transitions strictly increasing
  // Per type, the file's standard/wall and UT/local indicators (false past their counts).
  std::vector<bool> standard_indicators;
  std::vector<bool> ut_indicators;
  // The footer rule's text; empty: none, or one glibc does not use.
  std::string footer;
  // The footer as RFC 8536 writes it (a newline, the rule, a newline that ends the file),
  // or a version 1 file, which has none. glibc reads a cut footer as far as it goes.
  bool footer_intact = true;
};

enum class FileVerdict : std::uint8_t {
  zone,        // read, exactly as glibc reads it
  unreadable,  // glibc cannot open or read it and reads the TZ text as a rule instead
  refused,     // read as an unreadable file is (see read_zone_file and load_zone_file)
};

// Files past this size are refused unread (zone files have a few kilobytes; glibc would
// read and keep the whole file, gigabytes for a sparse one).
constexpr std::size_t kMaxZoneFileSize = std::size_t{1} << 20;

// Reads the `size` bytes at `bytes` (never one more) as glibc reads a zone file: the data
// glibc refuses is unreadable; data glibc would crash on or read garbage from (heap memory,
// or the answers of a search that assumes order) is refused: no local time type, a type
// whose abbreviation has no NUL inside the text, transitions or leap seconds out of order;
// so is a file past kMaxZoneFileSize. (Transitions only to daylight-saving types, or
// several types and no transition, glibc reads plainly: before the first transition the
// first standard type, else the first type.)
FileVerdict read_zone_file(const unsigned char* bytes, std::size_t size, ZoneFileData* out);

// What tells one version of a file from another.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  std::timespec modified{};
  bool exists = false;
  bool regular = false;  // a regular file (not a FIFO, device or directory)
  bool operator==(const FileIdentity& other) const;
  bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// The identity of the file at `path` now (stat); `exists` false when there is none.
FileIdentity identify_file(const char* path);

// Opens and reads the zone file at `path`. Only a regular file is read, opened without
// waiting (a FIFO, device or directory is unreadable, never opened for reading); a name
// that does not exist or cannot be read (no permission, no descriptor left, an I/O error) is
// unreadable, as it is for glibc. `identity` receives the identity of what was looked at
// (`exists` false where it could not be told, so that a later look reads it again).
FileVerdict load_zone_file(const char* path, ZoneFileData* out, FileIdentity* identity);

}  // namespace timepkg::tz

#endif  // TIMEPKG_ZONE_FILE_H
