// Pipeline stamps, blackboard times and seconds, display and FITS dates.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "reference/stamps.h"
#include "test_support.h"
#include "time_utils_pkg.h"

namespace {

using reference::stamps::strftime_of;

constexpr const char* kZones[] = {"UTC", "Europe/Berlin", "America/New_York"};

// A heap copy of exactly the text's size, so that the sanitizer catches a read past its
// NUL; `unchanged()` tells whether the function under test left it alone.
class ExactText {
 public:
  explicit ExactText(const std::string& text) : text_(text), data_(new char[text.size() + 1]) {
    std::memcpy(data_.get(), text.c_str(), text.size() + 1);
  }
  char* get() { return data_.get(); }
  bool unchanged() const { return text_ == data_.get(); }

 private:
  std::string text_;
  std::unique_ptr<char[]> data_;
};

// Sets (or, with nullptr, removes) an environment variable for the object's lifetime.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_old_ = old != nullptr;
    if (had_old_) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (had_old_) {
      setenv(name_.c_str(), old_.c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool had_old_ = false;
  std::string old_;
};

std::string stamp_of(time_t t) { return TPIPE_from_time_t(&t); }

time_t read_tpipe(const std::string& stamp) {
  ExactText in(stamp);
  const time_t t = TPIPE_to_time_t(in.get());
  EXPECT_TRUE(in.unchanged());
  return t;
}

// Output buffers are filled with 'Z' beyond the documented size to catch longer writes.
std::string tpipe_to_bb(const std::string& stamp) {
  ExactText in(stamp);
  char out[16];
  std::memset(out, 'Z', sizeof out);
  TIME_tpipe_to_bb(in.get(), out);
  EXPECT_TRUE(in.unchanged());
  EXPECT_EQ(out[9], 'Z') << "wrote past the 9 bytes of a blackboard time";
  return std::string(out, strnlen(out, 9));
}

std::string bb_to_tpipe(const std::string& htime) {
  ExactText in(htime);
  char out[20];
  std::memset(out, 'Z', sizeof out);
  TIME_bb_to_tpipe(in.get(), out);
  EXPECT_TRUE(in.unchanged());
  EXPECT_EQ(out[15], 'Z') << "wrote past the 15 bytes of a TPIPE stamp";
  return std::string(out, strnlen(out, 15));
}

time_t tzabe_seconds(const std::string& text) {
  ExactText in(text);
  const time_t t = TIME_tzabe_to_BB_int(in.get());
  EXPECT_TRUE(in.unchanged());
  return t;
}

time_t delta_seconds(const std::string& text) {
  ExactText in(text);
  const time_t t = TIME_tdelta_to_BB_int(in.get());
  EXPECT_TRUE(in.unchanged());
  return t;
}

std::string fits_date(int year, int month, int day) {
  char out[48];
  std::memset(out, 'Z', sizeof out);
  TIME_fits_date(out, year, month, day);
  const size_t length = strnlen(out, sizeof out);
  EXPECT_LT(length, sizeof out);
  if (length + 1 < sizeof out) {
    EXPECT_EQ(out[length + 1], 'Z') << "wrote past its NUL";
  }
  return std::string(out, length);
}

std::string now_dbform() {
  std::unique_ptr<char[]> out(new char[20]);
  TIME_now_DBform(out.get());
  return std::string(out.get(), strnlen(out.get(), 20));
}

std::string bb_char() {
  std::unique_ptr<char[]> out(new char[9]);
  TIME_BB_char(out.get());
  return std::string(out.get(), strnlen(out.get(), 9));
}

bool is_blackboard_text(const std::string& text) {
  if (text.size() != 8) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// ---- Clock probe -----------------------------------------------------------------------
// Run as a child under faketime (see ClockProbe below), the test program prints what the
// clock-reading functions write under the faked clock and exits before any test runs.

constexpr const char* kProbeVariable = "TIMEPKG_STAMPS_CLOCK_PROBE";

// Plain calls: the probe runs before the test framework starts.
std::string probe_fits(int year, int month, int day) {
  char out[48];
  TIME_fits_date(out, year, month, day);
  return out;
}

void print_clock_probe() {
  const auto line = [](const char* key, const std::string& value) {
    std::printf("%s=%s\n", key, value.c_str());
  };
  line("clock", std::to_string(static_cast<long long>(std::time(nullptr))));
  {
    ScopedEnv unset("ZENU_FITS_NEW_DATE", nullptr);
    line("fits_unset_1998", probe_fits(1998, 7, 4));
    line("fits_unset_2000", probe_fits(2000, 1, 2));
    line("fits_unset_negative", probe_fits(-1998, 7, 4));
    line("fits_unset_today", probe_fits(-1, 0, 0));
  }
  {
    ScopedEnv empty("ZENU_FITS_NEW_DATE", "");
    line("fits_empty_1998", probe_fits(1998, 7, 4));
  }
  {
    ScopedEnv set("ZENU_FITS_NEW_DATE", "0");
    line("fits_set_1998", probe_fits(1998, 7, 4));
    line("fits_set_today", probe_fits(-1, 0, 0));
  }
  char text[20];
  TIME_now_DBform(text);
  line("dbform", text);
  TIME_BB_char(text);
  line("bb_char", text);
  line("tpipe_now", TPIPE_from_time_t(nullptr));
  line("tpipe_to_time_t_now", std::to_string(static_cast<long long>(TPIPE_to_time_t(nullptr))));
  TIME_tpipe_to_bb(nullptr, text);
  line("tpipe_to_bb_now", text);
}

[[maybe_unused]] const bool kClockProbeRan = [] {
  if (std::getenv(kProbeVariable) == nullptr) return false;
  print_clock_probe();
  std::fflush(stdout);
  std::_Exit(0);
}();

std::string find_faketime() {
  const char* path = std::getenv("PATH");
  std::string dirs = std::string(path != nullptr ? path : "") + ":/usr/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = dirs.substr(start, end - start) + "/faketime";
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

std::string own_executable() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : "";
}

// Runs this test program as the clock probe under `faketime -f clock` in `zone` and
// returns its key=value lines.
std::map<std::string, std::string> run_clock_probe(const std::string& faketime, const char* zone,
                                                   const char* clock) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  // faketime preloads its library ahead of the sanitizer runtime.
  const std::string asan_options =
      std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0";
  const std::string command = std::string("env -u ZENU_FITS_NEW_DATE TZ='") + zone + "' " +
                              kProbeVariable + "=1 ASAN_OPTIONS='" + asan_options + "' '" +
                              faketime + "' -f '" + clock + "' '" + own_executable() + "'";
  std::map<std::string, std::string> values;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot start " << command;
    return values;
  }
  char line[256];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    const size_t equals = text.find('=');
    if (equals != std::string::npos) values[text.substr(0, equals)] = text.substr(equals + 1);
  }
  const int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  return values;
}

}  // namespace

