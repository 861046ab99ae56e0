// timeconv's notations (src/tools/notations.cpp), every one against every other: an
// instant written in A and read back by the tool, then written in B, reads back in B to
// the same instant at B's resolution and is written the same again (round_trip.h). On
// random instants and on edges: the ends of the span and of the years 0000-9999, the
// rounding into the next year or past the last, 1582-10-15, every change of offset of
// 2005 and 2018 and the leap seconds of right/UTC; strict and with --lenient; in zones
// with changes of an hour, of half an hour, at midnight, of a rule and with leap seconds.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "notations.h"
#include "round_trip.h"
#include "timepkg.hpp"

namespace {

namespace trip = timeconv::round_trip;
using timeconv::Notation;

constexpr std::int64_t kTicksPerSecond = trip::kTicksPerSecond;
constexpr std::int64_t kTicksPerDay = trip::kTicksPerDay;
constexpr std::int64_t kQuadOffset = 35066983500351730;
// The largest tick count to which kQuadOffset can be added without overflowing int64. Edges and
// random draws stop here, while at the low end they go down to INT64_MIN itself.
constexpr std::int64_t kLastTicks = INT64_MAX - kQuadOffset;

// The last entry is a POSIX rule, not a zone name: daylight saving from the last Sunday of March
// to the last Sunday of October at 03:00 local time. Kiritimati, at UTC+14, has its local date
// furthest ahead of UTC; St_Johns lies behind UTC by an offset that is not whole hours.
constexpr const char* kZones[] = {"UTC",
                                  "Europe/Berlin",
                                  "Australia/Lord_Howe",
                                  "America/Sao_Paulo",
                                  "Pacific/Kiritimati",
                                  "America/St_Johns",
                                  "right/UTC",
                                  "CET-1CEST,M3.5.0,M10.5.0/3"};

// Days from 1970-01-01 of the first day of `year` (proleptic Gregorian).
constexpr std::int64_t year_start_days(std::int64_t year) {
  // Counting the full years before `year` puts each leap day at the end of its cycle, so no month
  // is needed. For 1970, y is 1969, era 4 and of_era 369: 584388 + 134685 + 92 - 3 - 719162 = 0.
  const std::int64_t y = year - 1;
  // Division truncates towards zero, so negative years are shifted by 399 first to get the floor.
  // Year 0 has y = -1, which gives era -1 and of_era 399, and so day -719528; without the shift
  // of_era would be negative.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t of_era = y - era * 400;
  return era * 146097 + of_era * 365 + of_era / 4 - of_era / 100 - 719162;
}
static_assert(year_start_days(1970) == 0 && year_start_days(2000) == 10957, "1 January");

// The instants at which the zone's offset changes within [from, to) (whole seconds), found
// by hourly steps and halving.
std::vector<std::int64_t> changes_of(const timepkg::zone& z, std::int64_t from, std::int64_t to) {
  // The result of offset_at is dereferenced unchecked, so the zone must have an offset at every
  // second asked for, up to the end of the last hourly step.
  const auto offset = [&](std::int64_t seconds) {
    return timepkg::offset_at(z, timepkg::instant(timepkg::ticks(seconds * kTicksPerSecond)))
        ->utc_offset.count();
  };
  std::vector<std::int64_t> found;
  for (std::int64_t t = from; t < to; t += 3600) {
    // Only the two ends of the hour are compared: a change undone within the same hour would go
    // unnoticed, and of several in one hour a single one is found.
    if (offset(t) == offset(t + 3600)) continue;
    std::int64_t low = t, high = t + 3600;  // offset(low) != offset(high)
    // low keeps the offset from before the change and high always has a different one, so when
    // they are one second apart, high is the first second of the new offset. An hour takes about
    // twelve halvings.
    while (high - low > 1) {
      const std::int64_t middle = low + (high - low) / 2;
      (offset(middle) == offset(low) ? low : high) = middle;
    }
    found.push_back(high);
  }
  return found;
}

std::vector<std::int64_t> edge_instants() {
  const std::int64_t year_0 = year_start_days(0) * kTicksPerDay;
  const std::int64_t year_1000 = year_start_days(1000) * kTicksPerDay;
  const std::int64_t year_10000 = year_start_days(10000) * kTicksPerDay;
  const std::int64_t gregorian = -141427 * kTicksPerDay;  // 1582-10-15
  const std::int64_t new_year_2005 = year_start_days(2005) * kTicksPerDay;
  std::vector<std::int64_t> edges = {INT64_MIN,
                                     INT64_MIN + 1,
                                     INT64_MIN + 79,
                                     INT64_MIN + 80,
                                     INT64_MIN + 5807,
                                     INT64_MIN + 5808,
                                     kLastTicks,
                                     kLastTicks - 1,
                                     kLastTicks - 4077,
                                     0,
                                     -1,
                                     1};
  // Each boundary is a whole number of days, so a multiple of every rounding unit. With half a
  // unit as the step, boundary - step and boundary + step - 1 are the first and last ticks that
  // round to the boundary: for milliseconds -5000 and +4999, for 10^-9 days (864 ticks) -432 and
  // +431. The step of 14 hours reaches instants whose local year differs from the UTC year.
  for (const std::int64_t boundary : {year_0, year_1000, year_10000, gregorian, new_year_2005}) {
    for (const std::int64_t step :
         {std::int64_t{1}, std::int64_t{432}, std::int64_t{5000}, kTicksPerSecond / 2,
          kTicksPerSecond, 14 * 3600 * kTicksPerSecond}) {
      edges.push_back(boundary - step);
      edges.push_back(boundary + step - 1);
    }
    edges.push_back(boundary);
  }
  return edges;
}

std::vector<std::int64_t> instants_of(const timepkg::zone& z) {
  std::vector<std::int64_t> instants = edge_instants();
  for (const std::int64_t year : {2005, 2018}) {
    const std::int64_t start = year_start_days(year) * 86400;
    // 366 days cover the year whether or not it is a leap year; the day that may be left over
    // belongs to the next January.
    for (const std::int64_t change : changes_of(z, start, start + 366 * 86400)) {
      // Around a change that sets clocks back, such as Berlin's in October, step 0 is the second
      // 02:00 of that night. A local text of it reads as the first one, so check_instant passes it
      // only through the later reading. An hour on, Berlin's local time is unique again.
      for (const std::int64_t step : {-kTicksPerSecond, std::int64_t{-1}, std::int64_t{0},
                                      kTicksPerSecond / 2, 3600 * kTicksPerSecond}) {
        instants.push_back(change * kTicksPerSecond + step);
      }
    }
  }
  for (const std::int64_t leap : {78796800, 1483228826}) {  // inserted seconds of right/UTC
    // Seven instants, from one second before to two seconds after, so that the inserted second and
    // both its neighbours are met at their start and middle. In the other zones these are ordinary
    // instants.
    for (std::int64_t step = -kTicksPerSecond; step <= 2 * kTicksPerSecond;
         step += kTicksPerSecond / 2) {
      instants.push_back(leap * kTicksPerSecond + step);
    }
  }
  // A fixed seed makes a failure repeatable. Both distributions draw from this one generator, so
  // changing the number of draws in the first loop changes the instants of the second.
  std::mt19937_64 random(20050503);
  std::uniform_int_distribution<std::int64_t> anywhere(INT64_MIN, kLastTicks);
  // Of the draws over the whole span only about one in seven falls between 1582-10-15 and the end
  // of 9999, so this range is drawn from separately to exercise the calendar notations.
  std::uniform_int_distribution<std::int64_t> calendar(-141427 * kTicksPerDay,
                                                       year_start_days(10000) * kTicksPerDay - 1);
  for (int i = 0; i < 60; ++i)
    instants.push_back(anywhere(random));
  for (int i = 0; i < 200; ++i)
    instants.push_back(calendar(random));
  return instants;
}

// The pointers lead into the library's own table and keep its order; the recognition test depends
// on both, as it compares pointers and expects candidates in table order.
std::vector<const Notation*> notations(bool durations) {
  std::vector<const Notation*> all;
  for (const Notation* n = timeconv::notations_begin(); n != timeconv::notations_end(); ++n) {
    if (timeconv::is_duration(*n) == durations) all.push_back(n);
  }
  return all;
}

TEST(TimeconvNotations, EveryInstantNotationAgainstEveryOther) {
  const std::vector<const Notation*> instant_notations = notations(false);
  for (const char* name : kZones) {
    SCOPED_TRACE(name);
    const auto z = timepkg::zone::named(name);
    ASSERT_TRUE(z) << z.error().message();
    timeconv::Run run;
    // The run and the later check_instant calls must use the same zone: the run reads a repeated
    // local time as the earlier instant, and the check looks for the later one in *z.
    run.set_local_zone(*z, name);
    const std::vector<std::int64_t> instants = instants_of(*z);
    for (const bool lenient : {false, true}) {
      SCOPED_TRACE(lenient ? "--lenient" : "strict");
      run.set_lenient(lenient);
      int pairs = 0;
      for (const std::int64_t t : instants) {
        for (const Notation* a : instant_notations) {
          const timeconv::Instant instant{timepkg::instant(timepkg::ticks(t)), false};
          const timepkg::result<timepkg::text> written = run.write(*a, instant);
          // A notation that cannot be read back is left out as A but still takes part as B, where
          // check_instant only asks that it write some text or give a reason. A refused instant is
          // no failure here.
          if (!a->readable() || !written) continue;
          const std::string text(written->view());
          timeconv::Instant read{};
          ASSERT_EQ(run.read(*a, text, &read), nullptr) << a->name() << " " << text;
          // From here on the instant is what A's text kept, not t: after a notation of whole
          // seconds, B is checked on a whole second. Its own rounding must not be measured against
          // the finer t.
          const std::int64_t t_a = trip::ticks_of(read.time);
          for (const Notation* b : instant_notations) {
            bool written = false;
            const char* problem = trip::check_instant(run, *b, t_a, *z, &written);
            ASSERT_EQ(problem, nullptr)
                << a->name() << " " << text << " -> " << b->name() << ": " << problem;
            pairs += written ? 1 : 0;
          }
        }
      }
      // Guards against a test that passes because nearly everything was refused. The count starts
      // again for each zone and strictness, and includes texts of notations that cannot be read.
      EXPECT_GT(pairs, 100000) << "most instants have texts in most notations";
    }
  }
}

TEST(TimeconvNotations, EveryDurationNotationAgainstEveryOther) {
  const std::vector<const Notation*> duration_notations = notations(true);
  // Besides the ends of the 64-bit range, these lie around a change of day (86399, 86400, -86401)
  // and around day counts at the limits of a 32-bit int, which a narrower count would wrap:
  // 2147483648 days is one too many, and -2147483648 days less a second is just below the least.
  std::vector<long long> durations = {INT64_MIN,
                                      INT64_MIN + 86399,
                                      INT64_MAX,
                                      0,
                                      -1,
                                      1,
                                      86399,
                                      86400,
                                      -86400,
                                      -86401,
                                      2147483647LL * 86400,
                                      2147483648LL * 86400,
                                      -2147483648LL * 86400 - 1,
                                      9999999999LL * 86400 + 86399,
                                      -999999999LL * 86400};
  std::mt19937_64 random(93784);
  std::uniform_int_distribution<long long> anywhere(INT64_MIN, INT64_MAX);
  // Up to 300000 days either way. Draws over all 64-bit values almost never come this close to
  // zero, so durations of ordinary size need their own range.
  std::uniform_int_distribution<long long> days(-3LL * 86400 * 100000, 3LL * 86400 * 100000);
  for (int i = 0; i < 2000; ++i) {
    durations.push_back(anywhere(random));
    durations.push_back(days(random));
  }
  for (const long long d : durations) {
    for (const Notation* a : duration_notations) {
      const timepkg::result<timepkg::text> written = timeconv::write_duration(*a, d);
      if (!written) continue;
      const std::string text(written->view());
      long long read = 0;
      ASSERT_EQ(timeconv::read_duration(*a, text, &read), nullptr) << a->name() << " " << text;
      // Durations have no resolution to allow for, unlike instants: a notation must either refuse
      // the value or keep it to the second.
      ASSERT_EQ(read, d) << a->name() << " " << text;
      for (const Notation* b : duration_notations) {
        const char* problem = trip::check_duration(*b, read);
        ASSERT_EQ(problem, nullptr) << a->name() << " " << text << " -> " << b->name();
      }
    }
  }
}

}  // namespace

