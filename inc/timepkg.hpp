// timepkg for modern C++: typed instants, strict readers that say why they refuse a text,
// and time zones passed explicitly.
//
// Vocabulary
//   instant    a point on the UTC time line in 100 ns ticks since 1970-01-01 00:00:00 UTC
//              (std::chrono::system_clock's epoch), the resolution of a VMS quadword.
//              Its int64 count spans about 29,000 years either side of 1970.
//   notation   one way of writing an instant (or, for two of them, a duration) as text.
//   zone       a time zone value: UTC, the zone TZ names, or a named zone. Local
//              notations take one explicitly; any thread may use any zone at any time.
//   result<T>  a T or an error, shaped like std::expected<T, error>.
//   text       a small fixed-capacity string: what format() writes, without the heap.
//
// Conventions
//   Every function is noexcept (the templates that call a function of the caller's: when it
//   is), allocates nothing per call (zone::named and zone::current allocate the zone they
//   return, zone_names its list) and may run in any number of threads at once. Nothing reads or
//   changes TZ but zone::current(). Readers are strict by default: the whole text must have the
//   notation's form, every field must lie in its range, and nothing carries into the next unit
//   ("2005.123:24:00:00" is refused, not read as the next day). The lenient readings of the legacy
//   functions (time_pkg.h, time_utils_pkg.h) stay with them. Every text that format() writes,
//   parse() reads back to the same instant at the notation's resolution (a local time that a change
//   of offset repeats: to one of its two instants, as read_options choose); where a legacy function
//   accepts a text that parse() accepts, both give the same instant (the legacy readers take a
//   skipped local time with the offset before the change: skipped_time::offset_before), at the
//   legacy function's resolution: TIME_tzabe2quad_c reads the whole seconds of a local time string
//   and drops its milliseconds, which parse(notation::local_time_string, ...) keeps
//   ("2005.123:14:05:09.250" is 14:05:09 there, 14:05:09.250 here).
//
// Example
//   const auto berlin = timepkg::zone::named("Europe/Berlin");
//   if (!berlin) return fail(berlin.error().message());
//   const auto t = timepkg::parse(timepkg::notation::tpipe, "20050503160509", *berlin);
//   if (!t) return fail(t.error().message());   // e.g. "month must be 01-12"
//   std::puts(timepkg::format(timepkg::notation::iso8601, *t)->c_str());
//   // 2005-05-03T14:05:09Z
#ifndef TIMEPKG_TIMEPKG_HPP
#define TIMEPKG_TIMEPKG_HPP

#if __cplusplus < 201703L
#error "timepkg.hpp needs C++17"
#endif

#include <cassert>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <ratio>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>
#if defined(__has_include)
#if __has_include(<version>)
#include <version>
#endif
#endif
#if defined(__cpp_lib_format)
#include <format>
#endif

#if defined(TIMEPKG_BUILDING)
#define TIMEPKG_CXX_API __attribute__((visibility("default")))
#else
#define TIMEPKG_CXX_API
#endif

namespace timepkg {

// ---- instants ---------------------------------------------------------------------------

using ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
using instant = std::chrono::time_point<std::chrono::system_clock, ticks>;

// ---- errors -----------------------------------------------------------------------------

// What kind of error: for programs that react to some of them. message() says the rest.
enum class errc : unsigned char {
  none,                 // no error (what error() of a result that holds a value gives)
  malformed,            // the text does not have the notation's form
  field_out_of_range,   // a field of the right form lies outside its range
  outside_span,         // the value has no instant, or the instant no text in the notation
  skipped_local_time,   // the local time does not exist in the zone
  repeated_local_time,  // the local time exists twice and the choice was to refuse it
  not_readable,         // the notation is written only (weekday, week)
  wrong_kind,           // a duration notation where an instant was expected, or back
  unknown_notation,     // notation_named() of a name it does not know
  unknown_zone,         // zone::named() of a name that is not a zone
  out_of_memory,        // zone::named() or zone::current() could not keep the zone
  zone_required,        // a local notation read or written without a zone
};

class error {
 public:
  constexpr error() noexcept = default;
  // `message` must outlive every copy (the library passes string literals). An offset
  // beyond 2^32 - 1 is kept as 2^32 - 1.
  constexpr error(errc code, const char* message, std::size_t offset = 0) noexcept
      : message_(message),
        code_(code),
        offset_(offset > 0xffffffffU ? 0xffffffffU : static_cast<std::uint32_t>(offset)) {}

