// SPDX-License-Identifier: MIT
// An output that names one of mkbook's own inputs would put a program where the source was,
// or a book into the viewer that every other book is made from.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/diagnostics.h"

namespace bv::tools {

struct InputFile {
  std::filesystem::path path;
  std::string role;  // "source", "viewer", ...
};

// Reports every output that is one of `inputs`: the same file by device and inode, so also
// through a symbolic or hard link. An output that does not exist yet is no input.
void RefuseOutputsThatAreInputs(const std::vector<std::filesystem::path>& outputs,
                                const std::vector<InputFile>& inputs, Diagnostics& diagnostics);

}  // namespace bv::tools
