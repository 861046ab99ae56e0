// The calendar utilities' fast paths against their literal definition (reference/
// calendar.h): the texts read back with sscanf and strtod and rendered with snprintf
// exactly as the header comments describe, on random and adversarial inputs, in UTC and
// in a zone with daylight-saving changes. long_calendar_fastpath.cpp runs the same checks
// at a far larger scale.
#include "reference/calendar.h"
#include "test_support.h"

namespace {

namespace calendar = reference::calendar;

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
  for (const char* zone : {"UTC", "Europe/Berlin"}) {
    SCOPED_TRACE(zone);
    ScopedTZ tz(zone);
    EXPECT_NO_MISMATCH(calendar::midnights(400));
  }
}

TEST(CalendarFastPath, CompactDatesOfTimeStrings) {
  EXPECT_NO_MISMATCH(calendar::compact_dates(400));
}

}  // namespace
