// The calendar utilities' fast paths against their literal definition (reference/
// calendar.h): the texts read back with sscanf and strtod and rendered with snprintf
// exactly as the header comments describe, on random and adversarial inputs, in UTC and
// in a zone with daylight-saving changes. The long run (fastpath_scale.h) reads every
// seconds field after a hundred more beginnings of a time string, tens of millions of
// mangled texts, values and slash dates, and tens of thousands of dates with every variant
// of them.
#include "fastpath_scale.h"
#include "reference/calendar.h"
#include "test_support.h"

namespace {

namespace calendar = reference::calendar;

constexpr const char* kZones[] = {"UTC", "Europe/Berlin"};

TEST(CalendarFastPath, CompactStringOfEverySecondsField) {
  EXPECT_NO_MISMATCH(calendar::compact_every_seconds_field(at_scale(0, 100)));
}

TEST(CalendarFastPath, CompactStringOfMangledText) {
  EXPECT_NO_MISMATCH(calendar::compact_mangled_texts(at_scale(200000, 20000000)));
}

TEST(CalendarFastPath, CompactStringOfJulianSecondsIsThatOfTheFormattersText) {
  EXPECT_NO_MISMATCH(calendar::compact_strings_of_jul(at_scale(300000, 20000000)));
}

TEST(CalendarFastPath, SlashDates) {
  EXPECT_NO_MISMATCH(calendar::slash_dates(at_scale(100000, 50000000)));
}

TEST(CalendarFastPath, MidnightsOfCompactDatesInEveryZone) {
  expect_no_mismatch_in_zones(kZones, [] { return calendar::midnights(at_scale(400, 40000)); });
}

TEST(CalendarFastPath, CompactDatesOfTimeStrings) {
  EXPECT_NO_MISMATCH(calendar::compact_dates(at_scale(400, 40000)));
}

}  // namespace
