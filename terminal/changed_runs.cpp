// SPDX-License-Identifier: MIT
#include "terminal/changed_runs.h"

namespace bv::console {

int ChangedRuns(const Cell* shown, const Cell* wanted, int width, bool shown_known,
                const PenTable& pens, CellRun* runs) {
  if (width <= 0) return 0;
  if (!shown_known) {
    runs[0] = {0, width};
    return 1;
  }
  // The cells that are the same at either end cost a plain comparison each; only the stretch
  // between them is looked at for blanks that merely look alike.
  int first = 0, last = width;
  while (first < last && shown[first] == wanted[first]) ++first;
  while (last > first && shown[last - 1] == wanted[last - 1]) --last;
  int n = 0;
  for (int c = first; c < last;) {
    while (c < last && SameLook(pens, shown[c], wanted[c])) ++c;
    if (c == last) break;
    const int start = c;
    while (c < last && !SameLook(pens, shown[c], wanted[c])) ++c;
    runs[n++] = {start, c};
  }
  return n;
}

}  // namespace bv::console
