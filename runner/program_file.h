// SPDX-License-Identifier: MIT
// Where bytes of this program's loaded image lie in its executable file, so that they can be
// mapped from the file instead of being copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace bv::runner {

// The offset in the program file of the `size` bytes at `p`, when all of them are loaded from
// that file; nothing for other memory (the heap, the stack, zero-filled data, a library).
std::optional<std::uint64_t> ProgramFileOffset(const void* p, std::size_t size);

// The program file itself, whatever name it was started by.
inline constexpr const char* kProgramFile = "/proc/self/exe";

}  // namespace bv::runner
