// The caches behind current() and zone_of_tz_text(): one shared by all threads, guarded by a
// mutex and used only when a thread meets a TZ text it has not kept, and a few zones per
// thread, read without a lock. Both are bounded, whatever TZ texts a process goes through.
#ifndef TIMEPKG_ZONE_CACHE_H
#define TIMEPKG_ZONE_CACHE_H

#include <cstddef>
#include <string>

namespace timepkg::tz {

// Zones a thread keeps, the most recent first; zones the shared cache keeps.
constexpr std::size_t kThreadZones = 4;
constexpr std::size_t kSharedZones = 32;

// How many zones each cache holds now (for tests of the bounds).
std::size_t shared_cache_size();
std::size_t thread_cache_size();

// The file read for an unset TZ: /etc/localtime. Tests point it elsewhere; set it only
// while no other thread converts.
void set_system_zone_path(std::string path);

}  // namespace timepkg::tz

#endif  // TIMEPKG_ZONE_CACHE_H
