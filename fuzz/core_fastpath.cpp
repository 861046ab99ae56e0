// The core's fast paths against the literal reader and writer of the test suite
// (tests/reference/core.h): on any text, time_str_2_jul, time_str_2_dbl and
// time_str_2_int give the reference's status and the same double bit for bit; on the
// first 8 bytes as a double, time_jul_2_str and time_dbl_2_str write the reference's text
// byte for byte, never past 22 bytes.
#include "fuzz_support.h"
#include "reference/core.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Text text(data, size);
  reference::Mismatches bad;
  if (text.length() < sizeof(reference::core::Text::c)) {
    reference::core::check_parse(text.get(), &bad);
    FUZZ_CHECK_NO_MISMATCH(bad, "the reader differs from the literal reader");
  }
  FUZZ_CHECK(text.unchanged(), "a reader changed its input");
  fuzz::Bytes bytes(data, size);
  reference::core::check_format(bytes.take<double>(), &bad);
  FUZZ_CHECK_NO_MISMATCH(bad, "the writer differs from the literal writer");
  return 0;
}
