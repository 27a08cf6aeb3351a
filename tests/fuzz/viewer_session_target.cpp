// SPDX-License-Identifier: MIT
// The libFuzzer entry over whole viewer sessions.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/viewer_session_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bv::fuzz::RunSession(data, size);
  return 0;
}
