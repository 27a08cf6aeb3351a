// SPDX-License-Identifier: MIT
// Reading the process environment through a seam, so that tests can give their own settings.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace bv::runner {

// The value of a variable; nullopt when it is not set.
using Environment = std::function<std::optional<std::string>(const std::string& name)>;

// The process's own environment.
Environment ProcessEnvironment();

}  // namespace bv::runner
