// Decimal counts, blackboard times and quadwords. Decimal texts are read in exact integer
// arithmetic (128 bits), never through a double, so a text names the same tick whatever
// its length.
#include "api/api_numbers.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace timepkg::api::numbers {
namespace {

__extension__ typedef __int128 Int128;

// ---- decimal notations ---------------------------------------------------------------------

struct DecimalForm {
  std::int64_t ticks_per_unit;  // a second or a day
  std::int64_t epoch_ticks;     // the value of 1970-01-01 00:00:00 UTC, in ticks
  std::int64_t written_unit;    // ticks per last written decimal
  int decimals;                 // written
};

static_assert(kTicksPerSecond == 10000000, "7 decimals of a second are ticks");
constexpr std::int64_t kTicksPerNanoDay = kTicksPerDay / 1000000000;  // 864: 86.4 us
static_assert(kTicksPerNanoDay * 1000000000 == kTicksPerDay, "9 decimals of a day are ticks");

// The form of each decimal notation; only a decimal notation has one.
template <notation n>
struct Decimal;
template <>
struct Decimal<notation::julian_seconds> {
  static constexpr DecimalForm form = {
      kTicksPerSecond, constants::kJulianSeconds1970* kTicksPerSecond, kTicksPerMilli, 3};
};
template <>
struct Decimal<notation::seconds_since_1980> {
  static constexpr DecimalForm form = {kTicksPerSecond, -kUnixSeconds1980* kTicksPerSecond,
                                       kTicksPerMilli, 3};
};
template <>
struct Decimal<notation::unix_seconds> {
  static constexpr DecimalForm form = {kTicksPerSecond, 0, kTicksPerMilli, 3};
};
template <>
struct Decimal<notation::mjd> {  // MJD 40587 is 1970-01-01
  static constexpr DecimalForm form = {kTicksPerDay, 40587 * kTicksPerDay, kTicksPerNanoDay, 9};
};
template <>
struct Decimal<notation::julian_date> {  // JD 2440587.5 is 1970-01-01: its Julian seconds
  static constexpr DecimalForm form = {kTicksPerDay, constants::kJulianSeconds1970* kTicksPerSecond,
                                       kTicksPerNanoDay, 9};
};
static_assert(Decimal<notation::julian_date>::form.epoch_ticks ==
                  2440587 * kTicksPerDay + kTicksPerDay / 2,
              "JD 2440587.5");
static_assert(Decimal<notation::mjd>::form.epoch_ticks ==
                  Decimal<notation::julian_date>::form.epoch_ticks -
                      static_cast<std::int64_t>(constants::kMjdJulianDate * 2) * kTicksPerDay / 2,
              "MJD is JD - 2400000.5");

constexpr error kNotDecimal = malformed("expected a decimal number");
constexpr error kTooManyDecimals = malformed("more than 24 decimals");

// Decimals kept exactly: with at most 24, the product with a day's ticks fits 128 bits and
// the rounding to a tick is exact.
constexpr int kMaxDecimals = 24;
// Integer digits beyond these lie far outside every span.
constexpr int kMaxIntegerDigits = 20;

constexpr Int128 power_of_ten(int exponent) {
  Int128 value = 1;
  for (int i = 0; i < exponent; ++i)
    value *= 10;
  return value;
}
constexpr Int128 kDecimalScale = power_of_ten(kMaxDecimals);

// The digits of a plain decimal number ("-12.5", "+3", ".25", "7."): its whole part, its
// decimals as an integer and their count, and its sign. For the common decimal, at most 18
// digits before the point and 18 after it, read in one tight loop each with nothing to
// count; false for any other text (which ticks_of_any_decimal then reads or refuses).
__attribute__((noinline)) bool read_any_short_decimal(std::string_view text, std::uint64_t* whole,
                                                      std::uint64_t* fraction, int* decimals,
                                                      bool* negative) {
  constexpr std::size_t kMostDigits = 18;  // 10^18 - 1 fits 64 bits with room for a digit
  const char* p = text.data();
  const char* const end = p + text.size();
  *negative = p != end && *p == '-';
  if (p != end && (*p == '-' || *p == '+')) ++p;
  const char* const first = p;
  std::uint64_t value = 0;
  std::uint32_t eight = 0;
  for (; end - p >= 8 && digits::read_eight_digits(p, &eight); p += 8)
    value = value * 100000000 + eight;
  for (; p != end && digits::is_digit(*p); ++p)
    value = value * 10 + static_cast<unsigned>(*p - '0');
  const std::size_t integer_digits = static_cast<std::size_t>(p - first);
  *whole = value;
  value = 0;
  const char* first_decimal = p;
  if (p != end && *p == '.') {
    first_decimal = ++p;
    // The 3 decimals of seconds that the writers give, at once.
    if (end - p == 3 && digits::is_digit(p[0]) && digits::is_digit(p[1]) &&
        digits::is_digit(p[2])) {
      value = static_cast<unsigned>(p[0] - '0') * 100 + static_cast<unsigned>(p[1] - '0') * 10 +
              static_cast<unsigned>(p[2] - '0');
      p = end;
    }
    for (; end - p >= 8 && digits::read_eight_digits(p, &eight); p += 8)
      value = value * 100000000 + eight;
    for (; p != end && digits::is_digit(*p); ++p)
      value = value * 10 + static_cast<unsigned>(*p - '0');
  }
  const std::size_t decimal_digits = static_cast<std::size_t>(p - first_decimal);
  *fraction = value;
  *decimals = static_cast<int>(decimal_digits);
  return p == end && integer_digits + decimal_digits > 0 && integer_digits <= kMostDigits &&
         decimal_digits <= kMostDigits;
}

// The same, the writers' own form first, 9 to 16 digits, a point and 3 decimals (a count of
// seconds of these years), without a loop.
__attribute__((always_inline)) inline bool read_short_decimal(std::string_view text,
                                                              std::uint64_t* whole,
                                                              std::uint64_t* fraction,
                                                              int* decimals, bool* negative) {
  const std::size_t size = text.size();
  if (size >= 13 && size <= 20 && text[size - 4] == '.') {
    // The decimals as the low digits of the last 8 bytes with '0' for the 5 before them.
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the last byte in the highest");
    std::uint64_t last_bytes = 0;
    std::memcpy(&last_bytes, text.data() + size - 8, 8);
    std::uint64_t digits_before = 0;
    std::uint32_t millis = 0;
    if (digits::read_nine_to_sixteen_digits(text.data(), size - 4, &digits_before) &&
        digits::eight_digits_of_word((last_bytes & 0xffffff0000000000ULL) | 0x3030303030ULL,
                                     &millis)) {
      *whole = digits_before;
      *fraction = millis;
      *decimals = 3;
      *negative = false;
      return true;
    }
  }
  return read_any_short_decimal(text, whole, fraction, decimals, negative);
}

const error* ticks_of_any_decimal(std::string_view text, std::int64_t unit, Int128* out, bool* far);

// The value of a plain decimal number ("-12.5", "+3", ".25", "7."), in ticks of `unit`,
// rounded to the nearest tick, halves away from zero. `*far` is set for a number with more
// integer digits than any span needs.
__attribute__((always_inline)) inline const error* ticks_of_decimal(std::string_view text,
                                                                    std::int64_t unit, Int128* out,
                                                                    bool* far) {
  std::uint64_t short_whole = 0;
  std::uint64_t short_fraction = 0;
  int short_decimals = 0;
  bool short_negative = false;
  std::uint64_t short_scaled = 0;
  const bool short_form =
      read_short_decimal(text, &short_whole, &short_fraction, &short_decimals, &short_negative);
  if (short_form && unit == kTicksPerSecond && short_decimals <= 7) {
    // The decimals of a second are whole ticks: no rounding.
    const std::uint64_t fraction_ticks =
        short_fraction * digits::kPowersOfTen[7 - short_decimals];  // below 10^7
    const Int128 count = Int128{short_whole} * unit + fraction_ticks;
    *out = short_negative ? -count : count;
    *far = false;
    return nullptr;
  }
  if (short_form &&
      !__builtin_mul_overflow(short_fraction, static_cast<std::uint64_t>(unit), &short_scaled)) {
    const std::uint64_t scale = digits::kPowersOfTen[short_decimals];
    const digits::PowerOfTenDivision ticks =
        digits::divide_by_power_of_ten(short_scaled, short_decimals);
    Int128 count = Int128{short_whole} * unit + ticks.quotient;
    if (ticks.remainder >= scale - ticks.remainder) ++count;  // remainder * 2 >= scale
    *out = short_negative ? -count : count;
    *far = false;
    return nullptr;
  }
  return ticks_of_any_decimal(text, unit, out, far);
}

// The general reader of ticks_of_decimal, for every text the short form does not take.
__attribute__((noinline)) const error* ticks_of_any_decimal(std::string_view text,
                                                            std::int64_t unit, Int128* out,
                                                            bool* far) {
  // Digits are gathered in 64 bits, which hold any 19 of them; the 20th integer digit and
  // the decimals past the 19th (rare) in 128.
  constexpr int kDigits64 = 19;
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) ++i;
  std::uint64_t leading = 0;
  Int128 whole = 0;
  int digits = 0;
  int significant = 0;
  for (; i < text.size() && digits::is_digit(text[i]); ++i, ++digits) {
    const int digit = text[i] - '0';
    if (significant > 0 || digit != 0) ++significant;
    if (significant <= kDigits64) {
      leading = leading * 10 + static_cast<unsigned>(digit);
    } else if (significant <= kMaxIntegerDigits) {
      whole = Int128{leading} * 10 + digit;
    }
  }
  if (significant <= kDigits64) whole = leading;
  std::uint64_t fraction64 = 0;
  Int128 fraction = 0;
  int decimals = 0;
  std::size_t first_decimal = i + 1;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && digits::is_digit(text[i]); ++i, ++digits, ++decimals) {
      if (decimals < kDigits64) fraction64 = fraction64 * 10 + static_cast<unsigned>(text[i] - '0');
    }
  }
  if (digits == 0 || i != text.size()) return &kNotDecimal;
  if (decimals > kMaxDecimals) return &kTooManyDecimals;
  *far = significant > kMaxIntegerDigits;
  Int128 count = whole * unit;
  // The fraction's ticks, fraction x unit / 10^decimals rounded: in 64 bits where the
  // product fits (up to 7 decimals of a day, 12 of a second), else scaled to 24 decimals.
  std::uint64_t scaled64 = 0;
  if (decimals <= kDigits64 &&
      !__builtin_mul_overflow(fraction64, static_cast<std::uint64_t>(unit), &scaled64)) {
    const std::uint64_t scale = digits::kPowersOfTen[decimals];
    count += scaled64 / scale;
    if (scaled64 % scale >= scale - scaled64 % scale) ++count;  // remainder * 2 >= scale
  } else {
    for (int d = 0; d < decimals; ++d)
      fraction = fraction * 10 + (text[first_decimal + static_cast<std::size_t>(d)] - '0');
    const Int128 scaled = fraction * power_of_ten(kMaxDecimals - decimals) * unit;
    count += scaled / kDecimalScale;
    if ((scaled % kDecimalScale) * 2 >= kDecimalScale) ++count;
  }
  *out = negative ? -count : count;
  return nullptr;
}

