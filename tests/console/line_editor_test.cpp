// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "console/console.h"
#include "console/headless.h"
#include "console/line_editor.h"
#include "tests/support/golden.h"

namespace bv::console {
namespace {

using testing::RowText;

// Queues a key script: characters as they are, named keys in angle brackets ("<Home>").
void Script(HeadlessBackend& backend, std::string_view keys) {
  // The flag says whether the code is an extended one: Enter, Esc and Backspace go in as plain
  // codes, the other named keys as scan codes.
  static const std::map<std::string, std::pair<std::uint8_t, bool>> kNamed = {
      {"Enter", {kKeyEnter, false}},   {"Esc", {kKeyEsc, false}},   {"Bs", {kKeyBackspace, false}},
      {"Home", {scan::kHome, true}},   {"End", {scan::kEnd, true}}, {"Left", {scan::kLeft, true}},
      {"Right", {scan::kRight, true}}, {"Up", {scan::kUp, true}},   {"Down", {scan::kDown, true}},
      {"Ins", {scan::kIns, true}},     {"Del", {scan::kDel, true}}, {"F1", {scan::kF1, true}},
      {"PgDn", {scan::kPgDn, true}},
  };
  while (!keys.empty()) {
    if (keys[0] == '<') {
      // A '<' opens a name here, so a script cannot type that character itself. The name needs its
      // closing bracket and an entry in kNamed; at() throws on an unknown one.
      const std::size_t close = keys.find('>');
      const auto& [code, extended] = kNamed.at(std::string(keys.substr(1, close - 1)));
      backend.Key(code, extended);
      keys.remove_prefix(close + 1);
    } else {
      // The cast keeps a byte above 0x7F, such as the \x80 in one of the cases, a code from 128 to
      // 255 where char is signed.
      backend.Key(static_cast<std::uint8_t>(keys[0]));
      keys.remove_prefix(1);
    }
  }
}

// The field covers columns 10 to 14, counted from 1, so the expected cursor columns below are 10
// plus the position in the text.
constexpr int kCol = 10, kRow = 5, kMaxLen = 5;

struct EditCase {
  std::string name;
  std::string default_text;
  std::string keys;
  std::string result;
  std::uint8_t last_key;
  bool extended;
  int cursor_col;  // absolute, after the edit
};

// googletest finds this by argument-dependent lookup and prints the case by its name in a failure
// message, not as raw bytes.
void PrintTo(const EditCase& c, std::ostream* os) {
  *os << c.name;
}

class EditLineCases : public ::testing::TestWithParam<EditCase> {};

// The whole script is queued before the edit starts, so EditLine runs from the first key to the
// last without waiting. The checks then compare what it returned with what the console shows.
TEST_P(EditLineCases, EndsWithTextLastKeyAndCursor) {
  const EditCase& c = GetParam();
  HeadlessBackend backend;
  Console con(backend);
  Script(backend, c.keys);
  const Edited edited = EditLine(con, kCol, kRow, kMaxLen, c.default_text);
  EXPECT_EQ(edited.text, c.result);
  EXPECT_EQ(edited.end.code, c.last_key);
  EXPECT_EQ(edited.end.extended, c.extended);
  EXPECT_EQ(con.CursorColumn(), c.cursor_col);
  EXPECT_EQ(con.CursorRow(), kRow);
  // Nothing may be left over: the edit has to read each key of the script and stop at the last
  // one, not earlier.
  EXPECT_TRUE(backend.ScriptDone());
  // The field shows the result.
  const std::string shown = RowText(con, kRow).substr(kCol - 1, kMaxLen);
  // The padding catches remains of a longer text. When "x" replaces "abc", the five cells must
  // read "x" and four blanks, not "xbc". It relies on a result of at most kMaxLen characters.
  EXPECT_EQ(shown, edited.text + std::string(kMaxLen - edited.text.size(), ' '));
  int col = 0, row = 0;
  CursorShape shape;
  con.GetCursor(col, row, shape.start, shape.end);
  // This holds for the cases that press Ins as well: whatever the mode, the edit ends with the
  // cursor visible in this shape.
  EXPECT_EQ(shape, (CursorShape{6, 7}));
}

// The cursor starts after the default, and a first printable key throws the default away while an
// editing key keeps it. For "abc" and Left, x, Enter, the cursor goes from 13 to 12, x lands
// before c and the cursor is at 13 again. In a full field the cursor sits on the last character,
// at 14, where inserting does nothing and overwriting replaces: x, y and z in turn take the place
// of e, giving "abcdz". Esc ends one past the field, at 10 + 5 = 15, not after the restored text.
const EditCase kEditCases[] = {
    {"TypingReplacesTheDefault", "abc", "x<Enter>", "x", kKeyEnter, false, 11},
    {"EnterKeepsTheDefault", "abc", "<Enter>", "abc", kKeyEnter, false, 13},
    {"LeftKeepsTheDefault", "abc", "<Left>x<Enter>", "abxc", kKeyEnter, false, 13},
    {"HomeKeepsTheDefault", "abc", "<Home>x<Enter>", "xabc", kKeyEnter, false, 11},
    {"EndKeepsTheDefault", "abc", "<End>x<Enter>", "abcx", kKeyEnter, false, 14},
    {"BackspaceKeepsTheDefault", "abc", "<Bs><Enter>", "ab", kKeyEnter, false, 12},
    {"BackspaceInTheMiddle", "abc", "<Left><Bs><Enter>", "ac", kKeyEnter, false, 11},
    {"BackspaceAtPositionOne", "abc", "<Home><Bs><Enter>", "abc", kKeyEnter, false, 10},
    {"DelPastTheEndDeletesNothing", "abc", "<Del><Enter>", "abc", kKeyEnter, false, 13},
    {"DelAtHome", "abc", "<Home><Del><Enter>", "bc", kKeyEnter, false, 10},
    {"EscRestoresTheDefault", "abc", "xyz<Esc>", "abc", kKeyEsc, false, 15},
    {"UpReturnsTheEditedText", "abc", "xy<Up>", "xy", scan::kUp, true, 12},
    {"DownReturnsTheEditedText", "abc", "<End><Bs>z<Down>", "abz", scan::kDown, true, 13},
    {"InsertIntoAFullFieldDoesNothing", "abcde", "<Home>z<Enter>", "abcde", kKeyEnter, false, 10},
    {"InsertAtTheLastPositionStaysThere", "abcd", "<End>x<Enter>", "abcdx", kKeyEnter, false, 14},
    {"OverwriteInTheMiddle", "abc", "<Ins><Home>xy<Enter>", "xyc", kKeyEnter, false, 12},
    {"OverwriteAtTheLastCellStaysOnIt", "abcde", "<Ins><End>xyz<Enter>", "abcdz", kKeyEnter, false,
     14},
    {"OverwriteAfterTheTextAppends", "ab", "<Ins><End>xy<Enter>", "abxy", kKeyEnter, false, 14},
    {"RightStopsAfterTheText", "ab", "<Home><Right><Right><Right><Right>x<Enter>", "abx", kKeyEnter,
     false, 13},
    {"RightStopsAtMaxLen", "abcde", "<Home><Right><Right><Right><Right><Right><Right><Enter>",
     "abcde", kKeyEnter, false, 14},
    {"LeftStopsAtPositionOne", "ab", "<Left><Left><Left><Left>x<Enter>", "xab", kKeyEnter, false,
     11},
    {"EndOnAFullFieldSitsOnTheLastCharacter", "abcde", "<Home><End><Enter>", "abcde", kKeyEnter,
     false, 14},
    {"TildeAndHighCharactersCannotBeTyped", "abc", "~\x80\xE1x<Enter>", "abcx", kKeyEnter, false,
     14},
    {"SpaceCanBeTyped", "abc", " <Enter>", " ", kKeyEnter, false, 11},
    {"UnknownKeysAreIgnored", "abc", "<F1><PgDn>\x01<Enter>", "abc", kKeyEnter, false, 13},
    {"TypingStopsAtMaxLen", "", "abcdefg<Enter>", "abcde", kKeyEnter, false, 14},
    {"EmptyDefault", "", "<Enter>", "", kKeyEnter, false, 10},
};

// The case name becomes part of the test name, so it must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Keys, EditLineCases, ::testing::ValuesIn(kEditCases),
                         [](const auto& param_info) { return param_info.param.name; });

// The mode belongs to the console and outlives an edit. One script feeds both calls: the first
// takes Ins and Enter, the second Home, x and Enter. Overwriting turns "abc" into "xbc"; inserting
// would have given "xabc".
TEST(EditLine, InsertModeCarriesOverToTheNextEdit) {
  HeadlessBackend backend;
  Console con(backend);
  EXPECT_TRUE(con.InsertMode());
  Script(backend, "<Ins><Enter><Home>x<Enter>");
  EXPECT_EQ(EditLine(con, kCol, kRow, kMaxLen, "abc").text, "abc");
  EXPECT_FALSE(con.InsertMode());
  EXPECT_EQ(EditLine(con, kCol, kRow, kMaxLen, "abc").text, "xbc");
}

TEST(EditLine, WritesInTheCurrentTextAttribute) {
  HeadlessBackend backend;
  Console con(backend);
  con.SetTextAttr(0x4E);
  Script(backend, "<Enter>");
  EditLine(con, kCol, kRow, kMaxLen, "ab");
  EXPECT_EQ(con.CellAt(kCol, kRow), (Cell{'a', 0x4E}));
  EXPECT_EQ(con.CellAt(kCol + 1, kRow), (Cell{'b', 0x4E}));
  // The third cell lies inside the field but after the two characters, and it keeps the attribute
  // of an untouched cell. PromptEdit, tested below, colours its whole field.
  EXPECT_EQ(con.CellAt(kCol + 2, kRow).attr, 0x07);
}

// Checks two moments of one edit: the last frame shown while keys were read, and the console after
// the return, when the field colours must be gone and the text attribute must be the caller's
// again.
TEST(PromptEdit, EditsInFieldColoursAndEndsInTheCallersColours) {
  for (const bool colour : {true, false}) {
    SCOPED_TRACE(colour ? "colour" : "monochrome");
    HeadlessBackend backend(25, colour);
    Console con(backend);
    con.SetTextAttr(0xB0);  // bit 7 and a cyan background
    Script(backend, "xy<Enter>");
    const Edited edited = PromptEdit(con, 1, 25, 10, "Find: ", "abc");
    EXPECT_EQ(edited.text, "xy");
    EXPECT_EQ(edited.end, Plain(kKeyEnter));
    EXPECT_EQ(con.TextAttr(), 0xB0);

    // While the reader typed (the frame shown before Enter was read): a white prompt on the
    // caller's background and the field in the field colours.
    const Frame& during = backend.LastFrame();
    // The high digit is the background and the low one the foreground: white on blue in colour,
    // black on light grey in monochrome.
    const std::uint8_t field = colour ? 0x1F : 0x70;
    // Cells count from 0, so row 25 starts at 24 * 80. The prompt takes 0 to 5, the field 6 to 15,
    // and 16 is the first cell beyond. The prompt's 0x3F comes from 0xB0: without bit 7 the
    // background is 3, and white is F.
    EXPECT_EQ(during.cells[24 * 80 + 0], (Cell{'F', 0x3F}));
    EXPECT_EQ(during.cells[24 * 80 + 6], (Cell{'x', field}));
    EXPECT_EQ(during.cells[24 * 80 + 15], (Cell{' ', field}));
    EXPECT_EQ(during.cells[24 * 80 + 16], (Cell{' ', 0x07}));

    // Afterwards the prompt and the result stand in the caller's colours.
    EXPECT_EQ(RowText(con, 25).substr(0, 17), "Find: xy         ");
    // Six columns of prompt and ten of field make 16, unused field cells included; column 17 must
    // stay as it was.
    for (int col = 1; col <= 16; ++col) EXPECT_EQ(con.CellAt(col, 25).attr, 0xB0) << col;
    EXPECT_EQ(con.CellAt(17, 25).attr, 0x07);
  }
}

struct ResizedEdit {
  std::string name;
  int row;  // where the edit starts on a screen of 25 rows
  std::string keys_before;
  int resize_to;
  std::string keys_after;  // then Enter
  int shown_row;           // where the field stands as Enter is read
  std::string shown;       // that row, from column 1
  // Absolute: the field starts at column 7, after the six characters of the prompt. "abc" and Left
  // leave the cursor on c, at 7 + 2 = 9.
  int cursor_col;
  std::string result;
};

void PrintTo(const ResizedEdit& c, std::ostream* os) {
  *os << c.name;
}

class ResizedEditCases : public ::testing::TestWithParam<ResizedEdit> {};

// A prompt "Find: " at column 1 with a field of 10; a row other than the bottom one keeps its
// place, the bottom row follows the terminal.
TEST_P(ResizedEditCases, DrawsPromptTextAndCursorAgain) {
  const ResizedEdit& c = GetParam();
  HeadlessBackend backend(25);
  Console con(backend);
  Script(backend, c.keys_before);
  // Queued between the two scripts, the resize arrives in the middle of the edit, after
  // keys_before and ahead of the remaining keys.
  backend.Resize(c.resize_to);
  Script(backend, c.keys_after + "<Enter>");
  EXPECT_EQ(PromptEdit(con, 1, c.row, 10, "Find: ", "old").text, c.result);

  const Frame& shown = backend.LastFrame();
  // An assertion that ends the test, since the indexes below rely on this height: row 40 starts at
  // cell 3120, while a frame of 25 rows has 2000 cells.
  ASSERT_EQ(shown.rows, c.resize_to);
  std::string row;
  for (int col = 0; col < 16; ++col) {
    row += static_cast<char>(shown.cells[(c.shown_row - 1) * 80 + col].ch);
  }
  EXPECT_EQ(row, c.shown);
  const auto row_start = static_cast<std::size_t>(c.shown_row - 1) * 80;
  EXPECT_EQ(shown.cells[row_start].attr, 0x0F);       // the prompt in white
  EXPECT_EQ(shown.cells[row_start + 15].attr, 0x1F);  // the whole field
  EXPECT_EQ(shown.cursor_col, c.cursor_col);
  EXPECT_EQ(shown.cursor_row, c.shown_row);
  EXPECT_FALSE(shown.cursor.Hidden());
  // The result is written where the field stands now.
  EXPECT_EQ(RowText(con, c.shown_row).substr(0, 6 + c.result.size()), "Find: " + c.result);
}

// An edit on row 25 of 25 moves to row 40 or row 10 with the screen, while one on row 5 stays
// there. In the full field, a to j fill the ten places and k overwrites j, so the text ends in
// "ik" with the cursor at 7 + 9 = 16. A resize does not count as the first key: x typed after it
// still replaces "old", and Enter alone still keeps it.
const ResizedEdit kResizedEdits[] = {
    {"bottom_row_taller", 25, "abc<Left>", 40, "", 40, "Find: abc       ", 9, "abc"},
    {"bottom_row_shorter", 25, "abc<Left>", 10, "", 10, "Find: abc       ", 9, "abc"},
    {"typing_goes_on_at_the_cursor", 25, "abc<Left>", 10, "X", 10, "Find: abXc      ", 10, "abXc"},
    {"other_row_stays", 5, "ab", 30, "", 5, "Find: ab        ", 9, "ab"},
    {"overwrite_on_a_full_field", 25, "a<Ins>bcdefghijk", 20, "", 20, "Find: abcdefghik", 16,
     "abcdefghik"},
    {"default_still_thrown_away", 25, "", 30, "x", 30, "Find: x         ", 8, "x"},
    {"default_kept_before_a_key", 25, "", 30, "", 30, "Find: old       ", 10, "old"},
};

INSTANTIATE_TEST_SUITE_P(Resizes, ResizedEditCases, ::testing::ValuesIn(kResizedEdits),
                         [](const auto& test_info) { return test_info.param.name; });

}  // namespace
}  // namespace bv::console
