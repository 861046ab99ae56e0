// The fast paths against the plain algorithms they stand in for, with the same answer for
// every input: the word-at-a-time readers of time strings and ISO 8601 texts, the 64-bit
// paths of the decimal readers and writers, the calendar fields in 32-bit arithmetic, local
// fields from a plain offset, and the offset of a zone that keeps one.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "api/api_local.h"
#include "api/api_support.h"
#include "api/api_zone.h"
#include "civil/civil.h"
#include "civil/digits.h"
#include "legacy/time_string.h"
#include "timepkg.hpp"

namespace {

using timepkg::time_string::Digits;

bool same(const Digits& a, const Digits& b) {
  return a.year == b.year && a.day_of_year == b.day_of_year && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second && a.millis == b.millis;
}

// Both readers on a 21-byte text; the word reader may read all 21 bytes, the character
// reader stops at the first that does not fit.
void expect_same_reading(const char (&text)[22]) {
  Digits by_character{-1, -1, -1, -1, -1, -1};
  Digits by_word = by_character;
  const bool character_ok = timepkg::time_string::read_time_string_digits(text, &by_character);
  const bool word_ok = timepkg::time_string::read_full_time_string_digits(text, &by_word);
  ASSERT_EQ(word_ok, character_ok);
  EXPECT_TRUE(same(by_word, by_character));
}

TEST(FullTimeStringReader, Cases) {
  struct Case {
    const char* label;
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"a time string", "2005.123:14:05:09.250", true},
      {"all nines", "9999.999:99:99:99.999", true},
      {"all zeros", "0000.000:00:00:00.000", true},
      {"slash before 0 in a digit", "200/.123:14:05:09.250", false},
      {"colon after 9 in a digit", "2005.12::14:05:09.250", false},
      {"'?' (0x3f) in the millis", "2005.123:14:05:09.25?", false},
      {"a letter in the hour", "2005.123:1a:05:09.250", false},
      {"a digit for the point", "20050123:14:05:09.250", false},
      {"a point for a colon", "2005.123.14:05:09.250", false},
      {"colon for the last point", "2005.123:14:05:09:250", false},
      {"a NUL in the minute", "2005.123:14:0\0:09.250", false},
      {"a blank in the second", "2005.123:14:05: 9.250", false},
      {"0xb0 high nibble in the day",
       "2005.\xb2"
       "23:14:05:09.250",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    char text[22];
    std::memcpy(text, c.text, sizeof text);
    Digits d;
    EXPECT_EQ(timepkg::time_string::read_full_time_string_digits(text, &d), c.valid);
    expect_same_reading(text);
  }
}

// Every byte value at every position of a valid time string.
TEST(FullTimeStringReader, EveryByteAtEveryPosition) {
  for (int position = 0; position < 21; ++position) {
    for (int byte = 0; byte < 256; ++byte) {
      char text[22];
      std::memcpy(text, "2048.019:03:14:07.999", sizeof text);
      text[position] = static_cast<char>(byte);
      SCOPED_TRACE(testing::Message() << "byte " << byte << " at " << position);
      expect_same_reading(text);
    }
  }
}

// Random texts of digits, separators and their neighbours in every position.
TEST(FullTimeStringReader, RandomTexts) {
  std::mt19937 random(20050503);
  const char alphabet[] = "0123456789.:/;-\x7f\xb5";
  for (int n = 0; n < 200000; ++n) {
    char text[22];
    std::memcpy(text, "2005.123:14:05:09.250", sizeof text);
    for (int position = 0; position < 21; ++position) {
      if (random() % 8 == 0) text[position] = alphabet[random() % (sizeof alphabet - 1)];
    }
    SCOPED_TRACE(text);
    expect_same_reading(text);
    if (testing::Test::HasFailure()) return;
  }
}

// The interface's inline reader of plain time strings, which matches three words and takes
// the fields from them, against its general reader (which reading with options takes): the
// same instant or the same error for every byte at every position of time strings in and
// around the plain fields' ranges, and for every pair of bytes in the fields' positions of
// random ones.
TEST(PlainTimeStringReader, AgainstTheGeneralReader) {
  const auto expect_same = [](const std::string& text) {
    SCOPED_TRACE(text);
    const auto inline_path = timepkg::parse(timepkg::notation::time_string, text);
    const auto general =
        timepkg::parse(timepkg::notation::time_string, text, {}, timepkg::read_options());
    ASSERT_EQ(inline_path.has_value(), general.has_value());
    if (inline_path.has_value()) {
      ASSERT_EQ(inline_path->time_since_epoch().count(), general->time_since_epoch().count());
    } else {
      ASSERT_EQ(inline_path.error().message(), general.error().message());
    }
  };
  for (const char* fitting :
       {"2005.123:14:05:09.250", "1583.001:00:00:00.000", "9999.365:23:59:59.999",
        "2004.366:23:59:59.999", "1582.365:12:30:30.500", "2005.365:24:00:00.000"}) {
    for (std::size_t position = 0; position < 21; ++position) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string text(fitting);
        text[position] = static_cast<char>(byte);
        expect_same(text);
        if (testing::Test::HasFailure()) return;
      }
    }
  }
  std::mt19937 random(1583);
  const auto below = [&random](unsigned bound) { return static_cast<unsigned>(random() % bound); };
  for (int n = 0; n < 100000; ++n) {
    char text[32];
    std::snprintf(text, sizeof text, "%04u.%03u:%02u:%02u:%02u.%03u", below(10000), below(1000),
                  below(100), below(100), below(100), below(1000));
    std::string changed(text);
    changed[below(21)] = static_cast<char>('0' + below(10));
    expect_same(changed);
    if (testing::Test::HasFailure()) return;
  }
}