// The whole units and the fraction of `magnitude` x 10^-decimals, by constant divisors for
// the written forms' decimals.
void split_fixed_point(std::uint64_t magnitude, int decimals, std::uint64_t* whole,
                       std::uint64_t* fraction) {
  switch (decimals) {
    case 0:
      *whole = magnitude;
      *fraction = 0;
      return;
    case 3:
      *whole = magnitude / 1000;
      *fraction = magnitude % 1000;
      return;
    case 9:
      *whole = magnitude / 1000000000;
      *fraction = magnitude % 1000000000;
      return;
    default: {
      std::uint64_t scale = 1;
      for (int d = 0; d < decimals; ++d)
        scale *= 10;
      *whole = magnitude / scale;
      *fraction = magnitude % scale;
    }
  }
}

// Writes `value` x 10^-decimals (decimals 0 to 19) with all its decimals at `p`; returns
// the count of characters.
__attribute__((always_inline)) inline std::size_t put_unsigned_fixed_point(std::uint64_t value,
                                                                           int decimals, char* p) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first digit in the lowest byte");
  if (decimals == 3 && value >= 100000000000 && value < 10000000000000) {
    // 9 or 10 whole digits (the Unix seconds of 1973-2286): the last 8 of them as one word,
    // the first one or two from the table of pairs, then the point and the decimals.
    const auto pair = [](std::uint32_t two) {  // two < 100
      std::uint16_t chars = 0;
      std::memcpy(&chars, digits::kDigitPairs.text + std::size_t{2} * two, 2);
      return std::uint32_t{chars};
    };
    const std::uint64_t whole = value / 1000;
    const auto millis = static_cast<std::uint32_t>(value - whole * 1000);
    const auto leading = static_cast<std::uint32_t>(whole / 100000000);  // [1, 99]
    const std::size_t lead = leading >= 10 ? 2 : 1;
    const auto lead_chars = static_cast<std::uint16_t>(pair(leading) >> (8 * (2 - lead)));
    const std::uint64_t low =
        digits::eight_digit_word(static_cast<std::uint32_t>(whole % 100000000));
    const std::uint32_t point_and_decimals =
        '.' | ('0' + millis / 100) << 8 | pair(millis % 100) << 16;
    std::memcpy(p, &lead_chars, 2);
    std::memcpy(p + lead, &low, 8);
    std::memcpy(p + lead + 8, &point_and_decimals, 4);
    return lead + 12;
  }
  if (decimals == 3 && value >= 100000000000 && value < 10000000000000000) {
    // 11 to 13 whole digits: all the digits as two words, then the point and the 3 decimals,
    // which the low word holds in its last bytes, in one store over the last of them.
    const int width = digits::decimal_width(value);  // [12, 16]
    const std::uint64_t high =
        digits::eight_digit_word(static_cast<std::uint32_t>(value / 100000000)) >>
        (static_cast<unsigned>(16 - width) * 8);
    const std::uint64_t low =
        digits::eight_digit_word(static_cast<std::uint32_t>(value % 100000000));
    const auto point_and_decimals = static_cast<std::uint32_t>((low >> 32 & 0xffffff00) | '.');
    std::memcpy(p, &high, 8);
    std::memcpy(p + width - 8, &low, 8);
    std::memcpy(p + width - 3, &point_and_decimals, 4);
    return static_cast<std::size_t>(width) + 1;
  }
  std::uint64_t whole = 0;
  std::uint64_t fraction = 0;
  split_fixed_point(value, decimals, &whole, &fraction);
  const int whole_digits = digits::decimal_width(whole);
  digits::write_long_digits(p, whole_digits, whole);
  auto size = static_cast<std::size_t>(whole_digits);
  if (decimals > 0) {
    p[size++] = '.';
    digits::write_long_digits(p + size, decimals, fraction);
    size += static_cast<std::size_t>(decimals);
  }
  return size;
}

