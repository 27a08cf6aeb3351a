// SPDX-License-Identifier: MIT
// The stack of open windows and dialogues: what a resize draws again and in which order, what a
// window gives back when it closes before and after a resize, and what an exception leaves.
#include "console/layer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless.h"

namespace bv::console {
namespace {

using enum Colour;
using Drawn = std::vector<std::string>;

constexpr Rect kWindow{10, 5, 40, 15};

class Layers : public ::testing::Test {
 protected:
  Layers() {
    // A page that differs in every cell, so that a misplaced restore shows.
    for (int row = 1; row <= 25; ++row) {
      std::string line;
      for (int col = 1; col <= 80; ++col) line += static_cast<char>('!' + (col + row) % 90);
      con.FastWrite(1, row, static_cast<std::uint8_t>(row), line);
    }
    con.SetResizeHandler([this] { drawn.push_back("page"); });
  }
  // A resize, handled while a key is read.
  void Resize(int rows) {
    backend.Resize(rows).Keys("k");
    con.GetKey();
  }
  std::function<void()> Records(const char* name) {
    return [this, name] { drawn.push_back(name); };
  }
  std::vector<Cell> Screen() const { return con.SaveRect({1, 1, 80, con.Rows()}); }

  HeadlessBackend backend;
  Console con{backend};
  Drawn drawn;
};

TEST_F(Layers, AResizeDrawsThePageThenEachLayerFromTheBottomUp) {
  const Layer question(con, Records("question"));
  const Layer window(con, kWindow, {kWhite, kBlue}, kFrameSingle, Records("window"));
  {
    const Layer over(con, Records("over"));
    Resize(30);
    EXPECT_EQ(drawn, (Drawn{"page", "question", "window", "over"}));
  }
  drawn.clear();
  Resize(20);
  EXPECT_EQ(drawn, (Drawn{"page", "question", "window"}));
}

struct CloseCase {
  const char* name;
  int resize_to;  // 0: no resize
  bool cells_back;
};

class ClosingAWindow : public Layers, public ::testing::WithParamInterface<CloseCase> {};

// Cells saved at another height are not given back: the page and what stands beneath the window
// are drawn again instead. The cursor comes back either way.
TEST_P(ClosingAWindow, GivesItsCellsBackOnlyWhileTheyFitTheScreen) {
  const CloseCase& c = GetParam();
  const Layer beneath(con, Records("beneath"));
  con.SetCursorPos(17, 22);
  con.ShowCursor();
  const std::vector<Cell> before = Screen();
  {
    const Layer window(con, kWindow, {kWhite, kBlue}, kFrameSingle, Records("window"));
    con.SetCursorPos(40, 12);
    con.HideCursor();
    if (c.resize_to != 0) Resize(c.resize_to);
    drawn.clear();
  }
  EXPECT_EQ(con.WindowDepth(), 0);
  const Drawn again = c.cells_back ? Drawn{} : Drawn{"page", "beneath"};
  EXPECT_EQ(drawn, again);
  if (c.cells_back) {
    EXPECT_EQ(Screen(), before);
  }
  EXPECT_EQ(con.CursorColumn(), 17);
  EXPECT_EQ(con.CursorRow(), 22);
}

INSTANTIATE_TEST_SUITE_P(Resizes, ClosingAWindow,
                         ::testing::Values(CloseCase{"WithoutAResize", 0, true},
                                           // The terminal changed its width only.
                                           CloseCase{"AfterTheSameHeight", 25, true},
                                           CloseCase{"AfterATallerScreen", 30, false},
                                           CloseCase{"AfterAShorterScreen", 24, false}),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

// When the input ends, the window stays as the reader last saw it and the stack keeps its cells;
// what the layers drew with has gone out of scope, so nothing draws them again.
TEST_F(Layers, AnExceptionLeavesAWindowOnTheScreenWithItsCells) {
  const std::vector<Cell> page = Screen();
  std::vector<Cell> shown;
  try {
    const Layer question(con, Records("question"));
    const Layer window(con, kWindow, {kWhite, kBlue}, kFrameSingle, Records("window"));
    shown = Screen();
    throw InputClosed{};
  } catch (const InputClosed&) {
  }
  EXPECT_EQ(Screen(), shown);
  EXPECT_EQ(con.WindowDepth(), 1);
  Resize(25);
  EXPECT_EQ(drawn, Drawn{"page"});
  con.CloseWindow();
  EXPECT_EQ(Screen(), page);
}

}  // namespace
}  // namespace bv::console
