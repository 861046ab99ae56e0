// Blackboard seconds from text: TIME_tzabe_to_BB_int and TIME_tdelta_to_BB_int on any
// text.
// - the text is never changed (both work on copies), and no arithmetic overflows (the
//   sanitizers watch);
// - a time string with digits at its field positions gives the exact count of seconds
//   since 1970 of those fields, whatever the separators, before 1970 and after 2038 too;
// - a delta text without a colon in its first 20 characters gives -1, and one with plain
//   digit fields gives days x 86400 + hours x 3600 + minutes x 60 + seconds;
// - both are the reference readings (tests/reference/stamps.h: atoi at the fixed
//   positions, timegm; the delta where its first colon lies at index 9 or before).
#include "fuzz_support.h"
#include "reference/stamps.h"
#include "time_utils_pkg.h"

namespace {

void check_time_string(fuzz::Text& text) {
  const std::time_t t = TIME_tzabe_to_BB_int(text.get());
  FUZZ_CHECK(text.unchanged(), "TIME_tzabe_to_BB_int changed its input");
  const char* s = text.get();
  if (text.length() < 17 || !fuzz::all_digits(s, 4) || !fuzz::all_digits(s + 5, 3) ||
      !fuzz::all_digits(s + 9, 2) || !fuzz::all_digits(s + 12, 2) || !fuzz::all_digits(s + 15, 2)) {
    return;
  }
  const long long expected =
      fuzz::days_from_civil(fuzz::digits_value(s, 4), 1, fuzz::digits_value(s + 5, 3)) * 86400 +
      fuzz::digits_value(s + 9, 2) * 3600LL + fuzz::digits_value(s + 12, 2) * 60LL +
      fuzz::digits_value(s + 15, 2);
  FUZZ_CHECK(t == expected, "seconds of another instant");
}

void check_delta(fuzz::Text& text) {
  const std::time_t t = TIME_tdelta_to_BB_int(text.get());
  FUZZ_CHECK(text.unchanged(), "TIME_tdelta_to_BB_int changed its input");
  const char* s = text.get();
  const size_t length = text.length();
  size_t colon = 0;
  while (colon < 20 && colon < length && s[colon] != ':')
    ++colon;
  if (colon == 20 || colon == length) {
    FUZZ_CHECK(t == -1, "a text without a colon did not give -1");
    return;
  }
  if (colon < 1 || colon > 10 || length < colon + 9 || !fuzz::all_digits(s, colon) ||
      !fuzz::all_digits(s + colon + 1, 2) || !fuzz::all_digits(s + colon + 4, 2) ||
      !fuzz::all_digits(s + colon + 7, 2)) {
    return;
  }
  long long days = 0;
  for (size_t i = 0; i < colon; ++i)
    days = days * 10 + (s[i] - '0');
  if (days > 2147483647LL) return;  // atoi's result is only defined within the int range
  const long long expected = days * 86400 + fuzz::digits_value(s + colon + 1, 2) * 3600LL +
                             fuzz::digits_value(s + colon + 4, 2) * 60LL +
                             fuzz::digits_value(s + colon + 7, 2);
  FUZZ_CHECK(t == expected, "delta of other fields");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Text text(data, size);
  check_time_string(text);
  check_delta(text);
  reference::Mismatches bad;
  reference::stamps::check_time_string_seconds(text.get(), &bad);
  reference::stamps::check_delta_seconds(text.get(), &bad);
  FUZZ_CHECK_NO_MISMATCH(bad, "blackboard seconds differ from the literal reading");
  return 0;
}
