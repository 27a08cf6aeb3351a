// SPDX-License-Identifier: MIT
#include "runner/environment.h"

#include <cstdlib>

namespace bv::runner {

// Calls getenv afresh on each lookup and copies the value out; a variable set to nothing gives an
// empty string, not nullopt.
Environment ProcessEnvironment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

}  // namespace bv::runner
