// SPDX-License-Identifier: MIT
// The book's text for a pipe or a file.
#include "program/plain_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_book.h"

namespace {

using bv::testing::TestBook;

struct Case {
  const char* name;
  std::string stored;  // one stored line
  std::string text;    // what the plain text holds for it
};

class PlainTextLine : public ::testing::TestWithParam<Case> {};

TEST_P(PlainTextLine, IsWrittenBehindTheMarginInUtf8) {
  TestBook book;
  book.Margin(2).Line(GetParam().stored);
  EXPECT_EQ(bv::program::PlainText(book.Image()), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PlainTextLine,
    ::testing::Values(Case{"Plain", "Hello", "  Hello\n"},
                      Case{"ColourSwitchesDropped", "a \x06word\x05 b", "  a word b\n"},
                      Case{"AllSwitches", "\x03x\x04\x10y\x11", "  xy\n"},
                      Case{"Cp437AsUtf8", "caf\x82 \xc4\xb3 \x15",
                           "  caf\xc3\xa9 \xe2\x94\x80\xe2\x94\x82 \xc2\xa7\n"},
                      Case{"FormFeedIsABlankHiddenMarkIsNothing",
                           "a\x0c"
                           "b~c",
                           "  a bc\n"},
                      Case{"TabAsEightBlanks", "a\tb", "  a        b\n"},
                      Case{"TrailingBlanksCut", "end   ", "  end\n"},
                      Case{"EmptyLineHasNoMargin", "", "\n"},
                      Case{"ScreenOnlyLineLeftOut", "-C-only on the screen", ""},
                      Case{"MarkLaterInTheLineKept", "x -C-", "  x -C-\n"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(PlainText, RunLinesGiveTheirCharactersBehindTheMargin) {
  TestBook book;
  // An escape run line (attribute, character, count): three double horizontal bars. A run line
  // that starts with the screen-only mark is written all the same.
  book.Margin(3)
      .Line("Above")
      .Line("\x1b\x07\xcd\x03")
      .Line(
          "\x1b\x07-\x01\x07"
          "C\x01\x07-\x01")
      .Line("-C-hidden")
      .Line("Below");
  EXPECT_EQ(bv::program::PlainText(book.Image()),
            "   Above\n   \xe2\x95\x90\xe2\x95\x90\xe2\x95\x90\n   -C-\n   Below\n");
}

TEST(PlainText, EveryLineInOrder) {
  TestBook book;
  book.Margin(0).NumberedLines(3);
  EXPECT_EQ(bv::program::PlainText(book.Image()), "Line 1\nLine 2\nLine 3\n");
}

}  // namespace
