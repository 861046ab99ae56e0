// Blackboard time reader: TIME_bb_to_tpipe on any text.
// - the text is never changed; the stamp is 14 digits and a NUL within its 15 bytes (the
//   span 00000000-ffffffff is 1970-2106, four-digit years in every zone), guards
//   untouched, and it reads back (TPIPE_to_time_t) as an instant of that span;
// - in UTC, a text that starts with one to eight hexadecimal digits gives the stamp of
//   their value;
// - for a text whose number fits 32 bits the stamp is the reference reading
//   (tests/reference/stamps.h: sscanf "%x", strftime of the local time).
#include "fuzz_support.h"
#include "reference/stamps.h"
#include "time_utils_pkg.h"

namespace {

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

FUZZ_ZONE_FROM_ENVIRONMENT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Text text(data, size);
  fuzz::OutBuffer stamp(15);
  TIME_bb_to_tpipe(text.get(), stamp.get());
  FUZZ_CHECK(text.unchanged(), "TIME_bb_to_tpipe changed its input");
  FUZZ_CHECK(stamp.guards_intact(), "TIME_bb_to_tpipe wrote past 15 bytes");
  FUZZ_CHECK(stamp.text()[14] == '\0' && fuzz::all_digits(stamp.text(), 14), "stamp not 14 digits");
  reference::Mismatches bad;
  reference::stamps::check_blackboard_stamp(text.get(), &bad);
  FUZZ_CHECK_NO_MISMATCH(bad, "the stamp differs from the literal reading");
  if (!fuzz::g_utc) return 0;

  std::string copy = stamp.text();
  const std::time_t t = TPIPE_to_time_t(copy.data());
  FUZZ_CHECK(t >= 0 && t <= 0xffffffffLL, "stamp outside the blackboard span");

  const char* s = text.get();
  size_t digits = 0;
  while (is_hex(s[digits]))
    ++digits;
  const bool prefixed = digits == 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && is_hex(s[2]);
  if (digits >= 1 && digits <= 8 && !prefixed) {
    const unsigned long long value = std::strtoull(std::string(s, digits).c_str(), nullptr, 16);
    FUZZ_CHECK(static_cast<unsigned long long>(t) == value, "stamp of another blackboard time");
  }
  return 0;
}
