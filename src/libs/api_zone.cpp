// timepkg::zone: UTC, the zone TZ names, a zone by name; each conversion goes to the
// engine's zone (a zone made without memory to spare reads TZ at each conversion, through
// the engine's caches). (No make_shared: its type tag would join the export table.)
#include "api_zone.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "local_time.h"

namespace timepkg {
namespace api::zones {

bool to_local(const zone& z, std::int64_t t, std::tm* out) {
  const detail::zone_data* data = detail::zone_data::of(z);
  if (data == nullptr) return tz::utc().to_local(t, out);
  if (data->engine) return data->engine->to_local(t, out);
  return local::local_time(static_cast<std::time_t>(t), out);
}

// The seconds of the instants' span, whole seconds rounded down.
constexpr std::int64_t kFirstSecond = INT64_MIN / kTicksPerSecond - 1;
constexpr std::int64_t kLastSecond = INT64_MAX / kTicksPerSecond;

void find_fixed_offset(detail::zone_data* data) {
  const tz::Zone* engine = data->engine.get();
  std::int64_t offset = 0;
  std::int64_t change = 0;
  // No change after the first second of the span (up to the end of tm_year's range, beyond
  // the span's last): the offset of the first second holds for every one.
  data->fixed = engine != nullptr && !engine->counts_leap_seconds() &&
                engine->plain_offset_at(kFirstSecond, &offset) &&
                !engine->next_change(kFirstSecond, &change);
  data->fixed_offset = data->fixed ? offset : 0;
}

bool plain_offset(const zone& z, std::int64_t t, std::int64_t* offset) {
  const detail::zone_data* data = detail::zone_data::of(z);
  if (data == nullptr) return tz::utc().plain_offset_at(t, offset);
  if (data->fixed && t >= kFirstSecond && t <= kLastSecond) {
    *offset = data->fixed_offset;
    return true;
  }
  if (data->engine) return data->engine->plain_offset_at(t, offset);
  return false;
}

bool from_local(const zone& z, std::int64_t local_seconds, tz::Zone::Readings* out) {
  const detail::zone_data* data = detail::zone_data::of(z);
  if (data == nullptr) return tz::utc().from_local(local_seconds, out);
  if (data->engine) return data->engine->from_local(local_seconds, out);
  return local::local_readings(local_seconds, out);
}

bool counts_leap_seconds(const zone& z) {
  const detail::zone_data* data = detail::zone_data::of(z);
  return data != nullptr && data->engine && data->engine->counts_leap_seconds();
}

}  // namespace api::zones

namespace {

constexpr error kOutOfMemory(errc::out_of_memory, "no memory left for the zone");
constexpr error kOffsetOutsideSpan(errc::outside_span, "its local year does not fit an int");

// A zone that reads TZ at each conversion, for when no memory is left: it needs none.
const detail::zone_data kPlatform{};

}  // namespace

zone zone::current() noexcept {
  const char* tz_text = std::getenv("TZ");
  try {
    std::shared_ptr<detail::zone_data> data(new detail::zone_data);
    data->name = tz_text != nullptr ? tz_text : "";
    data->engine = tz::zone_of_tz_text(tz_text);
    api::zones::find_fixed_offset(data.get());
    return detail::zone_data::make(std::move(data));
  } catch (const std::bad_alloc&) {
    return detail::zone_data::make(std::shared_ptr<const detail::zone_data>(
        std::shared_ptr<const detail::zone_data>(), &kPlatform));
  }
}

result<zone> zone::named(std::string_view name) noexcept {
  try {
    const char* reason = nullptr;
    std::shared_ptr<const tz::Zone> engine = tz::zone_named(name, &reason);
    if (!engine) return error(errc::unknown_zone, reason != nullptr ? reason : "not a zone");
    std::shared_ptr<detail::zone_data> data(new detail::zone_data);
    data->engine = std::move(engine);
    data->name = std::string(name);
    api::zones::find_fixed_offset(data.get());
    return detail::zone_data::make(std::move(data));
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

std::string_view zone::name() const noexcept {
  if (const detail::zone_data* data = detail::zone_data::of(*this)) return data->name;
  return "UTC";
}

result<local_offset> offset_at(const zone& z, instant t) noexcept {
  const std::int64_t seconds = civil::floor_div(api::ticks_of(t), api::kTicksPerSecond);
  std::tm fields;
  if (!api::zones::to_local(z, seconds, &fields)) return kOffsetOutsideSpan;
  local_offset offset;
  offset.utc_offset = std::chrono::seconds(fields.tm_gmtoff);
  offset.daylight_saving = fields.tm_isdst > 0;
  if (fields.tm_zone != nullptr) {
    const std::size_t length = strnlen(fields.tm_zone, sizeof offset.abbreviation - 1);
    std::memcpy(offset.abbreviation, fields.tm_zone, length);
    offset.abbreviation[length] = '\0';
  }
  return offset;
}

}  // namespace timepkg