// Writes `value` x 10^-decimals with all its decimals into `*out`.
__attribute__((always_inline)) inline void write_fixed_point(Int128 value, int decimals,
                                                             text* out) {
  const Int128 magnitude = value < 0 ? -value : value;
  char* p = text_access::data(*out);
  std::size_t size = value < 0 ? 1 : 0;
  p[0] = '-';
  // Every value of the span has at most 19 decimals in 64 bits, whose divisions by
  // constants are multiplications.
  if (decimals <= 19 && magnitude <= Int128{UINT64_MAX}) {
    size += put_unsigned_fixed_point(static_cast<std::uint64_t>(magnitude), decimals, p + size);
    text_access::set_size(*out, size);
    return;
  }
  char reversed[48];  // 39 digits at most, the point
  int count = 0;
  Int128 rest = magnitude;
  for (int d = 0; d < decimals; ++d, rest /= 10)
    reversed[count++] = static_cast<char>('0' + static_cast<int>(rest % 10));
  if (decimals > 0) reversed[count++] = '.';
  do {
    reversed[count++] = static_cast<char>('0' + static_cast<int>(rest % 10));
    rest /= 10;
  } while (rest != 0);
  while (count > 0)
    p[size++] = reversed[--count];
  text_access::set_size(*out, size);
}

