// The zone changes between calls (setenv + tzset, as a program that serves several sites
// does), and every local-time function follows the new zone from the very next call,
// whichever zone the previous call saw. The library re-reads TZ on every call, so the
// same holds when the program only calls setenv. The UTC functions do not move at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "reference/notation.h"
#include "test_support.h"
#include "time_pkg.h"
#include "time_utils_pkg.h"

namespace {

struct Zone {
  const char* tz;
  long december_offset;  // seconds east of UTC at kDecember
  long june_offset;      // and at kJune
  bool fixed;            // no daylight-saving time at all: the clock tests apply
};

// Zone files and POSIX rule strings, east and west, whole and fractional hours.
const Zone kZones[] = {
    {"UTC", 0, 0, true},
    {"Asia/Tokyo", 32400, 32400, true},
    {"America/New_York", -18000, -14400, false},
    {"Asia/Kolkata", 19800, 19800, true},
    {"Australia/Adelaide", 37800, 34200, false},
    {"Pacific/Kiritimati", 50400, 50400, true},
    {"Etc/GMT+12", -43200, -43200, true},
    {"<+0330>-3:30", 12600, 12600, true},
    {"CET-1CEST,M3.5.0,M10.5.0/3", 3600, 7200, false},
};

// 2008-12-31 23:59:59 UTC (the next year already in every zone east of UTC) and
// 2008-06-30 23:59:59 UTC.
constexpr std::time_t kDecember = 1230767999;
constexpr std::time_t kJune = 1214870399;

enum class Switch { kSetenvAndTzset, kSetenvOnly };

void switch_zone(const char* tz, Switch how = Switch::kSetenvAndTzset) {
  setenv("TZ", tz, 1);
  if (how == Switch::kSetenvAndTzset) tzset();
}

// The local rendering of `t` in a zone `offset` seconds east of UTC, by UTC arithmetic.
std::string shifted(std::time_t t, long offset, const char* format) {
  const std::time_t local = t + offset;
  std::tm fields;
  gmtime_r(&local, &fields);
  char text[64];
  std::strftime(text, sizeof text, format, &fields);
  return text;
}

// Checks every conversion of one instant in the zone just switched to.
void check_instant(std::time_t t, long offset) {
  const std::string stamp = shifted(t, offset, "%Y%m%d%H%M%S");
  time_t copy = t;
  EXPECT_EQ(TPIPE_from_time_t(&copy), stamp);
  std::string text = stamp;
  EXPECT_EQ(TPIPE_to_time_t(text.data()), t);

  char hex[16];
  std::snprintf(hex, sizeof hex, "%08llx", static_cast<unsigned long long>(t));
  char out[40];
  TIME_bb_to_tpipe(hex, out);
  EXPECT_EQ(out, stamp);
  TIME_tpipe_to_bb(text.data(), out);
  EXPECT_STREQ(out, hex);

  long long quad = reference::quad_of_unix(t);
  short tvec[7] = {};
  ASSERT_EQ(TIME_unix_quad2tvec(tvec, reinterpret_cast<int*>(&quad)), 0);
  char vector_stamp[40];
  std::snprintf(vector_stamp, sizeof vector_stamp, "%04d%02d%02d%02d%02d%02d", tvec[0], tvec[1],
                tvec[2], tvec[3], tvec[4], tvec[5]);
  EXPECT_EQ(vector_stamp, stamp);
  long long back = 0;
  TIME_unix_tvec2quad(tvec, reinterpret_cast<int*>(&back));
  EXPECT_EQ(back, quad);

  const std::string time_string = shifted(t, offset, "%Y.%j:%H:%M:%S.000");
  const char* tzabe = TIME_quad2tzabe_c(reinterpret_cast<int*>(&quad));
  ASSERT_NE(tzabe, nullptr);
  EXPECT_EQ(tzabe, time_string);
  text = time_string;
  back = 0;
  TIME_tzabe2quad_c(text.data(), reinterpret_cast<int*>(&back));
  EXPECT_EQ(back, quad);
  EXPECT_EQ(TIME_quad2tpipe_c(reinterpret_cast<int*>(&quad)), stamp);
  text = stamp;
  back = 0;
  TIME_tpipe2quad_c(text.data(), reinterpret_cast<int*>(&back));
  EXPECT_EQ(back, quad);

  time_t absolute = 0;
  EXPECT_EQ(TIME_vms_absolut_2_time_t(shifted(t, offset, "%Y.%j:%H:%M:%S").c_str(), &absolute), 0);
  EXPECT_EQ(absolute, t);
}

// Checks the functions that read the clock, in a zone without daylight-saving time.
void check_clock(long offset) {
  const std::time_t before = std::time(nullptr);
  char compact[14], db_form[20], fits[40];
  TIME_get_YYYYDDDHHMMSS_c(compact);
  TIME_now_DBform(db_form);
  TIME_fits_date(fits, -1, 0, 0);
  time_t noon = 0;
  EXPECT_EQ(TIME_vms_absolut_2_time_t("12:00:00", &noon), 0);
  const std::time_t after = std::time(nullptr);

  const auto seen_between = [&](const std::string& text, const char* format) {
    for (std::time_t t = before; t <= after; ++t) {
      if (text == shifted(t, offset, format)) return true;
    }
    return false;
  };
  EXPECT_TRUE(seen_between(compact, "%Y%j%H%M%S")) << compact;
  EXPECT_TRUE(seen_between(db_form, "%m/%d/%Y %H:%M:%S")) << db_form;
  EXPECT_TRUE(seen_between(fits, "%Y-%m-%d")) << fits;
  EXPECT_TRUE(seen_between(shifted(noon, offset, "%Y%m%d%H%M%S"), "%Y%m%d120000"))
      << shifted(noon, offset, "%Y%m%d%H%M%S");
}

// Functions that carry no zone give the same result in every zone.
std::string zone_free_results() {
  std::string results;
  double jul = 211981889109.25;
  time_str_type time_string;
  time_jul_2_str(&jul, time_string);
  results += time_string;
  char text[] = "2005.123:14:05:09.250";
  results += " " + std::to_string(TIME_tzabe_to_BB_int(text));
  double midnight = 0;
  char date[] = "20240229";
  results +=
      " " + std::to_string(TIME_mmdd_2_jul(date, &midnight)) + " " + std::to_string(midnight);
  char compact[14];
  results += " " + std::to_string(TIME_jul_2_YYYYDDDHHMMSS(jul, compact)) + compact;
  return results;
}

class TzChangesTest : public ::testing::Test {
 protected:
  ScopedTZ restore_{"UTC"};
};

}  // namespace