  constexpr errc code() const noexcept { return code_; }
  // What is wrong, in words, e.g. "day of the year must be 001-365 (366 in a leap year)";
  // empty for errc::none. The library's messages are string literals: message().data() is
  // NUL-terminated and valid for the whole run.
  constexpr std::string_view message() const noexcept { return message_; }
  // Where parse() found the text wrong: the index of its first character that does not fit
  // the notation (for a field out of range, the field's first character; for a text cut
  // short, its length). 0 for an error that concerns the whole value (errc::outside_span, a
  // skipped or repeated local time) and for the errors of the other functions.
  constexpr std::size_t offset() const noexcept { return offset_; }

 private:
  const char* message_ = "";
  errc code_ = errc::none;
  std::uint32_t offset_ = 0;
};

// Thrown by result<T>::value() when there is no value: the one exception of the interface,
// and only for that misuse.
class bad_result_access : public std::exception {
 public:
  explicit bad_result_access(const error& e) noexcept : error_(e) {}
  const char* what() const noexcept override { return "timepkg::result holds an error"; }
  const timepkg::error& error() const noexcept { return error_; }

 private:
  timepkg::error error_;
};

template <class T>
class result;

namespace detail {
struct result_access;
template <class R>
struct is_result : std::false_type {};
template <class U>
struct is_result<result<U>> : std::true_type {};
}  // namespace detail

// A T or an error. A result holds its value beside the error: value() throws
// bad_result_access when there is none, error() gives errc::none when there is a value.
// operator* and operator-> are for a result known to hold a value (test first): in a build
// without NDEBUG they assert it; with NDEBUG, on an error, they give a default T.
//
// and_then, transform and or_else chain results as std::expected's (C++23) do:
//   r.and_then(f)   f(value) when there is a value, a result<U> itself; else r's error as a
//                   result<U>
//   r.transform(f)  result<U>(f(value)) when there is a value (U: what f returns, a type
//                   with a default value); else r's error
//   r.or_else(f)    r when there is a value; else f(error), a result<T>
// e.g. parse(notation::tpipe, text, berlin).and_then([](instant t) {
//        return format(notation::iso8601, t); })
template <class T>
class [[nodiscard]] result {
 public:
  constexpr result(const T& value) noexcept : value_(value) {}       // NOLINT: implicit by design
  constexpr result(const timepkg::error& e) noexcept : error_(e) {}  // NOLINT: implicit by design

  constexpr bool has_value() const noexcept { return error_.code() == errc::none; }
  constexpr explicit operator bool() const noexcept { return has_value(); }

  constexpr const T& value() const& {
    if (!has_value()) throw bad_result_access(error_);
    return value_;
  }
  constexpr const T& operator*() const& noexcept {
    assert(has_value() && "operator* of a timepkg::result that holds an error");
    return value_;
  }
  constexpr const T* operator->() const noexcept {
    assert(has_value() && "operator-> of a timepkg::result that holds an error");
    return &value_;
  }
  template <class U>
  constexpr T value_or(U&& fallback) const& {
    return has_value() ? value_ : static_cast<T>(static_cast<U&&>(fallback));
  }
  constexpr const timepkg::error& error() const noexcept { return error_; }

  template <class F>
  constexpr auto and_then(F&& f) const& noexcept(std::is_nothrow_invocable_v<F, const T&>) {
    using R = std::decay_t<std::invoke_result_t<F, const T&>>;
    static_assert(detail::is_result<R>::value, "and_then: the function returns a result<U>");
    if (!has_value()) return R(error_);
    return R(std::invoke(static_cast<F&&>(f), value_));
  }
  template <class F>
  constexpr auto transform(F&& f) const& noexcept(std::is_nothrow_invocable_v<F, const T&>) {
    using U = std::decay_t<std::invoke_result_t<F, const T&>>;
    static_assert(!std::is_void_v<U>, "transform: the function returns a value");
    if (!has_value()) return result<U>(error_);
    return result<U>(std::invoke(static_cast<F&&>(f), value_));
  }
  template <class F>
  constexpr result or_else(F&& f) const& noexcept(
      std::is_nothrow_invocable_v<F, const timepkg::error&>) {
    using R = std::decay_t<std::invoke_result_t<F, const timepkg::error&>>;
    static_assert(std::is_same_v<R, result>, "or_else: the function returns a result<T>");
    if (has_value()) return *this;
    return std::invoke(static_cast<F&&>(f), error_);
  }

