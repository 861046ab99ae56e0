/*
 * Turns a date-style format string into a list of items and writes instants through it. Compiling
 * for writing also prepares an image, the text with blanks where the digits go, plus the offsets
 * at which each value is put. A write finds the zone's offset, splits the local second into day
 * and second of day, and fills the image, or goes item by item when a conversion has no fixed
 * width. Days, offsets and finished day images are kept between calls, so writing changes the
 * object and one instance must not be used by two threads at once. A format must be compiled for
 * writing before the first write; failures come back as a reason, success as null.
 */
#include "time_format.h"

#include "time_format_detail.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>

namespace timeconv {

using namespace time_format_detail;

namespace {

// The text written, in a buffer large enough for the longest text of the format.
struct Buffer {
  // The next byte to write. Nothing here checks for the end: the room comes from the bound that
  // compile computes, so a conversion that can write more than 24 bytes would need that bound
  // raised.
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
    put_pair(out->p, static_cast<unsigned>(value));
    // put_pair has written a leading zero; the pad replaces it, so 7 padded with a blank becomes "
    // 7".
    if (value < 10) out->p[0] = pad;
    out->p += 2;
    return;
  }
  if (width == 4 && value >= 1000 && value < 10000) {  // and years
    const auto v = static_cast<unsigned>(value);
    put_pair(out->p, v / 100);
    put_pair(out->p + 2, v % 100);
    out->p += 4;
    return;
  }
  char digits[24];
  char* const end = digits + sizeof digits;
  char* first = end;
  // Negating in unsigned arithmetic gives the right magnitude even for the lowest long long, whose
  // negation does not fit its own type.
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  // Digits are made from the right, two at a time: 12345 yields "45", then "23", and the 1 left
  // over is added below.
  for (; magnitude >= 100; magnitude /= 100) {
    first -= 2;
    put_pair(first, static_cast<unsigned>(magnitude % 100));
  }
  if (magnitude >= 10) {
    first -= 2;
    put_pair(first, static_cast<unsigned>(magnitude));
  } else {
    *--first = static_cast<char>('0' + magnitude);
  }
  const auto size = static_cast<int>(end - first);
  // The sign goes before the padding and does not count towards the width: -5 at width 3 is
  // "-005".
  if (value < 0) out->push_back('-');
  if (size < width) out->append(static_cast<std::size_t>(width - size), pad);
  out->append(first, static_cast<std::size_t>(size));
}

// The sign is taken from the whole offset and seconds short of a minute are dropped: -12600 gives
// "-0330", or "-03:30" with the colon, and 3208 gives "+0053".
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
  // The local date is read as UTC so that its day number comes out without the zone's leap
  // seconds. During an inserted second, 59 goes into the sum instead of 60, because 60 after 23:59
  // would carry into the next day; `*leap` lets the writers print 60.
  const timepkg::result<timepkg::instant> day = timepkg::from_civil(midnight, timepkg::zone::utc());
  if (!day) return reason_of(day.error());
  *leap = civil->second == 60;
  *second = day_number(*day) * kSecondsPerDay + std::int64_t{civil->hour} * 3600 +
            std::int64_t{civil->minute} * 60 + (*leap ? 59 : civil->second);
  return nullptr;
}

// The first `digits` (1-9) decimals of a second of `fraction` ticks, cut.
std::int64_t decimals_of(std::int64_t fraction, int digits) {
  // A tick is 100 nanoseconds. 1234567 ticks are 123456700 ns, and with 3 digits six divisions
  // leave 123. Cutting rather than rounding means .9999999 cannot become a full second.
  std::int64_t nanoseconds = fraction * 100;
  for (int k = digits; k < 9; ++k)
    nanoseconds /= 10;
  return nanoseconds;
}

constexpr const char* kNoIsoWeek = "its ISO 8601 week lies outside the years 0000-9999";

// Offsets whose hours have two digits, so that %z has a fixed width.
constexpr std::int64_t kTwoDigitHours = std::int64_t{100} * 3600;

