# The sources of libtimepkg, relative to the checkout: the one list that the library's
# build and the fuzz build both compile.
set(TIMEPKG_LIBRARY_SOURCES
  src/libs/time_pkg.cpp
  src/libs/time_utils_pkg.cpp
  src/libs/time_string.cpp
  src/libs/local_time.cpp
  src/libs/calendar.cpp
  src/libs/stamps.cpp
  src/libs/vms.cpp
  src/libs/api.cpp
  src/libs/api_civil.cpp
  src/libs/api_durations.cpp
  src/libs/api_layouts.cpp
  src/libs/api_local.cpp
  src/libs/api_notations.cpp
  src/libs/api_numbers.cpp
  src/libs/api_offsets.cpp
  src/libs/api_zone.cpp
  src/libs/zone.cpp
  src/libs/zone_cache.cpp
  src/libs/zone_file.cpp
  src/libs/zone_rule.cpp
)