TEST_F(TzChangesTest, EveryLocalTimeFunctionFollowsTheNewZoneAtOnce) {
  // Forward through the table and back, so each zone follows two different ones.
  std::vector<const Zone*> order;
  for (const Zone& zone : kZones)
    order.push_back(&zone);
  for (size_t i = std::size(kZones); i-- > 1;)
    order.push_back(&kZones[i - 1]);
  const std::string utc_results = zone_free_results();
  for (const Switch how : {Switch::kSetenvAndTzset, Switch::kSetenvOnly}) {
    SCOPED_TRACE(how == Switch::kSetenvOnly ? "setenv only" : "setenv and tzset");
    for (const Zone* zone : order) {
      SCOPED_TRACE(zone->tz);
      switch_zone(zone->tz, how);
      {
        SCOPED_TRACE("December");
        check_instant(kDecember, zone->december_offset);
      }
      {
        SCOPED_TRACE("June");
        check_instant(kJune, zone->june_offset);
      }
      if (zone->fixed) check_clock(zone->december_offset);
      EXPECT_EQ(zone_free_results(), utc_results);
    }
  }
}

// A zone change between two calls of the same function, with nothing in between.
TEST_F(TzChangesTest, BackToBackCallsOfOneFunctionSeeEachZone) {
  const std::string tokyo = "20090101085959", new_york = "20081231185959";
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    time_t t = kDecember;
    switch_zone("Asia/Tokyo");
    EXPECT_EQ(TPIPE_from_time_t(&t), tokyo);
    switch_zone("America/New_York");
    EXPECT_EQ(TPIPE_from_time_t(&t), new_york);
    std::string stamp = tokyo;
    switch_zone("Asia/Tokyo");
    EXPECT_EQ(TPIPE_to_time_t(stamp.data()), kDecember);
    switch_zone("America/New_York");
    EXPECT_EQ(TPIPE_to_time_t(stamp.data()), kDecember + 14 * 3600);
  }
}
