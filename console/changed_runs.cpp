/*
 * Splits a stretch of cells into half-open runs [start, c) whose look differs; with shown_known
 * false, all of it becomes one run.
 */
#include "console/changed_runs.h"

namespace bv::console {

int ChangedRuns(const Cell* shown, const Cell* wanted, int width, bool shown_known,
                const PenTable& pens, CellRun* runs) {
  int n = 0;
  int c = 0;
  while (c < width) {
    while (c < width && shown_known && SameLook(pens, shown[c], wanted[c])) ++c;
    if (c == width) break;
    const int start = c;
    while (c < width && !(shown_known && SameLook(pens, shown[c], wanted[c]))) ++c;
    runs[n++] = {start, c};
  }
  return n;
}

}  // namespace bv::console
