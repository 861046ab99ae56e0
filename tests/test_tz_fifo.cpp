// A TZ that names a FIFO never makes a local-time function wait (glibc's tzset would open
// it and wait for a writer for ever): every function returns, in a child process that an
// alarm would end, and reads the zone as a name that cannot be opened (UTC).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "test_support.h"
#include "time_utils_pkg.h"

namespace {

// Calls every local-time function once; true when each gave the UTC answer.
bool every_function_reads_utc() {
  bool utc = true;
  time_t t = 1230767999;  // 2008-12-31 23:59:59 UTC
  utc = utc && std::strcmp(TPIPE_from_time_t(&t), "20081231235959") == 0;
  char stamp[] = "20081231235959";
  utc = utc && TPIPE_to_time_t(stamp) == t;
  char hex[] = "495c077f", out[40];
  TIME_bb_to_tpipe(hex, out);
  utc = utc && std::strcmp(out, "20081231235959") == 0;
  TIME_tpipe_to_bb(stamp, out);
  utc = utc && std::strcmp(out, "495c077f") == 0;
  long long quad = 0;
  char text[] = "2008.366:23:59:59.000";
  TIME_tzabe2quad_c(text, reinterpret_cast<int*>(&quad));
  short tvec[7];
  utc = utc && TIME_unix_quad2tvec(tvec, reinterpret_cast<int*>(&quad)) == 0 && tvec[5] == 59;
  utc = utc && std::strcmp(TIME_quad2tzabe_c(reinterpret_cast<int*>(&quad)), text) == 0;
  time_t absolute = 0, of_today = 0;
  utc = utc && TIME_vms_absolut_2_time_t("2008.366:23:59:59", &absolute) == 0 && absolute == t;
  utc = utc && TIME_vms_absolut_2_time_t("12:00:00", &of_today) == 0 && of_today % 86400 == 43200;
  char compact[14], db_form[20], fits[40];
  TIME_get_YYYYDDDHHMMSS_c(compact);
  TIME_now_DBform(db_form);
  TIME_fits_date(fits, -1, 0, 0);
  return utc;
}

TEST(TzFifo, NoLocalTimeFunctionWaits) {
  char pattern[] = "/tmp/timepkg_fifo_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const std::string fifo = dir + "/Pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& tz : {fifo, ":" + fifo}) {
    SCOPED_TRACE(tz);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      alarm(20);
      setenv("TZ", tz.c_str(), 1);
      _exit(every_function_reads_utc() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_FALSE(WIFSIGNALED(status)) << "a function waited on the FIFO";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not the UTC answers";
  }
  std::remove(fifo.c_str());
  rmdir(dir.c_str());
}

}  // namespace
