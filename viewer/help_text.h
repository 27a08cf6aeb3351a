// SPDX-License-Identifier: MIT
// What the help window says: the page's keys as the command table has them, the keys of the
// contents menu and of the input fields, and the settings.
#pragma once

#include <string>
#include <vector>

#include "core/context.h"

namespace bv::viewer {

// The columns of the help window's text.
inline constexpr int kHelpWidth = 74;

struct HelpLine {
  std::string text;  // at most kHelpWidth characters
  bool heading = false;
};

// Rows of the command table that the book offers, neighbours with the same help text on one
// line; then the fixed parts. An explanation too long for its line goes on below it.
std::vector<HelpLine> HelpLines(const core::Context& ctx);

}  // namespace bv::viewer