 private:
  friend struct detail::result_access;
  T value_{};
  timepkg::error error_{};
};

// ---- text -------------------------------------------------------------------------------

namespace detail {
struct text_access;
}

// What format() writes: at most `capacity` characters and a NUL, held in the object.
class text {
 public:
  static constexpr std::size_t capacity = 47;

  constexpr text() noexcept : data_{} {}

  constexpr std::string_view view() const noexcept { return {data_, size_}; }
  constexpr const char* c_str() const noexcept { return data_; }
  constexpr std::size_t size() const noexcept { return size_; }
  constexpr bool empty() const noexcept { return size_ == 0; }
  constexpr operator std::string_view() const noexcept { return view(); }  // NOLINT: a view

  friend constexpr bool operator==(const text& a, std::string_view b) noexcept {
    return a.view() == b;
  }
  friend constexpr bool operator!=(const text& a, std::string_view b) noexcept {
    return a.view() != b;
  }

 private:
  friend struct detail::text_access;
  char data_[capacity + 1];
  unsigned char size_ = 0;
};

// Writes the text's characters.
inline std::ostream& operator<<(std::ostream& out, const text& t) { return out << t.view(); }

// ---- notations --------------------------------------------------------------------------

// Every notation of the library and of timeconv, with the name notation_named() reads (and
// timeconv's --from and --to take). The enumerators and the names side by side:
//
//   enumerator          name             enumerator          name
//   time_string         timestring       local_compact       localcompact
//   julian_seconds      julian           database            db
//   seconds_since_1980  since1980        blackboard          bb
//   unix_seconds        unix             quadword            quad
//   mjd                 mjd              vms_absolute        vms
//   julian_date         jd               iso8601             iso8601
//   compact             compact          iso8601_offset      iso8601offset
//   colon               colon            vms_delta           vmsdelta
//   yyyymmdd            yyyymmdd         blackboard_delta    bbdelta
//   slash_date          slash            local_weekday       localweekday
//   weekday             weekday          local_week          localweek
//   week                week             seconds             seconds
//   local_time_string   localstring      unix_ms             unixms
//   tpipe               tpipe            unix_us             unixus
//   time_vector         tvec             unix_ns             unixns
//   fits_date           fits
//
// The forms below are those the readers accept by default (strict: the notation's fixed
// widths, nothing more); read_options::carries or legacy_span also accept the forms the
// legacy readers take, noted as "legacy". "UTC" notations are read and written as UTC, "local"
// ones in the zone given to parse() and format(), the others carry no zone. Resolution is
// what format() keeps; parse() reads exactly what the text says.
enum class notation : unsigned char {
  time_string,         // "timestring"  YYYY.DDD:HH:MM:SS.sss, UTC; DDD the day of the year;
                       //               may be cut after a whole field ("2005.123:14",
                       //               "2005.123:14:05:09"; legacy: after 1 or 2 of the
                       //               three decimals too); ms
  julian_seconds,      // "julian"      Julian Date x 86400, decimal; written with 3 decimals
                       //               (the number notations read digits, with a sign
                       //               and a point between digits: "-12.5", "12";
                       //               legacy: "12." and ".5" too)
  seconds_since_1980,  // "since1980"   seconds since 1980-01-01 00:00:00 UTC; 3 decimals
  unix_seconds,        // "unix"        seconds since 1970-01-01 00:00:00 UTC; 3 decimals
  mjd,                 // "mjd"         Julian Date - 2400000.5, in days; 9 decimals
  julian_date,         // "jd"          Julian Date in days; 9 decimals
  compact,             // "compact"     YYYYDDDHHMMSS, UTC, written rounded to the second
  colon,               // "colon"       YYYY:DDD:HH:MM:SS, UTC, written cut to the second
  yyyymmdd,            // "yyyymmdd"    YYYYMMDD, the UTC date; read as its 00:00 UTC
  slash_date,          // "slash"       YYYY/MM/DD, the UTC date; read as its 00:00 UTC
  weekday,             // "weekday"     Sunday .. Saturday of the UTC date; written only
  week,                // "week"        YYYY/MM/DD to YYYY/MM/DD, Monday to Sunday (UTC);
                       //               written only
  local_time_string,   // "localstring" YYYY.DDD:HH:MM:SS.sss, local; ms
  tpipe,               // "tpipe"       YYYYMMDDHHMMSS, local, written cut to the second
  time_vector,         // "tvec"        year,month,day,hour,minute,second,0 (local): a
                       //               year of 4 digits, the others of 1 or 2, no blanks
                       //               (legacy: blanks around each number, up to 5 digits)
  fits_date,           // "fits"        YYYY-MM-DD, the local date; read as its first
                       //               instant (its first 00:00, or the change that skips
                       //               00:00), whatever read_options say
  local_compact,       // "localcompact" YYYYDDDHHMMSS, local, written cut to the second
  database,            // "db"          MM/DD/YYYY HH:MM:SS, local
  blackboard,          // "bb"          8 hex digits of Unix seconds (0x prefix and upper
                       //               case read too); 1970 to 2106-02-07 06:28:15 UTC
  quadword,            // "quad"        VMS quadword: 100 ns ticks, this library's offset
  vms_absolute,        // "vms"         YYYY.DDD:HH:MM:SS, local (HH:MM:SS alone: today)
  iso8601,             // "iso8601"     YYYY-MM-DDTHH:MM:SS[.fff|.fffffff]Z (UTC); both ISO
                       //               forms read a blank, T or t between date and time,
                       //               the seconds or none (YYYY-MM-DDTHH:MMZ), 0 to 9
                       //               decimals after a point or a comma (8 and 9 rounded
                       //               to the nearest 100 ns, halves up), and Z, z or an
                       //               offset +HH:MM[:SS], +HHMM or +HH (- west of UTC)
  iso8601_offset,      // "iso8601offset" the same with the zone's offset: +HH:MM (and
                       //               +HH:MM:SS for an offset of odd seconds)
  vms_delta,           // "vmsdelta"    a duration: D:HH:MM:SS or HH:MM:SS
  blackboard_delta,    // "bbdelta"     a duration: days:HH:MM:SS
  local_weekday,       // "localweekday" Sunday .. Saturday of the local date; written only
  local_week,          // "localweek"   the week of the local date, as week; written only
  seconds,             // "seconds"     a duration: a whole number of seconds, "-" before a
                       //               negative one ("93784", "-79200")
  unix_ms,             // "unixms"      milliseconds since 1970-01-01 00:00:00 UTC, an
                       //               integer with an optional sign; written cut toward the
                       //               past (as date +%s%3N writes it)
  unix_us,             // "unixus"      microseconds since 1970, the same way
  unix_ns,             // "unixns"      nanoseconds since 1970, the same way; read to the
                       //               nearest 100 ns tick (halves away from zero)
};

// Every notation, in the order above.
inline constexpr notation all_notations[] = {
    notation::time_string,
    notation::julian_seconds,
    notation::seconds_since_1980,
    notation::unix_seconds,
    notation::mjd,
    notation::julian_date,
    notation::compact,
    notation::colon,
    notation::yyyymmdd,
    notation::slash_date,
    notation::weekday,
    notation::week,
    notation::local_time_string,
    notation::tpipe,
    notation::time_vector,
    notation::fits_date,
    notation::local_compact,
    notation::database,
    notation::blackboard,
    notation::quadword,
    notation::vms_absolute,
    notation::iso8601,
    notation::iso8601_offset,
    notation::vms_delta,
    notation::blackboard_delta,
    notation::local_weekday,
    notation::local_week,
    notation::seconds,
    notation::unix_ms,
    notation::unix_us,
    notation::unix_ns,
};

// Which zone a notation is read and written in.
enum class zone_use : unsigned char { none, utc, local };

// The notation of a name ("tpipe", "quad", "timestring", ...: the names above). Errors:
// errc::unknown_notation.
TIMEPKG_CXX_API result<notation> notation_named(std::string_view name) noexcept;

// The name of a notation ("" for a value outside the enumeration).
TIMEPKG_CXX_API std::string_view notation_name(notation n) noexcept;

TIMEPKG_CXX_API zone_use zone_of(notation n) noexcept;
// False for the weekdays and weeks, which no instant can be read back from, and for the
// durations.
TIMEPKG_CXX_API bool is_readable(notation n) noexcept;
// True for vms_delta, blackboard_delta and seconds, which parse_duration and
// format_duration take.
TIMEPKG_CXX_API bool is_duration(notation n) noexcept;

// ---- zones ------------------------------------------------------------------------------

namespace detail {
struct zone_data;
}

// The offset from UTC in force in a zone at an instant, and its abbreviation ("CEST").
struct local_offset {
  std::chrono::seconds utc_offset{0};  // local time - UTC
  bool daylight_saving = false;
  char abbreviation[16] = {};  // NUL-terminated; empty when the zone names none
};

// A change of a zone's offset, daylight-saving flag or abbreviation: the offsets in force
// before `at` and from `at` on.
struct zone_change {
  instant at;
  local_offset before;
  local_offset after;
};

// A time zone. Cheap to copy (it shares its immutable rules); a default zone is UTC.
class TIMEPKG_CXX_API zone {
 public:
  zone() noexcept = default;