// The width of a conversion of fixed width, or 0.
std::size_t fixed_width(char conversion, int digits, bool colon) {
  if (conversion == 'z') return colon ? 6 : 5;
  if (conversion == 'N') return digits == 0 ? 9 : static_cast<std::size_t>(digits);
  // Those of 1 to 4 characters; %Y and %G: a year of 0000-9999, as every day written has.
  constexpr std::string_view kOfWidth[] = {"uw", "ymdeHMSV", "jab", "YG"};
  // The place in the table plus one is the width. %A, %B, %s and %Z are in no entry and yield 0,
  // which rules the image out.
  for (std::size_t k = 0; k < std::size(kOfWidth); ++k) {
    if (kOfWidth[k].find(conversion) != std::string_view::npos) return k + 1;
  }
  return 0;
}

}  // namespace

// Starts by dropping what an earlier format left, so one object can be compiled again. When a
// reason is returned the items are incomplete and must not be used. Compiling for reading leaves
// the caches empty and builds no image, so write cannot follow it.
const char* TimeFormat::compile(std::string_view format, bool for_reading) {
  items_.clear();
  writes_iso_week_ = false;
  for (Year& kept : years_)
    kept = {LLONG_MIN, INT64_MIN};
  day_ = Day();
  spans_.clear();
  sorted_spans_.clear();
  // UINT32_MAX is an index that no span reaches, marking a stretch whose offset has not been
  // looked up.
  stretch_spans_.assign(for_reading ? 0 : kStretchesKept, UINT32_MAX);
  last_span_ = 0;
  days_.assign(for_reading ? 0 : kDaysKept, Day());
  std::string literal;
  // An item is a conversion together with the literal text before it. Text after the last
  // conversion becomes an item with conversion '\0', and an empty tail adds none.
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
    // The digit counts only with an N behind it. "%3N" becomes N with 3 digits, while "%3d" leaves
    // '3' as the conversion and is refused below; %:z works the same way.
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
        // The first add takes whatever literal was pending, and the separators then serve as
        // literals of the next items. "[%F]" yields "[" with Y, "-" with m, "-" with d, and "]" as
        // the tail.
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
        // Tells day_of to work out the ISO week, which is skipped for formats that do not show it.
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
  // %s and %N are the same in any zone, so a format made of them alone needs neither an offset nor
  // a calendar day.
  shows_local_time_ = std::any_of(items_.begin(), items_.end(), [](const Item& item) {
    return item.conversion != '\0' && item.conversion != 's' && item.conversion != 'N';
  });
  constexpr std::size_t kLongest = 65536;  // well within the output's buffer
  if (longest > kLongest) return "a format's text may be at most 65536 bytes long";
  // At least kImageMove bytes, because the quick path of write copies that many however short the
  // text is.
  buffer_.assign(std::max(longest, kImageMove), '\0');
  if (!for_reading) compile_image();
  return nullptr;
}

