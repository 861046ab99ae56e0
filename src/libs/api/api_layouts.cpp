// The strict readers and the writers of the calendar layouts. Every reader checks the form
// first (each character a digit or its separator, the whole text used), then each field's
// range, in the order of the text; only then is the wall time computed.
#include "api/api_layouts.h"

#include <cstddef>
#include <cstring>

#include "legacy/calendar.h"
#include "legacy/stamps.h"
#include "legacy/time_string.h"

namespace timepkg::api::layouts {
namespace {

using digits::write_digits;

// ---- shared checks -----------------------------------------------------------------------

constexpr std::int64_t kGregorianStartTicks = kGregorianStartDays * kTicksPerDay;

// The span checks every reader of a layout the legacy writers share applies to its wall time.
inline const error* check_read_span(std::int64_t count, const Leniency& leniency,
                                    const error& legacy_error) {
  if (leniency.legacy_span && (count < kLegacyFirstTicks || count > kLegacyLastTicks)) {
    return &legacy_error;
  }
  if (count < kGregorianStartTicks) return &kBeforeGregorian;
  return nullptr;
}

constexpr Leniency kStrict{};

const error& year_error(long long first_year, bool local) {
  if (first_year == 0) return local ? kOutsideLocalYears : kOutsideYears;
  return local ? kOutsideLocalFourDigitYears : kOutsideFourDigitYears;
}

// Appends `width` digits of `value` at `*p`.
void put_digits(char** p, int width, long long value) {
  write_digits(*p, width, static_cast<unsigned>(value));
  *p += width;
}
void put_char(char** p, char c) { *(*p)++ = c; }

// Ends `out` at `end`, which points into its characters.
void finish(text* out, const char* end) {
  text_access::set_size(*out, static_cast<std::size_t>(end - text_access::data(*out)));
}

// ---- time strings -------------------------------------------------------------------------

constexpr std::size_t kTimeStringLength = constants::kTimeStringLength;
constexpr char kTimeStringPattern[] = "dddd.ddd:dd:dd:dd.ddd";
static_assert(sizeof kTimeStringPattern == kTimeStringLength + 1, "the pattern is the layout");

constexpr error kLongerThanTimeString =
    malformed("longer than a time string YYYY.DDD:HH:MM:SS.sss");
constexpr error kNotTimeString = malformed("expected a time string YYYY.DDD:HH:MM:SS.sss");
constexpr error kCutInsideField =
    malformed("a shortened time string ends after a whole field (2005.123, 2005.123:14, ...)");
constexpr error kMillisDigits = malformed("the milliseconds have 3 digits (.250, not .25)");
// The ranges of the legacy reader, whose fields carry.
constexpr error kBadCarriedDay = out_of_range("day of the year must be 001-366");
constexpr error kBadCarriedHour = out_of_range("hour must be 00-24");
constexpr error kBadCarriedSeconds = out_of_range("seconds must be 00.000-60.000");

// The lengths after which a time string may end: after each field; with leniency after
// each decimal too, as the legacy reader takes it.
constexpr bool ends_after_field(std::size_t length, const Leniency& leniency) {
  switch (length) {
    case 4:
    case 8:
    case 11:
    case 14:
    case 17:
    case 21:
      return true;
    case 19:
    case 20:
      return leniency.carries || leniency.legacy_span;
    default:
      return false;
  }
}

const error* check_carried_fields(int day, int hour, int minute, int second, int millis) {
  if (day < 1 || day > 366) return &kBadCarriedDay;
  if (hour > 24) return &kBadCarriedHour;
  if (minute > 59) return &kBadMinute;
  if (second > 60 || (second == 60 && millis > 0)) return &kBadCarriedSeconds;
  return nullptr;
}

// ---- text forms of the other layouts ------------------------------------------------------

constexpr error kNotCompact = malformed("expected 13 digits YYYYDDDHHMMSS");
constexpr error kNotColon = malformed("expected YYYY:DDD:HH:MM:SS");
constexpr error kNotCompactDate = malformed("expected 8 digits YYYYMMDD");
constexpr error kNotSlashDate = malformed("expected YYYY/MM/DD");
constexpr error kNotDashDate = malformed("expected YYYY-MM-DD");
constexpr error kNotStamp = malformed("expected 14 digits YYYYMMDDHHMMSS");
constexpr error kStampYear = out_of_range("year must be 1000-9999");
constexpr error kNotDatabase = malformed("expected MM/DD/YYYY HH:MM:SS");
constexpr error kNotVmsAbsolute =
    malformed("expected a VMS absolute time YYYY.DDD:HH:MM:SS or HH:MM:SS");
constexpr error kNotVector =
    malformed("expected a time vector of 7 numbers: year,month,day,hour,minute,second,0");
constexpr error kVectorYear = out_of_range("year must be 1000-9999");
constexpr error kVectorNegative = out_of_range("hour, minute and second must not be negative");
constexpr error kVectorFraction = out_of_range("the fraction element of a time vector is always 0");
constexpr error kNotIsoDate = malformed("expected an ISO 8601 date YYYY-MM-DD");
constexpr error kNotIsoSeparator =
    malformed("expected T, t or a blank between the ISO 8601 date and time");
constexpr error kNotIsoTime = malformed("expected the time HH:MM:SS or HH:MM after the date");
constexpr error kIsoDecimals = malformed("expected 1 to 9 decimals after the point or comma");
constexpr error kNotIsoZone =
    malformed("expected Z, z or an offset +HH:MM, +HHMM or +HH after the time");
constexpr error kNotIsoOffset = malformed("expected an offset +HH:MM, +HHMM, +HH or +HH:MM:SS");
constexpr error kAfterIsoZone = malformed("unexpected text after the zone");
constexpr error kBadOffset = out_of_range("offset must be 00:00 to 23:59:59 either side of UTC");

// The range check of a time of day, second 60 let through as a possible leap second.
const error* check_clock_or_leap(int hour, int minute, int second, Wall* out) {
  if (second == 60 && hour <= 23 && minute <= 59) {
    out->leap_second = true;
    return nullptr;
  }
  return check_clock(hour, minute, second);
}

// Reads "YYYY?DDD?HH?MM?SS" by position (the form already checked) into a wall time.
const error* read_ordinal_clock(const char* p, const Leniency& leniency, Wall* out) {
  const int year = digits_at(p, 4);
  const int day = digits_at(p + 5, 3);
  const int hour = digits_at(p + 9, 2), minute = digits_at(p + 12, 2),
            second = digits_at(p + 15, 2);
  if (const error* e = check_day_of_year(year, day)) return e;
  if (const error* e = check_clock_or_leap(hour, minute, second, out)) return e;
  const std::int64_t count = ticks_of_ordinal(year, day, hour, minute, second);
  if (const error* e = check_read_span(count, leniency, kOutsideLegacySpan)) return e;
  out->ticks = count;
  return nullptr;
}

// The wall time of a date and time of day (the form already checked, the fields read).
const error* wall_of_civil(int year, int month, int day, int hour, int minute, int second,
                           Wall* out) {
  if (const error* e = check_date(year, month, day)) return e;
  if (const error* e = check_clock_or_leap(hour, minute, second, out)) return e;
  const std::int64_t count =
      ticks_of_ordinal(year, civil::day_of_year_of(year, month, day), hour, minute, second);
  if (const error* e = check_read_span(count, kStrict, kOutsideLegacySpan)) return e;
  out->ticks = count;
  return nullptr;
}

// Writes "YYYY?DDD?HH?MM?SS" with the two separators after the year and the day.
__attribute__((always_inline)) inline char* put_ordinal_clock(const Fields& f, char after_year,
                                                              char after_day, char* p) {
  put_digits(&p, 4, f.year);
  put_char(&p, after_year);
  put_digits(&p, 3, f.day_of_year);
  put_char(&p, after_day);
  put_digits(&p, 2, f.hour);
  put_char(&p, ':');
  put_digits(&p, 2, f.minute);
  put_char(&p, ':');
  put_digits(&p, 2, f.second);
  return p;
}

// Writes "YYYY?MM?DD" (no separator for '\0').
__attribute__((always_inline)) inline char* put_date(const Fields& f, char separator, char* p) {
  put_digits(&p, 4, f.year);
  if (separator != '\0') put_char(&p, separator);
  put_digits(&p, 2, f.month);
  if (separator != '\0') put_char(&p, separator);
  put_digits(&p, 2, f.day);
  return p;
}

// Appends the decimal digits of `value` (any sign) at `*p`.
void put_number(char** p, long long value) {
  char reversed[24];
  int count = 0;
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  do {
    reversed[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) put_char(p, '-');
  while (count > 0)
    put_char(p, reversed[--count]);
}

}  // namespace

const error* unless_carried(const Wall& wall, bool carries) {
  if (!carries) return &kBadSecond;
  return wall.ticks % kTicksPerSecond == 0 ? nullptr : &kBadCarriedSeconds;
}

// ---- time strings ----------------------------------------------------------------------

namespace {

// The wall time of a time string's fields.
__attribute__((always_inline)) inline const error* wall_of_time_string(const time_string::Digits& d,
                                                                       const Leniency& leniency,
                                                                       Wall* out) {
  const bool strict = !leniency.carries;
  // One test for the common case of every field in its strict range, which the ranges of
  // the carried fields include.
  const bool in_range = (d.hour <= 23) & (d.minute <= 59) & (d.second <= 59) &
                        (d.day_of_year >= 1) & (d.day_of_year <= 365);
  if (!in_range) {
    // Second 60 of a day's minute may be a leap second, with carries as well; where it is
    // none, the caller refuses it or carries it (thousandths 000).
    const bool maybe_leap = d.second == 60 && d.hour <= 23 && d.minute <= 59;
    const error* range = strict ? check_day_of_year(d.year, d.day_of_year)
                                : check_carried_fields(d.day_of_year, d.hour, d.minute, d.second,
                                                       maybe_leap ? 0 : d.millis);
    if (range == nullptr && strict) range = check_clock_or_leap(d.hour, d.minute, d.second, out);
    if (range != nullptr) return range;
    if (maybe_leap) out->leap_second = true;
  }
  const std::int64_t count =
      ticks_of_four_digit_ordinal(d.year, d.day_of_year, d.hour, d.minute, d.second) +
      d.millis * kTicksPerMilli;
  if (const error* e = check_read_span(count, leniency, kOutsideLegacySpan)) return e;
  out->ticks = count;
  return nullptr;
}

// A time string that is not written in full with digits: a shortened one, or none.
__attribute__((noinline)) const error* read_other_time_string(std::string_view text,
                                                              const Leniency& leniency, Wall* out) {
  const std::size_t length = text.size();
  if (length > kTimeStringLength) return &kLongerThanTimeString;
  if (length == 0 || !matches(text, std::string_view(kTimeStringPattern, length))) {
    return &kNotTimeString;
  }
  if (!ends_after_field(length, leniency)) {
    if (length < 19) return &kCutInsideField;
    out->error_at = static_cast<std::uint32_t>(length + 1);
    return &kMillisDigits;
  }
  char full[kTimeStringLength + 1];
  std::memcpy(full, constants::kTimeStringTemplate, sizeof full);
  std::memcpy(full, text.data(), length);
  time_string::Digits d;
  (void)time_string::read_full_time_string_digits(full, &d);
  return wall_of_time_string(d, leniency, out);
}

}  // namespace

const error* read_time_string(std::string_view text, const Leniency& leniency, Wall* out) {
  time_string::Digits d;
  // The common case, a text written in full: its digits read in one chain.
  if (text.size() == kTimeStringLength &&
      time_string::read_full_time_string_digits(text.data(), &d)) {
    return wall_of_time_string(d, leniency, out);
  }
  return read_other_time_string(text, leniency, out);
}

const error* write_time_string(const Fields& f, bool local, text* out) {
  if (const error* e = check_calendar_span(f, 0, year_error(0, local))) return e;
  time_string::write_digits({static_cast<int>(f.year), f.day_of_year, f.hour, f.minute, f.second,
                             static_cast<int>(f.fraction / kTicksPerMilli)},
                            text_access::data(*out));
  text_access::set_size(*out, kTimeStringLength);
  return nullptr;
}

// ---- compact strings and the colon form ------------------------------------------------

const error* read_compact(std::string_view text, const Leniency& leniency, Wall* out) {
  if (!matches(text, "ddddddddddddd")) return &kNotCompact;
  // The colon form's positions, so that one reader serves both.
  char colon_form[17];
  const char* p = text.data();
  std::memcpy(colon_form, p, 4);
  std::memcpy(colon_form + 5, p + 4, 3);
  std::memcpy(colon_form + 9, p + 7, 2);
  std::memcpy(colon_form + 12, p + 9, 2);
  std::memcpy(colon_form + 15, p + 11, 2);
  return read_ordinal_clock(colon_form, leniency, out);
}

const error* write_compact(const Fields& f, bool local, text* out) {
  if (const error* e = check_calendar_span(f, 1000, year_error(1000, local))) return e;
  calendar::write_compact_digits({f.year, f.day_of_year, f.hour, f.minute, f.second},
                                 text_access::data(*out));
  text_access::set_size(*out, calendar::kCompactLength);
  return nullptr;
}

const error* read_colon(std::string_view text, const Leniency& leniency, Wall* out) {
  if (!matches(text, "dddd:ddd:dd:dd:dd")) return &kNotColon;
  return read_ordinal_clock(text.data(), leniency, out);
}

const error* write_colon(const Fields& f, text* out) {
  if (const error* e = check_calendar_span(f, 0, kOutsideYears)) return e;
  finish(out, put_ordinal_clock(f, ':', ':', text_access::data(*out)));
  return nullptr;
}

// ---- dates -------------------------------------------------------------------------------

const error* read_date(std::string_view text, char separator, const Leniency& leniency, Wall* out) {
  const char* p = text.data();
  int month_at = 4;
  int day_at = 6;
  if (separator == '\0') {
    if (!matches(text, "dddddddd")) return &kNotCompactDate;
  } else {
    const char pattern[] = {'d', 'd', 'd', 'd', separator, 'd', 'd', separator, 'd', 'd'};
    if (!matches(text, std::string_view(pattern, sizeof pattern))) {
      return separator == '/' ? &kNotSlashDate : &kNotDashDate;
    }
    month_at = 5;
    day_at = 8;
  }
  const int year = digits_at(p, 4), month = digits_at(p + month_at, 2),
            day = digits_at(p + day_at, 2);
  if (const error* e = check_date(year, month, day)) return e;
  const std::int64_t count =
      ticks_of_ordinal(year, civil::day_of_year_of(year, month, day), 0, 0, 0);
  if (const error* e = check_read_span(count, leniency, kOutsideLegacyDateSpan)) return e;
  out->ticks = count;
  return nullptr;
}

const error* write_date(const Fields& f, char separator, bool local, text* out) {
  if (const error* e = check_calendar_span(f, 0, year_error(0, local))) return e;
  finish(out, put_date(f, separator, text_access::data(*out)));
  return nullptr;
}

const error* write_weekday(const Fields& f, text* out) {
  static constexpr std::string_view kNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                 "Thursday", "Friday", "Saturday"};
  if (const error* e = check_calendar_span(f, 0, kOutsideYears)) return e;
  const std::string_view name = kNames[civil::weekday_from_days(f.days)];
  *out = text_of(name.data(), name.size());
  return nullptr;
}

const error* write_week(const Fields& f, text* out) {
  if (const error* e = check_calendar_span(f, 0, kOutsideYears)) {
    if (e != &kBeforeGregorian) return e;  // a week may start before the instant's year
  }
  const long long since_monday = (civil::weekday_from_days(f.days) + 6) % 7;  // Sunday: 6
  const Fields monday = fields_of((f.days - since_monday) * kTicksPerDay);
  const Fields sunday = fields_of((f.days - since_monday + 6) * kTicksPerDay);
  if (const error* e = check_calendar_span(monday, 0, kOutsideYears)) return e;
  if (const error* e = check_calendar_span(sunday, 0, kOutsideYears)) return e;
  char* p = put_date(monday, '/', text_access::data(*out));
  for (char c : std::string_view(" to "))
    put_char(&p, c);
  finish(out, put_date(sunday, '/', p));
  return nullptr;
}

// ---- TPIPE stamps and the database form --------------------------------------------------

// The layout's one reader, which stops at the first character that is not a digit, so
// that it reads no character past a text of 14.
const error* read_stamp(std::string_view text, Wall* out) {
  civil::CivilTime f;
  if (text.size() != stamps::kStampLength || !civil::read_stamp_digits(text.data(), &f)) {
    return &kNotStamp;
  }
  if (f.year < 1000) return &kStampYear;
  return wall_of_civil(f.year, f.month, f.day, f.hour, f.minute, f.second, out);
}

// The calendar fields of a wall time in the range of its checked span.
civil::CivilTime civil_time_of(const Fields& f) {
  return {static_cast<int>(f.year), f.month, f.day, f.hour, f.minute, f.second};
}

const error* write_stamp(const Fields& f, text* out) {
  if (const error* e = check_calendar_span(f, 1000, kOutsideLocalFourDigitYears)) return e;
  stamps::write_stamp_digits(civil_time_of(f), text_access::data(*out));
  text_access::set_size(*out, stamps::kStampLength);
  return nullptr;
}

const error* read_database(std::string_view text, Wall* out) {
  if (!matches(text, "dd/dd/dddd dd:dd:dd")) return &kNotDatabase;
  const char* p = text.data();
  return wall_of_civil(digits_at(p + 6, 4), digits_at(p, 2), digits_at(p + 3, 2),
                       digits_at(p + 11, 2), digits_at(p + 14, 2), digits_at(p + 17, 2), out);
}

const error* write_database(const Fields& f, text* out) {
  if (const error* e = check_calendar_span(f, 1000, kOutsideLocalFourDigitYears)) return e;
  stamps::write_database_digits(civil_time_of(f), text_access::data(*out));
  text_access::set_size(*out, stamps::kDatabaseFormLength);
  return nullptr;
}

// ---- VMS absolute times and time vectors ---------------------------------------------------

const error* read_vms_absolute(std::string_view text, Wall* out) {
  if (matches(text, "dddd.ddd:dd:dd:dd")) return read_ordinal_clock(text.data(), kStrict, out);
  if (!matches(text, "dd:dd:dd")) return &kNotVmsAbsolute;
  const char* p = text.data();
  const int hour = digits_at(p, 2), minute = digits_at(p + 3, 2), second = digits_at(p + 6, 2);
  if (const error* e = check_clock_or_leap(hour, minute, second, out)) return e;
  out->ticks = civil::seconds_of_clock(hour, minute, second) * kTicksPerSecond;
  out->time_of_day = true;
  return nullptr;
}

const error* write_vms_absolute(const Fields& f, text* out) {
  if (const error* e = check_calendar_span(f, 0, kOutsideLocalYears)) return e;
  finish(out, put_ordinal_clock(f, '.', ':', text_access::data(*out)));
  return nullptr;
}

// Not inlined into the readers' dispatch, whose common layouts it would slow.
__attribute__((noinline)) const error* read_time_vector(std::string_view text,
                                                        const Leniency& leniency, Wall* out) {
  constexpr int kElements = 7;
  const bool legacy = leniency.carries || leniency.legacy_span;
  int element[kElements];
  std::size_t start[kElements];
  std::size_t i = 0;
  const auto skip_blanks = [&] {
    while (legacy && i < text.size() && text[i] == ' ')
      ++i;
  };
  const auto misfit = [&] {
    out->error_at = static_cast<std::uint32_t>(i + 1);
    return &kNotVector;
  };
  for (int k = 0; k < kElements; ++k) {
    skip_blanks();
    start[k] = i;
    const bool negative = legacy && i < text.size() && text[i] == '-';
    if (negative) ++i;
    const std::size_t first_digit = i;
    const std::size_t most_digits = legacy ? 5 : k == 0 ? 4 : 2;
    int magnitude = 0;
    while (i < text.size() && digits::is_digit(text[i]) && i - first_digit < most_digits) {
      magnitude = magnitude * 10 + (text[i++] - '0');
    }
    if (i == first_digit || (i < text.size() && digits::is_digit(text[i]))) return misfit();
    if (!legacy && k == 0 && i - first_digit != 4) return misfit();
    element[k] = negative ? -magnitude : magnitude;
    if (element[k] < -32768 || element[k] > 32767) return misfit();  // a short each
    skip_blanks();
    if (k + 1 < kElements) {
      if (i >= text.size() || text[i] != ',') return misfit();
      ++i;
    }
  }
  if (i != text.size()) return misfit();
  const auto in_field = [&](int k, const error* e) {
    out->error_at = static_cast<std::uint32_t>(start[k] + 1);
    return e;
  };
  if (element[0] < 1000 || element[0] > 9999) return in_field(0, &kVectorYear);
  if (element[1] < 1 || element[1] > 12) return in_field(1, &kBadMonth);
  if (const error* e = check_date(element[0], element[1], element[2])) return in_field(2, e);
  for (int k = 3; k < 6; ++k) {
    if (element[k] < 0) return in_field(k, &kVectorNegative);
  }
  if (element[3] > 23) return in_field(3, &kBadHour);
  if (element[4] > 59) return in_field(4, &kBadMinute);
  if (const error* e = check_clock_or_leap(element[3], element[4], element[5], out)) {
    return in_field(5, e);
  }
  if (element[6] != 0) return in_field(6, &kVectorFraction);
  return wall_of_civil(element[0], element[1], element[2], element[3], element[4], element[5], out);
}

const error* write_time_vector(const Fields& f, text* out) {
  if (const error* e = check_calendar_span(f, 1000, kOutsideLocalFourDigitYears)) return e;
  char* p = text_access::data(*out);
  const long long values[] = {f.year, f.month, f.day, f.hour, f.minute, f.second};
  for (long long value : values) {
    put_number(&p, value);
    put_char(&p, ',');
  }
  put_char(&p, '0');
  finish(out, p);
  return nullptr;
}

// ---- ISO 8601 -------------------------------------------------------------------------------

namespace {

// The first character from `at` on that does not fit `pattern` (matches()'s 'd' a digit),
// `at` + its size when all do.
std::size_t iso_misfit(std::string_view text, std::size_t at, std::string_view pattern) {
  std::size_t k = 0;
  while (k < pattern.size() && at + k < text.size() &&
         (pattern[k] == 'd' ? digits::is_digit(text[at + k]) : text[at + k] == pattern[k])) {
    ++k;
  }
  return at + k;
}

// Ticks of 1 to 9 decimals: 8 and 9 rounded to the nearest tick, halves up.
std::int64_t ticks_of_decimals(std::int64_t decimals, std::size_t count) {
  if (count <= 7) return decimals * static_cast<std::int64_t>(digits::kPowersOfTen[7 - count]);
  const auto per_tick = static_cast<std::int64_t>(digits::kPowersOfTen[count - 7]);
  return (decimals + per_tick / 2) / per_tick;
}

// The zone of an ISO 8601 text from `*i`: "Z", "z" or an offset (in `*offset`, seconds).
const error* read_iso_zone(std::string_view text, std::size_t* i, int* offset, Wall* out) {
  const std::size_t at = *i;
  const auto fail = [&](std::size_t where, const error& e) {
    out->error_at = static_cast<std::uint32_t>(where + 1);
    return &e;
  };
  if (at >= text.size()) return fail(at, kNotIsoZone);
  if (text[at] == 'Z' || text[at] == 'z') {
    *i = at + 1;
    return nullptr;
  }
  if (text[at] != '+' && text[at] != '-') return fail(at, kNotIsoZone);
  const char* p = text.data();
  std::size_t end = iso_misfit(text, at + 1, "dd");
  if (end != at + 3) return fail(end, kNotIsoOffset);
  int hours = digits_at(p + at + 1, 2), minutes = 0, seconds = 0;
  if (end < text.size() && text[end] == ':') {  // +HH:MM, +HH:MM:SS
    const std::size_t after = iso_misfit(text, end + 1, "dd");
    if (after != end + 3) return fail(after, kNotIsoOffset);
    minutes = digits_at(p + end + 1, 2);
    end = after;
    if (end < text.size() && text[end] == ':') {
      const std::size_t last = iso_misfit(text, end + 1, "dd");
      if (last != end + 3) return fail(last, kNotIsoOffset);
      seconds = digits_at(p + end + 1, 2);
      end = last;
    }
  } else if (end < text.size() && digits::is_digit(text[end])) {  // +HHMM
    const std::size_t after = iso_misfit(text, end, "dd");
    if (after != end + 2) return fail(after, kNotIsoOffset);
    minutes = digits_at(p + end, 2);
    end = after;
  }
  if (hours > 23 || minutes > 59 || seconds > 59) return fail(at, kBadOffset);
  *offset = (text[at] == '-' ? -1 : 1) * (hours * 3600 + minutes * 60 + seconds);
  *i = end;
  return nullptr;
}

}  // namespace

// check_date for a year of four digits; the day of the year of a valid date in
// `*day_of_year`.
const error* check_four_digit_date(unsigned year, int month, int day, int* day_of_year) {
  if (month < 1 || month > 12) return &kBadMonth;
  const MonthOfYear m = month_of_four_digit_year(year, month);
  if (day < 1 || day > m.length) return &kBadDayOfMonth;
  *day_of_year = m.days_before + day;
  return nullptr;
}

// "YYYY-MM-DD", a T, t or blank, "HH:MM" and ":SS" or none, the decimals, the zone, read in
// the order of the text, each misfit at its character; the writer's form with milliseconds
// and Z, its fields in range, read inline first.
const error* read_iso8601(std::string_view text, Wall* out) {
  if (std::int64_t ticks = 0; read_written_iso8601(text, &ticks)) {
    out->ticks = ticks;
    out->offset_seconds = 0;
    return nullptr;
  }
  const auto fail = [&](std::size_t where, const error& e) {
    out->error_at = static_cast<std::uint32_t>(where + 1);
    return &e;
  };
  const char* p = text.data();
  if (const std::size_t at = iso_misfit(text, 0, "dddd-dd-dd"); at != 10) {
    return fail(at, kNotIsoDate);
  }
  if (text.size() <= 10 || (text[10] != 'T' && text[10] != 't' && text[10] != ' ')) {
    return fail(10, kNotIsoSeparator);
  }
  std::size_t i = iso_misfit(text, 11, "dd:dd");
  if (i != 16) return fail(i, kNotIsoTime);
  int second = 0;
  std::int64_t fraction = 0;
  if (i < text.size() && text[i] == ':') {
    const std::size_t end = iso_misfit(text, i + 1, "dd");
    if (end != 19) return fail(end, kNotIsoTime);
    second = digits_at(p + 17, 2);
    i = end;
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
      const std::size_t first = ++i;
      std::int64_t decimals = 0;
      while (i < text.size() && digits::is_digit(text[i])) {
        if (i - first == 9) return fail(i, kIsoDecimals);
        decimals = decimals * 10 + (text[i++] - '0');
      }
      if (i == first) return fail(i, kIsoDecimals);
      fraction = ticks_of_decimals(decimals, i - first);
    }
  }
  int offset = 0;
  if (const error* e = read_iso_zone(text, &i, &offset, out)) return e;
  if (i != text.size()) return fail(i, kAfterIsoZone);
  const auto year = static_cast<unsigned>(digits_at(p, 4));
  const int month = digits_at(p + 5, 2), day = digits_at(p + 8, 2);
  const int hour = digits_at(p + 11, 2), minute = digits_at(p + 14, 2);
  int day_of_year = 0;
  if (const error* e = check_four_digit_date(year, month, day, &day_of_year)) return e;
  if (const error* e = check_clock(hour, minute, second)) return e;
  // Four digits of year: January 1 counts in unsigned arithmetic. A fraction rounded up to
  // a whole second carries into the next.
  out->ticks =
      ticks_of_four_digit_ordinal(static_cast<int>(year), day_of_year, hour, minute, second) +
      fraction;
  out->offset_seconds = offset;
  return nullptr;
}

