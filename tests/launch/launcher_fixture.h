// SPDX-License-Identifier: MIT
// A viewer page (tests/viewer/headless_viewer.h) with fake program runs behind it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/headless.h"
#include "core/context.h"
#include "launch/launcher.h"
#include "runner/launch_services.h"
#include "tests/launch/fakes.h"
#include "tests/support/golden.h"
#include "tests/support/test_book.h"
#include "tests/viewer/headless_viewer.h"

namespace bv::testing {

class LauncherTest : public ::testing::Test {
 protected:
  explicit LauncherTest(bool colour = true)
      : viewer_(book_, {.colour = colour, .launcher = &launcher_.services}) {}

  // A fresh viewer's state on the same console, showing the page of `book_` from `first_line`
  // on, as the command loop leaves it.
  core::Context& Open(int first_line = 1) { return viewer_.Open(first_line); }
  // OpenLauncher until the keys run out; true when it came back by itself.
  bool Launch() { return viewer_.Run(launch::OpenLauncher); }
  std::string Row(int row) const { return viewer_.Bytes(row); }
  std::uint8_t Attr(int col, int row) const { return viewer_.AttrAt(col, row); }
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
  FakeLauncher launcher_;
  FakeStarter& starter_ = launcher_.starter;
  runner::LaunchServices& services_ = launcher_.services;
  HeadlessViewer viewer_;
  console::HeadlessBackend& backend_ = viewer_.backend;
  console::Console& con_ = viewer_.con;
  core::Context* ctx_ = &viewer_.ctx;
};

}  // namespace bv::testing
