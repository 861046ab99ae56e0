// Zones by TZ text, read as glibc's tzset reads TZ, and the caches that make current() a
// lookup without a lock or a system call.
#include "zone/zone_cache.h"

#include <sys/auxv.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "civil/digits.h"
#include "zone/zone.h"
#include "zone/zone_file.h"
#include "zone/zone_rule.h"

namespace timepkg::tz {
namespace {

constexpr char kLocaltimePath[] = "/etc/localtime";
constexpr char kDefaultZoneDirectory[] = "/usr/share/zoneinfo";

std::string& system_zone_path() {
  static std::string* const path = new std::string(kLocaltimePath);
  return *path;
}

// glibc's rule for set-user-ID (secure) programs: no absolute name but /etc/localtime and
// those under the zone directory, no name that climbs with "../"; such a name is read as
// one that cannot be opened.
bool forbidden_to_secure_program(const std::string& text) {
  static const bool secure = getauxval(AT_SECURE) != 0;
  if (!secure) return false;
  const bool outside =
      text[0] == '/' && text != kLocaltimePath &&
      text.compare(0, sizeof kDefaultZoneDirectory - 1, kDefaultZoneDirectory) != 0;
  return outside || text.find("../") != std::string::npos;
}

std::shared_ptr<const Zone> named_utc(std::string name, const char* abbreviation) {
  PosixRule rule;
  rule.std_name = abbreviation;
  rule.dst_name = abbreviation;
  return Zone::from_rule(std::move(name), rule);
}

bool is_control(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f;
}

// The file a TZ text (its ':' dropped) names: an absolute path, or a name under `directory`.
std::string path_of(const std::string& text, const std::string& directory) {
  return text[0] == '/' ? text : directory + "/" + text;
}

// glibc's zone for a rule that names daylight-saving time without its dates, from the data
// of the posixrules file: that file's transitions moved to the rule's offsets, two types (the
// rule's standard and daylight-saving time with its abbreviations), the file's leap seconds
// and footer. A transition given in UT is not moved; one given in local wall-clock time after
// daylight-saving time (and not in standard time) is moved by the rule's daylight-saving
// offset, any other by the difference of the rule's standard offset and the file's (the
// offset of the file's last transition to standard time), as glibc moves them. False where
// glibc does not use the file (fewer than two types), and where the moved transitions would
// fall out of order.
bool complete_from_posixrules(ZoneFileData rules, const PosixRule& rule, ZoneFileData* out) {
  if (rules.types.size() < 2) return false;
  const std::vector<LocalTimeType>& types = rules.types;
  std::int64_t rule_std = rules.transitions.empty() ? types[0].offset : 0;
  for (std::size_t i = rules.transitions.size(); i-- > 0;) {
    const LocalTimeType& type = types[rules.transition_types[i]];
    if (!type.is_dst) {
      rule_std = type.offset;
      break;
    }
  }
  bool was_dst = false;
  for (std::size_t i = 0; i < rules.transitions.size(); ++i) {
    const std::uint8_t index = rules.transition_types[i];
    std::int64_t moved_by = 0;
    if (rules.ut_indicators[index]) {
      moved_by = 0;
    } else if (was_dst && !rules.standard_indicators[index]) {
      moved_by = rule.dst_offset;
    } else {
      moved_by = rule.std_offset - rule_std;
    }
    rules.transitions[i] = static_cast<std::int64_t>(
        static_cast<std::uint64_t>(rules.transitions[i]) + static_cast<std::uint64_t>(moved_by));
    was_dst = types[index].is_dst;
    rules.transition_types[i] = types[index].is_dst ? 1 : 0;
  }
  if (!std::is_sorted(rules.transitions.begin(), rules.transitions.end())) return false;
  rules.types = {{static_cast<std::int32_t>(rule.std_offset), false, 0},
                 {static_cast<std::int32_t>(rule.dst_offset), true,
                  static_cast<std::uint32_t>(rule.std_name.size() + 1)}};
  rules.abbreviations = rule.std_name + '\0' + rule.dst_name + '\0';
  rules.standard_indicators.assign(2, false);
  rules.ut_indicators.assign(2, false);
  *out = std::move(rules);
  return true;
}

struct Loaded {
  std::shared_ptr<const Zone> zone;
  FileIdentity identity;  // of the file TZ names, as looked at when it was read
};

// The zone that glibc's tzset makes of `tz_text` (nullptr text: TZ unset, the system zone
// file).
Loaded load(const char* tz_text, const std::string& directory) {
  Loaded loaded;
  const bool unset = tz_text == nullptr;
  std::string text = unset ? system_zone_path() : *tz_text == '\0' ? "Universal" : tz_text;
  const std::string name = unset ? text : tz_text;
  if (!unset && text[0] == ':') text.erase(0, 1);
  if (text.empty()) {
    loaded.zone = named_utc(name, "UTC");
    return loaded;
  }
  if (unset || !forbidden_to_secure_program(text)) {
    ZoneFileData data;
    if (load_zone_file(path_of(text, directory).c_str(), &data, &loaded.identity) ==
        FileVerdict::zone) {
      loaded.zone = Zone::from_file(name, std::move(data));
      return loaded;
    }
    // A text read as a rule goes by the identity of posixrules, which completes it.
    if (!unset && !loaded.identity.exists) {
      loaded.identity = identify_file(path_of("posixrules", directory).c_str());
    }
  }
  // A file glibc cannot read (or one refused): UTC for the system zone file, otherwise the
  // text as a rule.
  if (unset || text == kLocaltimePath) {
    loaded.zone = named_utc(name, "UTC");
    return loaded;
  }
  PosixRule rule;
  if (read_glibc_rule(text.c_str(), &rule) == RuleDates::defaulted) {
    ZoneFileData rules;
    ZoneFileData completed;
    FileIdentity rules_identity;
    if (load_zone_file(path_of("posixrules", directory).c_str(), &rules, &rules_identity) ==
            FileVerdict::zone &&
        complete_from_posixrules(std::move(rules), rule, &completed)) {
      loaded.zone = Zone::from_file(name, std::move(completed));
      return loaded;
    }
  }
  loaded.zone = Zone::from_rule(name, rule);
  return loaded;
}

// The zones every thread may take: by TZ text and zone directory, and the system zone by
// the identity of its file. The oldest goes when the cache is full; threads that hold it
// keep it as long as they need.
class SharedCache {
 public:
  // The zone of `tz_text` whose file (the one the text names, if any) has the identity
  // `identity` now; `*read` receives the identity of what was read.
  std::shared_ptr<const Zone> zone_of_text(const char* tz_text, const std::string& directory,
                                           const FileIdentity& identity, FileIdentity* read) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      for (const Entry& entry : entries_) {
        if (!entry.system && entry.text == tz_text && entry.directory == directory &&
            entry.identity == identity) {
          *read = entry.identity;
          return entry.zone;
        }
      }
    }
    Loaded loaded = load(tz_text, directory);
    const std::lock_guard<std::mutex> lock(mutex_);
    // The zone of a file since changed goes.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& entry) {
                                    return !entry.system && entry.text == tz_text &&
                                           entry.directory == directory;
                                  }),
                   entries_.end());
    add({false, tz_text, directory, loaded.zone, loaded.identity});
    *read = loaded.identity;
    return loaded.zone;
  }

  // The system zone for the file whose identity is `identity` now; `*read` receives the
  // identity of the file actually read.
  std::shared_ptr<const Zone> system_zone(const FileIdentity& identity, FileIdentity* read) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      for (const Entry& entry : entries_) {
        if (entry.system && entry.identity == identity) {
          *read = entry.identity;
          return entry.zone;
        }
      }
    }
    Loaded loaded = load(nullptr, std::string());
    if (!loaded.identity.exists) loaded.identity = identity;
    const std::lock_guard<std::mutex> lock(mutex_);
    add({true, std::string(), std::string(), loaded.zone, loaded.identity});
    *read = loaded.identity;
    return loaded.zone;
  }

  std::size_t size() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
  }

 private:
  struct Entry {
    bool system;
    std::string text;
    std::string directory;
    std::shared_ptr<const Zone> zone;
    FileIdentity identity;
  };

  void add(Entry entry) {
    if (entries_.size() == kSharedZones) entries_.pop_front();
    entries_.push_back(std::move(entry));
  }

  std::mutex mutex_;
  std::deque<Entry> entries_;
};