// ---- TPIPE_from_time_t -------------------------------------------------------------------

TEST(TpipeFromTimeT, WritesLocalStamps) {
  struct Case {
    const char* zone;
    time_t t;
    const char* stamp;
  };
  const Case cases[] = {
      {"UTC", 1230767999, "20081231235959"},
      {"UTC", 0, "19700101000000"},
      {"UTC", -1, "19691231235959"},
      {"UTC", 2147483647, "20380119031407"},
      {"UTC", 4294967295, "21060207062815"},
      {"UTC", 253402300799, "99991231235959"},
      {"UTC", -30610224000, "10000101000000"},
      // Years of fewer digits are written as %Y writes them, unpadded.
      {"UTC", -30641760000, "9990101000000"},
      {"UTC", -62167219200, "00101000000"},
      {"UTC", -93692592000, "-9990101000000"},
      // Years whose text does not fit, and instants without a local time.
      {"UTC", -93692592001, ""},
      {"UTC", 253402300800, ""},
      {"UTC", LLONG_MAX, ""},
      {"UTC", LLONG_MIN, ""},
      {"Europe/Berlin", 1230767999, "20090101005959"},
      {"Europe/Berlin", -1, "19700101005959"},
      {"Europe/Berlin", 1206838799, "20080330015959"},  // the last second of winter time
      {"Europe/Berlin", 1206838800, "20080330030000"},  // 02:00 is skipped
      {"Europe/Berlin", 1224982799, "20081026025959"},  // summer time, first 02:59:59
      {"Europe/Berlin", 1224982800, "20081026020000"},  // winter time, 02:00 again
      {"America/New_York", 1230767999, "20081231185959"},
      {"America/New_York", 1205045999, "20080309015959"},
      {"America/New_York", 1205046000, "20080309030000"},
      {"America/New_York", 1225605599, "20081102015959"},
      {"America/New_York", 1225605600, "20081102010000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.t));
    ScopedTZ zone(c.zone);
    EXPECT_EQ(stamp_of(c.t), c.stamp);
  }
}

TEST(TpipeFromTimeT, OneBufferPerThread) {
  ScopedTZ zone("UTC");
  time_t first = 1230767999;
  time_t second = 0;
  char* const a = TPIPE_from_time_t(&first);
  char* const b = TPIPE_from_time_t(&second);
  EXPECT_EQ(a, b);
  EXPECT_STREQ(a, "19700101000000");

  EXPECT_STREQ(TPIPE_from_time_t(&first), "20081231235959");
  char* other_buffer = nullptr;
  std::string other_text;
  std::thread other([&] {
    time_t t = 2147483647;
    other_buffer = TPIPE_from_time_t(&t);
    other_text = other_buffer;
  });
  other.join();
  EXPECT_NE(other_buffer, a);
  EXPECT_EQ(other_text, "20380119031407");
  EXPECT_STREQ(a, "20081231235959") << "another thread overwrote this thread's stamp";
}

TEST(TpipeFromTimeT, NullIsNow) {
  for (const char* name : kZones) {
    SCOPED_TRACE(name);
    ScopedTZ zone(name);
    const time_t before = std::time(nullptr);
    const std::string now = TPIPE_from_time_t(nullptr);
    const time_t after = std::time(nullptr);
    EXPECT_TRUE(now == stamp_of(before) || now == stamp_of(after)) << now;
  }
}

// ---- TPIPE_to_time_t -----------------------------------------------------------------------

TEST(TpipeToTimeT, ReadsLocalStamps) {
  struct Case {
    const char* zone;
    const char* stamp;
    time_t t;
    time_t or_t;  // the other reading of a local time that a change skips or repeats
  };
  const Case cases[] = {
      {"UTC", "20081231235959", 1230767999, 1230767999},
      {"UTC", "19700101000000", 0, 0},
      {"UTC", "19691231235959", -1, -1},
      {"UTC", "2008123123595999", 1230767999, 1230767999},  // the rest is ignored
      // Out-of-range fields carry.
      {"UTC", "20081301000000", 1230768000, 1230768000},
      {"UTC", "20081231240000", 1230768000, 1230768000},
      {"UTC", "20081231235960", 1230768000, 1230768000},
      {"UTC", "20080100000000", 1199059200, 1199059200},
      // Short and malformed stamps: the first field without a number ends the reading.
      {"UTC", "2008", 1196380800, 1196380800},
      {"UTC", "2008XX31235959", 1196380800, 1196380800},
      {"UTC", "2008 1 2 3 4 5", 1199243045, 1199243045},
      {"UTC", "2008 1 2 34530", 1199357580, 1199357580},
      {"Europe/Berlin", "20090101005959", 1230767999, 1230767999},
      {"Europe/Berlin", "20080701120000", 1214906400, 1214906400},
      {"Europe/Berlin", "20080330015959", 1206838799, 1206838799},
      {"Europe/Berlin", "20080330030000", 1206838800, 1206838800},
      {"Europe/Berlin", "20080330023000", 1206837000, 1206840600},  // skipped
      {"Europe/Berlin", "20081026023000", 1224981000, 1224984600},  // repeated
      {"America/New_York", "20081231185959", 1230767999, 1230767999},
      {"America/New_York", "20080701120000", 1214928000, 1214928000},
      {"America/New_York", "20080309030000", 1205046000, 1205046000},
      {"America/New_York", "20080309023000", 1205044200, 1205047800},  // skipped
      {"America/New_York", "20081102013000", 1225603800, 1225607400},  // repeated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.stamp);
    ScopedTZ zone(c.zone);
    const time_t t = read_tpipe(c.stamp);
    EXPECT_TRUE(t == c.t || t == c.or_t) << t;
  }
}

TEST(TpipeToTimeT, NullIsNow) {
  const time_t before = std::time(nullptr);
  const time_t now = TPIPE_to_time_t(nullptr);
  const time_t after = std::time(nullptr);
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

// Every stamp reads back to its instant; in the hour that the autumn change repeats the
// reading may take the other of the two instants.
TEST(TpipeToTimeT, RoundTripsAcrossALeapYear) {
  for (const char* name : kZones) {
    SCOPED_TRACE(name);
    ScopedTZ zone(name);
    for (time_t t = 1199145600; t < 1230768000; t += 3599) {  // 2008, 3599 s apart
      const std::string stamp = stamp_of(t);
      const time_t back = TPIPE_to_time_t(const_cast<char*>(stamp.c_str()));
      ASSERT_EQ(stamp_of(back), stamp);
      ASSERT_TRUE(back == t || back == t - 3600 || back == t + 3600) << stamp;
    }
  }
}

// Local times that an offset change repeats are the earlier instant, skipped ones are read
// with the offset before the change, whatever was converted before.
TEST(TpipeToTimeT, RepeatedAndSkippedLocalTimes) {
  const struct {
    const char* zone;
    const char* stamp;
    time_t expected;
  } cases[] = {
      {"Europe/Berlin", "20241027023000", 1729989000},        // repeated: CEST, not CET
      {"Europe/Berlin", "20240331023000", 1711848600},        // skipped: read as CET
      {"America/New_York", "20241103013000", 1730611800},     // repeated: EDT
      {"America/New_York", "20240310023000", 1710055800},     // skipped: read as EST
      {"Australia/Lord_Howe", "20240407014500", 1712414700},  // half-hour change, repeated
      {"Asia/Kathmandu", "19860101000500", 504902100},        // +05:30 to +05:45, no daylight rule
  };
  char summer[] = "20240701120000", winter[] = "20240101120000";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.stamp);
    ScopedTZ zone(c.zone);
    for (char* before : {summer, winter}) {
      TPIPE_to_time_t(before);
      std::string stamp = c.stamp;
      EXPECT_EQ(TPIPE_to_time_t(stamp.data()), c.expected);
    }
  }
}

