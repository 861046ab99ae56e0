#include "time_format.h"

#include "time_format_detail.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>

namespace timeconv {

using namespace time_format_detail;

namespace {

// The text written, in a buffer large enough for the longest text of the format.
struct Buffer {
  char* p;
  void push_back(char c) { *p++ = c; }
  void append(std::string_view text) {
    if (text.size() <= 4) {  // the common case: a separator, copied without a call
      for (const char c : text)
        *p++ = c;
      return;
    }
    std::memcpy(p, text.data(), text.size());
    p += text.size();
  }
  void append(const char* text, std::size_t size) { append(std::string_view(text, size)); }
  void append(std::size_t count, char c) {
    std::memset(p, c, count);
    p += count;
  }
};

// `value` in decimal digits, at least `width` of them (padded with `pad`), a '-' before a
// negative one.
__attribute__((always_inline)) inline void put_number(Buffer* out, long long value, int width,
                                                      char pad = '0') {
  if (width == 2 && value >= 0 && value < 100) {  // the common cases: months to seconds
    out->push_back(value < 10 ? pad : static_cast<char>('0' + value / 10));
    out->push_back(static_cast<char>('0' + value % 10));
    return;
  }
  if (width == 4 && value >= 1000 && value < 10000) {  // and years
    const auto v = static_cast<int>(value);
    out->push_back(static_cast<char>('0' + v / 1000));
    out->push_back(static_cast<char>('0' + v / 100 % 10));
    out->push_back(static_cast<char>('0' + v / 10 % 10));
    out->push_back(static_cast<char>('0' + v % 10));
    return;
  }
  char digits[24];
  const unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                                 : static_cast<unsigned long long>(value);
  const auto size =
      static_cast<int>(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
  if (value < 0) out->push_back('-');
  if (size < width) out->append(static_cast<std::size_t>(width - size), pad);
  out->append(digits, static_cast<std::size_t>(size));
}

void put_offset(Buffer* out, long long seconds, bool colon) {
  out->push_back(seconds < 0 ? '-' : '+');
  const long long magnitude = seconds < 0 ? -seconds : seconds;
  put_number(out, magnitude / 3600, 2);
  if (colon) out->push_back(':');
  put_number(out, magnitude / 60 % 60, 2);
}

// The wall clock's second of `t` in `zone`, which counts leap seconds (days since
// 1970 x 86400 + second of the day; second 59 during an inserted leap second, with `*leap`
// set).
const char* leap_zone_second(timepkg::instant t, const timepkg::zone& zone, std::int64_t* second,
                             bool* leap) {
  const timepkg::result<timepkg::civil_time> civil = timepkg::to_civil(t, zone);
  if (!civil) return reason_of(civil.error());
  timepkg::civil_time midnight;
  midnight.year = civil->year;
  midnight.month = civil->month;
  midnight.day = civil->day;
  const timepkg::result<timepkg::instant> day = timepkg::from_civil(midnight, timepkg::zone::utc());
  if (!day) return reason_of(day.error());
  *leap = civil->second == 60;
  *second = day_number(*day) * kSecondsPerDay + std::int64_t{civil->hour} * 3600 +
            std::int64_t{civil->minute} * 60 + (*leap ? 59 : civil->second);
  return nullptr;
}

}  // namespace

const char* TimeFormat::compile(std::string_view format, bool for_reading) {
  items_.clear();
  writes_iso_week_ = false;
  for (Year& kept : years_)
    kept = {LLONG_MIN, INT64_MIN};
  day_ = Day();
  spans_.clear();
  sorted_spans_.clear();
  stretch_spans_.assign(for_reading ? 0 : kStretchesKept, UINT32_MAX);
  last_span_ = 0;
  days_.assign(for_reading ? 0 : kDaysKept, Day());
  std::string literal;
  const auto add = [this, &literal](char conversion, int digits, bool colon) {
    if (conversion != '\0' || !literal.empty()) {
      items_.push_back({conversion, digits, colon, literal});
    }
    literal.clear();
  };
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      literal.push_back(format[i]);
      continue;
    }
    if (++i == format.size()) return "a format ends in a lone %";
    char c = format[i];
    int digits = 0;  // %N: 9 written, 1 to 9 read
    bool colon = false;
    if (c >= '1' && c <= '9' && i + 1 < format.size() && format[i + 1] == 'N') {
      digits = c - '0';
      c = format[++i];
    } else if (c == ':' && i + 1 < format.size() && format[i + 1] == 'z') {
      colon = true;
      c = format[++i];
    }
    switch (c) {
      case '%':
        literal.push_back('%');
        continue;
      case 't':
        literal.push_back('\t');
        continue;
      case 'F':
        add('Y', 0, false), literal = "-", add('m', 0, false), literal = "-", add('d', 0, false);
        continue;
      case 'T':
        add('H', 0, false), literal = ":", add('M', 0, false), literal = ":", add('S', 0, false);
        continue;
      case 'R':
        add('H', 0, false), literal = ":", add('M', 0, false);
        continue;
      case 'D':
        add('m', 0, false), literal = "/", add('d', 0, false), literal = "/", add('y', 0, false);
        continue;
      case 'V':
      case 'G':
        if (for_reading) return "%V and %G can be written, not read";
        writes_iso_week_ = true;
        add(c, 0, false);
        continue;
      case 'Y':
      case 'y':
      case 'm':
      case 'd':
      case 'e':
      case 'H':
      case 'M':
      case 'S':
      case 'j':
      case 'a':
      case 'A':
      case 'b':
      case 'B':
      case 's':
      case 'z':
      case 'Z':
      case 'u':
      case 'w':
      case 'N':
        add(c, digits, colon);
        continue;
      default:
        return "a format holds a conversion that timeconv does not know (see --help)";
    }
  }
  add('\0', 0, false);
  // The longest text: the literals, and 24 bytes for any conversion (a name of 9 letters,
  // an abbreviation of 15, 20 digits and a sign).
  std::size_t longest = 0;
  for (const Item& item : items_)
    longest += item.literal.size() + (item.conversion == '\0' ? 0 : 24);
  shows_local_time_ = std::any_of(items_.begin(), items_.end(), [](const Item& item) {
    return item.conversion != '\0' && item.conversion != 's' && item.conversion != 'N';
  });
  constexpr std::size_t kLongest = 65536;  // well within the output's buffer
  if (longest > kLongest) return "a format's text may be at most 65536 bytes long";
  buffer_.assign(longest, '\0');
  return nullptr;
}