// A text written where the caller receives it (see result_access in api_support.h).
__attribute__((always_inline)) inline result<text> fixed_point_text(Int128 value, int decimals) {
  result<text> written{text()};
  write_fixed_point(value, decimals, &result_access::value(written));
  return written;
}
__attribute__((always_inline)) inline result<text> unsigned_fixed_point_text(std::uint64_t value,
                                                                             int decimals) {
  result<text> written{text()};
  text& chars = result_access::value(written);
  text_access::set_size(chars, put_unsigned_fixed_point(value, decimals, text_access::data(chars)));
  return written;
}

// ---- blackboard times and quadwords -------------------------------------------------------

constexpr std::int64_t kLastBlackboardSecond = 0xffffffff;
constexpr error kNotBlackboard = malformed("expected 8 hexadecimal digits (with or without 0x)");
constexpr error kOutsideBlackboard =
    outside_span("blackboard times span 1970-01-01 00:00:00 to 2106-02-07 06:28:15 UTC");
constexpr error kNotQuadword = malformed("expected the decimal digits of a quadword");
constexpr error kBeyondQuadword = outside_span("outside the 64-bit range of a quadword");
constexpr error kQuadwordBeforeInstant =
    outside_span("a quadword before the year -27257 has no instant (the span of 64-bit ticks)");
