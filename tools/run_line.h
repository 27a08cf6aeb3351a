// SPDX-License-Identifier: MIT
// Run lines: a row drawn as runs of one character, for frames and rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bv::tools {

struct Run {
  std::uint8_t ch = ' ';
  int count = 0;  // columns; longer runs are split into runs of at most 255
};

// Stores runs as a run line: an ESC run line with every run in `attr`, or, without an
// attribute, a NUL run line whose runs take the scheme's page colour. Fields that the
// decoder would misread (9, 10, 13, 26, 27, and a 0 before a 00h byte) become NulEscapes.
std::string EncodeRunLine(const std::vector<Run>& runs, std::optional<std::uint8_t> attr);

}  // namespace bv::tools
