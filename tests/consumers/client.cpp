// An out-of-tree client: converts a time string to Julian seconds and back, with the legacy
// functions and with the C++ interface, which must agree.
#include <cstdio>

#include "time_utils_pkg.h"
#include "timepkg.hpp"

int main() {
  char text[] = "2005.123:14:05:09.250";
  double jul = 0.0;
  if (time_str_2_jul(text, &jul) != 0) return 1;
  time_str_type back;
  time_jul_2_str(&jul, back);
  const auto t = timepkg::parse(timepkg::notation::time_string, text);
  if (!t || timepkg::to_julian_seconds(*t) != jul) return 1;
  if (timepkg::format(timepkg::notation::time_string, *t).value() != back) return 1;
  std::printf("%.2f %s %d\n", jul, back, imonth[1][2]);
  return 0;
}