// The reader of 8 digits at once against the one of a digit at a time: every byte at every
// position of random digits, and every byte in the pairs of positions.
TEST(EightDigits, AgainstTheReaderOfADigitAtATime) {
  const auto expect_same = [](const char(&text)[9]) {
    int by_digit = -1;
    std::uint32_t by_word = 12345;
    const bool digit_ok = timepkg::digits::read_digits(text, 8, &by_digit);
    ASSERT_EQ(timepkg::digits::read_eight_digits(text, &by_word), digit_ok);
    EXPECT_EQ(by_word, digit_ok ? static_cast<std::uint32_t>(by_digit) : 12345U);
  };
  std::mt19937 random(20050503);
  for (int n = 0; n < 500; ++n) {
    char text[9];
    std::snprintf(text, sizeof text, "%08u", static_cast<unsigned>(random() % 100000000));
    for (int position = 0; position < 8; ++position) {
      for (int byte = 0; byte < 256; ++byte) {
        char changed[9];
        std::memcpy(changed, text, sizeof changed);
        changed[position] = static_cast<char>(byte);
        changed[(position + 1 + n % 7) % 8] = static_cast<char>(random() % 256);
        SCOPED_TRACE(testing::Message() << "byte " << byte << " at " << position << " of " << text);
        expect_same(changed);
        if (testing::Test::HasFailure()) return;
      }
    }
  }
  for (const char* text : {"00000000", "99999999", "12345678", "90000001"}) {
    SCOPED_TRACE(text);
    char copy[9];
    std::memcpy(copy, text, sizeof copy);
    expect_same(copy);
  }
}

// The reader of 9 to 16 digits as two words against the one of a digit at a time: every
// byte at every position of random digits of each count, with bytes beyond the count that
// it must not read as its own. read_digits takes at most 9 digits, so the two halves are
// read apart.
TEST(NineToSixteenDigits, AgainstTheReaderOfADigitAtATime) {
  std::mt19937_64 random(19800106);
  for (std::size_t count = 9; count <= 16; ++count) {
    for (int n = 0; n < 40; ++n) {
      char text[17];
      for (char& c : text)
        c = static_cast<char>('0' + random() % 10);
      for (std::size_t position = 0; position < count; ++position) {
        for (int byte = 0; byte < 256; ++byte) {
          char changed[17];
          std::memcpy(changed, text, sizeof changed);
          changed[position] = static_cast<char>(byte);
          if (count < 16) changed[count] = static_cast<char>(random() % 256);  // not its own
          SCOPED_TRACE(testing::Message() << count << " digits, byte " << byte << " at " << position
                                          << ", seed text " << std::string(text, 16));
          int high = -1;
          int low = -1;
          const bool digit_ok =
              timepkg::digits::read_digits(changed, static_cast<int>(count) - 8, &high) &&
              timepkg::digits::read_digits(changed + count - 8, 8, &low);
          std::uint64_t by_word = 12345;
          ASSERT_EQ(timepkg::digits::read_nine_to_sixteen_digits(changed, count, &by_word),
                    digit_ok);
          ASSERT_EQ(by_word, digit_ok ? static_cast<std::uint64_t>(high) * 100000000 +
                                            static_cast<std::uint64_t>(low)
                                      : 12345U);
        }
      }
    }
  }
}

// The layouts matched as words against the same patterns matched a byte at a time: every
// byte at every position of a text that fits, and the texts a byte shorter and longer.
template <std::size_t N>
void expect_words_match_as_bytes(const char (&pattern)[N], const char* fitting) {
  SCOPED_TRACE(pattern);
  const timepkg::api::WordPattern words = timepkg::api::word_pattern(pattern);
  const std::string_view as_bytes(pattern, N - 1);
  const std::string text(fitting);
  ASSERT_TRUE(timepkg::api::matches(text, words));
  for (std::size_t position = 0; position < text.size(); ++position) {
    for (int byte = 0; byte < 256; ++byte) {
      std::string changed = text;
      changed[position] = static_cast<char>(byte);
      SCOPED_TRACE(testing::Message() << "byte " << byte << " at " << position);
      ASSERT_EQ(timepkg::api::matches(changed, words), timepkg::api::matches(changed, as_bytes));
    }
  }
  for (const std::string& other : {text.substr(0, text.size() - 1), text + "0", std::string()}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(timepkg::api::matches(other, words));
  }
}

