// SPDX-License-Identifier: MIT
// The output commands driven key by key: a small book, a fake printer and a private working
// directory, with a fresh viewer (tests/viewer/headless_viewer.h) opened on the book as built
// so far.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/context.h"
#include "tests/output/fake_printer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_book.h"
#include "tests/viewer/headless_viewer.h"

namespace bv::testing {

class OutputFixture : public ::testing::Test {
 protected:
  OutputFixture() : in_dir_(dir.Path()) {}

  // A fresh viewer on the book as built so far, its page drawn from `first_line`.
  core::Context& Open(int first_line = 1) {
    NewViewer();
    return viewer_->Open(first_line);
  }
  // A new console for the same run: the state of the viewer is carried over. (A console
  // whose keys ran out stays closed.)
  core::Context& Resume() {
    const core::Context carried = viewer_->ctx;
    NewViewer();
    core::Context& ctx = viewer_->ctx;
    ctx.view = carried.view;
    ctx.search = carried.search;
    ctx.output = carried.output;
    ctx.print = carried.print;
    return viewer_->ShowPage();
  }
  core::Context& Ctx() { return viewer_->ctx; }
  const core::Context& Ctx() const { return viewer_->ctx; }

  // Draws the page and remembers the legend, which every way out of a command must put back.
  core::Context& OpenBook() {
    auto& ctx = Open();
    legend_ = BottomRow();
    return ctx;
  }
  void ExpectLegend() { EXPECT_EQ(BottomRow(), legend_); }
  std::string legend_;

  // Runs a command on the keys queued; false when it was still waiting for a key as they ran
  // out (the screen then shows what it waits with).
  template <typename Command>
  bool Run(Command command) {
    return viewer_->Run(command);
  }

  std::string Row(int row) const { return viewer_->Bytes(row); }
  std::string BottomRow() const { return viewer_->BottomRow(); }
  std::uint8_t AttrAt(int col, int row) const { return viewer_->AttrAt(col, row); }

  TempDir dir;
  TestBook book;
  FakePrinter printer;
  console::HeadlessBackend* backend = nullptr;  // of the console in use

 private:
  void NewViewer() {
    viewer_.reset();
    viewer_.emplace(book, ViewerOptions{.printer = &printer});
    backend = &viewer_->backend;
  }

  InDirectory in_dir_;
  std::optional<HeadlessViewer> viewer_;
};

// Text padded with blanks to the width of a screen row.
inline std::string Padded(std::string text) {
  text.resize(console::kColumns, ' ');
  return text;
}

}  // namespace bv::testing
