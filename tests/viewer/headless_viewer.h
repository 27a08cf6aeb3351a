// SPDX-License-Identifier: MIT
// The one harness for a viewer in the tests: a test book on the plain headless console, scripted
// keys through start-up and the command loop (or a page opened as the command loop leaves it,
// for a single command), then the cells of the last frame and the standard output read back.
// Options put a fake printer and fake program runs behind the context, and a back end in front
// that keeps the bottom row of every frame shown.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "base/utf8.h"
#include "console/console.h"
#include "console/headless.h"
#include "core/bars.h"
#include "core/context.h"
#include "core/renderer.h"
#include "core/screen.h"
#include "dialogue/prompt.h"
#include "tests/support/golden.h"
#include "tests/support/test_book.h"
#include "tests/viewer/recording_backend.h"
#include "viewer/command_loop.h"

namespace bv::testing {

struct ViewerOptions {
  int rows = 25;
  bool colour = true;
  std::vector<std::string> args = {};
  // What stands behind P and X: a FakePrinter (tests/output/fake_printer.h) and launch services
  // with a FakeStarter (tests/launch/fakes.h, FakeLauncher). None: no printer is ready and no
  // program runs.
  printer::Printer* printer = nullptr;
  runner::LaunchServices* launcher = nullptr;
  // Every frame's bottom row and cursor kept in `recorder`.
  bool recording = false;
};

class HeadlessViewer {
 public:
  explicit HeadlessViewer(TestBook& book, ViewerOptions options = {})
      : HeadlessViewer(book.Image(), std::move(options)) {}
  // Any image, such as blocks kept in heap blocks of their own size, where the address
  // sanitizer sees every read past either end.
  explicit HeadlessViewer(book::BookImage image, ViewerOptions options = {})
      : backend(options.rows, options.colour),
        recorder(backend),
        con(options.recording ? static_cast<console::Backend&>(recorder) : backend),
        ctx(image, con, std::move(options.args)) {
    ctx.standard_error = out_.get();
    ctx.printer = options.printer;
    ctx.launch_services = options.launcher;
  }
  // Every frame told the back end truly which rows it left as they were.
  ~HeadlessViewer() { EXPECT_EQ(backend.HintMisses(), 0); }
  HeadlessViewer(const HeadlessViewer&) = delete;
  HeadlessViewer& operator=(const HeadlessViewer&) = delete;

  // What the viewer wrote to its standard error (the refusal of a colour number).
  std::string Output() {
    std::fflush(out_.get());
    return std::string(out_buffer_, out_size_);
  }

  // Start-up up to the first page (or the contents menu).
  bool Start() { return viewer::StartUp(ctx); }
  // Start-up, leaving the contents menu at once where the book opens in it.
  bool StartOnPage() {
    if (ctx.book.EntryCount() >= 2) backend.Keys("\x1B");
    return Start();
  }
  // Without start-up: the state of a fresh viewer, and the page from `first_line` on as the
  // command loop leaves it, in the default colours, ready for one command.
  core::Context& Open(int first_line = 1) {
    ctx.view = {};
    ctx.scheme = {};
    ctx.search = {};
    ctx.output = {};
    ctx.print = {};
    ctx.launch = {};
    ctx.jumps = {};
    ctx.view.SetFirstLine(first_line);
    return ShowPage();
  }
  // The screen taken and the page drawn for the state as it is.
  core::Context& ShowPage() {
    core::SetupScreen(ctx);
    ctx.view.line_count = ctx.book.LineCount();
    ctx.view.margin.assign(ctx.book.LeftMargin(), ' ');
    dialogue::UseTextColour(ctx);
    core::DrawBars(ctx);
    core::DrawPage(ctx);
    return ctx;
  }
  // Runs the command loop over the keys queued so far; returns true when it ended by itself
  // (a quit) and false when the keys ran out, with the screen as the reader last saw it.
  bool Loop() { return Run(viewer::CommandLoop); }
  // One command (or any step) on the keys queued so far, in the same way.
  template <typename Command>
  bool Run(Command command) {
    try {
      command(ctx);
      return true;
    } catch (const console::InputClosed&) {
      return false;
    }
  }
  // Start-up, then the keys.
  HeadlessViewer& Keys(std::string_view keys) {
    backend.Keys(keys);
    return *this;
  }
  HeadlessViewer& Ext(std::uint8_t scan) {
    backend.Extended(scan);
    return *this;
  }
  HeadlessViewer& Ext(std::uint8_t scan, int times) {
    for (int i = 0; i < times; ++i) backend.Extended(scan);
    return *this;
  }

  // Row r as UTF-8 text, and its attributes as runs ("07*5 0E*75").
  std::string Text(int row) const {
    std::string s;
    for (int col = 1; col <= console::kColumns; ++col)
      base::AppendUtf8(s, base::Cp437ToUnicode(con.CellAt(col, row).ch));
    return s;
  }
  std::string Attrs(int row) const {
    std::string s;
    int col = 1;
    while (col <= console::kColumns) {
      const std::uint8_t a = con.CellAt(col, row).attr;
      int n = 0;
      while (col <= console::kColumns && con.CellAt(col, row).attr == a) ++col, ++n;
      char buf[16];
      std::snprintf(buf, sizeof buf, "%s%02X*%d", s.empty() ? "" : " ", a, n);
      s += buf;
    }
    return s;
  }
  // Row r as its code page 437 bytes.
  std::string Bytes(int row) const { return RowText(con, row); }
  std::string BottomRow() const { return Bytes(ctx.view.screen_rows); }
  std::uint8_t AttrAt(int col, int row) const { return con.CellAt(col, row).attr; }

  console::HeadlessBackend backend;
  RecordingBackend recorder;  // in front of `backend` when the options ask for recording
  console::Console con;
  core::Context ctx;

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  struct Freer {
    char** buffer;
    ~Freer() { std::free(*buffer); }
  };
  char* out_buffer_ = nullptr;
  std::size_t out_size_ = 0;
  Freer freer_{&out_buffer_};  // after the stream is closed, which may move the buffer
  std::unique_ptr<std::FILE, Closer> out_{open_memstream(&out_buffer_, &out_size_)};
};

// Pads UTF-8 text with blanks to 80 characters (counting characters, not bytes).
inline std::string Row(std::string_view text) {
  int chars = 0;
  for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
  return std::string(text) + std::string(static_cast<std::size_t>(std::max(0, 80 - chars)), ' ');
}

// The columns of `row` whose attribute is `attr`.
inline std::vector<int> ColumnsWithAttr(const console::Console& con, int row, std::uint8_t attr) {
  std::vector<int> columns;
  for (int col = 1; col <= console::kColumns; ++col) {
    if (con.CellAt(col, row).attr == attr) columns.push_back(col);
  }
  return columns;
}

}  // namespace bv::testing