  static zone utc() noexcept { return zone(); }

  // The zone TZ names at the call, as glibc reads TZ (unset: /etc/localtime; a text glibc
  // cannot read: UTC, as glibc reads it). The zone keeps those rules: a later change of TZ
  // does not change it. This reads the environment: call it while no other thread changes
  // it. A rule that names daylight-saving time without the dates of its changes
  // ("CET-1CEST") takes them as glibc does: from $TZDIR/posixrules where that file exists,
  // else the second Sunday of March to the first Sunday of November. Where no memory is
  // left for the zone's rules, the zone reads TZ at each conversion instead.
  static zone current() noexcept;

  // A zone by name: a zone file under /usr/share/zoneinfo (or $TZDIR) such as
  // "Europe/Berlin" or "UTC", an absolute path to one, or a POSIX TZ rule such as
  // "CET-1CEST,M3.5.0,M10.5.0/3". Refuses (errc::unknown_zone, with the reason) what glibc
  // would silently read as UTC or otherwise than it says: an empty or misspelt name, a
  // name with a control character (a line break), a file that is not a zone file (empty,
  // cut short, a directory, a device or FIFO, which are never opened for reading, so that
  // nothing blocks), a rule with fields out of range or text after it, and a rule that
  // names daylight-saving time without the dates of its changes ("CET-1CEST", for which
  // glibc takes the United States' dates from its posixrules file). Allocates the zone;
  // reads the file once.
  static result<zone> named(std::string_view name) noexcept;