const error* write_iso8601(const Fields& f, bool with_offset, int offset_seconds, text* out) {
  if (f.year < 0 || f.year > 9999) return with_offset ? &kOutsideLocalYears : &kOutsideYears;
  // An inserted leap second is written as second 59 with an offset a second less, which
  // names the same instant in the form every reader takes.
  const bool leap = f.second == 60;
  if (leap) --offset_seconds;
  char* p = put_date(f, '-', text_access::data(*out));
  put_char(&p, 'T');
  put_digits(&p, 2, f.hour);
  put_char(&p, ':');
  put_digits(&p, 2, f.minute);
  put_char(&p, ':');
  put_digits(&p, 2, leap ? 59 : f.second);
  if (f.fraction != 0) {
    put_char(&p, '.');
    if (f.fraction % kTicksPerMilli == 0) {
      put_digits(&p, 3, f.fraction / kTicksPerMilli);
    } else {
      put_digits(&p, 7, f.fraction);
    }
  }
  if (!with_offset) {
    put_char(&p, 'Z');
  } else {
    const auto offset = static_cast<std::uint32_t>(offset_seconds);
    const civil::ClockTime clock = civil::clock_of(offset_seconds < 0 ? 0 - offset : offset);
    put_char(&p, offset_seconds < 0 ? '-' : '+');
    put_digits(&p, 2, clock.hour);
    put_char(&p, ':');
    put_digits(&p, 2, clock.minute);
    if (clock.second != 0) {
      put_char(&p, ':');
      put_digits(&p, 2, clock.second);
    }
  }
  finish(out, p);
  return nullptr;
}