// Every quarter hour of a year in zones with whole-, half- and quarter-hour offsets and
// changes: the stamp of an instant reads back to it, or, in a repeated hour, to the
// earlier instant with the same local time.
TEST(TpipeToTimeT, EveryQuarterHourReadsBack) {
  const char* const zones[] = {"Europe/Berlin",  "America/New_York", "Australia/Lord_Howe",
                               "Asia/Kathmandu", "Asia/Kolkata",     "America/St_Johns"};
  for (const char* name : zones) {
    SCOPED_TRACE(name);
    ScopedTZ zone(name);
    for (time_t t = 1704067200; t < 1735689600; t += 900) {  // 2024
      const std::string stamp = stamp_of(t);
      const time_t back = TPIPE_to_time_t(const_cast<char*>(stamp.c_str()));
      ASSERT_EQ(stamp_of(back), stamp);
      ASSERT_TRUE(back == t || (back < t && t - back <= 3600)) << stamp << " " << t << " " << back;
    }
  }
}

// ---- TIME_tpipe_to_bb ------------------------------------------------------------------

TEST(TpipeToBb, WritesBlackboardTimes) {
  struct Case {
    const char* zone;
    const char* stamp;
    const char* htime;
  };
  const Case cases[] = {
      {"UTC", "20081231235959", "495c077f"},
      {"UTC", "19700101000000", "00000000"},
      {"UTC", "21060207062815", "ffffffff"},
      // Before 1970 the two's complement gives ffffffff; from 2^32 on the leading digits.
      {"UTC", "19691231235959", "ffffffff"},
      {"UTC", "19000101000000", "ffffffff"},
      {"UTC", "21060207062816", "10000000"},
      {"UTC", "99991231235959", "3afff441"},
      // Every field is read at its own offset.
      {"UTC", "2008XX31235959", "4779827f"},
      {"UTC", "2008 1 2 3 4 5", "477aff25"},
      {"UTC", "2008 1 2 34530", "477cbcca"},  // " 34" and "45" take the next positions
      // Short stamps: the fields past the end count as 0.
      {"UTC", "2008", "474f5280"},
      {"UTC", "20081231", "495ab600"},
      {"UTC", "", "fffffff1"},  // year 0: below -2^32 the leading digits show
      {"Europe/Berlin", "20090101005959", "495c077f"},
      {"Europe/Berlin", "20080330030000", "47eee610"},
      {"America/New_York", "20081231185959", "495c077f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " '" + c.stamp + "'");
    ScopedTZ zone(c.zone);
    EXPECT_EQ(tpipe_to_bb(c.stamp), c.htime);
  }
}

TEST(TpipeToBb, NullIsNow) {
  char htime[9];
  const unsigned long before = static_cast<unsigned long>(std::time(nullptr));
  TIME_tpipe_to_bb(nullptr, htime);
  const unsigned long after = static_cast<unsigned long>(std::time(nullptr));
  ASSERT_TRUE(is_blackboard_text(htime)) << htime;
  const unsigned long now = std::strtoul(htime, nullptr, 16);
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

// ---- TIME_bb_to_tpipe ------------------------------------------------------------------

TEST(BbToTpipe, WritesLocalStamps) {
  struct Case {
    const char* zone;
    const char* htime;
    const char* stamp;
  };
  const Case cases[] = {
      {"UTC", "495c077f", "20081231235959"},
      {"UTC", "0x495c077f", "20081231235959"},
      {"UTC", "0X495C077F", "20081231235959"},
      {"UTC", " \t495c077f", "20081231235959"},
      {"UTC", "495c077f and more", "20081231235959"},
      {"UTC", "0", "19700101000000"},
      {"UTC", "7fffffff", "20380119031407"},
      {"UTC", "80000000", "20380119031408"},
      {"UTC", "ffffffff", "21060207062815"},  // unsigned, never -1
      // Beyond 32 bits the low 32 are kept; a sign negates modulo 2^32.
      {"UTC", "1495c077f", "20081231235959"},
      {"UTC", "ffffffff9bd8b900", "20521108094016"},   // "%08lx" of a negative time_t
      {"UTC", "00000000495c077f1", "20490812220641"},  // 17 digits that fit 64 bits
      {"UTC", "10000000000000000", "21060207062815"},
      {"UTC", "-1", "21060207062815"},
      // No hexadecimal number: 0.
      {"UTC", "", "19700101000000"},
      {"UTC", "xyz", "19700101000000"},
      {"UTC", "0x", "19700101000000"},
      {"Europe/Berlin", "495c077f", "20090101005959"},
      {"Europe/Berlin", "47eee60f", "20080330015959"},
      {"Europe/Berlin", "47eee610", "20080330030000"},
      {"America/New_York", "495c077f", "20081231185959"},
      {"America/New_York", "0", "19691231190000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " '" + c.htime + "'");
    ScopedTZ zone(c.zone);
    EXPECT_EQ(bb_to_tpipe(c.htime), c.stamp);
  }
}

// ---- TIME_BB_char -----------------------------------------------------------------------

TEST(BbChar, WritesNowInNineBytes) {
  const unsigned long before = static_cast<unsigned long>(std::time(nullptr));
  const std::string htime = bb_char();
  const unsigned long after = static_cast<unsigned long>(std::time(nullptr));
  ASSERT_TRUE(is_blackboard_text(htime)) << htime;
  const unsigned long now = std::strtoul(htime.c_str(), nullptr, 16);
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

// ---- TIME_tzabe_to_BB_int ----------------------------------------------------------------

TEST(TzabeToBbInt, CountsSecondsSince1970) {
  struct Case {
    const char* text;
    long long seconds;
  };
  const Case cases[] = {
      {"1970.001:00:00:00.000", 0},
      {"2008.366:23:59:59.999", 1230767999},  // milliseconds are not read
      {"2000.060:12:00:00.000", 951825600},
      {"2038.019:03:14:07.000", 2147483647},
      {"1969.001:00:00:00.000", -31536000},
      // The Gregorian count holds beyond the 32-bit span as well.
      {"1968.001:00:00:00.000", -63158400},
      {"1900.001:00:00:00.000", -2208988800},
      {"1601.001:00:00:00.000", -11644473600},
      {"2038.019:03:14:08.000", 2147483648},
      {"2100.060:00:00:00.000", 4107542400},   // 1 March, 2100 is a common year
      {"2400.060:00:00:00.000", 13574563200},  // 29 February, 2400 is a leap year
      {"9999.365:23:59:59.999", 253402300799},
      // Out-of-range fields add their full amount.
      {"2008.000:00:00:00.000", 1199059200},
      {"2007.366:00:00:00.000", 1199145600},
      {"2008.001:99:99:99.000", 1199145600 + 99 * 3600 + 99 * 60 + 99},
      // Short strings and fields without a number count 0; separators are not checked.
      {"2008.123", 1209686400},
      {"2008", 1199059200},
      {"2008x123y14z05w09", 1209686400 + 14 * 3600 + 5 * 60 + 9},
      {"2008.1x3:1 :-5:+9", 1199145600 + 3600 - 300 + 9},
      {"", -62167219200 - 86400},  // year 0, day 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tzabe_seconds(c.text), c.seconds);
  }
}

// ---- TIME_tdelta_to_BB_int ---------------------------------------------------------------

TEST(TdeltaToBbInt, CountsSeconds) {
  struct Case {
    const char* text;
    long long seconds;
  };
  const Case cases[] = {
      {"0001:02:03:04.00", 93784},
      {"1:02:03:04", 93784},
      {"12:00:00:00", 1036800},
      {"-1:02:00:00", -79200},  // the sign belongs to the days
      {"1:02", 93600},
      {"1:2:3:4", 93600},  // two characters per field: hours "2:", then "3:" and "4"
      {":01:01:01", 3661},
      {"0000000001:00:00:01", 86401},  // colon at index 10
      {"1:02x03y04", 93784},
      {" +1: 2:-3:+4", 86400 + 7200 - 180 + 4},
      {"x:yy:zz:ww", 0},
      {"-0:00:00:01", 1},
      {"0:00:00:-1", -1},
      {"no colon here", -1},
      {"", -1},
      {"12345678901234567890:00", -1},  // the first colon lies past 20 characters
      // Days beyond the int range are read in full.
      {"9999999999:00:00:00", 9999999999LL * 86400},
      {"-2147483649:01:02:03", -2147483649LL * 86400 + 3723},  // colon at index 11
      // Fields beyond the 20 characters count 0.
      {"123456789012:01:02:03", 123456789012LL * 86400 + 3600 + 120},
      {"1234567890123:01:02:03", 1234567890123LL * 86400 + 3600 + 120},
      {"12345678901234:01:02", 12345678901234LL * 86400 + 3600 + 120},
      {"1234567890123456789:", LLONG_MAX},  // saturates
      {"-123456789012345678:", LLONG_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(delta_seconds(c.text), c.seconds);
  }
}

// ---- TIME_now_DBform ---------------------------------------------------------------------

TEST(NowDbForm, WritesLocalNow) {
  for (const char* name : kZones) {
    SCOPED_TRACE(name);
    ScopedTZ zone(name);
    const time_t before = std::time(nullptr);
    const std::string now = now_dbform();
    const time_t after = std::time(nullptr);
    EXPECT_TRUE(now == strftime_of(before, "%m/%d/%Y %H:%M:%S") ||
                now == strftime_of(after, "%m/%d/%Y %H:%M:%S"))
        << now;
    EXPECT_EQ(now.size(), 19u);
  }
}

// ---- TIME_fits_date ----------------------------------------------------------------------

// With the clock in 1999 or later the new form is used, whatever the variable says.
TEST(FitsDate, NewFormFromClockYear1999) {
  struct Case {
    int year, month, day;
    const char* text;
  };
  const Case cases[] = {
      {2008, 12, 31, "2008-12-31"},
      {5, 1, 2, "0005-01-02"},
      {-2, 3, 4, "-0002-03-04"},
      {12345, 1, 1, "12345-01-01"},
      {1998, 13, 0, "1998-13-00"},
      {2000, -1, 100, "2000--01-100"},
      {INT_MIN, INT_MIN, INT_MIN, "-2147483648--2147483648--2147483648"},
  };
  for (const char* setting : {static_cast<const char*>(nullptr), "", "1"}) {
    ScopedEnv variable("ZENU_FITS_NEW_DATE", setting);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(setting ? "set to '" + std::string(setting) + "' " : "unset ") +
                   c.text);
      EXPECT_EQ(fits_date(c.year, c.month, c.day), c.text);
    }
  }
}

TEST(FitsDate, YearMinusOneIsTodayLocal) {
  ScopedEnv variable("ZENU_FITS_NEW_DATE", nullptr);
  for (const char* name : kZones) {
    SCOPED_TRACE(name);
    ScopedTZ zone(name);
    const time_t before = std::time(nullptr);
    const std::string today = fits_date(-1, 7, 4);
    const time_t after = std::time(nullptr);
    EXPECT_TRUE(today == strftime_of(before, "%Y-%m-%d") || today == strftime_of(after, "%Y-%m-%d"))
        << today;
  }
}

// ---- Functions that read the clock, under a faked clock -------------------------------

TEST(ClockProbe, FakedClocks) {
  const std::string faketime = find_faketime();
  if (faketime.empty()) GTEST_SKIP() << "faketime is not installed";
  struct Case {
    const char* zone;
    const char* clock;
    std::map<std::string, std::string> expected;
  };
  const Case cases[] = {
      {"UTC",
       "1998-07-04 12:00:00",
       {{"clock", "899553600"},
        {"fits_unset_1998", "04/07/98"},
        {"fits_unset_2000", "02/01/00"},
        {"fits_unset_negative", "04/07/-98"},
        {"fits_unset_today", "04/07/98"},
        {"fits_empty_1998", "1998-07-04"},
        {"fits_set_1998", "1998-07-04"},
        {"fits_set_today", "1998-07-04"},
        {"dbform", "07/04/1998 12:00:00"},
        {"bb_char", "359e1940"},
        {"tpipe_now", "19980704120000"},
        {"tpipe_to_time_t_now", "899553600"},
        {"tpipe_to_bb_now", "359e1940"}}},
      // The clock's year is the local one: still 1998 in New York, already 1999 in UTC.
      {"America/New_York",
       "1998-12-31 23:30:00",
       {{"clock", "915165000"},
        {"fits_unset_1998", "04/07/98"},
        {"fits_unset_today", "31/12/98"},
        {"fits_set_today", "1998-12-31"},
        {"dbform", "12/31/1998 23:30:00"},
        {"tpipe_now", "19981231233000"}}},
      {"Europe/Berlin",
       "1999-01-01 00:30:00",
       {{"clock", "915147000"},
        {"fits_unset_1998", "1998-07-04"},
        {"fits_unset_today", "1999-01-01"},
        {"dbform", "01/01/1999 00:30:00"}}},
      {"Europe/Berlin",
       "2008-12-31 23:59:59",
       {{"clock", "1230764399"},
        {"fits_unset_1998", "1998-07-04"},
        {"fits_unset_2000", "2000-01-02"},
        {"fits_unset_today", "2008-12-31"},
        {"dbform", "12/31/2008 23:59:59"},
        {"bb_char", "495bf96f"},
        {"tpipe_now", "20081231235959"},
        {"tpipe_to_bb_now", "495bf96f"}}},
      // Past 2106-02-07 06:28:15 UTC the blackboard time keeps its leading 8 digits.
      {"UTC",
       "2107-01-01 00:00:00",
       {{"clock", "4323283200"},
        {"bb_char", "101b0110"},
        {"tpipe_to_bb_now", "101b0110"},
        {"tpipe_now", "21070101000000"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.clock);
    const std::map<std::string, std::string> values = run_clock_probe(faketime, c.zone, c.clock);
    for (const auto& [key, text] : c.expected) {
      const auto found = values.find(key);
      ASSERT_NE(found, values.end()) << "the probe printed no " << key;
      EXPECT_EQ(found->second, text) << key;
    }
  }
}