  // The name given to named(), the TZ text of current() ("" when TZ was unset), "UTC" for
  // utc().
  std::string_view name() const noexcept;

  // The first change after `t` and the last change at or before `t`: in the offset, the
  // daylight-saving flag or the abbreviation (a leap second that a right/ zone inserts
  // changes none of them). None for UTC, a zone of one offset, beyond the last change and
  // before the first, and for a zone made without memory for its rules (see current()).
  // The changes looked for lie within the span of an instant.
  std::optional<zone_change> next_change(instant t) const noexcept;
  std::optional<zone_change> prev_change(instant t) const noexcept;

  // Agrees with ==: equal zones give equal hashes.
  std::size_t hash() const noexcept;

 private:
  friend struct detail::zone_data;
  explicit zone(std::shared_ptr<const void> data) noexcept : data_(std::move(data)) {}
  // The zone's rules (a detail::zone_data), opaque here so that they are no part of the
  // ABI; null: UTC.
  std::shared_ptr<const void> data_;
};

// Zones are equal when they are the same zone: the same name() and the same rules (two
// zone::named("Europe/Berlin") of the same file are equal, and zone::current() with TZ
// "Europe/Berlin" too; after the file changed, not). zone::utc() equals a default zone,
// not zone::named("UTC"), whose rules come from the file. Two zones made without memory for
// their rules (see current()) are equal when their names are.
TIMEPKG_CXX_API bool operator==(const zone& a, const zone& b) noexcept;
inline bool operator!=(const zone& a, const zone& b) noexcept { return !(a == b); }

// The names under $TZDIR (default /usr/share/zoneinfo) that zone::named accepts
// ("Africa/Abidjan", ..., "Europe/Berlin", ..., "Zulu"), sorted by their bytes, without
// the copies under posix/ and right/ (right/ zones remain named by their path). Reads
// every file once. Errors: errc::unknown_zone when the directory cannot be read,
// errc::out_of_memory.
TIMEPKG_CXX_API result<std::vector<std::string>> zone_names() noexcept;

// The offset of `z` at `t`. Errors: errc::outside_span when the local year of `t` does not
// fit an int (never within the span of a quadword).
TIMEPKG_CXX_API result<local_offset> offset_at(const zone& z, instant t) noexcept;

// ---- reading and writing instants -------------------------------------------------------

// What a local time that a change of offset repeats reads as.
enum class repeated_time : unsigned char {
  earliest,  // the first of its two instants (the offset in force before the change)
  latest,    // the second one
  reject,    // an error, errc::repeated_local_time
};

// What a local time that a change of offset skips reads as.
enum class skipped_time : unsigned char {
  reject,         // an error, errc::skipped_local_time
  offset_before,  // read with the offset in force before the change: on a one-hour
                  // spring-forward night 02:30 reads as 03:30 (as the legacy functions read
                  // it)
  offset_after,   // read with the offset in force after it: 02:30 reads as 01:30
};

struct read_options {
  repeated_time repeated = repeated_time::earliest;
  skipped_time skipped = skipped_time::reject;
  // Time strings (UTC and local) only: hour 24, second 60 (with thousandths 000) and day
  // 366 of a common year are read as the start of the next day, minute and year, as the
  // legacy reader reads them.
  bool carries = false;
  // Accept only what the legacy reader of the notation accepts as well: time strings,
  // compact strings and the colon form within 1911.347:20:45:52 to 2048.019:03:14:07
  // (their text read as UTC, local ones too), dates from 1911-12-14 to 2048-01-19.
  bool legacy_span = false;
};

// Reads `text` in notation `n` (local notations in zone `z`) with the default options:
// strict, the earliest reading of a repeated local time, a skipped one refused. Second 60
// is read only in the local notations of a zone that counts leap seconds (right/...), at a
// second it inserts, where its clock shows it (format() writes it so; ISO 8601 with an
// offset writes such a second as 59 with an offset a second less).
// Errors: errc::malformed and errc::field_out_of_range for a text not in the notation;
// errc::outside_span for a value without an instant (every instant read has a quadword too:
// years -27257 to 31086) or outside the notation's span; errc::skipped_local_time;
// errc::not_readable for weekday and week; errc::wrong_kind for a duration notation;
// errc::zone_required for a local notation without a zone (the UTC notations and the
// numbers take none, and ignore the one given).
TIMEPKG_CXX_API result<instant> parse(notation n, std::string_view text) noexcept;
TIMEPKG_CXX_API result<instant> parse(notation n, std::string_view text, const zone& z) noexcept;
TIMEPKG_CXX_API result<instant> parse(notation n, std::string_view text, const zone& z,
                                      const read_options& options) noexcept;

// Writes `t` in notation `n` (local notations in zone `z`), at the notation's resolution:
// rounded to the nearest millisecond (time strings, Julian, Unix and 1980 seconds), to the
// nearest second (compact, halves up, as the legacy writer rounds), to 86.4 us (mjd, jd),
// cut to the second (the other forms with seconds), kept in full (quadword, and ISO 8601,
// whose fraction has 0, 3 or 7 digits as the instant needs). Halves round up (to the later
// instant). Errors: errc::outside_span for an instant that has no text in the notation:
// a year outside 0000-9999 (1000-9999 for compact strings, TPIPE stamps and the database
// form, whose legacy writers pad or cut other years, and for time vectors, as their legacy
// reader needs), a date before 1582-10-15 (the legacy writers give earlier dates in the
// Julian calendar; the ISO 8601 forms are proleptic Gregorian and start at 0000-01-01), a
// blackboard time outside 1970 to 2106-02-07 06:28:15 UTC, a quadword beyond 64 bits, a
// number that rounds to a value outside the span parse() reads (the first instants of the
// int64 range, whose milliseconds lie below it); errc::wrong_kind for a duration notation;
// errc::zone_required for a local notation without a zone.
TIMEPKG_CXX_API result<text> format(notation n, instant t) noexcept;
TIMEPKG_CXX_API result<text> format(notation n, instant t, const zone& z) noexcept;

// Writes `t` as format(notation::iso8601, t) does (UTC, the shortest fraction of 0, 3 or 7
// digits that keeps the instant). For an instant outside the years 0000-9999, which has no
// such text, it writes nothing and sets the stream's failbit. timepkg::instant is a type of
// std::chrono, so argument-dependent lookup does not find this operator: write
// `using timepkg::operator<<;` where it is used (it is then chosen over the standard
// library's operator<< for std::chrono::sys_time, which writes another form).
inline std::ostream& operator<<(std::ostream& out, instant t) {
  const result<text> written = format(notation::iso8601, t);
  if (!written) {
    out.setstate(std::ios_base::failbit);
    return out;
  }
  return out << written.value().view();
}

// ---- civil time -------------------------------------------------------------------------

// The fields of a local time: the proleptic Gregorian date, the time of day, and the ticks
// within the second. Second 60 is an inserted leap second (zones that count them).
struct civil_time {
  long long year = 1970;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hour = 0;   // 0-23
  int minute = 0;
  int second = 0;                   // 0-59 (60 at an inserted leap second)
  ticks subsecond = ticks::zero();  // [0, 1 s)