// Never destroyed: threads may still convert while the process exits.
SharedCache& shared_cache() {
  static SharedCache* const cache = new SharedCache;
  return *cache;
}

// The clock's second, which time() reads from the vDSO without a system call (half the cost
// of a coarse clock_gettime). Only its changes matter: a step of the clock makes one more
// look, at worst one second late.
std::int64_t clock_second() { return static_cast<std::int64_t>(std::time(nullptr)); }

// The zones one thread has used, the most recent first.
struct ThreadZone {
  bool used = false;
  bool system = false;  // TZ unset
  std::string text;
  std::string directory;
  std::shared_ptr<const Zone> zone;
  FileIdentity identity;            // system: of the file when last looked at
  std::int64_t checked_second = 0;  // system: the clock's second at that look
};

// Every call reads these per-thread slots, so they are plain data: reading them takes no
// guard of a thread_local's construction.

// The front of a thread's cache as the hot path compares it. `zone` belongs to the front
// entry.
constexpr std::size_t kFastTextSize = 64;
struct FastSlot {
  const Zone* zone;
  bool valid;
  bool system;
  bool finished;  // the thread's cache is gone (the thread is ending): current() is nullptr
  std::int64_t checked_second;
  std::size_t length;        // of the text
  char text[kFastTextSize];  // the TZ text, NUL-terminated
};
thread_local FastSlot t_fast{};

