// The reader of format strings (--from '+FORMAT'): the fields a text gives, each checked
// as it is read, composed into an instant by the library's readers.
#include <cstdio>
#include <cstring>
#include <string>

#include "time_format.h"
#include "time_format_detail.h"

namespace timeconv {

using namespace time_format_detail;

namespace {

// Turns one text into an instant by walking the format's items, each a run of literal characters
// followed by at most one conversion. The digits, names and offsets found are gathered in a Read,
// and only once the whole text is used up does compose turn them into a time. There the fields are
// written out again in a notation the library knows and handed to its reader, then corrected for
// the offset, the zone abbreviation and the fraction. Failures travel back as a reason text,
// nullptr meaning success, and the caller's instant is written only on success.
constexpr const char* kLiteralMismatch = "the text does not match the format's literal characters";

// The fields a text gives.
struct Read {
  // A year of -1 means none was given, since 0000 can be read. For month, day and yday 0 has that
  // meaning, which works because read refuses a 0 in the text. A time of day left out is midnight.
  int year = -1, month = 0, day = 0, yday = 0, hour = 0, minute = 0, second = 0;
  int wday = -1;
  std::int64_t fraction = 0;  // ticks
  bool has_epoch = false;
  long long epoch = 0;
  bool has_offset = false;
  long long offset = 0;  // seconds east of UTC
  // A view into the text being read, so it must not outlive that text.
  std::string_view abbreviation;
};

// Reads `count` digits (or, with `up_to`, 1 to `count`) at `*at`.
bool take_digits(std::string_view text, std::size_t* at, int count, bool up_to, long long* value,
                 int* taken = nullptr) {
  // Digits beyond `count` stay unread for the next item. On failure `*at` may already have moved
  // past some digits, so callers must give up rather than try another reading from there.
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
  // Z stands for offset 0 with %z only; %:z insists on the numeric form.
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
  // %z takes both +0530 and +05:30, while %:z requires the colon.
  const bool has_colon = *at < text.size() && text[*at] == ':';
  if (colon && !has_colon) return "expected an offset +hh:mm (%:z)";
  if (has_colon) ++*at;
  if (!take_digits(text, at, 2, false, &minutes)) return "expected the minutes of an offset (%z)";
  if (hours > 23 || minutes > 59) return "an offset's hours must be 00-23, its minutes 00-59";
  r->has_offset = true;
  // The sign covers hours and minutes together: -05:30 gives -(18000 + 1800) = -19800.
  r->offset = (west ? -1 : 1) * (hours * 3600 + minutes * 60);
  return nullptr;
}

// The instant of the fields read: through the library's readers of ISO 8601 (an offset),
// TPIPE stamps (local time) and time strings (a day of the year), as `run` reads them.
const char* compose(const Read& r, const Run& run, Instant* out) {
  // Unix seconds settle the instant alone: date, offset, abbreviation and weekday are not
  // consulted, even if the text gave them.
  if (r.has_epoch) {
    *out = {timepkg::instant(timepkg::ticks(r.epoch * kTicksPerSecond + r.fraction)), false};
    return nullptr;
  }
  if (r.year < 0) return "the format gives no year (%Y or %y)";
  if (r.month == 0 && r.yday == 0) return "the format gives no date (%m and %d, %b and %d, or %j)";
  if (r.month != 0 && r.day == 0) return "the format gives no day of the month (%d or %e)";
  // The text of the fields in the notation that takes them, digits written without printf.
  char text[24];
  // The longest text built below, the ISO one, has 20 characters and fits. No NUL is written, so
  // the length comes from how far p has moved.
  char* p = text;
  const auto put = [&p](int value, int width) {  // a field read: 0 to 10^width - 1
    const auto v = static_cast<unsigned>(value);
    if (width == 2) {  // the most of them
      put_pair(p, v);
    } else if (width == 4) {
      put_pair(p, v / 100);
      put_pair(p + 2, v % 100);
    } else {  // 3
      p[0] = static_cast<char>('0' + v / 100);
      put_pair(p + 1, v % 100);
    }
    p += width;
  };
  const auto put_char = [&p](char c) { *p++ = c; };
  // A month takes precedence: when the text gives both, the day of the year is ignored.
  const bool by_day_of_year = r.month == 0;
  // With an offset, the fields are first read as if they were UTC and shifted afterwards; an
  // abbreviation beside it is then not compared with any zone.
  const bool utc = r.has_offset || r.abbreviation == "UTC" || r.abbreviation == "GMT";
  // Static, so the lookups by name run once, on the first call that gets here, and not for each
  // value.
  static const Notation* const kTimeString = find_notation("timestring");
  static const Notation* const kLocalString = find_notation("localstring");
  static const Notation* const kIso = find_notation("iso8601");
  static const Notation* const kStamp = find_notation("tpipe");
  const Notation* n = nullptr;
  put(r.year, 4);
  if (by_day_of_year) {  // YYYY.DDD:HH:MM:SS
    put_char('.'), put(r.yday, 3), put_char(':'), put(r.hour, 2), put_char(':');
    put(r.minute, 2), put_char(':'), put(r.second, 2);
    n = utc ? kTimeString : kLocalString;
  } else if (utc) {  // YYYY-MM-DDTHH:MM:SSZ
    put_char('-'), put(r.month, 2), put_char('-'), put(r.day, 2), put_char('T');
    put(r.hour, 2), put_char(':'), put(r.minute, 2), put_char(':'), put(r.second, 2);
    put_char('Z');
    n = kIso;
  } else {  // YYYYMMDDHHMMSS
    put(r.month, 2), put(r.day, 2), put(r.hour, 2), put(r.minute, 2), put(r.second, 2);
    n = kStamp;
  }
  const std::string_view written(text, static_cast<std::size_t>(p - text));
  Instant read{};
  // Until here only digit counts and zeros were checked, so a month 13 or an hour 99 is still
  // possible and is left to this reader to judge.
  if (const char* reason = run.read(*n, written, &read)) return reason;
  std::int64_t ticks = read.time.time_since_epoch().count();
  // East is positive, hence the subtraction: 12:00 at +02:00 was read as 12:00 UTC and becomes
  // 10:00 UTC.
  if (utc) ticks -= r.offset * kTicksPerSecond;
  if (!utc && !r.abbreviation.empty()) {
    // The abbreviation tells which of a repeated local time's instants is meant.
    const auto abbreviation_at = [&run](std::int64_t at) {
      const auto offset =
          timepkg::offset_at(run.input_zone(), timepkg::instant(timepkg::ticks(at)));
      // An empty result, when the offset cannot be had, never equals the abbreviation read, so it
      // counts as a mismatch.
      return offset ? std::string(offset->abbreviation) : std::string();
    };
    // When clocks go back in Berlin, 02:30 occurs as CEST and again as CET. If the first reading
    // has the other abbreviation, the text is read again for the later instant, and if that does
    // not match either, the value is refused. The comparison is case-sensitive.
    if (abbreviation_at(ticks) != r.abbreviation) {
      timepkg::read_options latest;
      latest.repeated = timepkg::repeated_time::latest;
      const auto later = timepkg::parse(n->id, written, run.input_zone(), latest);
      if (!later || abbreviation_at(later->time_since_epoch().count()) != r.abbreviation) {
        return "the zone abbreviation (%Z) is not that of the local time";
      }
      ticks = later->time_since_epoch().count();
    }
  }
  // The instant itself will not do here: Tuesday 2005-05-03 01:00 at +02:00 is still Monday in
  // UTC.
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
    if (weekday_of(number) != r.wday) {
      return "the weekday (%a, %A, %u or %w) is not that of the date";
    }
  }
  *out = {timepkg::instant(timepkg::ticks(ticks + r.fraction)), false};
  return nullptr;
}

}  // namespace