// The day number of 1 January of `year`, from the library's reader of compact dates, kept
// for the years asked for (one in each of kYears places). INT64_MIN for a year without
// such a date.
std::int64_t TimeFormat::january_first(long long year) {
  Year& kept = years_[static_cast<unsigned long long>(year) % kYears];
  if (kept.year == year) return kept.number;
  std::int64_t number = INT64_MIN;
  if (year >= 0 && year <= 9999) {
    char text[9] = "00000101";
    for (int i = 3, y = static_cast<int>(year); i >= 0; --i, y /= 10)
      text[i] = static_cast<char>('0' + y % 10);
    const timepkg::result<timepkg::instant> first =
        timepkg::parse(timepkg::notation::yyyymmdd, std::string_view(text, 8));
    if (first) number = day_number(*first);
  }
  kept = {year, number};
  return number;
}

const char* TimeFormat::day_of(std::int64_t number) {
  day_.number = INT64_MIN;
  const timepkg::result<timepkg::text> iso =
      timepkg::format(timepkg::notation::iso8601, instant_of_day(number));
  if (!iso) return reason_of(iso.error());
  const std::string_view date = iso->view();  // YYYY-MM-DDT00:00:00Z
  day_.year = digits_value(date, 0, 4);
  day_.month = static_cast<std::int8_t>(digits_value(date, 5, 2));
  day_.day = static_cast<std::int8_t>(digits_value(date, 8, 2));
  const std::int64_t january = january_first(day_.year);
  if (january == INT64_MIN) return "its year lies outside 0000-9999";
  day_.yday = static_cast<std::int16_t>(number - january + 1);
  day_.wday = static_cast<std::int8_t>(weekday_of(number));
  day_.iso_week = 0;
  if (writes_iso_week_) {
    // The ISO week: that of its Thursday, counted from the first Thursday of its year.
    const int iso_wday = day_.wday == 0 ? 7 : day_.wday;
    const std::int64_t thursday = number - iso_wday + 4;
    long long year = day_.year;
    std::int64_t first = january;
    if (thursday < january) {
      first = january_first(--year);
    } else if (const std::int64_t next = january_first(year + 1);
               next != INT64_MIN && thursday >= next) {
      first = next;
      ++year;
    }
    if (first != INT64_MIN) {
      day_.iso_year = static_cast<std::int32_t>(year);
      day_.iso_week = static_cast<std::int8_t>((thursday - first) / 7 + 1);
    }
  }
  day_.number = number;
  return nullptr;
}

