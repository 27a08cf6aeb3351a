// SPDX-License-Identifier: MIT
#include "tests/support/golden.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "console/console.h"
#include "console/headless.h"

namespace bv::testing {
namespace {

using console::Console;
using console::HeadlessBackend;

// Checks the helpers that turn a console into text and compare it with a stored screen, then uses
// them on a pop-up window. DumpScreen writes a header with the cursor state, the rows as glyphs,
// and a map of attributes lettered in order of first use. ExpectScreen compares such a screen with
// a file, or writes the file when the environment variable asks for it; its test goes through
// missing, written, equal and different in that order, as each step relies on the one before.
TEST(DumpScreen, ShowsGlyphsAttributesAndTheCursor) {
  HeadlessBackend backend(2);
  Console con(backend);
  con.FastWrite(1, 1, 0x1F, "\xDA\xC4\xBF \x15\x18");
  con.FastWrite(80, 2, 0xCE, "!");
  con.SetCursorPos(3, 2);
  con.HideCursor();
  con.BrightBackgrounds();
  const std::string blanks74(74, ' ');
  const std::string expected =
      "rows 2, cursor 3,2 hidden, bright backgrounds\n"
      "|┌─┐ §↑" +
      blanks74 +
      "|\n"
      "|" +
      std::string(79, ' ') +
      "!|\n"
      "attributes: a=1F b=07 c=CE\n"
      "aaaaaa" +
      std::string(74, 'b') + "\n" + std::string(79, 'b') + "c\n";
  EXPECT_EQ(DumpScreen(con), expected);
}

class ExpectScreenTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Also runs when the ASSERT leaves the test early; otherwise later tests in this process would
    // overwrite their golden files instead of comparing.
    unsetenv("BOOKVIEW_UPDATE_GOLDEN");
    std::filesystem::remove_all(dir);
  }
  // The process id keeps test runs going on at the same time out of each other's files.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bv_golden_" + std::to_string(getpid()));
  HeadlessBackend backend{3};
  Console con{backend};
};

TEST_F(ExpectScreenTest, WritesOnRequestThenComparesAndReportsDifferences) {
  // Neither directory exists yet, so the write below must also create them.
  const std::string path = (dir / "sub" / "screen.txt").string();
  // Without the variable, a missing file is a failure and not a reason to create it.
  EXPECT_NONFATAL_FAILURE(ExpectScreen(con, path), "no golden screen");

  setenv("BOOKVIEW_UPDATE_GOLDEN", "1", 1);
  con.FastWrite(1, 1, 0x70, "title");
  ExpectScreen(con, path);
  unsetenv("BOOKVIEW_UPDATE_GOLDEN");
  std::ifstream file(path);
  ASSERT_TRUE(file.good());

  ExpectScreen(con, path);  // the same screen passes
  con.FastWrite(1, 2, 0x70, "changed");
  EXPECT_NONFATAL_FAILURE(ExpectScreen(con, path), "screen differs");
}

}  // namespace
}  // namespace bv::testing

namespace bv::testing {
namespace {

using enum console::Colour;

TEST(ExpectScreen, APopUpWindowOverAPage) {
  console::HeadlessBackend backend(12);
  console::Console con(backend);
  con.FillRect({1, 1, 80, 12}, {kLightGrey, kBlue}, '\xB0');
  con.WriteCentred(1, 80, 1, {kWhite, kRed}, " Title ");
  con.OpenWindow({20, 3, 60, 9}, {kBlack, kLightGrey}, console::kFrameDouble);
  con.WriteCentred(22, 58, 5, {kBlue, kLightGrey}, "Credits \x15 1");
  // The dump includes the cursor, so its place is part of the picture.
  con.SetCursorPos(24, 7);
  ExpectScreen(con, "tests/console/golden/window.txt");
}

}  // namespace
}  // namespace bv::testing