TEST(WordPatterns, AgainstTheByteMatcher) {
  expect_words_match_as_bytes("dddd-dd-dd", "2005-05-03");
  expect_words_match_as_bytes("dd:dd:dd", "14:05:09");
  expect_words_match_as_bytes("d", "7");
  expect_words_match_as_bytes("dd/dd/dddd dd:dd", "05/03/2005 16:05");
  expect_words_match_as_bytes(
      "x\xff"
      "d\x80"
      "dddd\x01"
      "d",
      "x\xff"
      "9\x80"
      "0000\x01"
      "5");
}

// The two ISO 8601 texts read alike, in UTC and with an offset: the same instant, or the
// same error.
void expect_same_iso_reading(const std::string& text, const std::string& other) {
  for (timepkg::notation notation :
       {timepkg::notation::iso8601, timepkg::notation::iso8601_offset}) {
    const auto read = timepkg::parse(notation, text);
    const auto read_other = timepkg::parse(notation, other);
    ASSERT_EQ(read.has_value(), read_other.has_value());
    if (read.has_value()) {
      ASSERT_EQ(read->time_since_epoch().count(), read_other->time_since_epoch().count());
    } else {
      ASSERT_EQ(read.error().message(), read_other.error().message());
    }
  }
}

// The milliseconds of an ISO 8601 text read at once against the same decimals padded to 7,
// which the reader reads a digit at a time: the same instant, or the same error, in UTC and
// with an offset, on random instants of the years 0000-9999 and texts with a byte changed
// around the decimals.
TEST(IsoMilliseconds, AgainstSevenDecimals) {
  std::mt19937_64 random(8601);
  constexpr std::int64_t kFirst = -62167219200LL * 10000000;  // 0000-01-01
  constexpr std::int64_t kSpan = 315569520000LL * 10000000;   // to 10000-01-01
  const char bytes[] = {'0', '9', '5', 'Z', '+', '-', '.', ':', '/', 'a', ' '};
  for (int n = 0; n < 200000; ++n) {
    std::int64_t count = kFirst + static_cast<std::int64_t>(random() % kSpan);
    count -= count % 10000;  // whole milliseconds
    if (count % 10000000 == 0) count += 10000;
    const auto text =
        timepkg::format(timepkg::notation::iso8601, timepkg::instant(timepkg::ticks(count)));
    ASSERT_TRUE(text.has_value()) << count;
    std::string three(text->view());  // YYYY-MM-DDTHH:MM:SS.sssZ
    ASSERT_EQ(three.size(), 24U) << three;
    if (n % 3 == 1) three.replace(23, 1, "+05:30");
    if (n % 3 == 2) three[20 + random() % 4] = bytes[random() % sizeof bytes];
    std::string seven = three;
    if (std::isdigit(static_cast<unsigned char>(three[20])) &&
        std::isdigit(static_cast<unsigned char>(three[21])) &&
        std::isdigit(static_cast<unsigned char>(three[22])) &&
        !std::isdigit(static_cast<unsigned char>(three[23]))) {
      seven.insert(23, "0000");
    }
    SCOPED_TRACE(three + " and " + seven);
    expect_same_iso_reading(three, seven);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// The ISO 8601 reader's decimals and zone, the writer's form (3 decimals and Z) taken as one
// word, against the same text with its decimals padded to 7, which the reader takes a digit
// at a time: the same instant or the same error for 1 to 6 decimals before a Z, an offset,
// nothing or more, and for every byte at every position of the seconds, decimals and Z.
TEST(IsoDecimals, AgainstSevenDecimals) {
  const auto padded = [](std::string text) {
    std::size_t digits = 0;
    while (20 + digits < text.size() && std::isdigit(static_cast<unsigned char>(text[20 + digits])))
      ++digits;
    if (text.size() > 19 && text[19] == '.' && digits >= 1 && digits < 7) {
      text.insert(20 + digits, 7 - digits, '0');
    }
    return text;
  };
  std::vector<std::string> texts;
  const std::string clock = "2005-05-03T14:05:09";
  for (const char* decimals : {".2", ".25", ".250", ".2501", ".25012", ".250123"}) {
    for (const char* zone : {"Z", "+05:30", "-01:00:30", "", "Zx", "z", "+0530"})
      texts.push_back(clock + decimals + zone);
  }
  const std::string written = clock + ".250Z";
  for (std::size_t position = 16; position <= written.size(); ++position) {
    for (int byte = 0; byte < 256; ++byte) {
      std::string text = written;
      if (position == written.size()) {
        text += static_cast<char>(byte);
      } else {
        text[position] = static_cast<char>(byte);
      }
      texts.push_back(text);
    }
  }
  for (const std::string& text : texts) {
    const std::string seven = padded(text);
    SCOPED_TRACE(text + " and " + seven);
    expect_same_iso_reading(text, seven);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// The ISO 8601 reader's date and clock matched as three words against the byte matcher:
// every byte at every position of the first 19 of a text with a T and one with a blank. A
// text the matcher refuses is refused as malformed at the byte changed. (At 16, where the
// minutes may end the time, a byte starts a zone instead: left to the table of forms.)
TEST(IsoDateAndClock, AgainstTheByteMatcher) {
  for (const char* fitting : {"2005-05-03T14:05:09.250Z", "2005-05-03 14:05:09.250Z"}) {
    for (std::size_t position = 0; position < 19; ++position) {
      if (position == 16) continue;
      for (int byte = 0; byte < 256; ++byte) {
        std::string text(fitting);
        text[position] = static_cast<char>(byte);
        const std::string_view view(text);
        const bool by_bytes = timepkg::api::matches(view.substr(0, 10), "dddd-dd-dd") &&
                              (text[10] == 'T' || text[10] == 't' || text[10] == ' ') &&
                              timepkg::api::matches(view.substr(11, 8), "dd:dd:dd");
        const auto read = timepkg::parse(timepkg::notation::iso8601, text);
        const bool refused_there = !read.has_value() &&
                                   read.error().code() == timepkg::errc::malformed &&
                                   read.error().offset() == position;
        ASSERT_EQ(refused_there, !by_bytes)
            << "byte " << byte << " at " << position << ": " << read.error().message();
      }
    }
  }
}

// January 1 of every four-digit year by the readers' unsigned arithmetic against the
// calendar's day count, at the first and the last second of the day.
TEST(FourDigitYears, AgainstTheCalendar) {
  for (int year = 0; year <= 9999; ++year) {
    SCOPED_TRACE(year);
    const std::int64_t days = timepkg::civil::days_from_civil(year, 1, 1);
    ASSERT_EQ(timepkg::api::ticks_of_four_digit_ordinal(year, 1, 0, 0, 0), days * 864000000000);
    ASSERT_EQ(timepkg::api::ticks_of_four_digit_ordinal(year, 1, 23, 59, 59),
              (days * 86400 + 86399) * 10000000);
  }
}

// The ISO 8601 reader's fields, taken from the words of the text, against the calendar: a
// date and time of day of random fields (in and out of their ranges, the leap days of
// every kind of year) read as the range checks and the day count say, or refused with the
// error of the first field out of range.
TEST(IsoFields, AgainstTheCalendar) {
  namespace api = timepkg::api;
  std::mt19937_64 random(20040229);
  const int leap_kinds[] = {2000, 1900, 2004, 2005, 0, 400, 9999, 9996, 2100, 1600};
  for (int n = 0; n < 300000; ++n) {
    const int year = n % 4 == 0 ? leap_kinds[random() % 10] : static_cast<int>(random() % 10000);
    const bool in_range = n % 3 != 0;
    const int month = static_cast<int>(in_range ? 1 + random() % 12 : random() % 100);
    const int day = static_cast<int>(n % 5 == 0 ? 28 + random() % 4
                                     : in_range ? 1 + random() % 28
                                                : random() % 100);
    const int hour = static_cast<int>(in_range ? random() % 24 : random() % 100);
    const int minute = static_cast<int>(in_range ? random() % 60 : random() % 100);
    const int second = static_cast<int>(in_range ? random() % 60 : random() % 100);
    const int millis = static_cast<int>(random() % 1000);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d%c%02d:%02d:%02d.%03dZ", year, month, day,
                  n % 7 == 0 ? ' ' : 'T', hour, minute, second, millis);
    SCOPED_TRACE(text);
    const auto read = timepkg::parse(timepkg::notation::iso8601, text);
    const timepkg::error* e = api::check_date(year, month, day);
    if (e == nullptr) e = api::check_clock(hour, minute, second);
    if (e != nullptr) {
      ASSERT_FALSE(read.has_value());
      ASSERT_EQ(read.error().message(), e->message());
      continue;
    }
    ASSERT_TRUE(read.has_value()) << read.error().message();
    const long long days = timepkg::civil::days_from_civil(year, static_cast<unsigned>(month), day);
    const std::int64_t expected =
        ((days * 86400 + hour * 3600LL + minute * 60LL + second) * 1000 + millis) * 10000;
    ASSERT_EQ(read->time_since_epoch().count(), expected);
  }
}

// The text of `count` ticks as gmtime_r gives its fields: the ISO 8601 form with the
// documented decimals (none for a whole second, 3 for whole milliseconds, else 7), or the
// time string of the count rounded to the millisecond, halves up.
std::string iso8601_by_gmtime(std::int64_t count) {
  constexpr std::int64_t kTicksPerSecond = 10000000;
  const std::int64_t fraction = (count % kTicksPerSecond + kTicksPerSecond) % kTicksPerSecond;
  const std::time_t seconds = (count - fraction) / kTicksPerSecond;
  std::tm f{};
  if (gmtime_r(&seconds, &f) == nullptr) return "no fields";
  char text[64];
  const int size =
      std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", f.tm_year + 1900,
                    f.tm_mon + 1, f.tm_mday, f.tm_hour, f.tm_min, f.tm_sec);
  const std::size_t left = sizeof text - static_cast<std::size_t>(size);
  if (fraction == 0) {
    std::snprintf(text + size, left, "Z");
  } else if (fraction % 10000 == 0) {
    std::snprintf(text + size, left, ".%03lldZ", static_cast<long long>(fraction / 10000));
  } else {
    std::snprintf(text + size, left, ".%07lldZ", static_cast<long long>(fraction));
  }
  return text;
}
std::string time_string_by_gmtime(std::int64_t count) {
  constexpr std::int64_t kTicksPerMilli = 10000;
  const std::int64_t shifted = count + kTicksPerMilli / 2;
  const std::int64_t millis =
      shifted / kTicksPerMilli - (shifted % kTicksPerMilli < 0 ? 1 : 0);  // rounded down
  const std::int64_t milli_of_second = (millis % 1000 + 1000) % 1000;
  const std::time_t seconds = (millis - milli_of_second) / 1000;
  std::tm f{};
  if (gmtime_r(&seconds, &f) == nullptr) return "no fields";
  char text[64];
  std::snprintf(text, sizeof text, "%04d.%03d:%02d:%02d:%02d.%03lld", f.tm_year + 1900,
                f.tm_yday + 1, f.tm_hour, f.tm_min, f.tm_sec,
                static_cast<long long>(milli_of_second));
  return text;
}

// The UTC writers of ISO 8601 texts and time strings, which write the years of the calendar
// tables from their digits, against gmtime_r's fields: every day from just before the
// tables' first year to just after their last, each at another time with each kind of
// fraction (a last half millisecond of a day carries into the next), and the seconds around
// the tables' ends.
TEST(TableWriters, AgainstGmtime) {
  constexpr std::int64_t kTicksPerSecond = 10000000;
  constexpr long long kFirstDay = -62821;  // 1798-01-01
  constexpr long long kEndDay = 158209;    // 2403-03-01
  std::mt19937_64 random(18000101);
  std::vector<std::int64_t> counts;
  for (long long day = kFirstDay; day < kEndDay; ++day) {
    const std::int64_t fractions[] = {0, static_cast<std::int64_t>(random() % 1000) * 10000,
                                      static_cast<std::int64_t>(random() % kTicksPerSecond)};
    counts.push_back((day * 86400 + static_cast<std::int64_t>(random() % 86400)) * kTicksPerSecond +
                     fractions[(day - kFirstDay) % 3]);
    counts.push_back((day + 1) * 86400 * kTicksPerSecond - 5000 + (day % 2 == 0 ? 0 : -1));
  }
  for (long long edge : {-5364662400LL, 13569465600LL}) {  // 1800-01-01, 2400-01-01
    for (long long k = -2; k <= 2; ++k) {
      counts.push_back((edge + k) * kTicksPerSecond);
      counts.push_back((edge + k) * kTicksPerSecond - 5000);
    }
  }
  for (std::int64_t count : counts) {
    SCOPED_TRACE(testing::Message() << "ticks " << count);
    const timepkg::instant t{timepkg::ticks(count)};
    const auto iso = timepkg::format(timepkg::notation::iso8601, t);
    ASSERT_TRUE(iso.has_value()) << iso.error().message();
    ASSERT_EQ(iso->view(), iso8601_by_gmtime(count));
    ASSERT_EQ(iso->c_str()[iso->size()], '\0');
    const auto time_string = timepkg::format(timepkg::notation::time_string, t);
    ASSERT_TRUE(time_string.has_value()) << time_string.error().message();
    ASSERT_EQ(time_string->view(), time_string_by_gmtime(count));
    ASSERT_EQ(time_string->c_str()[time_string->size()], '\0');
  }
}

TEST(LongDigits, WidthAndDigitsAgainstPrintf) {
  std::vector<std::uint64_t> values = {0, 1, 9, UINT64_MAX, UINT64_MAX - 1};
  for (std::uint64_t p = 1, k = 0; k < 20; ++k, p *= 10) {
    values.insert(values.end(), {p - 1, p, p + 1});
  }
  std::mt19937_64 random(1);
  for (int n = 0; n < 100000; ++n)
    values.push_back(random() >> (random() % 64));
  for (std::uint64_t value : values) {
    SCOPED_TRACE(value);
    char expected[32];
    const int width =
        std::snprintf(expected, sizeof expected, "%llu", static_cast<unsigned long long>(value));
    ASSERT_EQ(timepkg::digits::decimal_width(value), width);
    for (int padded = width; padded <= 20; ++padded) {
      char wanted[32];
      std::snprintf(wanted, sizeof wanted, "%0*llu", padded,
                    static_cast<unsigned long long>(value));
      char written[32] = {};
      timepkg::digits::write_long_digits(written, padded, value);
      ASSERT_STREQ(written, wanted);
    }
  }
}

__extension__ typedef __int128 Int128;

// The ticks of a decimal text read exactly: (whole . fraction) x unit, rounded to the
// nearest tick, halves away from zero.
Int128 reference_ticks(const std::string& digits_before, const std::string& digits_after,
                       bool negative, std::int64_t unit) {
  Int128 numerator = 0;
  for (char c : digits_before + digits_after)
    numerator = numerator * 10 + (c - '0');
  Int128 scale = 1;
  for (std::size_t i = 0; i < digits_after.size(); ++i)
    scale *= 10;
  const Int128 product = numerator * unit;
  Int128 ticks = product / scale;
  if ((product % scale) * 2 >= scale) ++ticks;
  return negative ? -ticks : ticks;
}

// Decimal texts of up to 20 decimals (the 64-bit path up to what fits, 128 bits beyond)
// against the exact reference, in a notation counted in seconds and one counted in days.
TEST(DecimalReader, AgainstExactArithmetic) {
  struct Form {
    timepkg::notation notation;
    std::int64_t unit;
    std::int64_t epoch_ticks;  // the ticks of 1970-01-01 in the notation's count
    int whole_digits;          // kept well inside the span
  };
  constexpr std::int64_t kTicksPerSecond = 10000000;
  const Form forms[] = {
      {timepkg::notation::unix_seconds, kTicksPerSecond, 0, 10},
      {timepkg::notation::mjd, 86400 * kTicksPerSecond, 40587LL * 86400 * kTicksPerSecond, 5},
  };
  std::mt19937 random(42);
  const auto digit_string = [&random](int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
      s += static_cast<char>('0' + random() % 10);
    return s;
  };
  for (const Form& form : forms) {
    for (int n = 0; n < 100000; ++n) {
      const std::string before = digit_string(1 + static_cast<int>(random() % form.whole_digits));
      const std::string after = digit_string(static_cast<int>(random() % 21));
      const bool negative = random() % 4 == 0;
      const std::string text = (negative ? "-" : "") + before + (after.empty() ? "" : ".") + after;
      SCOPED_TRACE(text);
      const auto read = timepkg::parse(form.notation, text);
      ASSERT_TRUE(read.has_value()) << read.error().message();
      const Int128 expected =
          reference_ticks(before, after, negative, form.unit) - form.epoch_ticks;
      ASSERT_TRUE(read->time_since_epoch().count() == static_cast<std::int64_t>(expected));
    }
  }
}

// The writers' form of a decimal, 9 to 16 digits, a point and 3 decimals, which the reader
// takes without its loops, against the same text with a '+' before it, which it reads
// through them: the same instant or the same error, in a notation of seconds and one of
// days, on random texts of each length with one byte changed at random, and every byte at
// every position of one text of each length.
TEST(DecimalReader, WrittenFormAgainstTheGeneralReader) {
  const timepkg::notation notations[] = {timepkg::notation::unix_seconds,
                                         timepkg::notation::julian_seconds, timepkg::notation::mjd};
  const auto expect_same = [&notations](const std::string& text) {
    for (timepkg::notation n : notations) {
      SCOPED_TRACE(testing::Message() << "'" << text << "', notation " << static_cast<int>(n));
      const auto fast = timepkg::parse(n, text);
      const auto general = timepkg::parse(n, "+" + text);
      ASSERT_EQ(fast.has_value(), general.has_value());
      if (fast.has_value()) {
        ASSERT_EQ(fast->time_since_epoch().count(), general->time_since_epoch().count());
      } else {
        ASSERT_EQ(fast.error().message(), general.error().message());
      }
    }
  };
  const std::string odd_bytes = std::string("./:-+eE a\xb0\x7f") + '\0';
  std::mt19937_64 random(2037);
  for (std::size_t whole_digits = 9; whole_digits <= 16; ++whole_digits) {
    std::string text;
    for (std::size_t i = 0; i < whole_digits; ++i)
      text += static_cast<char>('0' + random() % 10);
    text += ".";
    for (int i = 0; i < 3; ++i)
      text += static_cast<char>('0' + random() % 10);
    for (std::size_t position = 1; position < text.size(); ++position) {  // no sign at 0
      for (int byte = 0; byte < 256; ++byte) {
        std::string changed = text;
        changed[position] = static_cast<char>(byte);
        expect_same(changed);
        if (testing::Test::HasFailure()) return;
      }
    }
    for (int n = 0; n < 20000; ++n) {
      std::string changed = text;
      for (std::size_t i = 0; i < changed.size(); ++i) {
        if (changed[i] != '.') changed[i] = static_cast<char>('0' + random() % 10);
      }
      if (n % 2 == 1) {
        const std::size_t position = 1 + random() % (changed.size() - 1);
        changed[position] = n % 4 == 1 ? static_cast<char>('0' + random() % 10)
                                       : odd_bytes[random() % odd_bytes.size()];
      }
      expect_same(changed);
      if (testing::Test::HasFailure()) return;
    }
  }
}

// The decimal writers against exact arithmetic: the count of written units, (ticks + epoch
// + half a unit) / unit rounded down in 128 bits, printed with its decimals, or no text
// where that count read back lies past the span; on random instants of the whole span, the
// ends, and around 0 of each notation's count.
TEST(DecimalWriter, AgainstExactArithmetic) {
  struct Form {
    timepkg::notation notation;
    Int128 epoch_ticks;
    std::int64_t unit;  // ticks per written unit
    int decimals;
  };
  constexpr std::int64_t kTicksPerSecond = 10000000;
  constexpr std::int64_t kTicksPerDay = 86400 * kTicksPerSecond;
  const Form forms[] = {
      {timepkg::notation::unix_seconds, 0, 10000, 3},
      {timepkg::notation::julian_seconds, Int128{210866760000} * kTicksPerSecond, 10000, 3},
      {timepkg::notation::seconds_since_1980, Int128{-315532800} * kTicksPerSecond, 10000, 3},
      {timepkg::notation::mjd, Int128{40587} * kTicksPerDay, 864, 9},
      {timepkg::notation::julian_date, Int128{2440587} * kTicksPerDay + kTicksPerDay / 2, 864, 9},
  };
  constexpr std::int64_t kLastTicks = INT64_MAX - 35066983500351730;  // with a quadword
  std::mt19937_64 random(3);
  for (const Form& form : forms) {
    std::vector<std::int64_t> counts = {
        INT64_MIN, INT64_MIN + 1, kLastTicks, kLastTicks - 1, INT64_MAX, 0, -1, 1};
    for (int k = -3; k <= 3; ++k) {  // around 0 of the count, where the sign changes
      counts.push_back(static_cast<std::int64_t>(-form.epoch_ticks) + k * form.unit / 2 + k);
    }
    // Around the counts of 12, 13 and 14 digits, where the milliseconds' writer changes its
    // way, and the milliseconds of the Unix seconds of 1970-2286.
    for (std::int64_t units : {99999999999LL, 100000000000LL, 999999999999LL, 1000000000000LL,
                               9999999999999LL, 10000000000000LL}) {
      for (int k = -1; k <= 1; ++k)
        counts.push_back(static_cast<std::int64_t>(units * form.unit - form.epoch_ticks) + k);
    }
    for (int n = 0; n < 200000; ++n)
      counts.push_back(static_cast<std::int64_t>(random()));
    for (int n = 0; n < 100000; ++n)
      counts.push_back(static_cast<std::int64_t>(random() % (10000000000LL * kTicksPerSecond)));
    for (std::int64_t count : counts) {
      SCOPED_TRACE(testing::Message()
                   << "ticks " << count << ", notation " << static_cast<int>(form.notation));
      const Int128 shifted = Int128{count} + form.epoch_ticks + form.unit / 2;
      Int128 units = shifted / form.unit;
      if (shifted % form.unit < 0) --units;
      const Int128 read_back = units * form.unit - form.epoch_ticks;
      const auto written = timepkg::format(form.notation, timepkg::instant(timepkg::ticks(count)));
      if (read_back < INT64_MIN || read_back > kLastTicks) {
        ASSERT_FALSE(written.has_value());
        continue;
      }
      ASSERT_TRUE(written.has_value()) << written.error().message();
      const Int128 magnitude = units < 0 ? -units : units;
      const Int128 scale = form.decimals == 3 ? 1000 : 1000000000;
      char expected[64];
      std::snprintf(expected, sizeof expected, "%s%llu.%0*llu", units < 0 ? "-" : "",
                    static_cast<unsigned long long>(magnitude / scale), form.decimals,
                    static_cast<unsigned long long>(magnitude % scale));
      ASSERT_EQ(written->view(), expected);
    }
  }
}

}  // namespace

namespace {

// The fields of the 32-bit calendar arithmetic against the month table, the year of the
// day and its January 1, for every day from 0000-03-01 to the last day of the span, each at
// another tick of its day.
TEST(CalendarFields, AgainstTheMonthTableAndTheYear) {
  using timepkg::api::kTicksPerDay;
  constexpr std::int64_t kTicksPerSecond = timepkg::api::kTicksPerSecond;
  const long long last_day = INT64_MAX / kTicksPerDay - 1;
  for (long long days = -719468; days <= last_day; ++days) {
    const auto of_day = static_cast<std::int64_t>(static_cast<std::uint64_t>(days) *
                                                  0x9e3779b97f4a7c15ULL % kTicksPerDay);
    const timepkg::api::Fields f = timepkg::api::fields_of(days * kTicksPerDay + of_day);
    const timepkg::civil::MonthDay expected = timepkg::civil::month_and_day(f.year, f.day_of_year);
    const long long year = timepkg::civil::civil_year_from_days(days);
    const std::int64_t second = of_day / kTicksPerSecond;
    if (f.days != days || f.year != year ||
        f.day_of_year != days - timepkg::civil::days_from_civil(year, 1, 1) + 1 ||
        f.month != expected.month || f.day != expected.day ||
        timepkg::civil::days_from_civil(f.year, static_cast<unsigned>(f.month), f.day) != days ||
        f.hour != second / 3600 || f.minute != second / 60 % 60 || f.second != second % 60 ||
        f.fraction != of_day % kTicksPerSecond) {
      FAIL() << "day " << days << ": " << f.year << "-" << f.month << "-" << f.day << " (day "
             << f.day_of_year << ") " << f.hour << ":" << f.minute << ":" << f.second
             << ", expected year " << year << " month " << expected.month << " day "
             << expected.day;
    }
  }
}

// The local fields of an instant: where the offset is plain, the moved instant's fields;
// they must be the engine's to_local fields and the clock's lead on UTC, in zones with
// rules, transitions, odd offsets and leap seconds (which take to_local itself).
TEST(LocalFields, PlainOffsetAgainstToLocal) {
  const char* const zones[] = {
      "UTC",          "Europe/Berlin", "America/Sao_Paulo",          "Australia/Lord_Howe",
      "Asia/Kolkata", "right/UTC",     "CET-1CEST,M3.5.0,M10.5.0/3", "<+0545>-5:45",
      "Etc/GMT+5"};
  std::mt19937_64 random(7);
  for (const char* name : zones) {
    SCOPED_TRACE(name);
    const auto z = timepkg::zone::named(name);
    ASSERT_TRUE(z.has_value()) << z.error().message();
    for (int n = 0; n < 200000; ++n) {
      // Instants of years 1 to 9999 in 100 ns ticks, and some on whole seconds.
      const std::int64_t span = 315537897600LL * timepkg::api::kTicksPerSecond;
      std::int64_t count = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(span)) -
                           62135596800LL * timepkg::api::kTicksPerSecond;
      if (n % 2 == 0) count -= count % timepkg::api::kTicksPerSecond;
      timepkg::api::Fields f;
      int offset = 0;
      ASSERT_EQ(
          timepkg::api::local::fields_of_instant(timepkg::api::instant_of(count), *z, &f, &offset),
          nullptr);
      const timepkg::api::Split second =
          timepkg::api::floor_split(count, timepkg::api::kTicksPerSecond);
      std::tm local{};
      ASSERT_TRUE(timepkg::api::zones::to_local(*z, second.units, &local));
      const bool same_fields =
          f.year == local.tm_year + 1900LL && f.month == local.tm_mon + 1 &&
          f.day == local.tm_mday && f.day_of_year == local.tm_yday + 1 && f.hour == local.tm_hour &&
          f.minute == local.tm_min && f.second == local.tm_sec && f.fraction == second.rest &&
          offset == timepkg::civil::utc_seconds_of(local) - second.units &&
          f.days == timepkg::civil::days_from_civil(f.year, static_cast<unsigned>(f.month), f.day);
      ASSERT_TRUE(same_fields) << "instant " << count << ": " << f.year << "-" << f.month << "-"
                               << f.day << " " << f.hour << ":" << f.minute << ":" << f.second;
    }
  }
}

}  // namespace