constexpr error kInstantBeyondQuadword =
    outside_span("outside the span of a VMS quadword (after the year 31086)");
constexpr error kNotFinite = outside_span("not a finite number");
constexpr error kDecimalsOutOfRange = outside_span("decimals must be 0 to 9");

constexpr std::int64_t kQuadOffset = constants::kQuadOffset;

}  // namespace

// Each decimal notation's reader and writers, made for its units alone: its unit and epoch
// are constants. The writer is flattened: its digits written without a call.
template <notation n>
result<instant> read_decimal(std::string_view text) noexcept {
  constexpr DecimalForm form = Decimal<n>::form;
  // A count of 9 to 16 digits with no sign or point (the whole seconds of these years), read
  // without a loop: its ticks are exact in 64 bits where neither the product nor the shift
  // to 1970 overflows, and are then the value ticks_of_decimal gives the text. Any other text
  // and any overflow take the general reader; the writers' form with 3 decimals goes there
  // after one test of its point.
  std::uint64_t whole = 0;
  std::int64_t whole_ticks = 0;
  std::int64_t count64 = 0;
  if (text.size() - 9 <= 16 - 9 && text[text.size() - 4] != '.' &&
      digits::read_nine_to_sixteen_digits(text.data(), text.size(), &whole) &&
      !__builtin_mul_overflow(whole, form.ticks_per_unit, &whole_ticks) &&
      !__builtin_sub_overflow(whole_ticks, form.epoch_ticks, &count64)) {
    if (count64 > kLastTicks) return kOutsideReadSpan;
    return instant_of(count64);
  }
  Int128 value = 0;
  bool far = false;
  if (const error* e = ticks_of_decimal(text, form.ticks_per_unit, &value, &far)) return *e;
  const Int128 count = value - form.epoch_ticks;
  if (far || count < kFirstTicks || count > kLastTicks) return kOutsideReadSpan;
  return instant_of(static_cast<std::int64_t>(count));
}

