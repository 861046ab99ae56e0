// timeconv's readers and writers (src/tools/notations.cpp, on timepkg.hpp), every notation
// in both directions, strict and --lenient, in zones with changes of an hour, of half an
// hour, at midnight, far east of UTC and with leap seconds. The first byte picks the
// notation A, the second B, the third the zone, --lenient and what the rest is: a text in
// A, or 8 bytes of an instant's ticks (or of a duration's seconds) written in A.
// - every text the tool writes reads back, through the tool, to the same instant at the
//   notation's resolution (a local time that a change repeats: to one of its instants,
//   the earlier for the tool), and is written again the same; a duration to the same
//   seconds (tests/timeconv/round_trip.h);
// - a text read in A and written in B (same kind) reads back in B the same way;
// - a text the tool refuses comes with a reason.
#include <cstdint>
#include <iterator>
#include <string>

#include "fuzz_support.h"
#include "notations.h"
#include "round_trip.h"
#include "timepkg.hpp"

namespace {

using timeconv::Notation;

const char* const kZones[] = {"UTC",
                              "Europe/Berlin",
                              "Australia/Lord_Howe",
                              "America/Sao_Paulo",
                              "Pacific/Kiritimati",
                              "America/St_Johns",
                              "right/UTC"};

const timepkg::zone& zone_number(unsigned k) {
  static const timepkg::zone* const zones = [] {
    auto* all = new timepkg::zone[std::size(kZones)];
    for (std::size_t i = 0; i < std::size(kZones); ++i)
      all[i] = timepkg::zone::named(kZones[i]).value();
    return all;
  }();
  return zones[k % std::size(kZones)];
}

void check(const char* problem) { FUZZ_CHECK(problem == nullptr, problem); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::set_zone_from_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace trip = timeconv::round_trip;
  if (size < 3) return 0;
  const std::size_t count =
      static_cast<std::size_t>(timeconv::notations_end() - timeconv::notations_begin());
  const Notation& a = timeconv::notations_begin()[data[0] % count];
  const Notation& b = timeconv::notations_begin()[data[1] % count];
  const unsigned choice = data[2];
  const timepkg::zone& z = zone_number(choice);
  timeconv::Run run;
  run.set_local_zone(z, kZones[choice % std::size(kZones)]);
  run.set_lenient((choice / std::size(kZones)) % 2 == 1);
  const bool from_value = (choice / std::size(kZones) / 2) % 2 == 1;
  data += 3;
  size -= 3;

  if (from_value) {
    fuzz::Bytes bytes(data, size);
    const auto value = bytes.take<std::int64_t>();
    check(timeconv::is_duration(a) ? trip::check_duration(a, value)
                                   : trip::check_instant(run, a, value, z));
    return 0;
  }

  const std::string copy(reinterpret_cast<const char*>(data), size);  // exact length
  if (!a.readable()) return 0;
  if (timeconv::is_duration(a)) {
    long long seconds = 0;
    if (timeconv::read_duration(a, copy, &seconds) != nullptr) return 0;
    check(trip::check_duration(a, seconds));
    if (timeconv::is_duration(b)) check(trip::check_duration(b, seconds));
    return 0;
  }
  timeconv::Instant read{};
  const char* reason = run.read(a, copy, &read);
  FUZZ_CHECK(reason == nullptr || reason[0] != '\0', "a refusal without a reason");
  if (reason != nullptr) return 0;
  const std::int64_t t = trip::ticks_of(read.time);
  check(trip::check_instant(run, a, t, z));
  if (!timeconv::is_duration(b)) check(trip::check_instant(run, b, t, z));
  return 0;
}
