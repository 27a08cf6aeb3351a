// SPDX-License-Identifier: MIT
// What differs between the row a terminal shows and the row it is to show.
#pragma once

#include "console/cell.h"
#include "terminal/pen_table.h"

namespace bv::terminal {

// A run of changed cells in a row: columns [start, end), 0-based.
struct CellRun {
  int start;  // no initialisers: a row's array of them is written before it is read
  int end;
  friend bool operator==(const CellRun&, const CellRun&) = default;
};

// The changed runs of a row. `shown_known` false: every cell counts as changed. Blanks whose
// looks are the same count as unchanged. Returns the number of runs written to `runs` (at most
// kColumns / 2 + 1).
int ChangedRuns(const console::Cell* shown, const console::Cell* wanted, int width,
                bool shown_known, const PenTable& pens, CellRun* runs);

}  // namespace bv::terminal