// ---- the years of the calendar tables ------------------------------------------------------

namespace {

// The date of the tables and the time of day of a count of ticks in their years.
struct TableClock {
  civil::TableDay date;
  civil::ClockTime clock;
  std::uint32_t fraction;  // ticks, [0, 10^7)
};

// False for a count outside the years of the tables.
__attribute__((always_inline)) inline bool table_clock_of(std::int64_t count, TableClock* out) {
  const Split second = floor_split(count, kTicksPerSecond);
  if (second.units < civil::kTableFirstSecond || second.units >= civil::kTableEndSecond) {
    return false;
  }
  const auto [day, second_of_day] = civil::table_second(second.units);
  *out = {civil::table_day(day), civil::clock_of(second_of_day),
          static_cast<std::uint32_t>(second.rest)};
  return true;
}

using digits::pair_bytes;

void store_word(char* p, std::uint64_t word) { std::memcpy(p, &word, 8); }

}  // namespace

bool write_table_iso8601(std::int64_t count, text* out) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first character in the lowest");
  TableClock c{};
  if (!table_clock_of(count, &c)) return false;
  const std::uint32_t month_day = civil::kDateDigits.month_day[c.date.leap][c.date.day_of_year];
  char* p = text_access::data(*out);
  // "YYYY-MM-", "DDTHH:MM", then ":SS" and the rest.
  store_word(p, civil::kDateDigits.year[c.date.year] |
                    std::uint64_t{'-' | (month_day & 0xffff) << 8 | '-' << 24} << 32);
  store_word(p + 8, month_day >> 16 | std::uint64_t{'T'} << 16 | pair_bytes(c.clock.hour) << 24 |
                        std::uint64_t{':'} << 40 | pair_bytes(c.clock.minute) << 48);
  const std::uint64_t seconds = ':' | pair_bytes(c.clock.second) << 8;
  std::size_t size = 20;
  if (c.fraction == 0) {
    store_word(p + 16, seconds | std::uint64_t{'Z'} << 24);
  } else if (c.fraction % kTicksPerMilli == 0) {
    const auto millis = static_cast<std::uint32_t>(c.fraction / kTicksPerMilli);
    store_word(p + 16, seconds | std::uint64_t{'.'} << 24 |
                           std::uint64_t{'0' + millis / 100} << 32 |
                           pair_bytes(millis % 100) << 40 | std::uint64_t{'Z'} << 56);
    size = 24;
  } else {
    store_word(p + 16, seconds | std::uint64_t{'.'} << 24);
    digits::write_digits(p + 20, 7, c.fraction);
    p[27] = 'Z';
    size = 28;
  }
  text_access::set_size(*out, size);
  return true;
}

bool write_table_time_string(std::int64_t count, text* out) {
  TableClock c{};
  if (!table_clock_of(count, &c)) return false;
  time_string::write_digits(
      {static_cast<int>(civil::kTableFirstYear + c.date.year),
       static_cast<int>(c.date.day_of_year + 1), static_cast<int>(c.clock.hour),
       static_cast<int>(c.clock.minute), static_cast<int>(c.clock.second),
       static_cast<int>(c.fraction / kTicksPerMilli)},
      text_access::data(*out));
  text_access::set_size(*out, kTimeStringLength);
  return true;
}

}  // namespace timepkg::api::layouts
