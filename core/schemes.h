// SPDX-License-Identifier: MIT
// The 19 colour schemes: the table, the choice at start-up and the prompt colour.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/context.h"

namespace bv::core {

inline constexpr int kSchemeCount = 19;
inline constexpr int kLastScheme = kSchemeCount - 1;

// What the command line says about the scheme: nothing to use (no argument, or more than
// one), a number to use, or a refusal.
struct SchemeArgument {
  bool refused = false;
  int scheme = -1;  // the number to use; -1 for none
};
SchemeArgument ReadSchemeArgument(const std::vector<std::string>& args);
// Written to standard error when the number is refused, and the exit status then: a usage
// error, as shells and scripts take one.
inline constexpr std::string_view kRefusalMessage = "\nValid colours 0..18\n";
inline constexpr int kRefusalStatus = 2;

void ApplyScheme(Context& ctx, int scheme);
// The start-up choice; returns false when the command-line number was refused (the terminal
// has then been given back, the message written, and the program is to end with
// kRefusalStatus).
bool ChooseScheme(Context& ctx);
void SetStatusAttr(Context& ctx);

}  // namespace bv::core
