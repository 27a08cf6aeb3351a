// SPDX-License-Identifier: MIT
#include "tools/output_check.h"

namespace bv::tools {

// Asks the file system whether each output and each input are one file, so two spellings of a path
// still match; it only reports, and stops no write itself.
void RefuseOutputsThatAreInputs(const std::vector<std::filesystem::path>& outputs,
                                const std::vector<InputFile>& inputs, Diagnostics& diagnostics) {
  for (const std::filesystem::path& out : outputs) {
    for (const InputFile& in : inputs) {
      std::error_code ec;  // either one missing: not the same file
      if (!std::filesystem::equivalent(out, in.path, ec) || ec) continue;
      diagnostics.Error(out.string(), 0,
                        "is the " + in.role + " " + in.path.string() +
                            "; mkbook does not write over its own input (choose another -o)");
      // One report for an output is enough.
      break;
    }
  }
}

}  // namespace bv::tools
