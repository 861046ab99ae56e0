// zone_named(): a zone named on purpose is a zone file or a whole POSIX rule with every field
// in range. Where glibc would silently read UTC (an unknown name, a file that is not a zone
// file, a field out of range) it is refused with a reason; what it accepts reads exactly as
// the same text in TZ.
#include <gtest/gtest.h>

#include <string>

#include "zone/zone.h"
#include "zone_support.h"

namespace {

using timepkg::tz::Zone;
using timepkg::tz::zone_named;
using timepkg::tz::zone_of_tz_text;

TEST(ZoneNamed, AcceptsZoneFilesAndWholeRules) {
  const char* const names[] = {
      "Europe/Berlin",
      ":Europe/Berlin",
      "/usr/share/zoneinfo/Asia/Tokyo",
      "EST5EDT",  // a file, though it reads as a rule too
      "JST-9",
      "<+0330>-3:30",
      "ABC-24:59:59",
      "CET-1CEST,M3.5.0,M10.5.0/3",
      "<-02>2<-01>,M1.1.0/-167,M12.5.6/167:59:59",
      "XST3XDT1,J1/0,365/23",
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    std::shared_ptr<const Zone> zone;
    const char* reason = zone_named(name, &zone);
    EXPECT_EQ(reason, nullptr) << reason;
    ASSERT_NE(zone, nullptr);
    const auto as_tz = zone_of_tz_text(name);
    ASSERT_NE(as_tz, nullptr);
    for (long long t : {-2208988800LL, 0LL, 1262304000LL, 1278000000LL, 4102444800LL}) {
      std::tm named{}, tz{};
      ASSERT_TRUE(zone->to_local(t, &named));
      ASSERT_TRUE(as_tz->to_local(t, &tz));
      EXPECT_TRUE(zone_test::same_fields(named, tz)) << zone_test::describe(named);
    }
  }
}

TEST(ZoneNamed, RefusesWhatGlibcWouldReadAsUtc) {
  zone_test::TempDir dir;
  const std::string text_file = dir.write("notes", "not a zone\n");
  const struct {
    std::string name;
    const char* reason;
  } cases[] = {
      {"", "an empty zone name"},
      {":", "an empty zone name"},
      {std::string("UTC\0x", 5), "a NUL inside the zone name"},
      {"Europe/Nowhere", "no zone file of that name, nor a time-zone rule"},
      {"Nowhere", "no zone file of that name, nor a time-zone rule"},
      {"/dev/null", "not a zone file"},
      {"Etc", "not a zone file"},
      {text_file, "not a zone file"},
      {"ab5", "the zone's abbreviation needs three letters, or a <...> name"},
      {"<ab>5", "the zone's abbreviation needs three letters, or a <...> name"},
      {"EST 5", "no offset from UTC after the abbreviation"},
      {"EST+-5", "a sign or white space where the offset's digits belong"},
      {"ABC+25", "an offset from UTC beyond 24:59:59"},
      {"ABC-1:60", "an offset from UTC beyond 24:59:59"},
      {"CET-1CEST", "daylight-saving time named without the dates of its changes"},
      {"CET-1CEST,", "daylight-saving time named without the dates of its changes"},
      {"EST5,M3.2.0,M11.1.0",
       "the daylight-saving abbreviation needs three letters, or a <...> name"},
      {"EST5EDT,M3.2.0", "two dates of change are needed, each after a comma"},
      {"EST5EDT,M3.2.0,", "two dates of change are needed, each after a comma"},
      {"EST5EDT,M13.1.0,M11.1.0", "a date of change out of range"},
      {"EST5EDT,M3.6.0,M11.1.0", "a date of change out of range"},
      {"EST5EDT,J0,J365", "a date of change out of range"},
      {"EST5EDT,366,0", "a date of change out of range"},
      {"EST5EDT,M3.2.0/168,M11.1.0", "a time of change beyond 167:59:59"},
      {"EST5EDT,M3.2.0/-2:60,M11.1.0", "a time of change beyond 167:59:59"},
      {"EST5EDT,M3.2.0/ 2,M11.1.0", "a sign or white space where a date's digits belong"},
      {"EST5EDT,M3.2.0,M11.1.0,junk", "unexpected text after the rule"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.name + "'");
    std::shared_ptr<const Zone> zone;
    EXPECT_STREQ(zone_named(c.name, &zone), c.reason);
    EXPECT_EQ(zone, nullptr);
  }
}

}  // namespace
