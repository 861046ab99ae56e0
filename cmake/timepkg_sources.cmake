# The sources of libtimepkg, relative to the checkout: the one list that the library's
# build and the fuzz build both compile.
set(TIMEPKG_LIBRARY_SOURCES
  src/libs/time_pkg.cpp
  src/libs/time_utils_pkg.cpp
  src/libs/legacy/time_string.cpp
  src/libs/legacy/local_time.cpp
  src/libs/legacy/calendar.cpp
  src/libs/legacy/stamps.cpp
  src/libs/legacy/vms.cpp
  src/libs/api/api.cpp
  src/libs/api/api_civil.cpp
  src/libs/api/api_durations.cpp
  src/libs/api/api_layouts.cpp
  src/libs/api/api_local.cpp
  src/libs/api/api_notations.cpp
  src/libs/api/api_numbers.cpp
  src/libs/api/api_offsets.cpp
  src/libs/api/api_zone.cpp
  src/libs/zone/zone.cpp
  src/libs/zone/zone_cache.cpp
  src/libs/zone/zone_file.cpp
  src/libs/zone/zone_rule.cpp
)
