// The zone's local date of now, for the local wall times of a time of day alone.
#include "api/api_local.h"

#include <chrono>
#include <cstdint>

namespace timepkg::api::local {

__attribute__((noinline)) bool local_days_now(const zone& z, std::int64_t* days) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const std::int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
  std::tm fields;
  if (!zones::to_local(z, seconds, &fields)) return false;
  *days = civil::floor_div(civil::utc_seconds_of(fields), kSecondsPerDay);
  return true;
}

}  // namespace timepkg::api::local
