// The differential checks of test_calendar_fastpath.cpp at scale: every seconds field
// after a hundred more beginnings of a time string, tens of millions of mangled texts,
// values and slash dates, and tens of thousands of dates with every variant of them.
#include "reference/calendar.h"
#include "test_support.h"

namespace {

namespace calendar = reference::calendar;

constexpr const char* kZones[] = {"UTC", "Europe/Berlin"};

TEST(LongCalendarFastPath, CompactStringOfEverySecondsField) {
  EXPECT_NO_MISMATCH(calendar::compact_every_seconds_field(100));
}

TEST(LongCalendarFastPath, CompactStringOfMangledText) {
  EXPECT_NO_MISMATCH(calendar::compact_mangled_texts(20000000));
}

TEST(LongCalendarFastPath, CompactStringOfJulianSecondsIsThatOfTheFormattersText) {
  EXPECT_NO_MISMATCH(calendar::compact_strings_of_jul(20000000));
}

TEST(LongCalendarFastPath, SlashDates) { EXPECT_NO_MISMATCH(calendar::slash_dates(50000000)); }

TEST(LongCalendarFastPath, MidnightsOfCompactDatesInEveryZone) {
  expect_no_mismatch_in_zones(kZones, [] { return calendar::midnights(40000); });
}

TEST(LongCalendarFastPath, CompactDatesOfTimeStrings) {
  EXPECT_NO_MISMATCH(calendar::compact_dates(40000));
}

}  // namespace
