// SPDX-License-Identifier: MIT
// The libFuzzer entry over book images.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/book_image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bv::fuzz::DecodeImage(data, size);
  return 0;
}
