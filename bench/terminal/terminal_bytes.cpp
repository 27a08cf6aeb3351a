// SPDX-License-Identifier: MIT
// Reports the bytes the terminal back end sends for typical changes of the screen, beside the
// number of cells that changed: a full new page of text, one line scrolled (with and without
// the back end being told), a message on the bottom row; on an 80-column terminal and on a
// 160-column one, where the grid stands in the middle and a change should cost no more. The
// demo program runs in a pseudo-terminal and a terminal emulator counts and shows what it
// writes.
//
//   bench_terminal_bytes [repetitions]
//
// Ends with status 1 when one line scrolled costs as much as a quarter of a page.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/harness/pty_session.h"

namespace {

using bv::e2e::PtySession;
using bv::e2e::ScreenCell;

// One change: the key that makes it, and the text that tells it has arrived for the n-th time
// (scrolls with and without the hint share one count in the demo).
struct Change {
  const char* name;
  char key;
  std::string (*arrived)(int n);
};

const Change kChanges[] = {
    {"full new page", 'p', [](int n) { return "page " + std::to_string(n) + " "; }},
    {"one line scrolled", 's', [](int n) { return "scrolled " + std::to_string(n); }},
    {"one line scrolled, no hint", 'S', [](int n) { return "scrolled " + std::to_string(n); }},
    {"bottom-row message, and back", 'm',
     [](int n) {
       return n % 2 == 1 ? "Message " + std::to_string(n / 2 + 1) : std::string("rows 25");
     }},
};

bool SameCell(const ScreenCell& a, const ScreenCell& b) {
  return a.text == b.text && a.fg == b.fg && a.bg == b.bg && a.bold == b.bold &&
         a.reverse == b.reverse && a.underline == b.underline && a.blink == b.blink;
}

std::vector<ScreenCell> Snapshot(const PtySession& s) {
  std::vector<ScreenCell> cells;
  for (int r = 1; r <= s.Rows(); ++r) {
    for (int c = 1; c <= s.Columns(); ++c) cells.push_back(s.CellAt(c, r));
  }
  return cells;
}

int Changed(const std::vector<ScreenCell>& before, const std::vector<ScreenCell>& after) {
  int n = 0;
  for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
    n += !SameCell(before[i], after[i]);
  return n;
}

struct Figures {
  double bytes = 0;
  double cells = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  bool fine = true;
  for (const char* term : {"xterm-256color", "tmux-256color", "linux"}) {
    for (const int columns : {80, 160}) {
      bv::e2e::PtyOptions options;
      options.term = term;
      options.columns = columns;
      options.env = {"LC_ALL=C.UTF-8"};
      PtySession s({TERMINAL_DEMO}, options);
      if (!s.WaitForText("rows 25") || !s.WaitQuiet()) {
        std::fprintf(stderr, "the demo did not start\n");
        return 2;
      }
      std::printf("TERM=%s, %dx25, %d repetitions\n", term, columns, repetitions);
      std::printf("  %-28s %10s %14s\n", "change", "bytes", "cells changed");
      std::vector<Figures> figures;
      int pages = 0, scrolls = 0, messages = 0;
      for (const Change& change : kChanges) {
        int& count = change.key == 'p' ? pages : change.key == 'm' ? messages : scrolls;
        Figures f;
        for (int i = 0; i < repetitions; ++i) {
          const auto before = Snapshot(s);
          const std::size_t bytes = s.BytesReceived();
          s.Send(std::string(1, change.key));
          if (!s.WaitForText(change.arrived(++count)) ||
              !s.WaitQuiet(std::chrono::milliseconds{30})) {
            std::fprintf(stderr, "no answer to %s\n", change.name);
            return 2;
          }
          f.bytes += static_cast<double>(s.BytesReceived() - bytes);
          f.cells += Changed(before, Snapshot(s));
        }
        f.bytes /= repetitions;
        f.cells /= repetitions;
        figures.push_back(f);
        std::printf("  %-28s %10.0f %14.0f\n", change.name, f.bytes, f.cells);
      }
      if (figures[1].bytes * 4 >= figures[0].bytes) {
        std::printf("  one line scrolled costs a quarter of a page or more\n");
        fine = false;
      }
      s.Send("q");
      s.WaitExit();
    }
  }
  return fine ? 0 : 1;
}