// Lays out the text once. "%H:%M" gives the image "  :  " of size 5, with the hour at offset 0 and
// the minute at 3. put_date and put_time later fill values in at those offsets.
void TimeFormat::compile_image() {
  date_pairs_.clear();
  time_pairs_.clear();
  date_pieces_.clear();
  time_pieces_.clear();
  image_.clear();
  // The kept day images were made from the previous format's layout and must go with it.
  day_images_.reset();
  image_days_.clear();
  fixed_width_ = true;
  writes_offset_ = false;
  writes_day_of_year_ = false;
  for (const Item& item : items_) {
    image_.insert(image_.end(), item.literal.begin(), item.literal.end());
    const char c = item.conversion;
    if (c == '\0') continue;
    const std::size_t width = fixed_width(c, item.digits, item.colon);
    // Offsets after a conversion of unknown width mean nothing, so write then ignores the image
    // and its lists and goes through items_.
    if (width == 0) fixed_width_ = false;
    const auto at = static_cast<std::uint32_t>(image_.size());
    image_.insert(image_.end(), width, ' ');
    // Splits the pairs by the order of Value: those below kHour belong to the date, the rest to
    // the time. put_date sizes its array by kHour, so a new date value has to stand before it.
    const auto pair = [this](Value value, std::uint32_t offset) {
      (value < kHour ? date_pairs_ : time_pairs_).push_back({value, offset});
    };
    // The conversions of one pair of digits.
    static constexpr std::pair<char, Value> kOnePair[] = {
        {'y', kYearOfCentury}, {'m', kMonth},  {'d', kDay},     {'H', kHour},
        {'M', kMinute},        {'S', kSecond}, {'V', kIsoWeek},
    };
    const auto* const one = std::find_if(std::begin(kOnePair), std::end(kOnePair),
                                         [c](const auto& entry) { return entry.first == c; });
    if (one != std::end(kOnePair)) {
      pair(one->second, at);
      continue;
    }
    switch (c) {
      case 'Y':
        pair(kCentury, at), pair(kYearOfCentury, at + 2);
        break;
      case 'G':
        pair(kIsoCentury, at), pair(kIsoYearOfCentury, at + 2);
        break;
      case 'e':  // the day's digits, then a blank for a tens digit 0
        pair(kDay, at);
        date_pieces_.push_back({c, 0, at});
        break;
      case 'j':  // a hundreds digit, and two
        writes_day_of_year_ = true;
        pair(kDayOfYearLow, at + 1);
        date_pieces_.push_back({c, 0, at});
        break;
      case 'z':  // a sign, two pairs
        writes_offset_ = true;
        // The colon never changes, so it goes into the image. In "+05:30" the sign is at 0, the
        // hours at 1, the colon at 3 and the minutes at 4.
        if (item.colon) image_[at + 3] = ':';
        pair(kOffsetHours, at + 1), pair(kOffsetMinutes, at + (item.colon ? 4 : 3));
        time_pieces_.push_back({c, 0, at});
        break;
      case 'N':
        time_pieces_.push_back({c, static_cast<std::uint8_t>(item.digits), at});
        break;
      default:
        date_pieces_.push_back({c, 0, at});
    }
  }
  // The true length is noted before the image is padded. The padding lets copies of kImageMove
  // bytes stay inside the vector.
  image_size_ = image_.size();
  if (image_.size() < kImageMove) image_.resize(kImageMove, ' ');
  // Images by day pay off only where a day is shown or needed, and only if the text fits the
  // fixed-size copy. The new bytes are uninitialised; INT64_MIN in image_days_ marks a place as
  // not filled.
  if (fixed_width_ && shows_local_time_ && image_size_ <= kImageMove) {
    day_images_.reset(new char[kDaysKept * kImageMove]);
    image_days_.assign(kDaysKept, INT64_MIN);
  }
}

// The fields of the date of day_ at their offsets from `at`.
void TimeFormat::put_date(char* at) const {
  // Works from day_, so load_day must have succeeded for the day. Pairs go in before pieces
  // because %e overwrites the tens digit of a pair already written: day 7 is first "07", then "
  // 7".
  unsigned values[kHour] = {};
  const auto year = static_cast<unsigned>(day_.year);  // 0-9999
  values[kCentury] = year / 100;
  values[kYearOfCentury] = year - values[kCentury] * 100;
  values[kMonth] = static_cast<unsigned char>(day_.month);
  values[kDay] = static_cast<unsigned char>(day_.day);
  if (writes_day_of_year_) values[kDayOfYearLow] = static_cast<unsigned>(day_.yday % 100);
  // day_of fills these in only for such formats. Callers turn back a week of 0 before coming here.
  if (writes_iso_week_) {
    values[kIsoWeek] = static_cast<unsigned char>(day_.iso_week);
    values[kIsoCentury] = static_cast<unsigned>(day_.iso_year / 100);
    values[kIsoYearOfCentury] = static_cast<unsigned>(day_.iso_year % 100);
  }
  for (const Pair& pair : date_pairs_)
    put_pair(at + pair.at, values[pair.value]);
  for (const Piece& piece : date_pieces_) {
    char* const p = at + piece.at;
    switch (piece.conversion) {
      case 'e':
        if (day_.day < 10) p[0] = ' ';
        break;
      case 'j':
        // Day 245 has its 45 written as a pair, and this adds the 2 before it.
        p[0] = static_cast<char>('0' + day_.yday / 100);
        break;
      case 'a':
        std::memcpy(p, kDays[day_.wday], 3);
        break;
      case 'b':
        std::memcpy(p, kMonths[day_.month - 1], 3);
        break;
      case 'u':
        p[0] = static_cast<char>('0' + (day_.wday == 0 ? 7 : day_.wday));
        break;
      default:  // 'w'
        p[0] = static_cast<char>('0' + day_.wday);
    }
  }
}