const char* TimeFormat::read(std::string_view text, Instant* out) const {
  static constexpr const char* kTwoDigits =
      "expected 2 digits of a month, day, hour, minute or second";
  static constexpr const char* kZero = "a month, day or day of the year must not be 0";
  Read r;
  std::size_t at = 0;
  long long value = 0;
  // `*field` from `count` digits at `at`, or false.
  const auto take_fixed = [&text, &at](int count, int* field) {
    // `at` never passes the end of the text, so this unsigned subtraction cannot wrap; the literal
    // check below relies on the same.
    if (text.size() - at < static_cast<std::size_t>(count)) return false;
    int v = 0;
    for (int k = 0; k < count; ++k) {
      const char c = text[at + static_cast<std::size_t>(k)];
      if (!is_digit(c)) return false;
      v = v * 10 + (c - '0');
    }
    at += static_cast<std::size_t>(count);
    *field = v;
    return true;
  };
  for (const Item& item : items_) {
    const std::size_t size = item.literal.size();
    if (size != 0) {
      if (text.size() - at < size) return kLiteralMismatch;
      const char* const literal = item.literal.data();
      for (std::size_t k = 0; k < size; ++k) {
        if (text[at + k] != literal[k]) return kLiteralMismatch;
      }
      at += size;
    }
    // Where two conversions set the same field, the later one wins. A NUL marks an item that is
    // literal text only.
    const char c = item.conversion;
    switch (c) {
      case '\0':
        break;
      case 'Y':
        if (!take_fixed(4, &r.year)) return "expected 4 digits of a year (%Y)";
        break;
      case 'y':
        if (!take_fixed(2, &r.year)) return "expected 2 digits of a year (%y)";
        // Two digits cover 1969 to 2068: 68 gives 2068, 69 gives 1969.
        r.year += r.year < 69 ? 2000 : 1900;
        break;
      case 'm':
        if (!take_fixed(2, &r.month)) return kTwoDigits;
        if (r.month == 0) return kZero;
        break;
      case 'd':
        if (!take_fixed(2, &r.day)) return kTwoDigits;
        if (r.day == 0) return kZero;
        break;
      case 'H':
        if (!take_fixed(2, &r.hour)) return kTwoDigits;
        break;
      case 'M':
        if (!take_fixed(2, &r.minute)) return kTwoDigits;
        break;
      case 'S':
        if (!take_fixed(2, &r.second)) return kTwoDigits;
        break;
      case 'j':
        if (!take_fixed(3, &r.yday)) return "expected 3 digits of a day of the year (%j)";
        if (r.yday == 0) return kZero;
        break;
      case 'u':
      case 'w': {
        int v = 0;
        if (!take_fixed(1, &v)) {
          return c == 'u' ? "expected a weekday 1-7 (%u)" : "expected a weekday 0-6 (%w)";
        }
        if (c == 'u' && (v < 1 || v > 7)) return "a weekday (%u) must be 1-7";
        if (c == 'w' && v > 6) return "a weekday (%w) must be 0-6";
        // %u counts to 7 where %w starts at 0; the remainder turns 7 into 0, so both share one
        // numbering.
        r.wday = v % 7;
        break;
      }
      case 'e':
        // One padding blank is optional, so " 3", "3" and "13" are all read.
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
        // The index found counts from 0, so a month needs 1 added. A weekday's index is kept as it
        // is, which requires kDays to start with the day %w calls 0.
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
        // A 13th digit is refused here, as it would otherwise be left for the next item to take or
        // to misreport.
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
        // Setting bit 0x20 folds capitals onto small letters, and no other character lands in a to
        // z. Numeric abbreviations such as +03 therefore do not match.
        while (at < text.size() && ((text[at] | 0x20) >= 'a' && (text[at] | 0x20) <= 'z'))
          ++at;
        if (at == start) return "expected a zone abbreviation (%Z)";
        r.abbreviation = text.substr(start, at - start);
        // Renamed so that compose takes it for UTC and does not look for it in the input zone.
        if (r.abbreviation == "Z") r.abbreviation = "UTC";
        break;
      }
      default: {  // 'N'
        int taken = 0;
        // Without a width in the format, 1 to 9 digits are taken; with one, exactly that many.
        if (!take_digits(text, &at, item.digits == 0 ? 9 : item.digits, item.digits == 0, &value,
                         &taken)) {
          return "expected the decimals of a second (%N)";
        }
        // Scaled to seven decimals by the digits taken, not by the value, so leading zeros count:
        // "025" is 25 x 10^4 = 250000 ticks, and "123456789" is cut to 1234567.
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
  return compose(r, run_, out);
}

}  // namespace timeconv
