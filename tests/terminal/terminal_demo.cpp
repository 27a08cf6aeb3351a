// SPDX-License-Identifier: MIT
// A small program that shows frames on the terminal back end and answers keys, for the
// end-to-end tests and the byte benchmark. It draws:
//   row 1       the glyph line: box drawing, arrows, the section mark, shades, 01h and 7Fh
//   row 2       the colour line: letters A-G in attributes 1Fh 4Eh CFh 70h 09h 0Fh 01h
//   rows 3..n-1 text lines
//   row n       the status line: rows, the number of events handled, the last key read
// Keys: c underline cursor at (10, 5), b block cursor at (3, 4), h hidden cursor, s scroll the
// text up one line (S the same without telling the back end), p a new page of text, m a message
// on the bottom row (m again: the status line back), g the bell, r give the terminal back until
// Enter is typed, x std::exit(3), q quit; 1 to 5 crash the program (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, abort) to show that even then the terminal is given back. With --blink bit 7 blinks
// instead of giving a bright background.
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/terminal_backend.h"

namespace {

using bv::console::Cell;
using bv::console::InputEvent;
using bv::console::kColumns;

constexpr std::string_view kGlyphs =
    "\xda\xc4\xbf\xb3\xc0\xd9\xc9\xcd\xbb\xba\xc8\xbc\x18\x19\x15\xb0\xb1\xb2\xdb\x01\x7f";
constexpr std::uint8_t kColourAttrs[] = {0x1f, 0x4e, 0xcf, 0x70, 0x09, 0x0f, 0x01};

class Demo {
 public:
  Demo(bv::terminal::TerminalBackend& terminal, bool bright)
      : terminal_(terminal), bright_(bright) {
    Layout();
  }

  int Run() {
    Show();
    for (;;) {
      const auto event = terminal_.Wait(std::nullopt);
      if (!event || event->type == InputEvent::Type::kClosed) return 0;
      if (event->type == InputEvent::Type::kResize) {
        Layout();
      } else if (event->extended) {
        char text[32];
        std::snprintf(text, sizeof text, "key ext %02X", event->code);
        last_key_ = text;
        Status();
      } else if (!Command(static_cast<char>(event->code))) {
        return 0;
      }
      ++done_;
      if (messages_shown_ % 2 == 0) Status();
      Show();
    }
  }

 private:
  // Returns false to quit.
  bool Command(char key) {
    switch (key) {
      case 'c':
        SetCursor(10, 5, {6, 7});
        break;
      case 'b':
        SetCursor(3, 4, {0, 7});
        break;
      case 'h':
        SetCursor(1, 1, {0, 0});
        break;
      case 's':
        ScrollText(true);
        break;
      case 'S':
        ScrollText(false);
        break;
      case 'p':
        NewPage();
        break;
      case 'm':
        if (messages_shown_++ % 2 == 0) {
          Write(1, rows_, 0x4f,
                "  Message " + std::to_string(messages_shown_ / 2 + 1) + ".  Press Esc.  ");
        } else {
          Status();
        }
        break;
      case 'r':
        RunOutside();
        break;
      case 'g':
        terminal_.Bell();
        break;
      case 'x':
        std::exit(3);
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
        Crash(key - '1');
      case 'q':
        return false;
      default: {
        char text[32];
        std::snprintf(text, sizeof text, "key %02X", static_cast<unsigned char>(key));
        last_key_ = text;
        Status();
      }
    }
    return true;
  }

  [[noreturn]] static void Crash(int how) {
    constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
    if (how < 4) std::raise(kSignals[how]);
    std::abort();
  }

  // As a program run does: the terminal given back, a line read in its ordinary mode, taken again.
  void RunOutside() {
    terminal_.Release();
    std::fputs("released, press Enter\n", stdout);
    std::fflush(stdout);
    for (int c = 0; c != EOF && c != '\n';) c = std::getchar();
    terminal_.Acquire();
  }

