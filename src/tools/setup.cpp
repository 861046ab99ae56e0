#include "setup.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

#include "messages.h"

namespace timeconv {
namespace {

// Sets the zone that `option` names with `set`; a usage error when it names none.
int named_zone(const char* option, const char* zone_text, Run* run,
               void (Run::*set)(const timepkg::zone&, const char*)) {
  const timepkg::result<timepkg::zone> zone = timepkg::zone::named(zone_text);
  if (!zone) {
    const std::string_view reason = zone.error().message();
    usage_message(
        "unknown time zone '%s' for %s: %.*s (expected a zone such as Europe/Berlin, UTC or "
        "a TZ rule such as CET-1CEST,M3.5.0,M10.5.0/3)",
        Shown(zone_text).c_str(), option, static_cast<int>(reason.size()), reason.data());
    return kUsage;
  }
  (run->*set)(*zone, zone_text);
  return kSuccess;
}

// Whether `zone` is UTC at every instant looked at: offset 0, no daylight-saving time.
bool reads_as_utc(const timepkg::zone& zone) {
  // 1900, 1970, January and July of 2000 and of 2024, July of 2100.
  constexpr long long kInstants[] = {-2208988800LL, 0LL,          947894400LL, 963619200LL,
                                     1705276800LL,  1721001600LL, 4119033600LL};
  return std::all_of(std::begin(kInstants), std::end(kInstants), [&](long long seconds) {
    const auto offset = timepkg::offset_at(
        zone, timepkg::instant(
                  std::chrono::duration_cast<timepkg::ticks>(std::chrono::seconds(seconds))));
    return offset && offset->utc_offset.count() == 0 && !offset->daylight_saving;
  });
}

// The zone of the local notations: the one --tz names (refused when it is none), or the
// one TZ names at the start.
int set_zone(const char* zone_text, Run* run) {
  if (zone_text != nullptr) return named_zone("--tz", zone_text, run, &Run::set_local_zone);

  const char* tz = std::getenv("TZ");
  if (tz == nullptr) {
    run->set_local_zone(timepkg::zone::current(), "system zone");
    return kSuccess;
  }
  // glibc reads an empty TZ (or ":" alone) as UTC, on purpose.
  if (tz[0] == '\0' || std::strcmp(tz, ":") == 0) {
    run->set_local_zone(timepkg::zone::utc(), "UTC");
    return kSuccess;
  }
  const timepkg::zone current = timepkg::zone::current();
  const timepkg::result<timepkg::zone> named = timepkg::zone::named(tz);
  if (!named && reads_as_utc(current)) {
    const std::string_view reason = named.error().message();
    message("TZ '%s' names no time zone; local times are UTC (%.*s)", Shown(tz).c_str(),
            static_cast<int>(reason.size()), reason.data());
    run->set_local_zone(current, "UTC");
    return kSuccess;
  }
  run->set_local_zone(current, tz);
  return kSuccess;
}

}  // namespace

int set_up_run(const Options& options, Run* run) {
  if (const int status = set_zone(options.zone, run); status != kSuccess) return status;
  if (options.from_zone != nullptr) {
    if (const int status = named_zone("--from-zone", options.from_zone, run, &Run::set_input_zone);
        status != kSuccess) {
      return status;
    }
  }
  if (options.to_zone != nullptr) {
    if (const int status = named_zone("--to-zone", options.to_zone, run, &Run::set_output_zone);
        status != kSuccess) {
      return status;
    }
  }
  run->set_lenient(options.lenient);
  run->set_ambiguous_times(options.repeated.value_or(timepkg::read_options().repeated),
                           options.skipped.value_or(timepkg::read_options().skipped));
  run->set_decimals(options.decimals);
  return kSuccess;
}

}  // namespace timeconv