const timepkg::local_offset* TimeFormat::offset_at(timepkg::instant t, const char** reason) {
  const std::int64_t at = t.time_since_epoch().count();
  if (holds(last_span_, at)) return &spans_[last_span_].offset;
  std::uint32_t& stretch =
      stretch_spans_[static_cast<std::uint64_t>(at >> kStretchBits) % kStretchesKept];
  if (holds(stretch, at)) {
    last_span_ = stretch;
    return &spans_[stretch].offset;
  }
  const auto after = std::upper_bound(
      sorted_spans_.begin(), sorted_spans_.end(), at,
      [this](std::int64_t a, std::uint32_t span) { return a < spans_[span].from; });
  if (after != sorted_spans_.begin() && holds(*std::prev(after), at)) {
    last_span_ = stretch = *std::prev(after);
    return &spans_[stretch].offset;
  }
  const timepkg::zone& zone = run_.output_zone();
  const timepkg::result<timepkg::local_offset> offset = timepkg::offset_at(zone, t);
  if (!offset) {
    *reason = reason_of(offset.error());
    return nullptr;
  }
  if (zone.name().empty()) {
    asked_ = *offset;
    return &asked_;
  }
  const std::optional<timepkg::zone_change> before = zone.prev_change(t);
  const std::optional<timepkg::zone_change> next = zone.next_change(t);
  spans_.push_back({before ? before->at.time_since_epoch().count() : INT64_MIN,
                    next ? next->at.time_since_epoch().count() : INT64_MAX, *offset});
  last_span_ = stretch = static_cast<std::uint32_t>(spans_.size() - 1);
  sorted_spans_.insert(after, stretch);
  return &spans_.back().offset;
}

bool TimeFormat::counts_leap_seconds() {
  if (counts_leap_seconds_ < 0) {
    // Midnight UTC of every 1 January from 1973 to 2100: a zone whose wall clock differs
    // there from its offset's arithmetic counts the leap seconds inserted before it.
    counts_leap_seconds_ = 0;
    const timepkg::zone& zone = run_.output_zone();
    for (long long year = 1973; year <= 2100 && counts_leap_seconds_ == 0; ++year) {
      const std::int64_t january = january_first(year);
      const timepkg::instant t = instant_of_day(january);
      const auto civil = timepkg::to_civil(t, zone);
      const auto offset = timepkg::offset_at(zone, t);
      if (!civil || !offset) continue;
      const std::int64_t local = january * kSecondsPerDay + offset->utc_offset.count();
      const std::int64_t of_day = local - floor_div(local, kSecondsPerDay) * kSecondsPerDay;
      if (std::int64_t{civil->hour} * 3600 + std::int64_t{civil->minute} * 60 + civil->second !=
          of_day) {
        counts_leap_seconds_ = 1;
      }
    }
  }
  return counts_leap_seconds_ == 1;
}

