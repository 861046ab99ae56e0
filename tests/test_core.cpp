// Core: time-string parser, formatter, seconds since 1980 and the current time.
#include <gtest/gtest.h>

#include <cstring>

#include "time_pkg.h"

TEST(TimeStrToJul, WorkedExample) {
  char text[] = "2005.123:14:05:09.250";
  double jul = 0.0;
  ASSERT_EQ(time_str_2_jul(text, &jul), 0);
  EXPECT_EQ(jul, 211981889109.25);
}
