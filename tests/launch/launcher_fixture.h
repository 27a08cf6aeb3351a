// SPDX-License-Identifier: MIT
// A viewer page on the headless console with fake program runs behind it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/headless.h"
#include "core/bars.h"
#include "core/context.h"
#include "core/renderer.h"
#include "core/screen.h"
#include "launch/launcher.h"
#include "runner/launch_services.h"
#include "tests/launch/fakes.h"
#include "tests/support/golden.h"
#include "tests/support/test_book.h"

namespace bv::testing {

class LauncherTest : public ::testing::Test {
 protected:
  explicit LauncherTest(bool colour = true) : backend_(25, colour), con_(backend_) {}

  // Shows the page of `book_` from `first_line` on, as the command loop leaves it.
  viewer::Context& Open(int first_line = 1) {
    ctx_.emplace(book_.Image(), con_);
    ctx_->launch_services = &services_;
    services_.starter = &starter_;
    services_.env = [](const std::string&) { return std::nullopt; };
    viewer::SetupScreen(*ctx_);
    ctx_->view.line_count = ctx_->book.LineCount();
    ctx_->view.SetFirstLine(first_line);
    viewer::DrawBars(*ctx_);
    viewer::DrawPage(*ctx_);
    return *ctx_;
  }
  // OpenLauncher until the keys run out; true when it came back by itself.
  bool Launch() {
    try {
      launch::OpenLauncher(*ctx_);
      return true;
    } catch (const console::InputClosed&) {
      return false;
    }
  }
  std::string Row(int row) const { return RowText(con_, row); }
  std::uint8_t Attr(int col, int row) const { return con_.CellAt(col, row).attr; }
  // The row whose 80 cells all carry `attr`, or 0.
  int RowInAttr(std::uint8_t attr) const {
    for (int row = 2; row < con_.Rows(); ++row) {
      bool all = true;
      for (int col = 1; col <= console::kColumns; ++col) all = all && Attr(col, row) == attr;
      if (all) return row;
    }
    return 0;
  }

  TestBook book_;
  console::HeadlessBackend backend_;
  console::Console con_;
  std::optional<viewer::Context> ctx_;
  FakeStarter starter_;
  launch::LaunchServices services_;
};

}  // namespace bv::testing