  void Layout() {
    rows_ = terminal_.Rows();
    cells_.assign(static_cast<std::size_t>(rows_) * kColumns, Cell{});
    Write(1, 1, 0x07, "GLYPHS ");
    Write(8, 1, 0x07, kGlyphs);
    Write(1, 2, 0x07, "COLOURS ");
    for (std::size_t i = 0; i < std::size(kColourAttrs); ++i) {
      Write(9 + static_cast<int>(i), 2, kColourAttrs[i],
            std::string(1, static_cast<char>('A' + i)));
    }
    for (int r = 3; r < rows_; ++r) Write(1, r, 0x17, TextLine(r - 3));
    Status();
  }

  // Text that differs from line to line and page to page, as a book's does.
  std::string TextLine(int n) const {
    std::string line = "page " + std::to_string(pages_) + " line " + std::to_string(n) + ":";
    unsigned seed = static_cast<unsigned>(pages_ * 7919 + n * 104729 + 1);
    while (line.size() < kColumns) {
      seed = seed * 1103515245u + 12345u;
      const std::size_t length = 2 + (seed >> 16) % 8;
      line += ' ';
      for (std::size_t i = 0; i < length; ++i) {
        seed = seed * 1103515245u + 12345u;
        line += static_cast<char>('a' + (seed >> 16) % 26);
      }
    }
    return line.substr(0, kColumns);
  }

  void Status() {
    std::string status =
        "rows " + std::to_string(rows_) + " done " + std::to_string(done_) + " " + last_key_;
    status.resize(kColumns, ' ');
    Write(1, rows_, 0x70, status);
  }

  void ScrollText(bool hint) {
    const int top = 3, bottom = rows_ - 1;
    if (bottom <= top) return;
    auto at = [&](int r) { return cells_.begin() + static_cast<std::ptrdiff_t>(r - 1) * kColumns; };
    std::copy(at(top + 1), at(bottom + 1), at(top));
    if (hint) terminal_.Scrolled(top, bottom, -1);
    ++scrolls_;
    Write(1, bottom, 0x17,
          "scrolled " + std::to_string(scrolls_) + TextLine(100 + scrolls_).substr(12));
  }

  void NewPage() {
    ++pages_;
    for (int r = 3; r < rows_; ++r) Write(1, r, 0x17, TextLine(r - 3));
  }

  void SetCursor(int col, int row, bv::console::CursorShape shape) {
    cursor_col_ = col;
    cursor_row_ = row;
    shape_ = shape;
  }

  void Write(int col, int row, std::uint8_t attr, std::string_view text) {
    if (row < 1 || row > rows_) return;
    std::size_t i =
        static_cast<std::size_t>(row - 1) * kColumns + static_cast<std::size_t>(col - 1);
    for (char ch : text) {
      if (i >= cells_.size()) return;
      cells_[i++] = Cell{static_cast<std::uint8_t>(ch), attr};
    }
  }

  void Show() {
    bv::console::Frame frame;
    frame.cells = cells_;
    frame.rows = rows_;
    frame.cursor_col = cursor_col_;
    frame.cursor_row = cursor_row_;
    frame.cursor = shape_;
    frame.bright_backgrounds = bright_;
    terminal_.Present(frame, true);
  }

  bv::terminal::TerminalBackend& terminal_;
  bool bright_;
  int rows_ = 0;
  std::vector<Cell> cells_;
  std::string last_key_;
  int cursor_col_ = 1, cursor_row_ = 1;
  bv::console::CursorShape shape_{};
  int pages_ = 0, scrolls_ = 0, messages_shown_ = 0;
  int done_ = 0;  // events handled, shown so that a test knows its key has been
};

}  // namespace

int main(int argc, char** argv) {
  const bool blink = argc > 1 && std::strcmp(argv[1], "--blink") == 0;
  // No core files from the crashes and the signals the tests end the demo with.
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  try {
    bv::terminal::TerminalBackend terminal;
    return Demo(terminal, !blink).Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "terminal_demo: %s\n", e.what());
    return 2;
  }
}