// --from and --to find each notation of the library by its library name, the row found
// being that notation's; a name the library does not know finds none.
TEST(TimeconvNotations, EveryLibraryNotationFoundByItsName) {
  for (const timepkg::notation n : timepkg::all_notations) {
    const std::string name(timepkg::notation_name(n));
    SCOPED_TRACE(name);
    const Notation* found = timeconv::find_notation(name);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->id, n);
    EXPECT_EQ(found->name(), name);
  }
  // Capitals, a trailing space and a name cut short must all find nothing, so the lookup has to
  // compare whole names exactly.
  for (const char* unknown : {"", "nosuch", "TPIPE", "tpipe ", "uni"}) {
    SCOPED_TRACE(unknown);
    EXPECT_EQ(timeconv::find_notation(unknown), nullptr);
  }
  EXPECT_EQ(timeconv::time_string_notation(false)->id, timepkg::notation::time_string);
  EXPECT_EQ(timeconv::time_string_notation(true)->id, timepkg::notation::local_time_string);
}

// The comma test of the converter's shortcut, by 16-byte compares, against find(): texts of
// every length to 40 with a comma at each position, none, or two, among bytes around ','.
TEST(TimeconvNotations, HoldsCommaAgainstFind) {
  // '\xac' is the comma's code with the top bit set, which a compare that drops that bit would
  // take for a comma; '\0' would stop a search that treats the text as a C string.
  const char others[] = {'+', '-', '.', '\x2c' + 1, '\xac', '\0', '0'};
  // 40 bytes are two full blocks of 16 and a rest of 8, so a comma is met in each block, on their
  // borders and in the tail.
  for (std::size_t length = 0; length <= 40; ++length) {
    // The last two values place no comma by position: `length` leaves the text without one, and
    // `length + 1` asks for two, at the middle and the end (20 and 39 for length 40). Texts of 0
    // or 1 bytes stay without.
    for (std::size_t comma = 0; comma <= length + 1; ++comma) {
      std::string text;
      for (std::size_t i = 0; i < length; ++i)
        text += others[(i * 7 + comma) % sizeof others];
      if (comma < length) text[comma] = ',';
      if (comma == length + 1 && length > 1) text[length / 2] = text[length - 1] = ',';
      SCOPED_TRACE(testing::Message() << "length " << length << ", comma at " << comma);
      EXPECT_EQ(timeconv::holds_comma(text), text.find(',') != std::string::npos);
    }
  }
}

