// SPDX-License-Identifier: MIT
// What `bookview --help` and `bookview --version` print.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bv::program {

// The text to print for a lone --help or --version; nothing for any other command line,
// which keeps its meaning as a colour scheme number.
std::optional<std::string> InformationRequest(const std::vector<std::string>& args,
                                              std::string_view version);

}  // namespace bv::program