namespace {

// The offset of a zone found to keep one offset, against the engine's offset at each
// second: random seconds of the instants' whole span and its ends, in zones of one offset
// and in zones that change theirs (or count leap seconds), which the engine answers.
TEST(FixedOffset, AgainstTheEnginesOffset) {
  struct Case {
    const char* zone;
    bool fixed;
  };
  const Case cases[] = {
      {"UTC", true},        {"Etc/GMT+5", true}, {"Etc/GMT-14", true},    {"Europe/Berlin", false},
      {"right/UTC", false}, {"UTC0", false},     {"<+0545>-5:45", false}, {"Asia/Kolkata", false}};
  const std::int64_t first = INT64_MIN / timepkg::api::kTicksPerSecond - 1;
  const std::int64_t last = INT64_MAX / timepkg::api::kTicksPerSecond;
  std::mt19937_64 random(11);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    const auto z = timepkg::zone::named(c.zone);
    ASSERT_TRUE(z.has_value()) << z.error().message();
    const timepkg::detail::zone_data* data = timepkg::detail::zone_data::of(*z);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->fixed, c.fixed);
    std::vector<std::int64_t> seconds = {first, first + 1, -1, 0, 1, last - 1, last};
    for (int n = 0; n < 100000; ++n) {
      seconds.push_back(
          first + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(last - first)));
    }
    for (std::int64_t t : seconds) {
      std::int64_t offset = -1;
      std::int64_t engine_offset = -2;
      const bool plain = timepkg::api::zones::plain_offset(*z, t, &offset);
      ASSERT_EQ(plain, data->engine->plain_offset_at(t, &engine_offset)) << t;
      if (plain) {
        ASSERT_EQ(offset, engine_offset) << t;
      }
    }
  }
}

}  // namespace
