// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "console/console.h"
#include "console/headless.h"
#include "tests/support/golden.h"

namespace bv::console {
namespace {

using std::chrono::milliseconds;
using testing::RowText;

// Checks reading keys, mouse reports, resizes and the end of input, along with delays and the
// moments at which the screen is shown. Tests queue events on the headless backend, then call the
// console, which takes them in order. Time is virtual: waits move the backend's clock and nothing
// really sleeps. The console shows a changed screen before it waits, so tests count Presents and
// look into LastFrame to see what a user would have seen, and when.
TEST(GetKey, TellsExtendedKeysFromCharacters) {
  HeadlessBackend backend;
  Console con(backend);
  // The scan code of Up and the letter H are both 0x48, so nothing but the extended flag tells
  // them apart. 0xE1 is a plain character although it is above ASCII.
  backend.Extended(scan::kUp).Keys("H").Extended(scan::kF10).Key(0xE1);
  EXPECT_EQ(con.GetKey(), Extended(0x48));
  EXPECT_EQ(con.GetKey(), Plain(0x48));
  EXPECT_EQ(con.GetKey(), Extended(scan::kF10));
  EXPECT_EQ(con.GetKey(), Plain(0xE1));
}

TEST(GetKey, MouseReportsReachOnlyAReaderThatAskedForThem) {
  HeadlessBackend backend;
  Console con(backend);
  backend.Mouse(MouseEvent::Kind::kPress, 7, 3).Keys("a");
  EXPECT_EQ(con.GetKey(), Plain('a'));  // the press was dropped: nobody wanted the mouse
  con.WantMouse(true);
  backend.Mouse(MouseEvent::Kind::kWheelDown)
      .Mouse(MouseEvent::Kind::kWheelUp)
      .Mouse(MouseEvent::Kind::kPress, 12, 4);
  EXPECT_EQ(con.GetKey(), Extended(scan::kWheelDown));
  EXPECT_EQ(con.GetKey(), Extended(scan::kWheelUp));
  EXPECT_EQ(con.GetKey(), Extended(scan::kClick));
  // The key says just that there was a click; its position has to be fetched separately.
  EXPECT_EQ(con.LastClick().col, 12);
  EXPECT_EQ(con.LastClick().row, 4);
}

TEST(ReadKey, GivesZeroThenTheScanCode) {
  HeadlessBackend backend;
  Console con(backend);
  backend.Extended(scan::kPgDn).Keys("a");
  EXPECT_EQ(con.ReadKey(), 0);
  // One extended key takes two reads, so a caller that gets 0 must read again before it treats the
  // next value as a character.
  EXPECT_TRUE(con.KeyPressed());  // the scan code is still waiting
  EXPECT_EQ(con.ReadKey(), scan::kPgDn);
  EXPECT_EQ(con.ReadKey(), 'a');
}

TEST(KeyPressed, PollsWithoutTakingTheKeyOrWaiting) {
  HeadlessBackend backend;
  Console con(backend);
  EXPECT_FALSE(con.KeyPressed());
  // Polling must not move the clock, even with nothing to read.
  EXPECT_EQ(backend.Now(), milliseconds(0));

  backend.Keys("x");
  con.FastWrite(1, 1, 0x07, "progress");
  // Taken after the write, which shows nothing by itself, so the one extra frame comes from the
  // polls.
  const int presents = backend.Presents();
  EXPECT_TRUE(con.KeyPressed());
  EXPECT_TRUE(con.KeyPressed());
  EXPECT_EQ(backend.Presents(), presents + 1);  // shown once, as an unsettled progress frame
  EXPECT_FALSE(backend.LastPresentSettled());
  EXPECT_EQ(con.GetKey(), Plain('x'));
  EXPECT_FALSE(con.KeyPressed());
}

TEST(GetKey, ShowsTheScreenOnlyWhenItChanged) {
  HeadlessBackend backend;
  Console con(backend);
  backend.Keys("abc");
  con.FastWrite(1, 1, 0x1F, "page");
  con.SetCursorPos(5, 6);
  // The frame shown before a blocking read counts as settled, unlike the one shown by a poll.
  con.GetKey();
  EXPECT_EQ(backend.Presents(), 1);
  EXPECT_TRUE(backend.LastPresentSettled());
  EXPECT_EQ(backend.LastFrame().cells[0], (Cell{'p', 0x1F}));
  EXPECT_EQ(backend.LastFrame().cursor_col, 5);
  EXPECT_EQ(backend.LastFrame().cursor_row, 6);
  EXPECT_EQ(backend.LastFrame().rows, 25);
  con.SetCursorPos(5, 6);  // no change, nothing to show
  con.GetKey();
  EXPECT_EQ(backend.Presents(), 1);
  // The cursor's shape is part of the frame, so hiding it calls for a new one though no cell
  // changed.
  con.HideCursor();
  con.GetKey();
  EXPECT_EQ(backend.Presents(), 2);
  EXPECT_TRUE(backend.LastFrame().cursor.Hidden());
}

TEST(GetKey, ThrowsWhenTheInputIsOver) {
  HeadlessBackend backend;
  Console con(backend);
  // The b is queued behind the end of the input and is never delivered.
  backend.Keys("a").Close().Keys("b");
  EXPECT_EQ(con.GetKey(), Plain('a'));
  EXPECT_THROW(con.GetKey(), InputClosed);
  EXPECT_THROW(con.GetKey(), InputClosed);  // and stays over

  // An empty script ends the input too, so a test that queues too few keys fails instead of
  // hanging.
  HeadlessBackend dry;
  Console con2(dry);
  EXPECT_THROW(con2.GetKey(), InputClosed);
}

TEST(KeyPressed, AnEndedInputCountsAsAKeySoThatTheReaderFindsOut) {
  HeadlessBackend backend;
  Console con(backend);
  backend.Close();
  // If this were false, a loop that polls for a key before reading would never reach the read that
  // throws.
  EXPECT_TRUE(con.KeyPressed());
  EXPECT_THROW(con.ReadKey(), InputClosed);
}

TEST(GetKey, AResizeKeepsWhatFitsResetsTheWindowAndCallsTheHandler) {
  HeadlessBackend backend(25);
  Console con(backend);
  con.FastWrite(1, 1, 0x1F, "top");
  con.FastWrite(1, 25, 0x1F, "bottom");
  con.SetWindow(1, 2, 80, 24);
  int calls = 0;
  int rows_seen = 0;
  // The handler runs inside GetKey, after the grid has its new size, so it can ask for Rows and
  // draw.
  con.SetResizeHandler([&] {
    ++calls;
    rows_seen = con.Rows();
    con.FastWrite(1, con.Rows(), 0x70, "legend");
  });
  // One GetKey works through both resizes before it returns the key: the handler is called for 43
  // rows and again for 10.
  backend.Resize(43).Resize(10).Keys("k");

  EXPECT_EQ(con.GetKey(), Plain('k'));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(rows_seen, 10);
  EXPECT_EQ(con.Rows(), 10);
  EXPECT_EQ(RowText(con, 1).substr(0, 3), "top");
  // Row 10 was blank before; the legend there comes from the handler's second call.
  EXPECT_EQ(RowText(con, 10).substr(0, 6), "legend");
  EXPECT_EQ(con.CellAt(1, 25), Cell{});  // outside the grid now
  EXPECT_EQ(backend.LastFrame().rows, 10);
  EXPECT_EQ(backend.LastFrame().cells.size(), 800u);
  con.GotoXY(1, 10);  // the window is the whole screen again
  EXPECT_EQ(con.WhereY(), 10);

  // Growing again brings blank rows, not the old ones.
  backend.Resize(25).Keys("k");
  con.GetKey();
  EXPECT_EQ(RowText(con, 11), std::string(80, ' '));
  // Row 25 is left out because the handler has written its legend there again.
  EXPECT_EQ(RowText(con, 24), std::string(80, ' '));
}

TEST(Delay, ShowsTheScreenThenWaitsOnTheVirtualClock) {
  HeadlessBackend backend;
  Console con(backend);
  con.FastWrite(30, 12, 0x0E, "Not found");
  con.Delay(milliseconds(1500));
  EXPECT_EQ(backend.Now(), milliseconds(1500));
  EXPECT_EQ(backend.Presents(), 1);
  // Column 30 of row 12, counted from zero: 11 full rows of 80 cells, then 29 more.
  EXPECT_EQ(backend.LastFrame().cells[11 * 80 + 29].ch, 'N');
}

TEST(Delay, AKeyEndsTheDelayThatWaitsForOneAndStaysToBeRead) {
  HeadlessBackend backend;
  Console con(backend);
  con.FastWrite(30, 12, 0x0E, "Not found");
  EXPECT_FALSE(con.DelayUntilKey(milliseconds(1500)));
  EXPECT_EQ(backend.Now(), milliseconds(1500));
  EXPECT_EQ(backend.LastFrame().cells[11 * 80 + 29].ch, 'N');
  backend.Resize(30).Keys("x");
  // The resize is carried out on the way but does not end the delay; the key does. As both are
  // already queued, the clock stays at 1500.
  EXPECT_TRUE(con.DelayUntilKey(milliseconds(1500)));
  EXPECT_EQ(backend.Now(), milliseconds(1500));
  EXPECT_EQ(con.Rows(), 30);
  EXPECT_EQ(con.GetKey(), Plain('x'));
}

TEST(Headless, TimedWaitsOnAnEmptyScriptPassVirtualTime) {
  // A height of 0 is raised to one row.
  HeadlessBackend backend(0);
  EXPECT_EQ(backend.Rows(), 1);
  // With a time limit, an empty script gives no event and the full wait is added to the clock.
  EXPECT_FALSE(backend.Wait(milliseconds(25)).has_value());
  EXPECT_EQ(backend.Now(), milliseconds(25));
  backend.Sleep(milliseconds(5));
  EXPECT_EQ(backend.Now(), milliseconds(30));
  // Without a limit nothing could ever arrive, so the backend reports the end of input instead of
  // blocking.
  const auto event = backend.Wait(std::nullopt);
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->type, InputEvent::Type::kClosed);
  backend.Release();
  EXPECT_FALSE(backend.Acquired());
  backend.Acquire();
  EXPECT_TRUE(backend.Acquired());
  EXPECT_EQ(backend.Releases(), 1);
  // The count is 1, not 2: being acquired from the start does not count as an Acquire.
  EXPECT_EQ(backend.Acquires(), 1);
}

}  // namespace
}  // namespace bv::console
