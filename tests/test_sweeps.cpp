// Every day of the years 1000 to 9999, in UTC, through the two local-time round trips:
//   quadword -> time vector -> quadword, and TPIPE stamp -> time_t -> TPIPE stamp.
// The calendar is walked day by day here (month lengths and the Gregorian rule), each day
// exactly 86400 seconds after the one before, so the library is checked against an
// independent count. Each day takes another time of day, and each quadword another
// fraction of a second. The years are split over one process per core, each with a state
// of the library of its own: a process that crashes takes only its share of the years down,
// and is reported as a sweep process that died.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "reference/notation.h"
#include "test_support.h"
#include "time_utils_pkg.h"

namespace {

constexpr long long kQuadOffset = reference::kQuadOffset;
constexpr long long kTicks = reference::kQuadTicksPerSecond;
constexpr int kFirstYear = 1000, kLastYear = 9999;

// Days from 1970-01-01 to 1 January of `year`, counted year by year.
long long days_to_new_year(int year) {
  long long days = 0;
  for (int y = 1970; y < year; ++y)
    days += reference::is_leap_year(y) ? 366 : 365;
  for (int y = year; y < 1970; ++y)
    days -= reference::is_leap_year(y) ? 366 : 365;
  return days;
}

struct Failures {
  long long count = 0;
  std::string first;

  void add(const std::string& what) {
    if (count++ == 0) first = what;
  }
  void merge(long long more, const std::string& what) {
    if (count == 0) first = what;
    count += more;
  }
};

std::string date_text(int year, int month, int day) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

// Sweeps the years [first, last] day by day.
void sweep_years(int first, int last, Failures* quad_failures, Failures* stamp_failures) {
  long long day_number = days_to_new_year(first);
  for (int year = first; year <= last; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= reference::days_in_month(year, month); ++day, ++day_number) {
        // Never the day's last second, so the vector's second stays on the same day.
        const long long second_of_day = (day_number * 7919 % 86399 + 86399) % 86399;
        const long long t = day_number * 86400 + second_of_day;

        // A fraction of a second: the vector holds the whole second at or before the
        // quadword from 1970 on, the whole second at or after it before 1970.
        const long long fraction = (day_number % kTicks + kTicks) % kTicks;
        long long quad = t * kTicks + kQuadOffset + fraction;
        const long long vector_second = t < 0 && fraction != 0 ? t + 1 : t;
        const long long shown = second_of_day + (vector_second - t);
        short tvec[7] = {-1, -1, -1, -1, -1, -1, -1};
        const int status = TIME_unix_quad2tvec(tvec, reinterpret_cast<int*>(&quad));
        long long back = 0;
        TIME_unix_tvec2quad(tvec, reinterpret_cast<int*>(&back));
        const bool vector_right = tvec[0] == year && tvec[1] == month && tvec[2] == day &&
                                  tvec[3] == shown / 3600 && tvec[4] == shown / 60 % 60 &&
                                  tvec[5] == shown % 60 && tvec[6] == 0;
        if (status != 0 || !vector_right || back != vector_second * kTicks + kQuadOffset) {
          char vector[80];
          std::snprintf(vector, sizeof vector, "%d-%d-%d %d:%d:%d (%d)", tvec[0], tvec[1], tvec[2],
                        tvec[3], tvec[4], tvec[5], tvec[6]);
          quad_failures->add(date_text(year, month, day) + ": quadword " + std::to_string(quad) +
                             " gave " + vector + " and back " + std::to_string(back));
        }

        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", year, month, day,
                      static_cast<int>(second_of_day / 3600),
                      static_cast<int>(second_of_day / 60 % 60),
                      static_cast<int>(second_of_day % 60));
        const time_t read = TPIPE_to_time_t(stamp);
        time_t copy = read;
        const char* written = TPIPE_from_time_t(&copy);
        if (read != t || std::strcmp(written, stamp) != 0) {
          stamp_failures->add(std::string(stamp) + ": read as " + std::to_string(read) +
                              " (expected " + std::to_string(t) + "), written back as " + written);
        }
      }
    }
  }
}

// Runs the sweep of [first, last] in a child process; the child reports on `report` its
// two failure counts, each followed by the first failure on a line of its own.
pid_t sweep_in_child(int first, int last, int report) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  Failures quad_failures, stamp_failures;
  sweep_years(first, last, &quad_failures, &stamp_failures);
  const std::string text = std::to_string(quad_failures.count) + "\n" + quad_failures.first + "\n" +
                           std::to_string(stamp_failures.count) + "\n" + stamp_failures.first +
                           "\n";
  for (size_t written = 0; written < text.size();) {
    const ssize_t n = write(report, text.data() + written, text.size() - written);
    if (n <= 0) _exit(2);
    written += static_cast<size_t>(n);
  }
  _exit(0);
}

// Reads a child's report; false when it is incomplete.
bool read_report(int report, Failures* quad_failures, Failures* stamp_failures) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(report, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(n));
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (lines.size() != 4) return false;
  quad_failures->merge(std::stoll(lines[0]), lines[1]);
  stamp_failures->merge(std::stoll(lines[2]), lines[3]);
  return true;
}

}  // namespace

TEST(Sweeps, EveryDayOfYears1000To9999RoundTripsInUtc) {
  ScopedTZ utc("UTC");
  const int processes = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int years = kLastYear - kFirstYear + 1;
  struct Child {
    pid_t pid;
    int report;
  };
  std::vector<Child> children;
  for (int i = 0; i < processes; ++i) {
    const int first = kFirstYear + years * i / processes;
    const int last = kFirstYear + years * (i + 1) / processes - 1;
    if (first > last) continue;
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    const pid_t pid = sweep_in_child(first, last, pipe_ends[1]);
    close(pipe_ends[1]);
    ASSERT_GT(pid, 0) << "fork failed";
    children.push_back({pid, pipe_ends[0]});
  }
  Failures quad_failures, stamp_failures;
  for (const Child& child : children) {
    EXPECT_TRUE(read_report(child.report, &quad_failures, &stamp_failures))
        << "a sweep process died";
    close(child.report);
    int status = 0;
    waitpid(child.pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(quad_failures.count, 0) << "first: " << quad_failures.first;
  EXPECT_EQ(stamp_failures.count, 0) << "first: " << stamp_failures.first;
}
