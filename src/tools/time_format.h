// Format strings as date(1) writes them (--to '+FORMAT') and as custom logs hold them
// (--from '+FORMAT'), in the C locale. The fields of an instant come from the library (its
// zone's offset and abbreviation, its calendar through the ISO 8601 and time-string
// writers); nothing here calls strftime or strptime.
//
// Conversions, both ways: %Y (4 digits) %y %m %d %e (day, blank-padded) %H %M %S %j %a %A
// %b %B %F (%Y-%m-%d) %T (%H:%M:%S) %D (%m/%d/%y) %R (%H:%M) %s (Unix seconds, cut toward
// the past) %z (+hhmm) %:z (+hh:mm) %Z (the zone's abbreviation) %u (1-7, Monday 1) %w
// (0-6, Sunday 0) %N (nanoseconds, 9 digits) %1N .. %9N (that many digits, cut) %t (a tab)
// %%; written only: %V %G (ISO 8601 week and its year). %y is read as 1969-2068, as POSIX
// reads it.
#ifndef TIMECONV_TIME_FORMAT_H
#define TIMECONV_TIME_FORMAT_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "notations.h"

namespace timeconv {

class TimeFormat {
 public:
  // A format written and read with the zones and readings of `run`.
  explicit TimeFormat(const Run& run) : run_(run) {}

  // Compiles `format` (the text after the '+'). Returns nullptr, or the reason it is none
  // (an unknown conversion, or with `for_reading` one that cannot be read).
  const char* compile(std::string_view format, bool for_reading);

  // Appends the text of `instant` in the zone local times are written in to `*out`.
  // Returns nullptr, or the reason there is none (a year outside 0000-9999).
  const char* write(const Instant& instant, std::string* text);
  // The same, written at `at`, where longest() bytes may be written; `*size` is the text's.
  const char* write(const Instant& instant, char* at, std::size_t* size);
  std::size_t longest() const { return buffer_.size(); }

  // Reads `text`, the whole of it, every field in its range; a text without %z, %Z or %s
  // is local time in the zone local times are read in. Returns nullptr with `*out` set, or
  // the reason.
  const char* read(std::string_view text, Instant* out) const;

 private:
  struct Item {
    char conversion;      // '\0': none (the literal text at the end)
    int digits;           // %N: decimals written or read
    bool colon;           // %:z
    std::string literal;  // the text before the conversion
  };
  // The calendar of one local day, kept while the instants written stay in it, and in a
  // table of the days met (by the day number's low bits), so that a local day's calendar
  // is asked of the library once.
  struct Day {
    std::int64_t number = INT64_MIN;  // days since 1970-01-01, local
    std::int32_t year = 0;
    std::int32_t iso_year = 0;
    std::int16_t yday = 0;
    std::int8_t month = 0;
    std::int8_t day = 0;
    std::int8_t wday = 0;  // 0 Sunday
    std::int8_t iso_week = 0;
  };
  static constexpr std::size_t kDaysKept = std::size_t{1} << 16;
  std::vector<Day> days_;
  const char* day_of(std::int64_t number);
  std::int64_t january_first(long long year);
  struct Year {
    long long year;
    std::int64_t number;
  };
  // Whether the zone local times are written in counts leap seconds (right/...): its wall
  // clock then lags its offset's arithmetic by the leap seconds inserted so far and shows
  // second 60 during one, so its fields are asked of the library at every instant.
  bool counts_leap_seconds();
  int counts_leap_seconds_ = -1;  // not yet known
  // The offset of the zone local times are written in at `t`, or nullptr with `*reason`.
  const timepkg::local_offset* offset_at(timepkg::instant t, const char** reason);
  // An offset and the ticks [from, until) between two of the zone's changes in which it
  // holds, so that the library is asked once a span: the spans met (in that order), their
  // indices sorted by `from`, and the index of the span last met in each stretch of 2^42
  // ticks (about 5 days, by their low bits), which an instant's span mostly is (a change
  // of offset comes a few times a year: a table of the stretches of decades is small). The
  // system zone (of an unset TZ, whose name is "") is asked at every instant: it may read
  // the platform's zone each time.
  struct Span {
    std::int64_t from;
    std::int64_t until;
    timepkg::local_offset offset;
  };
  bool holds(std::uint32_t span, std::int64_t at) const {
    return span < spans_.size() && spans_[span].from <= at && at < spans_[span].until;
  }
  static constexpr int kStretchBits = 42;
  static constexpr std::size_t kStretchesKept = std::size_t{1} << 16;
  std::vector<Span> spans_;
  std::vector<std::uint32_t> sorted_spans_;
  std::vector<std::uint32_t> stretch_spans_;  // kStretchesKept: none, UINT32_MAX
  std::uint32_t last_span_ = 0;
  timepkg::local_offset asked_;  // the offset of a zone that is asked every time

  const Run& run_;
  std::vector<Item> items_;
  // A format whose conversions all have fixed widths (no %s, %Z, %A, %B) is written as an
  // image of its text, the literals in place, copied whole, then its fields put at their
  // offsets in it: most of them as pairs of digits of one of a line's values, the others
  // (names, single digits, decimals, a sign) each by its conversion. An image of at most
  // kImageMove bytes is kept with its date's fields put for each day met (in kDaysKept
  // places, by the day number's low bits, as the table of days), so that a line of a day
  // met puts only those of its time.
  enum Value : std::uint8_t {
    kCentury,  // of the date
    kYearOfCentury,
    kMonth,
    kDay,
    kDayOfYearLow,  // its last two digits
    kIsoWeek,
    kIsoCentury,
    kIsoYearOfCentury,
    kHour,  // of the time
    kMinute,
    kSecond,
    kOffsetHours,
    kOffsetMinutes,
    kValues
  };
  struct Pair {
    Value value;
    std::uint32_t at;  // offset in the image
  };
  struct Piece {
    char conversion;
    std::uint8_t digits;  // %N: decimals written
    std::uint32_t at;
  };
  static constexpr std::size_t kImageMove = 32;  // an image this short is copied in one move
  bool fixed_width_ = false;
  bool writes_offset_ = false;  // %z and %:z, of fixed width while the hours have 2 digits
  bool writes_day_of_year_ = false;
  std::vector<Pair> date_pairs_;
  std::vector<Pair> time_pairs_;
  std::vector<Piece> date_pieces_;
  std::vector<Piece> time_pieces_;
  std::vector<char> image_;  // at least kImageMove bytes, the text's first
  std::size_t image_size_ = 0;
  std::unique_ptr<char[]> day_images_;    // kDaysKept x kImageMove, or none
  std::vector<std::int64_t> image_days_;  // the day of each image, INT64_MIN: none
  // day_ for the local day `number`, from the table of days (at `kept_at`) or the library.
  const char* load_day(std::int64_t number, std::size_t kept_at);
  void compile_image();
  void put_date(char* at) const;
  void put_time(char* at, int of_day, bool leap, std::int64_t offset_seconds,
                std::int64_t fraction) const;

  std::vector<char> buffer_;  // as long as the longest text, and at least kImageMove
  Day day_;
  static constexpr std::size_t kYears = 64;
  Year years_[kYears] = {};  // set by compile(): no year kept
  bool writes_iso_week_ = false;
  bool shows_local_time_ = true;  // a conversion other than %s and %N
};

}  // namespace timeconv

#endif  // TIMECONV_TIME_FORMAT_H