template <notation n>
__attribute__((flatten)) result<text> write_decimal(instant t) noexcept {
  constexpr DecimalForm form = Decimal<n>::form;
  // Floor division by the written unit after adding half of it: halves up. In 64 bits
  // where the sum fits (every instant but those near the ends of the int64 range).
  Int128 units = 0;
  std::int64_t shifted64 = 0;
  const bool fits =
      !__builtin_add_overflow(ticks_of(t), form.epoch_ticks + form.written_unit / 2, &shifted64);
  if (fits && shifted64 >= 0) {
    // The common case, a value not below 0: unsigned, and read back in 64 bits (a sum past
    // them lies past the span).
    const std::uint64_t units64 = static_cast<std::uint64_t>(shifted64) / form.written_unit;
    std::int64_t read_back = 0;
    if (__builtin_sub_overflow(static_cast<std::int64_t>(units64) * form.written_unit,
                               form.epoch_ticks, &read_back) ||
        read_back > kLastTicks) {
      return kOutsideReadSpan;
    }
    return unsigned_fixed_point_text(units64, form.decimals);
  }
  if (fits) {
    units = civil::floor_div(shifted64, form.written_unit);
  } else {
    const Int128 shifted = Int128{ticks_of(t)} + form.epoch_ticks + form.written_unit / 2;
    units = shifted / form.written_unit;
    if (shifted % form.written_unit < 0) --units;
  }
  // The reader takes the text back exactly: a value rounded past the span has no text.
  const Int128 read_back = units * form.written_unit - form.epoch_ticks;
  if (read_back < kFirstTicks || read_back > kLastTicks) return kOutsideReadSpan;
  return fixed_point_text(units, form.decimals);
}

namespace {

// The writer of write_decimal_cut, one for every form: no measured path.
result<text> write_cut(const DecimalForm& form, instant t, int decimals) {
  if (decimals < 0 || decimals > 9) return kDecimalsOutOfRange;
  const Int128 count = Int128{ticks_of(t)} + form.epoch_ticks;  // from the notation's zero
  const Int128 scale = power_of_ten(decimals);
  if (form.ticks_per_unit % scale != 0) {  // decimals finer than a tick: exact
    return fixed_point_text(count * (scale / form.ticks_per_unit), decimals);
  }
  const Int128 unit = form.ticks_per_unit / scale;
  Int128 units = count / unit;
  if (count % unit < 0) --units;
  const Int128 read_back = units * unit - form.epoch_ticks;
  if (read_back < kFirstTicks) return kOutsideReadSpan;
  return fixed_point_text(units, decimals);
}

}  // namespace

template <notation n>
result<text> write_decimal_cut(instant t, int decimals) noexcept {
  return write_cut(Decimal<n>::form, t, decimals);
}

#define TIMEPKG_DECIMAL_NOTATION(n)                                         \
  template result<instant> read_decimal<n>(std::string_view text) noexcept; \
  template result<text> write_decimal<n>(instant t) noexcept;               \
  template result<text> write_decimal_cut<n>(instant t, int decimals) noexcept;
TIMEPKG_DECIMAL_NOTATION(notation::julian_seconds)
TIMEPKG_DECIMAL_NOTATION(notation::seconds_since_1980)
TIMEPKG_DECIMAL_NOTATION(notation::unix_seconds)
TIMEPKG_DECIMAL_NOTATION(notation::mjd)
TIMEPKG_DECIMAL_NOTATION(notation::julian_date)
#undef TIMEPKG_DECIMAL_NOTATION

