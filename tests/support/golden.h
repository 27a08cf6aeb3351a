// SPDX-License-Identifier: MIT
// Golden screens: a readable dump of the console's grid and cursor, and a gtest check of it
// against a file kept in the source tree.
#pragma once

#include <string>

#include "console/console.h"

namespace bv::testing {

// The screen as text: a header line (rows, cursor, bright backgrounds), the rows as UTF-8
// between bars, then the attributes as one letter per cell with the legend of hex attributes.
std::string DumpScreen(const console::Console& con);

// One row's characters as code page 437 bytes (80 of them); blanks outside the grid.
std::string RowText(const console::Console& con, int row);

// Compares DumpScreen(con) with the file at `golden_path` (relative paths are taken from the
// top of the source tree). With BOOKVIEW_UPDATE_GOLDEN=1 in the environment the file is
// written instead.
void ExpectScreen(const console::Console& con, const std::string& golden_path);
// The same for any text that stands for a screen.
void ExpectGolden(const std::string& actual, const std::string& golden_path);

}  // namespace bv::testing
