// The calendar utilities' fast paths against their literal definition (reference/
// calendar.h): the texts read back with sscanf and strtod and rendered with snprintf
// exactly as the header comments describe, on random and adversarial inputs, in UTC and
// in a zone with daylight-saving changes. long_calendar_fastpath.cpp runs the same checks
// at a far larger scale.
#include "reference/calendar.h"
#include "test_support.h"

namespace {

namespace calendar = reference::calendar;

constexpr const char* kZones[] = {"UTC", "Europe/Berlin"};

TEST(CalendarFastPath, CompactStringOfEverySecondsField) {
  EXPECT_NO_MISMATCH(calendar::compact_every_seconds_field(0));
}

TEST(CalendarFastPath, CompactStringOfMangledText) {
  EXPECT_NO_MISMATCH(calendar::compact_mangled_texts(200000));
}

TEST(CalendarFastPath, CompactStringOfJulianSecondsIsThatOfTheFormattersText) {
  EXPECT_NO_MISMATCH(calendar::compact_strings_of_jul(300000));
}

TEST(CalendarFastPath, SlashDates) { EXPECT_NO_MISMATCH(calendar::slash_dates(100000)); }

TEST(CalendarFastPath, MidnightsOfCompactDatesInEveryZone) {
  expect_no_mismatch_in_zones(kZones, [] { return calendar::midnights(400); });
}

TEST(CalendarFastPath, CompactDatesOfTimeStrings) {
  EXPECT_NO_MISMATCH(calendar::compact_dates(400));
}

}  // namespace