// The fields of the time at their offsets from `at`: `of_day` seconds into the local day
// (second 60 with `leap`), `fraction` ticks into the second, at the offset `offset_seconds`.
void TimeFormat::put_time(char* at, int of_day, bool leap, std::int64_t offset_seconds,
                          std::int64_t fraction) const {
  unsigned values[kValues] = {};
  // Second 45296 is minute 754 of the day, hence hour 12, minute 34 and second 56.
  const auto seconds = static_cast<unsigned>(of_day);  // 0-86399
  const unsigned minutes = seconds / 60;
  values[kHour] = minutes / 60;
  values[kMinute] = minutes - values[kHour] * 60;
  values[kSecond] = leap ? 60 : seconds - minutes * 60;
  if (writes_offset_) {
    const auto offset =
        static_cast<unsigned>(offset_seconds < 0 ? -offset_seconds : offset_seconds);
    values[kOffsetHours] = offset / 3600;
    values[kOffsetMinutes] = offset / 60 % 60;
  }
  for (const Pair& pair : time_pairs_)
    put_pair(at + pair.at, values[pair.value]);
  for (const Piece& piece : time_pieces_) {
    char* const p = at + piece.at;
    if (piece.conversion == 'z') {
      p[0] = offset_seconds < 0 ? '-' : '+';
      continue;
    }
    const int digits = piece.digits == 0 ? 9 : piece.digits;  // %N
    auto decimals = static_cast<std::uint64_t>(decimals_of(fraction, digits));
    // Filled from the right for the full count, so leading zeros appear without padding: 5 with 3
    // digits gives "005".
    for (int k = digits - 1; k >= 0; --k, decimals /= 10)
      p[k] = static_cast<char>('0' + decimals % 10);
  }
}

// The day number of 1 January of `year`, from the library's calendar, kept for the years
// asked for (one in each of kYears places). INT64_MIN for a year outside 0000-9999.
std::int64_t TimeFormat::january_first(long long year) {
  // The cast keeps the index in range for year -1, which day_of can ask for. Years that share a
  // place replace one another. A year without a number is kept as well, so it is not asked for
  // again.
  Year& kept = years_[static_cast<unsigned long long>(year) % kYears];
  if (kept.year == year) return kept.number;
  std::int64_t number = INT64_MIN;
  if (year >= 0 && year <= 9999) {
    timepkg::civil_time january;
    january.year = year;
    const timepkg::result<timepkg::instant> first =
        timepkg::from_civil(january, timepkg::zone::utc());
    if (first) number = day_number(*first);
  }
  kept = {year, number};
  return number;
}