const char* TimeFormat::write(const Instant& instant, std::string* text) {
  std::size_t size = 0;
  const char* reason = write(instant, buffer_.data(), &size);
  if (reason == nullptr) text->append(buffer_.data(), size);
  return reason;
}

const char* TimeFormat::write(const Instant& instant, char* at, std::size_t* size) {
  Buffer buffer{at};
  Buffer* out = &buffer;
  const std::int64_t ticks = instant.time.time_since_epoch().count();
  // The local time only where a conversion shows it (not for %s and %N alone).
  static const timepkg::local_offset kUtc;
  const timepkg::local_offset* offset = &kUtc;
  if (shows_local_time_) {
    const char* reason = nullptr;
    offset = offset_at(instant.time, &reason);
    if (offset == nullptr) return reason;
  }
  const std::int64_t offset_seconds = offset->utc_offset.count();
  const std::int64_t unix_second = floor_div(ticks, kTicksPerSecond);
  const std::int64_t fraction = ticks - unix_second * kTicksPerSecond;
  std::int64_t second = unix_second + offset_seconds;  // of the local wall clock
  bool leap = false;
  if (shows_local_time_ && counts_leap_seconds()) {
    const char* reason = leap_zone_second(instant.time, run_.output_zone(), &second, &leap);
    if (reason != nullptr) return reason;
  }
  const std::int64_t number = floor_div(second, kSecondsPerDay);
  const auto of_day = static_cast<int>(second - number * kSecondsPerDay);
  if (shows_local_time_ && number != day_.number) {
    Day& kept = days_[static_cast<std::uint64_t>(number) % kDaysKept];
    if (kept.number == number) {
      day_ = kept;
    } else {
      if (const char* reason = day_of(number)) return reason;
      kept = day_;
    }
  }
  for (const Item& item : items_) {
    out->append(item.literal);
    switch (item.conversion) {
      case '\0':
        break;
      case 'Y':
        put_number(out, day_.year, 4);
        break;
      case 'y':
        put_number(out, day_.year % 100, 2);
        break;
      case 'm':
        put_number(out, day_.month, 2);
        break;
      case 'd':
        put_number(out, day_.day, 2);
        break;
      case 'e':
        put_number(out, day_.day, 2, ' ');
        break;
      case 'j':
        put_number(out, day_.yday, 3);
        break;
      case 'H':
        put_number(out, of_day / 3600, 2);
        break;
      case 'M':
        put_number(out, of_day / 60 % 60, 2);
        break;
      case 'S':
        put_number(out, leap ? 60 : of_day % 60, 2);
        break;
      case 'a':
        out->append(kDays[day_.wday], 3);
        break;
      case 'A':
        out->append(kDays[day_.wday]);
        break;
      case 'b':
        out->append(kMonths[day_.month - 1], 3);
        break;
      case 'B':
        out->append(kMonths[day_.month - 1]);
        break;
      case 's':
        put_number(out, unix_second, 1);
        break;
      case 'z':
        put_offset(out, offset_seconds, item.colon);
        break;
      case 'Z':
        out->append(offset->abbreviation[0] != '\0' ? offset->abbreviation : "UTC");
        break;
      case 'u':
        put_number(out, day_.wday == 0 ? 7 : day_.wday, 1);
        break;
      case 'w':
        put_number(out, day_.wday, 1);
        break;
      case 'V':
      case 'G':
        if (day_.iso_week == 0) return "its ISO 8601 week lies outside the years 0000-9999";
        if (item.conversion == 'V')
          put_number(out, day_.iso_week, 2);
        else
          put_number(out, day_.iso_year, 4);
        break;
      default: {  // 'N'
        const int digits = item.digits == 0 ? 9 : item.digits;
        std::int64_t nanoseconds = fraction * 100;
        for (int k = digits; k < 9; ++k)
          nanoseconds /= 10;
        put_number(out, nanoseconds, digits);
      }
    }
  }
  *size = static_cast<std::size_t>(buffer.p - at);
  return nullptr;
}

}  // namespace timeconv
