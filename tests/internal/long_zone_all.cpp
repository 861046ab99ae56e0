// Every zone of the tz database on the machine (each TZif file under /usr/share/zoneinfo, by
// every name it has: links, posix/ and right/ included) against glibc: every change of
// 1900-2210 (the engine's table of footer rules ends in 2200) at the second before, at and
// after it, the local times at and inside the span it skips or repeats, and random instants
// of the years 1-9999. Each zone is a test of its own, so that ctest runs them on all cores;
// each prints what it compared.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "test_support.h"
#include "zone/zone.h"
#include "zone_support.h"

namespace {

constexpr char kZoneDirectory[] = "/usr/share/zoneinfo";

bool is_zone_file(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  char magic[4] = {};
  const bool zone = std::fread(magic, 1, 4, f) == 4 && std::string(magic, 4) == "TZif";
  std::fclose(f);
  return zone;
}

void collect(const std::string& relative, std::vector<std::string>* names) {
  const std::string directory = std::string(kZoneDirectory) + relative;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = directory + "/" + name;
    struct stat status;
    if (stat(path.c_str(), &status) != 0) continue;
    const std::string zone = relative.empty() ? name : relative.substr(1) + "/" + name;
    if (S_ISDIR(status.st_mode)) {
      collect(relative + "/" + name, names);
    } else if (S_ISREG(status.st_mode) && is_zone_file(path)) {
      names->push_back(zone);
    }
  }
  closedir(dir);
}

std::vector<std::string> all_zones() {
  std::vector<std::string> names;
  collect("", &names);
  std::sort(names.begin(), names.end());
  return names;
}

class AllZonesTest : public ::testing::TestWithParam<std::string> {};

TEST_P(AllZonesTest, AgreesWithGlibc) {
  const std::string& name = GetParam();
  ScopedTZ tz(name.c_str());
  const auto zone = timepkg::tz::zone_of_tz_text(name.c_str());
  ASSERT_NE(zone, nullptr) << name;
  const zone_test::Coverage coverage =
      zone_test::compare_with_glibc(*zone, -2208988800LL, 7573651200LL, 20000, 3);  // 1900-2210
  std::printf("zone %s: %lld changes, %lld instants, %lld local times\n", name.c_str(),
              coverage.changes, coverage.instants, coverage.local_times);
}

INSTANTIATE_TEST_SUITE_P(Machine, AllZonesTest, ::testing::ValuesIn(all_zones()),
                         [](const auto& info) {
                           std::string label = std::to_string(info.index) + "_";
                           for (char c : info.param)
                             label += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return label;
                         });

}  // namespace
