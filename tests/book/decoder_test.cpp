// SPDX-License-Identifier: MIT
#include "book/decoder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "book/fragment_table.h"
#include "tests/support/test_book.h"

namespace bv::book {
namespace {

using namespace std::string_literals;
using testing::TestBook;

// Checks the decoder on lines built byte by byte with TestBook, so that each case fixes the stored
// form itself and no compiler is involved. LineText is tested for whole lines of text, OpenLine
// for the line's kind and the offset where its visible part begins, and NextItem and ReadRun for
// the steps a caller takes from that offset. The order is that of real use: OpenLine gives the
// flags and the position, which the other two then advance until the line ends. The fragment table
// that packed lines rely on is checked last.
std::string Frag(std::uint8_t code) {
  return std::string(Fragment(code));
}

struct TextCase {
  const char* name;
  bool packed;
  std::string line;
  bool keep_controls;
  std::string expected;
};

void PrintTo(const TextCase& c, std::ostream* os) {
  *os << c.name;
}

class LineTextTest : public ::testing::TestWithParam<TextCase> {};

// The line stands between two others: a decoder that started at the wrong place or ran past the
// carriage return would bring in "before" or "after".
TEST_P(LineTextTest, DecodesPlainText) {
  const TextCase& c = GetParam();
  TestBook book;
  book.Packed(c.packed).Line("before").Line(c.line).Line("after");
  EXPECT_EQ(LineText(book.Image(), 2, c.keep_controls), c.expected);
}

const std::string k300(300, 'x');

// A tab is eight blanks wherever it stands, not a move to the next tab stop. In "SingleNulIsZero"
// the 00h after "A" is followed by "B", not by a second 00h, so it is a plain count of 0 and "A"
// vanishes. In "EscapedEscCharIsBlank" the character field is 00 00 35, that is 1Bh, which has no
// place in text and reads as a blank, here three times. The limit of 255 applies to the decoded
// text: two runs of 200 give 200 and 55, and a tab or fragment may be cut in the middle.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineTextTest,
    ::testing::Values(
        TextCase{"TabIsEightBlanks", false, "a\tb", false, "a        b"},
        TextCase{"TabAtStart", false, "\tb", false, "        b"},
        TextCase{"SwitchesDropped", false, "\x03word\x04 \x06x\x05\x10y\x11", false, "word xy"},
        TextCase{"SwitchesKept", false, "\x03word\x04", true, "\x03word\x04"},
        TextCase{"HiddenAndFormFeedKept", false, "a~b\x0C", false, "a~b\x0C"},
        TextCase{"FragmentExpanded", true, "a\x7F\xFE", false, "a" + Frag(0x7F) + Frag(0xFE)},
        TextCase{"LiteralLineKeepsBytes", true, "\x01\x7F\xB3\xFE", false, "\x7F\xB3\xFE"},
        TextCase{"UnpackedBytesAreCharacters", false, "\x7F\xB3", false, "\x7F\xB3"},
        TextCase{"UnpackedLiteralMarkIsCharacter", false,
                 "\x01"
                 "A",
                 false,
                 "\x01"
                 "A"},
        TextCase{"FFIsNeverFragment", true, "\xFF", false, "\xFF"},
        TextCase{"ScreenOnlyMarkKept", false, "-C-screen", false, "-C-screen"},
        TextCase{"LinkPrefixKept", true, "[X:date]Show \x7F", true, "[X:date]Show " + Frag(0x7F)},
        TextCase{"EmptyLine", true, "", false, ""},
        TextCase{"NulRunWithEscapedCount", false, "\x00-\x00\x00\x32"s, false,
                 std::string(10, '-')},
        TextCase{"EscRunFillsRow", false, "\x1B\x1F\xC4\x50", false, std::string(80, '\xC4')},
        TextCase{"EscapedEscCharIsBlank", false, "\x1B\x1F\x00\x00\x35\x03"s, false, "   "},
        TextCase{"EscapedNulCharIsBlank", false, "\x00\x00\x00\x39\x02"s, false, "  "},
        TextCase{"SingleNulIsZero", false,
                 "\x00"
                 "A\x00"
                 "B\x02"s,
                 false, "BB"},
        TextCase{"RunLineBeforeLiteralMark", true, "\x1B\x07x\x02", false, "xx"},
        TextCase{"RunsConcatenate", false,
                 "\x00"
                 "a\x01"
                 "b\x02"
                 "c\x03"s,
                 false, "abbccc"},
        TextCase{"IncompleteRunDropped", false, "\x1B\x07x\x02\x07y"s, false, "xx"},
        TextCase{"CutAt255", false, k300, false, std::string(255, 'x')},
        TextCase{"TabsCutAt255", false, std::string(40, '\t'), false, std::string(255, ' ')},
        TextCase{"RunsCutAt255", false,
                 "\x00"
                 "a\xC8"
                 "b\xC8"s,
                 false, std::string(200, 'a') + std::string(55, 'b')},
        TextCase{"FragmentsCutAt255", true, std::string(200, '\x7F'), false,
                 [] {
                   // Built from the table, so the case holds whatever text 7Fh stands for, as long
                   // as it has two characters or more; with one, the 200 codes would end before
                   // the limit.
                   std::string s;
                   while (s.size() < 255) s += Frag(0x7F);
                   return s.substr(0, 255);
                 }()}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(LineText, EveryNulEscapeDigit) {
  // Only 31h to 35h have a value; another digit, as 30h, 36h or 41h here, gives 0.
  const std::vector<std::pair<std::uint8_t, std::size_t>> digits = {
      {0x31, 9}, {0x32, 10}, {0x33, 13}, {0x34, 26}, {0x35, 27}, {0x30, 0}, {0x36, 0}, {0x41, 0}};
  for (const auto& [digit, value] : digits) {
    TestBook book;
    // The escape is the count of a run of "=", so its value can be read off as the length of the
    // text: digit 34h gives 26 of them.
    book.Line("\x00=\x00\x00"s + static_cast<char>(digit));
    EXPECT_EQ(LineText(book.Image(), 1, false), std::string(value, '=')) << int(digit);
    EXPECT_EQ(NulEscape::Value(digit), value);
    // Several digits give 0, so there is no single digit to get back from it, and the way back is
    // checked for the other values only.
    if (value != 0) {
      EXPECT_EQ(NulEscape::Digit(static_cast<std::uint8_t>(value)), digit);
      EXPECT_TRUE(NulEscape::Needed(static_cast<std::uint8_t>(value)));
    }
  }
}

TEST(LineText, OutsideTheBookIsEmpty) {
  TestBook book;
  book.Line("one");
  // A caller reuses its buffer from line to line, so a line number outside the book must clear it
  // rather than leave the previous text.
  std::string out = "stale";
  LineText(book.Image(), 2, true, out);
  EXPECT_EQ(out, "");
  EXPECT_EQ(LineText(book.Image(), 0, true), "");
  EXPECT_EQ(LineText(book.Image(), -5, true), "");
}

TEST(LineText, ReportsRunLines) {
  TestBook book;
  // The book has to be packed for the third line: in a plain one its 01h would be a character and
  // the literal flag would stay off.
  book.Packed(true)
      .Line("\x1B\x07x\x01")
      .Line("\x00x\x01"s)
      .Line(
          "\x01"
          "abc");
  std::string out;
  EXPECT_EQ(LineText(book.Image(), 1, false, out).kind, LineKind::kEscRun);
  EXPECT_EQ(LineText(book.Image(), 2, false, out).kind, LineKind::kNulRun);
  const LineFlags literal = LineText(book.Image(), 3, false, out);
  EXPECT_EQ(literal.kind, LineKind::kOrdinary);
  EXPECT_TRUE(literal.literal);
}

struct OpenCase {
  const char* name;
  bool packed;
  std::string line;
  bool literal;
  LineKind kind;
  std::size_t visible;  // offset of the visible part from the line start
};

void PrintTo(const OpenCase& c, std::ostream* os) {
  *os << c.name;
}

class OpenLineTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenLineTest, FindsVisiblePart) {
  const OpenCase& c = GetParam();
  TestBook book;
  // A line in front moves the tested one away from the start of the text, so an offset counted
  // from the wrong place does not pass by chance.
  book.Packed(c.packed).Line("x").Line(c.line);
  const BookImage image = book.Image();
  const OpenedLine opened = OpenLine(image, 2);
  EXPECT_EQ(opened.flags.literal, c.literal);
  EXPECT_EQ(opened.flags.kind, c.kind);
  EXPECT_EQ(opened.pos, image.LineIndex(2) + c.visible);
}

// At most one prefix is skipped: after "-C-" a link prefix is visible text. A link without its
// bracket is skipped up to the line end and leaves nothing visible. In a packed book the mark
// comes off first, so "LiteralThenScreenOnly" begins at 1 + 3 = 4; in a plain one the same 01h is
// text and hides the "-C-" behind it, giving 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenLineTest,
    ::testing::Values(
        OpenCase{"Plain", true, "text", false, LineKind::kOrdinary, 0},
        OpenCase{"ScreenOnly", false, "-C-text", false, LineKind::kOrdinary, 3},
        OpenCase{"Link", false, "[X:date]Label", false, LineKind::kOrdinary, 8},
        OpenCase{"LinkWithoutBracket", false, "[X:date", false, LineKind::kOrdinary, 7},
        OpenCase{"OnlyOnePrefix", false, "-C-[X:a]b", false, LineKind::kOrdinary, 3},
        OpenCase{"LowerCaseXIsNoLink", false, "[x:a]b", false, LineKind::kOrdinary, 0},
        OpenCase{"EscRun", false, "\x1B\x07x\x05", false, LineKind::kEscRun, 1},
        OpenCase{"NulRun", false, "\x00x\x05"s, false, LineKind::kNulRun, 1},
        OpenCase{"LiteralThenRun", true, "\x01\x1B\x07x\x05", true, LineKind::kEscRun, 2},
        OpenCase{"LiteralThenScreenOnly", true, "\x01-C-x", true, LineKind::kOrdinary, 4},
        OpenCase{"UnpackedMarkIsText", false, "\x01-C-x", false, LineKind::kOrdinary, 0},
        OpenCase{"Empty", false, "", false, LineKind::kOrdinary, 0}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(NextItem, KindsAndWidths) {
  TestBook book;
  book.Packed(true).Line("a\t\x03~\x0C\x7F\xFF\x11");
  const BookImage image = book.Image();
  const OpenedLine opened = OpenLine(image, 1);
  std::size_t pos = opened.pos;
  // One entry for each byte of the line, in order, then the end twice: asking again at the end
  // must not step over the carriage return into the next line.
  const std::vector<std::pair<ItemKind, int>> expected = {
      {ItemKind::kCharacter, 1},    {ItemKind::kTab, 8},
      {ItemKind::kColourSwitch, 0}, {ItemKind::kHiddenMark, 0},
      {ItemKind::kFormFeed, 1},     {ItemKind::kFragment, static_cast<int>(Fragment(0x7F).size())},
      {ItemKind::kCharacter, 1},    {ItemKind::kColourSwitch, 0},
      {ItemKind::kEnd, 0},          {ItemKind::kEnd, 0},  // the end stays put
  };
  for (const auto& [kind, width] : expected) {
    const Item item = NextItem(image, pos, opened.flags);
    EXPECT_EQ(item.kind, kind);
    EXPECT_EQ(item.width, width);
  }
}

TEST(NextItem, LiteralAndUnpackedBytesAreCharacters) {
  // 80h is a fragment code only in a packed line without a mark. Both ways out are tried: a plain
  // book, and a packed one with 01h in front, which OpenLine has already passed.
  for (const bool packed : {false, true}) {
    TestBook book;
    book.Packed(packed).Line(packed ? "\x01\x80" : "\x80");
    const OpenedLine opened = OpenLine(book.Image(), 1);
    std::size_t pos = opened.pos;
    const Item item = NextItem(book.Image(), pos, opened.flags);
    EXPECT_EQ(item.kind, ItemKind::kCharacter);
    EXPECT_EQ(item.byte, 0x80);
    EXPECT_EQ(item.width, 1);
  }
}

// The last field is how many stored bytes the run took, which exceeds the number of its fields
// when some are escaped.
struct DecodedRun {
  std::uint8_t attr, ch, count, consumed;
  bool operator==(const DecodedRun&) const = default;
};

std::vector<DecodedRun> Runs(const std::string& line, std::uint8_t page_attr) {
  TestBook book;
  book.Line(line);
  const BookImage image = book.Image();
  const OpenedLine opened = OpenLine(image, 1);
  std::size_t pos = opened.pos;
  RunState run;
  std::vector<DecodedRun> runs;
  while (ReadRun(image, pos, opened.flags.kind, page_attr, run)) {
    runs.push_back({run.attr, run.ch, run.count, run.consumed});
  }
  // Whether the last run was whole or broken off, the position ends on the carriage return.
  EXPECT_EQ(ByteAt(image, pos), kCR);
  return runs;
}

TEST(ReadRun, EscFieldsWithEscapes) {
  // Three plain fields take 3 bytes, three escaped ones 9. In the third run the zeros are escaped
  // because two 00h in a row would start an escape. The last run ends in one 00h right before the
  // carriage return, a plain count of 0, and is still returned as a run of 3 + 1 + 1 bytes.
  const std::vector<DecodedRun> expected = {
      {0x1F, 0xC4, 0x50, 3}, {0x09, 0x1B, 0x0D, 9}, {0x00, 0x00, 0x0A, 9}, {0x1A, 0x41, 0x00, 5}};
  EXPECT_EQ(Runs("\x1B\x1F\xC4\x50"                      // plain fields
                 "\x00\x00\x31\x00\x00\x35\x00\x00\x33"  // 9, 27, 13
                 "\x00\x00\x30\x00\x00\x30\x00\x00\x32"  // 0 before 00h, 0, 10
                 "\x00\x00\x34"
                 "A\x00"s,  // 26, 'A', single 00h
                 0x70),
            expected);
}

TEST(ReadRun, NulLineTakesPageAttr) {
  // These runs hold only a character and a count, so the first takes 1 + 3 bytes and the second 2,
  // and both have the attribute passed in.
  const std::vector<DecodedRun> expected = {{0x70, '-', 10, 4}, {0x70, ' ', 3, 2}};
  EXPECT_EQ(Runs("\x00-\x00\x00\x32 \x03"s, 0x70), expected);
}

TEST(ReadRun, IncompleteRunEndsLine) {
  EXPECT_TRUE(Runs("\x1B\x1F\xC4", 0).empty());
  EXPECT_TRUE(Runs("\x00x"s, 0).empty());
  // An escape cut by the CR stops at the CR instead of running into the next line.
  const std::vector<DecodedRun> expected = {{0x1F, 'x', 0, 4}};
  // The two 00h lack their digit: the count becomes 0, and the run has taken 4 bytes, without the
  // carriage return.
  EXPECT_EQ(Runs("\x1B\x1Fx\x00\x00"s, 0), expected);
}

}  // namespace
}  // namespace bv::book

namespace bv::book {
namespace {

// Every fragment must read back as the characters it stands for: printable, never a control
// byte, "~" or a fragment code itself, and no two alike.
TEST(FragmentTable, EntriesArePlainAndDistinct) {
  const auto& table = FragmentTable();
  std::set<std::string_view> seen;
  for (std::string_view f : table) {
    EXPECT_GE(f.size(), 1u);
    EXPECT_LE(f.size(), static_cast<std::size_t>(kMaxFragmentLength));
    // Bytes of the upper half fail as well, whether char is signed (they are below 20h) or not
    // (they are above 7Eh).
    for (char c : f) EXPECT_TRUE(c >= 0x20 && c < 0x7E) << f;
    EXPECT_TRUE(seen.insert(f).second) << f;
  }
  // The table runs in the order of the codes, 7Fh first and FEh last; a byte outside that range
  // gives an empty text.
  EXPECT_EQ(Fragment(0x7F), table.front());
  EXPECT_EQ(Fragment(0xFE), table.back());
  EXPECT_EQ(Fragment(0xFF), "");
  EXPECT_EQ(Fragment('a'), "");
}

}  // namespace
}  // namespace bv::book
