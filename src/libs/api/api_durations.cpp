// VMS delta times "D:HH:MM:SS" / "HH:MM:SS", blackboard delta texts "days:HH:MM:SS" and
// counts of seconds. One reader of the delta shape serves both delta texts; each notation
// then asks for its own form.
#include "api/api_durations.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace timepkg::api::durations {
namespace {

constexpr error kNotDelta = malformed("expected a delta time D:HH:MM:SS or HH:MM:SS");
constexpr error kNotBlackboardDelta = malformed("a blackboard delta text is days:HH:MM:SS");
constexpr error kFraction =
    malformed("a delta time counts whole seconds: a fraction must be zeros (.00)");
constexpr error kVmsDays = outside_span("day count outside the int range");
constexpr error kBlackboardDays = outside_span("more than 10 characters of days");

// The most day characters (a '-' included) of a blackboard delta text: its reader looks at
// the first 20 characters only.
constexpr std::size_t kBlackboardDayChars = 10;

// Filled by read_delta, which accepts both delta forms; the fields beyond days and clock let
// read() apply the limits of the notation it was asked for.
struct Delta {
  bool has_days = false;
  bool two_digit_fields = true;  // hours, minutes and seconds of two digits each
  std::size_t day_chars = 0;     // the text before the first colon
  bool days_fit_int = true;
  long long days = 0;
  int clock[3] = {0, 0, 0};
};

// Checks form from left to right and clock ranges last. `*out` is assigned only on success, so a
// failed read leaves it as it was.
const error* read_delta(std::string_view text, Delta* out) {
  std::size_t colons = 0;
  for (char c : text)
    colons += c == ':' ? 1 : 0;
  // The colon count alone decides the shape: three mean a day field comes first, two mean the text
  // starts at the hours.
  if (colons != 2 && colons != 3) return &kNotDelta;
  Delta d;
  std::size_t i = 0;
  if (colons == 3) {
    d.has_days = true;
    const bool negative = text[0] == '-';
    if (negative) ++i;
    const std::size_t first_digit = i;
    for (; i < text.size() && digits::is_digit(text[i]); ++i) {
      // Digits stop accumulating once past INT_MAX, so a long run cannot overflow yet still fails
      // the int test below. Values of up to 10 digits stay exact, as nine digits are at most
      // 999999999; the blackboard form relies on that.
      if (d.days <= INT_MAX) d.days = d.days * 10 + (text[i] - '0');
    }
    if (i == first_digit || i >= text.size() || text[i] != ':') return &kNotDelta;
    if (negative) d.days = -d.days;
    d.days_fit_int = d.days >= INT_MIN && d.days <= INT_MAX;
    d.day_chars = i++;
  }
  for (int f = 0; f < 3; ++f) {
    const std::size_t start = i;
    int value = 0;
    // Takes one or two digits; a third is left in place and fails the separator or end check that
    // follows.
    while (i < text.size() && digits::is_digit(text[i]) && i - start < 2)
      value = value * 10 + (text[i++] - '0');
    if (i == start) return &kNotDelta;
    d.two_digit_fields = d.two_digit_fields && i - start == 2;
    d.clock[f] = value;
    if (f < 2) {
      if (i >= text.size() || text[i] != ':') return &kNotDelta;
      ++i;
    }
  }
  // After the seconds only a point and zeros may follow: 12:00:00.00 passes, 12:00:00.50 is
  // refused as a fraction.
  if (i < text.size()) {
    if (text[i] != '.') return &kNotDelta;
    for (++i; i < text.size(); ++i) {
      if (!digits::is_digit(text[i])) return &kNotDelta;
      if (text[i] != '0') return &kFraction;
    }
  }
  if (const error* e = check_clock(d.clock[0], d.clock[1], d.clock[2])) return e;
  *out = d;
  return nullptr;
}

constexpr error kNotSeconds = malformed("expected a whole number of seconds");
constexpr error kSecondsBeyond = outside_span("seconds beyond the 64-bit range");

// Decimal digits with an optional sign, within the int64 range.
result<std::chrono::seconds> read_seconds(std::string_view text) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::size_t first = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (text.size() == first) return kNotSeconds;
  // Counted toward the negative end, whose magnitude is one larger.
  std::int64_t value = 0;
  for (std::size_t i = first; i < text.size(); ++i) {
    if (!digits::is_digit(text[i])) return kNotSeconds;
    if (__builtin_mul_overflow(value, 10, &value) ||
        __builtin_sub_overflow(value, text[i] - '0', &value)) {
      return kSecondsBeyond;
    }
  }
  // Without a minus sign, 9223372036854775808 accumulates to INT64_MIN, which has no positive
  // counterpart to negate to.
  if (!negative && value == INT64_MIN) return kSecondsBeyond;
  return std::chrono::seconds(negative ? value : -value);
}

}  // namespace

result<std::chrono::seconds> read(notation n, std::string_view text) noexcept {
  if (n == notation::seconds) return read_seconds(text);
  Delta d;
  if (const error* e = read_delta(text, &d)) return *e;
  if (n == notation::vms_delta) {
    if (!d.days_fit_int) return kVmsDays;
  } else {
    if (!d.has_days || !d.two_digit_fields) return kNotBlackboardDelta;
    if (d.day_chars > kBlackboardDayChars) return kBlackboardDays;
  }
  // The clock counts forward from the day even when the days are negative: -1:23:00:00 is -86400 +
  // 82800 = -3600 seconds.
  return std::chrono::seconds(d.days * kSecondsPerDay +
                              civil::seconds_of_clock(d.clock[0], d.clock[1], d.clock[2]));
}

result<text> write(notation n, std::chrono::seconds d) noexcept {
  const long long total = d.count();
  if (n == notation::seconds) {
    // The longest count, -9223372036854775808, takes 20 characters and the terminator.
    char chars[24];
    const int size = std::snprintf(chars, sizeof chars, "%lld", total);
    return text_of(chars, static_cast<std::size_t>(size));
  }
  // Floor division keeps the clock within 00:00:00 to 23:59:59 for negative totals, matching
  // read(): -3600 gives day -1 and 23:00:00.
  const long long days = civil::floor_div(total, kSecondsPerDay);
  const civil::ClockTime clock =
      civil::clock_of(static_cast<std::uint32_t>(civil::floor_mod(total, kSecondsPerDay)));
  char chars[text::capacity];
  const int size = std::snprintf(chars, sizeof chars, "%lld:%02u:%02u:%02u", days, clock.hour,
                                 clock.minute, clock.second);
  // The tail ":HH:MM:SS" always takes 9 characters; the rest is the day count with its sign.
  const auto day_chars = static_cast<std::size_t>(size - 9);
  // The blackboard limit is on characters, so it is tested after formatting: -999999999 days fit,
  // -1000000000 do not.
  if (n == notation::vms_delta ? (days < INT_MIN || days > INT_MAX)
                               : day_chars > kBlackboardDayChars) {
    return n == notation::vms_delta ? kVmsDays : kBlackboardDays;
  }
  return text_of(chars, static_cast<std::size_t>(size));
}

}  // namespace timepkg::api::durations
