// SPDX-License-Identifier: MIT
// Any bytes, in any pieces, at any times: the decoder never fails, never keeps bytes past the
// Esc wait, and gives only keys or the end of the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "terminal/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using bv::terminal::KeyDecoder;
  if (size == 0) return 0;
  KeyDecoder decoder((data[0] & 1) != 0, {{"\x1b[9z", {0x3b, true}}, {"\x1bOx", {0x48, true}}},
                     {.meta_sets_eighth_bit = (data[0] & 2) != 0});
  KeyDecoder::Clock::time_point now{};
  std::size_t i = 1;
  while (i < size) {
    // Each piece: a length byte, a delay byte in milliseconds, then the bytes.
    const std::size_t length = std::min<std::size_t>(data[i] % 16, size - i - 1);
    const auto delay = std::chrono::milliseconds(i + 1 < size ? data[i + 1] % 160 : 0);
    i += 2;
    if (i > size) break;
    now += delay;
    decoder.Feed(
        std::string_view(reinterpret_cast<const char*>(data + i), std::min(length, size - i)), now);
    i += length;
    while (const auto event = decoder.Next(now)) {
      if (event->type == bv::console::InputEvent::Type::kResize) std::abort();
    }
  }
  now += bv::terminal::kDefaultEscWait;
  while (decoder.Next(now)) {
  }
  if (decoder.Deadline()) std::abort();
  return 0;
}