const char* TimeFormat::day_of(std::int64_t number) {
  // day_ counts as unloaded while it is being filled; its number is set last, so a failure on the
  // way cannot leave a half-filled day that load_day would accept.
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
  // Counted from 1, so 1 January is day 1.
  day_.yday = static_cast<std::int16_t>(number - january + 1);
  day_.wday = static_cast<std::int8_t>(weekday_of(number));
  day_.iso_week = 0;
  if (writes_iso_week_) {
    // The ISO week: that of its Thursday, counted from the first Thursday of its year.
    const int iso_wday = day_.wday == 0 ? 7 : day_.wday;
    // A week belongs to the year its Thursday falls in. For Friday 2021-01-01 the Thursday is
    // 2020-12-31, so the year steps back and 365 / 7 + 1 gives week 53 of 2020. For Monday
    // 2024-12-30 it is 2025-01-02, and 1 / 7 + 1 gives week 1 of 2025.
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
    // A Thursday before year 0 has no first day to count from. The week then stays 0, which write
    // reports as kNoIsoWeek.
    if (first != INT64_MIN) {
      day_.iso_year = static_cast<std::int32_t>(year);
      day_.iso_week = static_cast<std::int8_t>((thursday - first) / 7 + 1);
    }
  }
  day_.number = number;
  return nullptr;
}

// Looks in day_, then in the kept days, and asks day_of last. `kept_at` must be the place write
// derives from the same number. A day that fails is not stored.
const char* TimeFormat::load_day(std::int64_t number, std::size_t kept_at) {
  if (number == day_.number) return nullptr;
  Day& kept = days_[kept_at];
  if (kept.number == number) {
    day_ = kept;
    return nullptr;
  }
  if (const char* reason = day_of(number)) return reason;
  kept = day_;
  return nullptr;
}

// Tries the span used last, then the one noted for this stretch of time, then a search of the
// known spans, and asks the library last. The pointer returned holds until the next call, which
// may move spans_ or overwrite asked_.
const timepkg::local_offset* TimeFormat::offset_at(timepkg::instant t, const char** reason) {
  const std::int64_t at = t.time_since_epoch().count();
  if (holds(last_span_, at)) return &spans_[last_span_].offset;
  std::uint32_t& stretch =
      stretch_spans_[static_cast<std::uint64_t>(at >> kStretchBits) % kStretchesKept];
  if (holds(stretch, at)) {
    last_span_ = stretch;
    return &spans_[stretch].offset;
  }
  // sorted_spans_ holds indexes into spans_, ordered by where the spans begin. The span before the
  // first one that begins later is the only one that can contain `at`.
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
  // For a zone without a name the offset is not kept as a span; the library is asked again for
  // each instant.
  if (zone.name().empty()) {
    asked_ = *offset;
    return &asked_;
  }
  const std::optional<timepkg::zone_change> before = zone.prev_change(t);
  const std::optional<timepkg::zone_change> next = zone.next_change(t);
  // The offset holds between the neighbouring changes of the zone; where there is none, the span
  // is open to that end of the range.
  spans_.push_back({before ? before->at.time_since_epoch().count() : INT64_MIN,
                    next ? next->at.time_since_epoch().count() : INT64_MAX, *offset});
  last_span_ = stretch = static_cast<std::uint32_t>(spans_.size() - 1);
  // `after` is still valid because sorted_spans_ has not changed since the search, and inserting
  // there keeps the order. Indexes stay good when spans_ grows, where pointers would not.
  sorted_spans_.insert(after, stretch);
  return &spans_.back().offset;
}

bool TimeFormat::counts_leap_seconds() {
  // A negative value means not yet determined. The answer depends on the zone, not the format, so
  // it is worked out once and compile leaves it alone.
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
      // A year the zone cannot answer for proves nothing and is passed over.
      if (!civil || !offset) continue;
      // At an offset of 3600 the arithmetic gives second 3600 of the day, so a wall clock showing
      // 01:00:00 agrees and anything else marks the zone as counting.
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
  // `text` is appended to only after success, so a failed write leaves it as it was.
  if (reason == nullptr) text->append(buffer_.data(), size);
  return reason;
}

