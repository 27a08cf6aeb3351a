// SPDX-License-Identifier: MIT
// Volumes left from an earlier, longer run: after OUT-1 ... OUT-n are written, an OUT-(n+1)
// that a run before left would read as the next volume of the new set.
#pragma once

#include <filesystem>
#include <string>

#include "tools/diagnostics.h"

namespace bv::tools {

// Removes OUT-(n+1), OUT-(n+2), ... for as long as each is a regular file that carries a book;
// the first that is there but is something else is left alone and named in a warning.
void RemoveStaleVolumes(const std::string& out, std::size_t count, Diagnostics& diagnostics);

}  // namespace bv::tools