// Whether `tz` equals the kept text of `length` bytes. Reads `tz` only up to its first
// difference from the kept text, whose NUL ends it: never past the NUL of `tz`. A text of 8
// bytes or more is compared by strcmp, whose vector compare of a zone name ("Europe/Berlin")
// takes half the instructions of a byte compare; a shorter one inline, four bytes a step,
// each compared before the next is read.
inline bool same_text(const char* kept, std::size_t length, const char* tz) {
  if (length >= 8) return std::strcmp(kept, tz) == 0;
  std::size_t i = 0;
  for (; i + 4 <= length + 1; i += 4) {
    if (kept[i] != tz[i] || kept[i + 1] != tz[i + 1] || kept[i + 2] != tz[i + 2] ||
        kept[i + 3] != tz[i + 3]) {
      return false;
    }
  }
  for (; i <= length; ++i) {
    if (kept[i] != tz[i]) return false;
  }
  return true;
}

struct ThreadCache {
  std::array<ThreadZone, kThreadZones> zones;

  ThreadCache() = default;
  ThreadCache(const ThreadCache&) = delete;
  ThreadCache& operator=(const ThreadCache&) = delete;
  ~ThreadCache() {
    t_fast.valid = false;
    t_fast.finished = true;
  }

  // Copies the front entry into the fast slot (a text too long for it stays on the slow
  // path) and returns its zone.
  const Zone* publish_front() {
    const ThreadZone& front = zones[0];
    t_fast.valid = front.used && (front.system || front.text.size() < kFastTextSize);
    t_fast.system = front.system;
    t_fast.zone = front.zone.get();
    t_fast.checked_second = front.checked_second;
    if (t_fast.valid && !front.system) {
      front.text.copy(t_fast.text, front.text.size());
      t_fast.text[front.text.size()] = '\0';
      t_fast.length = front.text.size();
    }
    return front.zone.get();
  }

  // Moves zones[i] to the front.
  ThreadZone& bring_forward(std::size_t i) {
    for (; i > 0; --i)
      std::swap(zones[i], zones[i - 1]);
    return zones[0];
  }

  // The slot for a new zone: the least recent, moved to the front.
  ThreadZone& take_slot() {
    ThreadZone& slot = bring_forward(kThreadZones - 1);
    slot = ThreadZone();
    slot.used = true;
    return slot;
  }
};

// On the heap, made at a thread's first slow call, so that the library's TLS block stays
// small (glibc must find room for all of it when the library is opened with dlopen).
thread_local std::unique_ptr<ThreadCache> t_zones;

ThreadCache& thread_cache() {
  if (t_zones == nullptr) t_zones = std::make_unique<ThreadCache>();
  return *t_zones;
}