namespace {

constexpr error kNotCount = malformed("expected an integer (digits with an optional sign)");

// The ticks of one count of each integer count since 1970; only such a notation has one.
template <notation n>
struct Count;
template <>
struct Count<notation::unix_ms> {
  static constexpr std::int64_t ticks = kTicksPerMilli;
};
template <>
struct Count<notation::unix_us> {
  static constexpr std::int64_t ticks = kTicksPerSecond / 1000000;
};
template <>
struct Count<notation::unix_ns> {
  static constexpr std::int64_t ticks = 0;  // 100 counts to a tick
};

}  // namespace

template <notation n>
result<instant> read_unix_count(std::string_view text) noexcept {
  const std::size_t sign = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (text.size() == sign) return kNotCount;
  constexpr std::size_t kMostDigits = 24;  // beyond every span, and within 128 bits
  constexpr std::size_t kDigits64 = 19;    // any 19 digits fit 64 bits
  std::uint64_t leading = 0;               // the first 19 digits
  Int128 value = 0;
  for (std::size_t i = sign; i < text.size(); ++i) {
    if (!digits::is_digit(text[i])) return kNotCount;
    const std::size_t at = i - sign;
    if (at >= kMostDigits) return kOutsideReadSpan;
    const auto digit = static_cast<unsigned>(text[i] - '0');
    if (at < kDigits64) {
      leading = leading * 10 + digit;
    } else {
      value = (at == kDigits64 ? Int128{leading} : value) * 10 + digit;
    }
  }
  if (text.size() - sign <= kDigits64) value = leading;
  if (text[0] == '-') value = -value;
  constexpr std::int64_t per_count = Count<n>::ticks;
  Int128 ticks = 0;
  if (per_count != 0) {
    ticks = value * per_count;
  } else {  // nanoseconds: to the nearest tick of 100, halves away from zero
    ticks = (value + (value < 0 ? -50 : 50)) / 100;
  }
  if (ticks < kFirstTicks || ticks > kLastTicks) return kOutsideReadSpan;
  return instant_of(static_cast<std::int64_t>(ticks));
}

template <notation n>
result<text> write_unix_count(instant t) noexcept {
  constexpr std::int64_t per_count = Count<n>::ticks;
  const std::int64_t counts =
      per_count == 0 ? ticks_of(t) : civil::floor_div(ticks_of(t), per_count);
  // The reader takes the text back exactly: a count outside the span it reads has no text.
  const Int128 read_back = per_count == 0 ? Int128{counts} : Int128{counts} * per_count;
  if (read_back < kFirstTicks || read_back > kLastTicks) return kOutsideReadSpan;
  return fixed_point_text(per_count == 0 ? Int128{counts} * 100 : Int128{counts}, 0);
}

#define TIMEPKG_COUNT_NOTATION(n)                                              \
  template result<instant> read_unix_count<n>(std::string_view text) noexcept; \
  template result<text> write_unix_count<n>(instant t) noexcept;
TIMEPKG_COUNT_NOTATION(notation::unix_ms)
TIMEPKG_COUNT_NOTATION(notation::unix_us)
TIMEPKG_COUNT_NOTATION(notation::unix_ns)
#undef TIMEPKG_COUNT_NOTATION

result<instant> read_blackboard(std::string_view text) noexcept {
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
  }
  if (text.size() != 8) return kNotBlackboard;
  std::int64_t seconds = 0;
  for (char c : text) {
    const int digit = digits::hex_digit_value(c);
    if (digit < 0) return kNotBlackboard;
    seconds = seconds * 16 + digit;
  }
  return instant_of(seconds * kTicksPerSecond);
}

