// SPDX-License-Identifier: MIT
// The length of a stretch of stored bytes that stand for themselves on the screen and in the
// plain text: printable characters 20h..7Dh. Every control byte, the hidden mark "~" and every
// fragment code lies outside that range, so a decoder can take such a stretch whole and look
// at the bytes one by one only where something else stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace bv::book {

inline constexpr std::uint8_t kFirstPlain = 0x20;
inline constexpr std::uint8_t kLastPlain = 0x7D;

// The number of bytes from the start of `bytes` that lie in kFirstPlain..kLastPlain.
std::size_t PlainRunLength(std::span<const std::uint8_t> bytes);

}  // namespace bv::book