const Zone* current_system_zone() {
  ThreadCache& cache = thread_cache();
  std::size_t i = 0;
  while (i < kThreadZones && !(cache.zones[i].used && cache.zones[i].system))
    ++i;
  ThreadZone& entry = i < kThreadZones ? cache.bring_forward(i) : cache.take_slot();
  const std::int64_t second = clock_second();
  if (i == kThreadZones || entry.checked_second != second) {
    const FileIdentity identity = identify_file(system_zone_path().c_str());
    if (i == kThreadZones || identity != entry.identity) {
      entry.system = true;
      entry.zone = shared_cache().system_zone(identity, &entry.identity);
    }
    entry.checked_second = second;
  }
  return cache.publish_front();
}

// The identity now of the file that the TZ text `tz` names, or where there is none, of the
// posixrules file that may complete it as a rule (none for a text that names no file glibc
// would open).
FileIdentity identity_of_text(const char* tz, const std::string& directory) {
  std::string text = *tz == '\0' ? "Universal" : tz;
  if (text[0] == ':') text.erase(0, 1);
  if (text.empty() || forbidden_to_secure_program(text)) return {};
  const FileIdentity identity = identify_file(path_of(text, directory).c_str());
  if (identity.exists) return identity;
  return identify_file(path_of("posixrules", directory).c_str());
}

// A change of TZ: the zone of the new text, whose file is looked at once (a file replaced
// since it was read is read again, as glibc reads it again).
const Zone* current_zone_slow(const char* tz) {
  ThreadCache& cache = thread_cache();
  std::string directory = zone_directory();
  // The zone of the previous call (a text too long for the fast slot): TZ has not changed.
  const ThreadZone& front = cache.zones[0];
  if (front.used && !front.system && front.text == tz && front.directory == directory) {
    return cache.publish_front();
  }
  const FileIdentity identity = identity_of_text(tz, directory);
  for (std::size_t i = 0; i < kThreadZones; ++i) {
    const ThreadZone& entry = cache.zones[i];
    if (entry.used && !entry.system && entry.text == tz && entry.directory == directory &&
        entry.identity == identity) {
      cache.bring_forward(i);
      return cache.publish_front();
    }
  }
  FileIdentity read;
  std::shared_ptr<const Zone> zone = shared_cache().zone_of_text(tz, directory, identity, &read);
  ThreadZone& entry = cache.take_slot();
  entry.text = tz;
  entry.directory = std::move(directory);
  entry.zone = std::move(zone);
  entry.identity = read;
  return cache.publish_front();
}

// Where this thread last found TZ in the environment, so that a call need not scan the
// environment (getenv compares every entry) while it is unchanged.
struct EnvironmentSlot {
  char** environment;  // environ when last scanned; null: never
  std::size_t index;   // of the TZ entry; without one, the number of entries
  const char* entry;   // the TZ entry; without one, the last entry (null for none)
  bool found;
};
thread_local EnvironmentSlot t_environment{};

// getenv("TZ"), the first entry "TZ=...". The environment is unchanged when environ and
// the kept slot are: setenv and putenv replace an entry's pointer or append an entry (the
// array then ends later, or elsewhere), unsetenv moves the entries after the one it
// removes. The TZ entry's own text is read afresh, so a change in place is seen too.
const char* scan_environment(char** environment);

inline const char* tz_of_environment() {
  char** const environment = environ;
  const EnvironmentSlot& slot = t_environment;
  if (environment != nullptr && environment == slot.environment) {
    if (slot.found) {
      const char* entry = environment[slot.index];
      if (entry == slot.entry && entry[0] == 'T' && entry[1] == 'Z' && entry[2] == '=') {
        return entry + 3;
      }
    } else if (environment[slot.index] == nullptr &&
               (slot.index == 0 || environment[slot.index - 1] == slot.entry)) {
      return nullptr;
    }
  }
  return scan_environment(environment);
}

// getenv("TZ") by a scan of the environment, kept in the thread's slot.
[[gnu::noinline]] const char* scan_environment(char** environment) {
  EnvironmentSlot& slot = t_environment;
  slot = EnvironmentSlot{environment, 0, nullptr, false};
  if (environment == nullptr) {
    slot.environment = nullptr;  // clearenv: look again next time
    return nullptr;
  }
  std::size_t i = 0;
  for (; environment[i] != nullptr; ++i) {
    const char* entry = environment[i];
    if (entry[0] == 'T' && entry[1] == 'Z' && entry[2] == '=') {
      slot = EnvironmentSlot{environment, i, entry, true};
      return entry + 3;
    }
  }
  slot.index = i;
  slot.entry = i > 0 ? environment[i - 1] : nullptr;
  return nullptr;
}

}  // namespace

