// SPDX-License-Identifier: MIT
// An author's look at a book: the viewer written to a temporary file, run in this terminal,
// and removed again.
#pragma once

#include <cstdint>
#include <vector>

namespace bv::tools {

// Runs `viewer` (the bytes of a whole program) and waits for it; returns its exit status, or
// 128 and the signal that ended it. The temporary file, in $TMPDIR or /tmp, is removed on every
// way out. Throws BookError when it cannot be written or run.
int ViewBook(const std::vector<std::uint8_t>& viewer);

}  // namespace bv::tools