// Recognition takes a shortcut for a text that opens with a year and a point, and the
// converter one more for a text only a time string fits (time_string_by_shape); they must
// name the notations that asking every shape of the table, in its order, names.
TEST(TimeconvNotations, RecognitionAsEveryShapeOfTheTable) {
  const std::vector<const Notation*> instant_notations = notations(false);
  const auto time_string_shape = timeconv::find_notation("timestring")->looks_like;
  const auto by_every_shape = [&](const std::string& text, bool local) {
    std::vector<const Notation*> fitting;
    for (const Notation* n : instant_notations) {
      // At most two are collected, the most that recognise is expected to report, since two
      // already make a text ambiguous. Rows without a shape must be skipped before the call
      // through the null pointer.
      if (n->looks_like == nullptr || !n->looks_like(text) || fitting.size() == 2) continue;
      // The shape cannot tell UTC from local time, so the caller's choice replaces whichever time
      // string row matched.
      fitting.push_back(n->looks_like == time_string_shape ? timeconv::time_string_notation(local)
                                                           : n);
    }
    return fitting;
  };
  const char* const seeds[] = {
      "2005.123:14:05:09.250",    "2005.123:14:05:09", "2005.123",           "2005.1,2,3",
      "2005-05-03T14:05:09.250Z", "2005:123:14:05:09", "05/03/2005 16:05:09"};
  const char alphabet[] = {'0', '9', '.', ':', ',', '-', '/', 'x', 'f', 'g', 'Z', 'T', ' '};
  std::vector<std::string> texts;
  for (const std::string seed : seeds) {
    // Every prefix of a seed, the empty one included, and each prefix with every single byte
    // replaced by each of the 13 characters. The 8 bytes of "2005.123" alone give 9 prefixes and
    // 13 * 36 = 468 changed texts.
    for (std::size_t length = 0; length <= seed.size(); ++length) {
      const std::string cut = seed.substr(0, length);
      texts.push_back(cut);
      for (std::size_t at = 0; at < cut.size(); ++at) {
        for (const char c : alphabet) {
          std::string changed = cut;
          changed[at] = c;
          texts.push_back(changed);
        }
      }
    }
  }
  int time_strings = 0;
  int by_shape = 0;
  for (const std::string& text : texts) {
    SCOPED_TRACE("'" + text + "'");
    for (const bool local : {false, true}) {
      const std::vector<const Notation*> expected = by_every_shape(text, local);
      // The shortcut may decline a text by returning null, which is not checked further; when it
      // does answer, exactly one notation must fit, and it must be that one.
      if (const Notation* shortcut = timeconv::time_string_by_shape(text, local)) {
        ASSERT_EQ(expected.size(), 1U);
        EXPECT_EQ(shortcut, expected[0]);
        ++by_shape;
      }
      const timeconv::Recognition recognition = timeconv::recognise(text, local);
      // The counts must agree before the loop, which indexes `expected` by the recognition's
      // count. The candidates are then compared in order, not as a set.
      ASSERT_EQ(recognition.count, static_cast<int>(expected.size()));
      for (int i = 0; i < recognition.count; ++i) {
        EXPECT_EQ(recognition.candidates[i], expected[static_cast<std::size_t>(i)]);
        time_strings += expected[static_cast<std::size_t>(i)]->looks_like == time_string_shape;
      }
    }
  }
  // Both counters rise once for each value of `local`, so a text can count twice. Without these
  // floors, shapes that never matched or a shortcut that always declined would pass unnoticed.
  EXPECT_GT(time_strings, 100) << "many of the texts are time strings";
  EXPECT_GT(by_shape, 100) << "many of them told by the converter's shortcut";
}
