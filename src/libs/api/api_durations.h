// The duration notations of the C++ interface: VMS delta times, blackboard delta texts and
// counts of seconds.
#ifndef TIMEPKG_API_DURATIONS_H
#define TIMEPKG_API_DURATIONS_H

#include <chrono>
#include <string_view>

#include "api/api_support.h"

namespace timepkg::api::durations {

// `n` is vms_delta, blackboard_delta or seconds.
result<std::chrono::seconds> read(notation n, std::string_view text) noexcept;
result<text> write(notation n, std::chrono::seconds d) noexcept;

}  // namespace timepkg::api::durations

#endif  // TIMEPKG_API_DURATIONS_H
