// SPDX-License-Identifier: MIT
// The fragment table: byte c in 7Fh..FEh of a packed, non-literal line stands for entry
// c - 7Fh. The viewer and the book maker share this one definition.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "book/image.h"

namespace bv::book {

inline constexpr int kFragmentCount = 128;
inline constexpr int kMaxFragmentLength = 6;

const std::array<std::string_view, kFragmentCount>& FragmentTable();

// The fragment for a code byte 7Fh..FEh.
std::string_view Fragment(std::uint8_t code);

}  // namespace bv::book