std::shared_ptr<const Zone> zone_of_tz_text(const char* tz_text) {
  if (tz_text == nullptr) {
    FileIdentity read;
    return shared_cache().system_zone(identify_file(system_zone_path().c_str()), &read);
  }
  const std::string directory = zone_directory();
  FileIdentity read;
  return shared_cache().zone_of_text(tz_text, directory, identity_of_text(tz_text, directory),
                                     &read);
}

namespace {

// current() where the fast slot does not hold the zone of `tz`.
[[gnu::noinline]] const Zone* current_from_caches(const char* tz) {
  if (t_fast.finished) return nullptr;
  return tz == nullptr ? current_system_zone() : current_zone_slow(tz);
}

}  // namespace

const Zone* current() {
  const char* tz = tz_of_environment();
  const FastSlot& fast = t_fast;
  if (fast.valid) {
    if (tz != nullptr) {
      if (!fast.system && same_text(fast.text, fast.length, tz)) return fast.zone;
    } else if (fast.system && fast.checked_second == clock_second()) {
      return fast.zone;
    }
  }
  return current_from_caches(tz);
}

std::string zone_directory() {
  const char* directory = std::getenv("TZDIR");
  return directory == nullptr || *directory == '\0' ? kDefaultZoneDirectory : directory;
}

const Zone& utc() {
  static const std::shared_ptr<const Zone>* const zone =
      new std::shared_ptr<const Zone>(named_utc("UTC", "UTC"));
  return **zone;
}

const char* zone_named(std::string_view name, std::shared_ptr<const Zone>* out) {
  std::string text(name);
  if (!text.empty() && text[0] == ':') text.erase(0, 1);
  if (text.empty()) return "an empty zone name";
  if (text.find('\0') != std::string::npos) return "a NUL inside the zone name";
  if (std::any_of(text.begin(), text.end(), is_control)) {
    return "a control character (such as a line break) inside the zone name";
  }
  if (forbidden_to_secure_program(text)) {
    return "a zone file that a set-user-ID program may not read";
  }
  const std::string path = path_of(text, zone_directory());
  ZoneFileData data;
  FileIdentity identity;
  switch (load_zone_file(path.c_str(), &data, &identity)) {
    case FileVerdict::zone: {
      if (!data.footer_intact) {
        return "a zone file cut short (or with bytes after its closing rule)";
      }
      PosixRule footer;
      if (!data.transitions.empty() && !data.footer.empty() &&
          read_glibc_rule(data.footer.c_str(), &footer) == RuleDates::defaulted) {
        return "a zone file whose closing rule names daylight-saving time without its dates";
      }
      *out = Zone::from_file(std::string(name), std::move(data));
      return nullptr;
    }
    case FileVerdict::refused:
      return "a malformed zone file (types, indexes or times glibc cannot read soundly), "
             "or one far too large";
    case FileVerdict::unreadable:
      break;
  }
  if (identify_file(path.c_str()).exists) return "not a zone file";
  PosixRule rule;
  const char* refused = read_strict_rule(text, &rule);
  if (refused == nullptr) {
    *out = Zone::from_rule(std::string(name), rule);
    return nullptr;
  }
  // A text that does not begin as a rule and has a '/' or no digit is taken for a name.
  const bool name_like =
      !begins_as_rule(text.c_str()) && (text.find('/') != std::string::npos ||
                                        text.find_first_of("0123456789") == std::string::npos);
  return name_like ? "no zone file of that name, nor a time-zone rule" : refused;
}

std::size_t shared_cache_size() { return shared_cache().size(); }

std::size_t thread_cache_size() {
  std::size_t used = 0;
  for (const ThreadZone& entry : thread_cache().zones)
    used += entry.used ? 1 : 0;
  return used;
}

void set_system_zone_path(std::string path) { system_zone_path() = std::move(path); }

}  // namespace timepkg::tz
