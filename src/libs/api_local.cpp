/*
 * Answers both local-time conversions with one constant error, reading none of their arguments and
 * leaving the output fields and offset unwritten.
 */
#include "api_local.h"

namespace timepkg::api::local {
namespace {
constexpr error kPending(errc::outside_span, "local notations wait for the zone engine");
}

result<instant> instant_of_wall(const layouts::Wall&, const zone&, const read_options&) noexcept {
  return kPending;
}

const error* fields_of_instant(instant, const zone&, Fields*, int*) noexcept { return &kPending; }

}  // namespace timepkg::api::local
