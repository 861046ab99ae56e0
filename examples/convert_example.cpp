// Reads a time string, prints its Julian seconds and seconds since 1980, and formats the
// Julian seconds back into a time string.
#include <cstdio>

#include "time_pkg.h"

int main(int argc, char** argv) {
  char default_text[] = "2005.123:14:05:09.250";
  char* text = argc > 1 ? argv[1] : default_text;
  double jul_secs = 0.0;
  if (time_str_2_jul(text, &jul_secs) != 0) {
    std::fprintf(stderr, "not a time string: '%s'\n", text);
    return 1;
  }
  double since_1980 = 0.0;
  time_jul_2_dbl(&jul_secs, &since_1980);
  time_str_type back;
  time_jul_2_str(&jul_secs, back);
  std::printf(
      "time string      %s\nJulian seconds   %.3f\nsince 1980       %.3f\nback             %s\n",
      text, jul_secs, since_1980, back);
  return 0;
}