result<text> write_blackboard(instant t) noexcept {
  const std::int64_t seconds = civil::floor_div(ticks_of(t), kTicksPerSecond);
  // Written where the caller receives it (see result_access in api_support.h).
  result<text> written{text()};
  if (seconds < 0 || seconds > kLastBlackboardSecond) {
    result_access::set_error(written, kOutsideBlackboard);
    return written;
  }
  // The 8 nibbles, one a byte with the first in the lowest, then each made its digit of
  // digits::kHexDigits: '0' + nibble, and 'a' - '0' - 10 more past 9.
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first digit in the lowest byte");
  std::uint64_t nibbles = static_cast<std::uint64_t>(seconds);
  nibbles = (nibbles | nibbles << 16) & 0x0000ffff0000ffffULL;
  nibbles = (nibbles | nibbles << 8) & 0x00ff00ff00ff00ffULL;
  nibbles = (nibbles | nibbles << 4) & 0x0f0f0f0f0f0f0f0fULL;
  nibbles = __builtin_bswap64(nibbles);
  const std::uint64_t past_nine = ((nibbles + 0x0606060606060606ULL) >> 4) & 0x0101010101010101ULL;
  const std::uint64_t chars = nibbles + 0x3030303030303030ULL + past_nine * ('a' - '0' - 10);
  std::memcpy(text_access::data(result_access::value(written)), &chars, 8);
  text_access::set_size(result_access::value(written), 8);
  return written;
}

result<instant> read_quadword(std::string_view text) noexcept {
  const std::size_t sign = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (text.size() == sign) return kNotQuadword;
  for (std::size_t i = sign; i < text.size(); ++i) {
    if (!digits::is_digit(text[i])) return kNotQuadword;
  }
  // Accumulated as a negative number, whose range holds INT64_MIN.
  const bool negative = text[0] == '-';
  std::int64_t quad = 0;
  for (std::size_t i = sign; i < text.size(); ++i) {
    if (__builtin_mul_overflow(quad, 10, &quad) ||
        __builtin_sub_overflow(quad, text[i] - '0', &quad)) {
      return kBeyondQuadword;
    }
  }
  if (!negative && __builtin_sub_overflow(0, quad, &quad)) return kBeyondQuadword;
  return instant_of_quadword(quad);
}

result<text> write_quadword(instant t) noexcept {
  const result<std::int64_t> quad = quadword_of(t);
  if (!quad) return quad.error();
  return fixed_point_text(*quad, 0);
}

result<instant> instant_of_quadword(std::int64_t quad) noexcept {
  if (quad < INT64_MIN + kQuadOffset) return kQuadwordBeforeInstant;
  return instant_of(quad - kQuadOffset);
}

result<std::int64_t> quadword_of(instant t) noexcept {
  std::int64_t quad = 0;
  if (__builtin_add_overflow(ticks_of(t), kQuadOffset, &quad)) return kInstantBeyondQuadword;
  return quad;
}

double julian_seconds_of(instant t) noexcept {
  const std::int64_t count = ticks_of(t);
  const Split second = floor_split(count, kTicksPerSecond);
  return static_cast<double>(second.units + constants::kJulianSeconds1970) +
         static_cast<double>(second.rest) / static_cast<double>(kTicksPerSecond);
}

result<instant> instant_of_julian_seconds(double jul_secs) noexcept {
  if (!std::isfinite(jul_secs)) return kNotFinite;
  const double unix_millis = (jul_secs - constants::kJulianSecs1970) * 1000.0;
  // The span's milliseconds, well inside the range of a long long.
  constexpr long long kFirstMillis = -(INT64_MAX / kTicksPerMilli);
  constexpr long long kLastMillis = kLastTicks / kTicksPerMilli;
  if (!(std::fabs(unix_millis) < 1e16)) return kOutsideReadSpan;
  const long long millis = std::llround(unix_millis);
  if (millis < kFirstMillis || millis > kLastMillis) return kOutsideReadSpan;
  return instant_of(millis * kTicksPerMilli);
}

}  // namespace timepkg::api::numbers