  friend constexpr bool operator==(const civil_time& a, const civil_time& b) noexcept {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second && a.subsecond == b.subsecond;
  }
  friend constexpr bool operator!=(const civil_time& a, const civil_time& b) noexcept {
    return !(a == b);
  }
};

// The local time of `t` in `z` (UTC: zone::utc()). Errors: errc::outside_span when the
// local year of `t` does not fit an int (never within the span of a quadword).
TIMEPKG_CXX_API result<civil_time> to_civil(instant t, const zone& z) noexcept;

// The instant of a local time in `z`, a repeated or skipped one as `options` choose (their
// carries and legacy_span do not apply). Errors: errc::field_out_of_range naming the field
// ("month must be 01-12", "day of the month out of range", "hour must be 00-23", "minute
// must be 00-59", "second must be 00-59", "subsecond must be 0 to 9999999 ticks");
// errc::skipped_local_time, errc::repeated_local_time; errc::outside_span for a time
// without an instant (years -27257 to 31086 have one).
TIMEPKG_CXX_API result<instant> from_civil(const civil_time& c, const zone& z,
                                           const read_options& options = {}) noexcept;

// Writes `t` in a decimal notation (julian_seconds, seconds_since_1980, unix_seconds, mjd,
// julian_date) with `decimals` decimals (0 to 9) of its unit, cut toward the past (as
// date +%s and %N cut: -0.25 s with 0 decimals is "-1"); decimals finer than a tick are 0.
// Errors: errc::wrong_kind for another notation, errc::outside_span for decimals outside
// 0-9 or a value whose cut lies outside the span parse() reads.
TIMEPKG_CXX_API result<text> format_decimals(notation n, instant t, int decimals) noexcept;

// ---- durations --------------------------------------------------------------------------

// Reads a VMS delta time, a blackboard delta text or a count of seconds.
//   vms_delta         "D:HH:MM:SS" or "HH:MM:SS": D an int, optionally negative (the sign
//                     belongs to the days alone: "-1:02:00:00" is -1 day + 2 hours, -79200 s,
//                     and "-0:02:00:00" is +7200 s), the others one or two digits, hour
//                     00-23, minute and second 00-59.
//   blackboard_delta  "days:HH:MM:SS": days of at most 10 characters (a '-' included),
//                     the others two digits in their ranges; the same sign rule.
//   seconds           decimal digits with an optional sign, within the int64 range.
// The delta texts accept a fraction of zeros after the seconds (".00"); any other fraction
// is refused, as both count whole seconds. Errors: errc::malformed,
// errc::field_out_of_range, errc::outside_span (a day count beyond the notation, seconds
// beyond int64), errc::wrong_kind for a notation of instants.
TIMEPKG_CXX_API result<std::chrono::seconds> parse_duration(notation n,
                                                            std::string_view text) noexcept;

// Writes a duration: the delta texts as "D:HH:MM:SS" (days as the floor of the duration in
// days, so -3600 s is "-1:23:00:00" and -100 s is "-1:23:58:20": the sign belongs to the
// days, as the readers read it, and both take these back), seconds as decimal digits
// ("-100"). Errors: errc::outside_span for a day count outside the int range (vms_delta)
// or wider than 10 characters (blackboard_delta); errc::wrong_kind for a notation of
// instants.
TIMEPKG_CXX_API result<text> format_duration(notation n, std::chrono::seconds d) noexcept;

namespace detail {

// The whole seconds of a duration, its fraction cut toward zero; false beyond the int64
// range (and for a count that is not a number).
template <class Rep, class Period>
constexpr bool whole_seconds(std::chrono::duration<Rep, Period> d, std::int64_t* out) noexcept {
  using P = typename Period::type;
  constexpr std::uintmax_t kNum = static_cast<std::uintmax_t>(P::num);
  constexpr std::uintmax_t kDen = static_cast<std::uintmax_t>(P::den);
  constexpr std::uintmax_t kLimit = std::uintmax_t{1} << 63;  // |INT64_MIN|
  if constexpr (std::is_floating_point_v<Rep>) {
    const long double s = static_cast<long double>(d.count()) * P::num / P::den;
    if (!(s > -9223372036854775809.0L && s < 9223372036854775808.0L)) return false;
    *out = static_cast<std::int64_t>(s);
    return true;
  } else {
    static_assert(std::is_integral_v<Rep>, "a duration of an arithmetic count");
    const bool negative = d.count() < Rep(0);
    // |count| without overflow, also for the least value of a signed Rep.
    const std::uintmax_t magnitude =
        negative ? std::uintmax_t{0} - static_cast<std::uintmax_t>(d.count())
                 : static_cast<std::uintmax_t>(d.count());
    const std::uintmax_t whole = magnitude / kDen, rest = magnitude % kDen;
    if (whole > ~std::uintmax_t{0} / kNum) return false;
    std::uintmax_t seconds = whole * kNum;
    // rest * num / den, the part of a second (or of a unit) the division left.
    const std::uintmax_t part =
        rest <= ~std::uintmax_t{0} / kNum
            ? rest * kNum / kDen
            : static_cast<std::uintmax_t>(static_cast<long double>(rest) * kNum / kDen);
    if (seconds > ~std::uintmax_t{0} - part) return false;
    seconds += part;
    if (seconds > (negative ? kLimit : kLimit - 1)) return false;
    *out = negative ? static_cast<std::int64_t>(std::uintmax_t{0} - seconds)
                    : static_cast<std::int64_t>(seconds);
    return true;
  }
}

}  // namespace detail

// A duration of any std::chrono type (milliseconds, minutes, duration<double>, ...): its
// whole seconds, the fraction of a second cut toward zero (-1.5 s is written as -1 s is),
// as the texts have whole seconds. Errors as above, and errc::outside_span for a duration
// beyond the int64 range of seconds.
template <class Rep, class Period>
result<text> format_duration(notation n, std::chrono::duration<Rep, Period> d) noexcept {
  std::int64_t seconds = 0;
  if (!detail::whole_seconds(d, &seconds)) {
    return error(errc::outside_span, "the duration's seconds lie beyond the int64 range");
  }
  return format_duration(n, std::chrono::seconds(seconds));
}

// ---- typed values -----------------------------------------------------------------------

// The instant of a VMS quadword (this library's offset: 1970-01-01 00:00:00 UTC is
// 35066983500351730). Errors: errc::outside_span for quadwords before the year -27257,
// which an instant cannot hold.
TIMEPKG_CXX_API result<instant> from_quadword(std::int64_t quad) noexcept;

// The quadword of an instant. Errors: errc::outside_span after the year 31086.
TIMEPKG_CXX_API result<std::int64_t> to_quadword(instant t) noexcept;

// Julian seconds of an instant (the double the legacy functions take).
TIMEPKG_CXX_API double to_julian_seconds(instant t) noexcept;

// The instant of Julian seconds, rounded to the nearest millisecond (the resolution of a
// double there). Errors: errc::outside_span for values that are not finite or beyond the
// span of a quadword and an instant.
TIMEPKG_CXX_API result<instant> from_julian_seconds(double jul_secs) noexcept;

}  // namespace timepkg

// A zone as the key of an unordered container.
namespace std {
template <>
struct hash<timepkg::zone> {
  std::size_t operator()(const timepkg::zone& z) const noexcept { return z.hash(); }
};
}  // namespace std

#if defined(__cpp_lib_format)
// std::format of a text: its characters, with the options of a string ("{:>30}").
// (An instant is a std::chrono::sys_time, which the standard library formats itself, in
// its own form; for the ISO 8601 text, format the text: std::format("{}",
// timepkg::format(timepkg::notation::iso8601, t).value()).)
namespace std {
template <>
struct formatter<timepkg::text, char> : formatter<string_view, char> {
  template <class Context>
  auto format(const timepkg::text& t, Context& context) const {
    return formatter<string_view, char>::format(t.view(), context);
  }
};
}  // namespace std
#endif

#endif  // TIMEPKG_TIMEPKG_HPP
