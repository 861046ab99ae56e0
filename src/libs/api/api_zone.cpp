// timepkg::zone: UTC, the zone TZ names, a zone by name; each conversion goes to the
// engine's zone (a zone made without memory to spare reads TZ at each conversion, through
// the engine's caches). (No make_shared: its type tag would join the export table.)
#include "api/api_zone.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <string_view>

#include "legacy/local_time.h"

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

__attribute__((noinline, flatten)) bool from_local(const zone& z, std::int64_t local_seconds,
                                                   tz::Zone::Readings* out) {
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
    std::shared_ptr<const tz::Zone> engine;
    if (const char* reason = tz::zone_named(name, &engine)) {
      return error(errc::unknown_zone, reason);
    }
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

namespace {

// The offset of the fields localtime_r gives.
local_offset offset_of_fields(const std::tm& fields) {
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

// The engine's zone of `z` for its changes: nullptr for UTC, a zone of one offset and a
// zone made without memory for its rules, which have none to tell.
const tz::Zone* changing_engine(const zone& z) {
  const detail::zone_data* data = detail::zone_data::of(z);
  if (data == nullptr || data->fixed) return nullptr;
  return data->engine.get();
}

// The seconds of the instants' span.
constexpr std::int64_t kFirstSpanSecond = INT64_MIN / api::kTicksPerSecond;
constexpr std::int64_t kLastSpanSecond = INT64_MAX / api::kTicksPerSecond;

// The change at the engine's change `c` (seconds): the offsets either side, if they differ.
std::optional<zone_change> change_at(const tz::Zone& engine, std::int64_t c) {
  std::tm before, after;
  if (c <= kFirstSpanSecond || c > kLastSpanSecond || !engine.to_local(c - 1, &before) ||
      !engine.to_local(c, &after)) {
    return std::nullopt;
  }
  const local_offset from = offset_of_fields(before), to = offset_of_fields(after);
  if (from.utc_offset == to.utc_offset && from.daylight_saving == to.daylight_saving &&
      std::strcmp(from.abbreviation, to.abbreviation) == 0) {
    return std::nullopt;  // a leap second, or a new span of the engine's of the same reading
  }
  return zone_change{api::instant_of(c * api::kTicksPerSecond), from, to};
}

// The last change in (after, upto], seconds.
std::optional<zone_change> last_change_within(const tz::Zone& engine, std::int64_t after,
                                              std::int64_t upto) {
  std::optional<zone_change> last;
  std::int64_t c = 0;
  for (std::int64_t from = after; engine.next_change(from, &c) && c <= upto; from = c) {
    if (std::optional<zone_change> change = change_at(engine, c)) last = change;
  }
  return last;
}

}  // namespace

result<local_offset> offset_at(const zone& z, instant t) noexcept {
  const std::int64_t seconds = civil::floor_div(api::ticks_of(t), api::kTicksPerSecond);
  std::tm fields;
  if (!api::zones::to_local(z, seconds, &fields)) return kOffsetOutsideSpan;
  return offset_of_fields(fields);
}

std::optional<zone_change> zone::next_change(instant t) const noexcept {
  const tz::Zone* engine = changing_engine(*this);
  if (engine == nullptr) return std::nullopt;
  // Changes fall on whole seconds: the first after t is the first after its second.
  std::int64_t c = civil::floor_div(api::ticks_of(t), api::kTicksPerSecond);
  while (engine->next_change(c, &c) && c <= kLastSpanSecond) {
    if (std::optional<zone_change> change = change_at(*engine, c)) return change;
  }
  return std::nullopt;
}

std::optional<zone_change> zone::prev_change(instant t) const noexcept {
  const tz::Zone* engine = changing_engine(*this);
  if (engine == nullptr) return std::nullopt;
  // Windows of a year, two, four, ... back from t's second, each looked through forward.
  std::int64_t upto = civil::floor_div(api::ticks_of(t), api::kTicksPerSecond);
  std::int64_t width = 366 * api::kSecondsPerDay;
  while (upto > kFirstSpanSecond) {
    const std::int64_t after = upto - kFirstSpanSecond > width ? upto - width : kFirstSpanSecond;
    if (std::optional<zone_change> change = last_change_within(*engine, after, upto)) {
      return change;
    }
    upto = after;
    width = width > INT64_MAX / 4 ? width : 2 * width;
  }
  return std::nullopt;
}

bool operator==(const zone& a, const zone& b) noexcept {
  const detail::zone_data* x = detail::zone_data::of(a);
  const detail::zone_data* y = detail::zone_data::of(b);
  if (x == y) return true;
  if (a.name() != b.name()) return false;
  const tz::Zone* rules_x = x != nullptr ? x->engine.get() : &tz::utc();
  const tz::Zone* rules_y = y != nullptr ? y->engine.get() : &tz::utc();
  if (rules_x == nullptr || rules_y == nullptr) return rules_x == rules_y;  // TZ at each call
  return rules_x == rules_y || rules_x->same_rules(*rules_y);
}

std::size_t zone::hash() const noexcept { return std::hash<std::string_view>()(name()); }

result<std::vector<std::string>> zone_names() noexcept {
  namespace fs = std::filesystem;
  try {
    const fs::path root = tz::zone_directory();
    std::error_code failure;
    fs::recursive_directory_iterator entry(root, failure);
    if (failure) return error(errc::unknown_zone, "the zone directory cannot be read");
    std::vector<std::string> names;
    for (; entry != fs::recursive_directory_iterator(); entry.increment(failure)) {
      if (failure) return error(errc::unknown_zone, "the zone directory cannot be read whole");
      const std::string name = entry->path().lexically_relative(root).generic_string();
      if (entry.depth() == 0 && (name == "posix" || name == "right")) {
        entry.disable_recursion_pending();
        continue;
      }
      if (!entry->is_regular_file(failure)) continue;
      std::shared_ptr<const tz::Zone> zone;
      if (tz::zone_named(name, &zone) == nullptr) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

}  // namespace timepkg