// `at` needs room for the longest text of the format and for no fewer than kImageMove bytes.
// `*size` is set on success only; after a failure the bytes at `at` may be partly written.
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
  // Rounding down keeps the fraction from going negative: one tick before 1970 is second -1 with
  // kTicksPerSecond - 1 ticks, not second 0 with -1.
  const std::int64_t unix_second = floor_div(ticks, kTicksPerSecond);
  const std::int64_t fraction = ticks - unix_second * kTicksPerSecond;
  std::int64_t second = unix_second + offset_seconds;  // of the local wall clock
  bool leap = false;
  // Adding the offset is wrong for a zone that counts leap seconds, so there the second is taken
  // from the library's civil time instead.
  if (shows_local_time_ && counts_leap_seconds()) {
    const char* reason = leap_zone_second(instant.time, run_.output_zone(), &second, &leap);
    if (reason != nullptr) return reason;
  }
  const std::int64_t number = floor_div(second, kSecondsPerDay);
  // Between 0 and 86399, before 1970 too: second -1 is day -1, second 86399.
  const auto of_day = static_cast<int>(second - number * kSecondsPerDay);
  const std::size_t kept_at = static_cast<std::uint64_t>(number) % kDaysKept;
  // An offset of 100 hours or more needs a third digit that the image has no room for, so such an
  // instant goes item by item.
  const bool fixed_width =
      fixed_width_ &&
      !(writes_offset_ && (offset_seconds <= -kTwoDigitHours || offset_seconds >= kTwoDigitHours));
  if (fixed_width && day_images_) {
    char* const image = day_images_.get() + kept_at * kImageMove;
    // Instants of a day already laid out skip the date altogether and need just the copy and
    // put_time. The place is marked with its new day last, after both checks, so a refused day
    // leaves the older image usable.
    if (image_days_[kept_at] != number) {
      if (const char* reason = load_day(number, kept_at)) return reason;
      if (writes_iso_week_ && day_.iso_week == 0) return kNoIsoWeek;
      std::memcpy(image, image_.data(), kImageMove);
      put_date(image);
      image_days_[kept_at] = number;
    }
    std::memcpy(at, image, kImageMove);
    put_time(at, of_day, leap, offset_seconds, fraction);
    *size = image_size_;
    return nullptr;
  }
  if (shows_local_time_) {
    if (const char* reason = load_day(number, kept_at)) return reason;
  }
  // Reached with a fixed width but no day images: the text is longer than kImageMove, or shows
  // nothing but decimals.
  if (fixed_width) {
    if (writes_iso_week_ && day_.iso_week == 0) return kNoIsoWeek;
    std::memcpy(at, image_.data(), image_size_);
    put_date(at);
    put_time(at, of_day, leap, offset_seconds, fraction);
    *size = image_size_;
    return nullptr;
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
        // The Unix second, not the local one, so the zone has no effect; width 1 means no padding.
        put_number(out, unix_second, 1);
        break;
      case 'z':
        put_offset(out, offset_seconds, item.colon);
        break;
      case 'Z':
        // An offset without an abbreviation, as the default one may be, is written as UTC.
        out->append(offset->abbreviation[0] != '\0' ? offset->abbreviation : "UTC");
        break;
      case 'u':
        out->push_back(static_cast<char>('0' + (day_.wday == 0 ? 7 : day_.wday)));
        break;
      case 'w':
        out->push_back(static_cast<char>('0' + day_.wday));
        break;
      case 'V':
      case 'G':
        // By now the items before this one have been written to `at`; the caller must go by the
        // reason and discard them.
        if (day_.iso_week == 0) return kNoIsoWeek;
        if (item.conversion == 'V')
          put_number(out, day_.iso_week, 2);
        else
          put_number(out, day_.iso_year, 4);
        break;
      default: {  // 'N'
        const int digits = item.digits == 0 ? 9 : item.digits;
        // The width restores the leading zeros that the number has lost: 5 with 3 digits is "005".
        put_number(out, decimals_of(fraction, digits), digits);
      }
    }
  }
  *size = static_cast<std::size_t>(buffer.p - at);
  return nullptr;
}

}  // namespace timeconv
