#include "time_format.h"

#include <cstdio>
#include <cstring>

namespace timeconv {
namespace {

constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kSecondsPerDay = 86400;

constexpr const char* kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int digits_value(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i)
    value = value * 10 + (text[i] - '0');
  return value;
}

timepkg::instant instant_of_day(std::int64_t number) {
  return timepkg::instant(timepkg::ticks(number * kSecondsPerDay * kTicksPerSecond));
}

// The day number (since 1970-01-01) of an instant at a midnight.
std::int64_t day_number(timepkg::instant t) {
  return floor_div(t.time_since_epoch().count(), kSecondsPerDay * kTicksPerSecond);
}

// The text written, in a buffer large enough for the longest text of the format.
struct Buffer {
  char* p;
  void push_back(char c) { *p++ = c; }
  void append(std::string_view text) {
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
void put_number(Buffer* out, long long value, int width, char pad = '0') {
  if (width == 2 && value >= 10 && value < 100) {  // the common case: months to seconds
    out->push_back(static_cast<char>('0' + value / 10));
    out->push_back(static_cast<char>('0' + value % 10));
    return;
  }
  char digits[24];
  int size = 0;
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  do {
    digits[size++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) out->push_back('-');
  if (size < width) out->append(static_cast<std::size_t>(width - size), pad);
  while (size > 0)
    out->push_back(digits[--size]);
}

void put_offset(Buffer* out, long long seconds, bool colon) {
  out->push_back(seconds < 0 ? '-' : '+');
  const long long magnitude = seconds < 0 ? -seconds : seconds;
  put_number(out, magnitude / 3600, 2);
  if (colon) out->push_back(':');
  put_number(out, magnitude / 60 % 60, 2);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Matches one of `names` (or its first three letters with `abbreviated`), in any case, at
// `*at`; its index, or -1.
int match_name(std::string_view text, std::size_t* at, const char* const* names, int count,
               bool abbreviated) {
  for (int i = 0; i < count; ++i) {
    const std::size_t size = abbreviated ? 3 : std::strlen(names[i]);
    if (text.size() - *at < size) continue;
    bool same = true;
    for (std::size_t k = 0; k < size && same; ++k) {
      same = (text[*at + k] | 0x20) == (names[i][k] | 0x20);
    }
    if (same) {
      *at += size;
      return i;
    }
  }
  return -1;
}

}  // namespace

const char* TimeFormat::compile(std::string_view format, bool for_reading) {
  items_.clear();
  std::string literal;
  const auto add = [this, &literal](char conversion, int digits, bool colon) {
    if (!literal.empty()) items_.push_back({'\0', 0, false, literal});
    literal.clear();
    if (conversion != '\0') items_.push_back({conversion, digits, colon, std::string()});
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
    longest += item.conversion == '\0' ? item.literal.size() : 24;
  buffer_.assign(longest, '\0');
  return nullptr;
}

const char* TimeFormat::day_of(std::int64_t number) {
  day_.number = INT64_MIN;
  const timepkg::result<timepkg::text> iso =
      timepkg::format(timepkg::notation::iso8601, instant_of_day(number));
  const timepkg::result<timepkg::text> ordinal =
      timepkg::format(timepkg::notation::time_string, instant_of_day(number));
  if (!iso || !ordinal) return reason_of(iso ? ordinal.error() : iso.error());
  const std::string_view date = iso->view();  // YYYY-MM-DDT00:00:00Z
  day_.year = digits_value(date, 0, 4);
  day_.month = digits_value(date, 5, 2);
  day_.day = digits_value(date, 8, 2);
  day_.yday = digits_value(ordinal->view(), 5, 3);  // YYYY.DDD:...
  day_.wday = static_cast<int>(number - floor_div(number + 4, 7) * 7 + 4) % 7;
  // The ISO week: that of its Thursday, counted from the first Thursday of its year.
  const int iso_wday = day_.wday == 0 ? 7 : day_.wday;
  const std::int64_t thursday = number - iso_wday + 4;
  day_.iso_week = 0;
  const timepkg::result<timepkg::text> thursday_date =
      timepkg::format(timepkg::notation::yyyymmdd, instant_of_day(thursday));
  if (thursday_date) {
    char january[9];
    std::memcpy(january, thursday_date->c_str(), 4);
    std::memcpy(january + 4, "0101", 5);
    const timepkg::result<timepkg::instant> first =
        timepkg::parse(timepkg::notation::yyyymmdd, std::string_view(january, 8));
    if (first) {
      day_.iso_year = digits_value(thursday_date->view(), 0, 4);
      day_.iso_week = static_cast<int>((thursday - day_number(*first)) / 7 + 1);
    }
  }
  day_.number = number;
  return nullptr;
}

const char* TimeFormat::write(const Instant& instant, std::string* text) {
  Buffer buffer{buffer_.data()};
  Buffer* out = &buffer;
  const std::int64_t ticks = instant.time.time_since_epoch().count();
  const timepkg::result<timepkg::local_offset> offset =
      timepkg::offset_at(this_run::g_to_zone, instant.time);
  if (!offset) return reason_of(offset.error());
  const std::int64_t offset_seconds = offset->utc_offset.count();
  const std::int64_t unix_second = floor_div(ticks, kTicksPerSecond);
  const std::int64_t fraction = ticks - unix_second * kTicksPerSecond;
  const std::int64_t second = unix_second + offset_seconds;  // of the local wall clock
  const std::int64_t number = floor_div(second, kSecondsPerDay);
  const auto of_day = static_cast<int>(second - number * kSecondsPerDay);
  if (number != day_.number) {
    if (const char* reason = day_of(number)) return reason;
  }
  for (const Item& item : items_) {
    switch (item.conversion) {
      case '\0':
        out->append(item.literal);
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
        put_number(out, of_day % 60, 2);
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
  text->append(buffer_.data(), static_cast<std::size_t>(buffer.p - buffer_.data()));
  return nullptr;
}

namespace {

// The fields a text gives.
struct Read {
  int year = -1, month = 0, day = 0, yday = 0, hour = 0, minute = 0, second = 0;
  int wday = -1;
  std::int64_t fraction = 0;  // ticks
  bool has_epoch = false;
  long long epoch = 0;
  bool has_offset = false;
  long long offset = 0;  // seconds east of UTC
  std::string_view abbreviation;
};

// Reads `count` digits (or, with `up_to`, 1 to `count`) at `*at`.
bool take_digits(std::string_view text, std::size_t* at, int count, bool up_to, long long* value,
                 int* taken = nullptr) {
  int n = 0;
  *value = 0;
  while (n < count && *at < text.size() && is_digit(text[*at])) {
    *value = *value * 10 + (text[(*at)++] - '0');
    ++n;
  }
  if (taken != nullptr) *taken = n;
  return up_to ? n > 0 : n == count;
}

const char* take_offset(std::string_view text, std::size_t* at, bool colon, Read* r) {
  if (*at < text.size() && (text[*at] == 'Z' || text[*at] == 'z') && !colon) {
    ++*at;
    r->has_offset = true;
    r->offset = 0;
    return nullptr;
  }
  if (*at == text.size() || (text[*at] != '+' && text[*at] != '-')) {
    return "expected an offset +hhmm or -hhmm (%z)";
  }
  const bool west = text[(*at)++] == '-';
  long long hours = 0;
  long long minutes = 0;
  if (!take_digits(text, at, 2, false, &hours)) return "expected the hours of an offset (%z)";
  const bool has_colon = *at < text.size() && text[*at] == ':';
  if (colon && !has_colon) return "expected an offset +hh:mm (%:z)";
  if (has_colon) ++*at;
  if (!take_digits(text, at, 2, false, &minutes)) return "expected the minutes of an offset (%z)";
  if (hours > 23 || minutes > 59) return "an offset's hours must be 00-23, its minutes 00-59";
  r->has_offset = true;
  r->offset = (west ? -1 : 1) * (hours * 3600 + minutes * 60);
  return nullptr;
}

// The instant of the fields read: through the library's readers of ISO 8601 (an offset),
// TPIPE stamps (local time) and time strings (a day of the year).
const char* compose(const Read& r, Instant* out) {
  if (r.has_epoch) {
    *out = {timepkg::instant(timepkg::ticks(r.epoch * kTicksPerSecond + r.fraction)), false};
    return nullptr;
  }
  if (r.year < 0) return "the format gives no year (%Y or %y)";
  if (r.month == 0 && r.yday == 0) return "the format gives no date (%m and %d, %b and %d, or %j)";
  if (r.month != 0 && r.day == 0) return "the format gives no day of the month (%d or %e)";
  char text[48];
  const bool by_day_of_year = r.month == 0;
  const bool utc = r.has_offset || r.abbreviation == "UTC" || r.abbreviation == "GMT";
  const Notation* n = nullptr;
  if (by_day_of_year) {
    (void)std::snprintf(text, sizeof text, "%04d.%03d:%02d:%02d:%02d", r.year, r.yday, r.hour,
                        r.minute, r.second);
    n = find_notation(utc ? "timestring" : "localstring");
  } else if (utc) {
    (void)std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", r.year, r.month, r.day,
                        r.hour, r.minute, r.second);
    n = find_notation("iso8601");
  } else {
    (void)std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", r.year, r.month, r.day,
                        r.hour, r.minute, r.second);
    n = find_notation("tpipe");
  }
  Instant read{};
  if (const char* reason = timeconv::read(*n, text, &read)) return reason;
  std::int64_t ticks = read.time.time_since_epoch().count();
  if (utc) ticks -= r.offset * kTicksPerSecond;
  if (!utc && !r.abbreviation.empty()) {
    // The abbreviation tells which of a repeated local time's instants is meant.
    const auto abbreviation_at = [](std::int64_t at) {
      const auto offset =
          timepkg::offset_at(this_run::g_zone, timepkg::instant(timepkg::ticks(at)));
      return offset ? std::string(offset->abbreviation) : std::string();
    };
    if (abbreviation_at(ticks) != r.abbreviation) {
      timepkg::read_options latest;
      latest.repeated = timepkg::repeated_time::latest;
      const auto later = timepkg::parse(n->id, text, this_run::g_zone, latest);
      if (!later || abbreviation_at(later->time_since_epoch().count()) != r.abbreviation) {
        return "the zone abbreviation (%Z) is not that of the local time";
      }
      ticks = later->time_since_epoch().count();
    }
  }
  if (r.wday >= 0) {
    // The weekday of the date as written, whatever its zone.
    char date[16];
    if (by_day_of_year) {
      (void)std::snprintf(date, sizeof date, "%04d.%03d", r.year, r.yday);
    } else {
      (void)std::snprintf(date, sizeof date, "%04d%02d%02d", r.year, r.month, r.day);
    }
    const auto midnight = timepkg::parse(
        by_day_of_year ? timepkg::notation::time_string : timepkg::notation::yyyymmdd, date);
    if (!midnight) return reason_of(midnight.error());
    const std::int64_t number = day_number(*midnight);
    if (number - floor_div(number + 4, 7) * 7 + 4 != r.wday) {
      return "the weekday (%a, %A, %u or %w) is not that of the date";
    }
  }
  *out = {timepkg::instant(timepkg::ticks(ticks + r.fraction)), false};
  return nullptr;
}

}  // namespace

const char* TimeFormat::read(std::string_view text, Instant* out) const {
  Read r;
  std::size_t at = 0;
  long long value = 0;
  for (const Item& item : items_) {
    const char c = item.conversion;
    switch (c) {
      case '\0':
        if (text.substr(at, item.literal.size()) != item.literal) {
          return "the text does not match the format's literal characters";
        }
        at += item.literal.size();
        break;
      case 'Y':
        if (!take_digits(text, &at, 4, false, &value)) return "expected 4 digits of a year (%Y)";
        r.year = static_cast<int>(value);
        break;
      case 'y':
        if (!take_digits(text, &at, 2, false, &value)) return "expected 2 digits of a year (%y)";
        r.year = static_cast<int>(value < 69 ? 2000 + value : 1900 + value);
        break;
      case 'm':
      case 'd':
      case 'H':
      case 'M':
      case 'S':
      case 'j':
      case 'u':
      case 'w': {
        const int count = c == 'j' ? 3 : (c == 'u' || c == 'w') ? 1 : 2;
        if (!take_digits(text, &at, count, false, &value)) {
          return c == 'j'   ? "expected 3 digits of a day of the year (%j)"
                 : c == 'u' ? "expected a weekday 1-7 (%u)"
                 : c == 'w' ? "expected a weekday 0-6 (%w)"
                            : "expected 2 digits of a month, day, hour, minute or second";
        }
        const int v = static_cast<int>(value);
        if (c == 'm') r.month = v;
        if (c == 'd') r.day = v;
        if (c == 'H') r.hour = v;
        if (c == 'M') r.minute = v;
        if (c == 'S') r.second = v;
        if (c == 'j') r.yday = v;
        if (c == 'u' && (v < 1 || v > 7)) return "a weekday (%u) must be 1-7";
        if (c == 'w' && v > 6) return "a weekday (%w) must be 0-6";
        if (c == 'u' || c == 'w') r.wday = v % 7;
        if ((c == 'm' || c == 'd' || c == 'j') && v == 0) {
          return "a month, day or day of the year must not be 0";
        }
        break;
      }
      case 'e':
        if (at < text.size() && text[at] == ' ') ++at;
        if (!take_digits(text, &at, 2, true, &value)) return "expected a day of the month (%e)";
        r.day = static_cast<int>(value);
        if (r.day == 0) return "a month, day or day of the year must not be 0";
        break;
      case 'a':
      case 'A':
      case 'b':
      case 'B': {
        const bool month = c == 'b' || c == 'B';
        const int found =
            match_name(text, &at, month ? kMonths : kDays, month ? 12 : 7, c == 'a' || c == 'b');
        if (found < 0) return month ? "expected the name of a month" : "expected a weekday's name";
        if (month)
          r.month = found + 1;
        else
          r.wday = found;
        break;
      }
      case 's': {
        const bool negative = at < text.size() && text[at] == '-';
        if (negative) ++at;
        if (!take_digits(text, &at, 12, true, &value) || (at < text.size() && is_digit(text[at]))) {
          return "expected Unix seconds of at most 12 digits (%s)";
        }
        r.has_epoch = true;
        r.epoch = negative ? -value : value;
        break;
      }
      case 'z':
        if (const char* reason = take_offset(text, &at, item.colon, &r)) return reason;
        break;
      case 'Z': {
        const std::size_t start = at;
        while (at < text.size() && ((text[at] | 0x20) >= 'a' && (text[at] | 0x20) <= 'z'))
          ++at;
        if (at == start) return "expected a zone abbreviation (%Z)";
        r.abbreviation = text.substr(start, at - start);
        if (r.abbreviation == "Z") r.abbreviation = "UTC";
        break;
      }
      default: {  // 'N'
        int taken = 0;
        if (!take_digits(text, &at, item.digits == 0 ? 9 : item.digits, item.digits == 0, &value,
                         &taken)) {
          return "expected the decimals of a second (%N)";
        }
        for (int k = taken; k < 7; ++k)
          value *= 10;
        for (int k = 7; k < taken; ++k)
          value /= 10;  // beyond a tick: cut
        r.fraction = value;
        break;
      }
    }
  }
  if (at != text.size()) return "text after the end of the format";
  return compose(r, out);
}

}  // namespace timeconv
