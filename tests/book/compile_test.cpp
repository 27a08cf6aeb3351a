// SPDX-License-Identifier: MIT
// The book compiler: what each piece of the source becomes in the image.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "book/decoder.h"
#include "tools/book_compiler.h"
#include "tools/book_error.h"

namespace bv::tools {
namespace {

using namespace std::string_literals;

// Compiles small sources held in strings and checks the bytes and text that come out, or the error
// thrown. Compile() puts the resulting blocks and warnings in a Compiled, which reads them back
// through the book decoder: Text() gives a line as LineText spells it, Stored() its bytes as they
// lie in the text block, and the packing tests compare the two. Error tests call CompileBook
// directly and look at the message. Text() and Stored() count book lines from 1, while errors and
// warnings count source lines; the two differ because directives such as @title and @section make
// no book line.
struct Compiled {
  Blocks blocks;
  book::BookImage Image() { return book::BookImage(blocks.header, blocks.text); }
  std::string Text(int line) { return book::LineText(Image(), line, true); }
  std::string Stored(int line) {
    const book::BookImage image = Image();
    const std::size_t start = image.LineIndex(line);
    std::string s;
    // The loop has no other bound than the carriage return. The compiler refuses 0Dh inside a
    // line, so the first one met is the line's end. Literal marks, link prefixes and fragment
    // codes are still in the result.
    for (std::size_t p = start; image.Text()[p] != book::kCR; ++p)
      s += static_cast<char>(image.Text()[p]);
    return s;
  }
};

Compiled Compile(const std::string& source) {
  return {CompileBook(source, "test.book")};
}

TEST(CompileBook, HeaderFields) {
  // C++ halves the backslashes first: the compiler sees two in the title and makes one of them.
  // The accented letter in the second credit goes in as two UTF-8 bytes and comes out as the
  // single byte 82h.
  Compiled c = Compile(
      "@title A \\\\ title\n@scheme 7\n@margin 3\n@menu-style 12\n@heading One\n@heading Two\n"
      "@credit Written by nobody\n@credit Caf\xC3\xA9\n@rights print\n"
      "intro\n@section First part\nfirst\n@section Second\nsecond\n");
  const book::BookImage b = c.Image();
  EXPECT_EQ(b.Title(), "A \\ title");
  EXPECT_EQ(b.ColourScheme(), 7);
  EXPECT_EQ(b.LeftMargin(), 3);
  EXPECT_EQ(b.MenuStyle(), 12);
  EXPECT_EQ(b.HeadingCount(), 2);
  EXPECT_EQ(b.Heading(2), "Two");
  EXPECT_EQ(b.CreditCount(), 2);
  EXPECT_EQ(b.CreditLine(2), "Caf\x82");
  EXPECT_EQ(b.OutputRights(), 1);
  EXPECT_EQ(b.EntryCount(), 2);
  EXPECT_EQ(b.SectionCount(), 2);
  EXPECT_EQ(b.Entry(1), "First part");
  EXPECT_EQ(b.SectionStart(1), 2);
  EXPECT_EQ(b.SectionStart(2), 3);
  EXPECT_EQ(b.LineCount(), 3);
  EXPECT_EQ(c.Text(3), "second");
  EXPECT_EQ(c.blocks.header[0], 1);
  EXPECT_EQ(c.blocks.header[book::offset::kLineCountCopy], 3);
  EXPECT_EQ(c.blocks.header[book::offset::kLineCountCopy + 2], 0);
  // The title takes 9 characters, so byte 20 of its field lies past the text.
  EXPECT_EQ(c.blocks.header[book::offset::kTitle + 20], 0x49);  // filler
  EXPECT_EQ(c.blocks.header[book::kHeaderSize - 1], 0);
}

TEST(CompileBook, RightsWordsAndNumbers) {
  // A number is taken as the value itself, so "2" and "file" give the same rights.
  const std::vector<std::pair<std::string, int>> cases = {
      {"none", 0}, {"print", 1}, {"file", 2}, {"both", 3}, {"2", 2}};
  for (const auto& [word, value] : cases) {
    EXPECT_EQ(Compile("@rights " + word + "\nx\n").Image().OutputRights(), value) << word;
  }
}

struct LineCase {
  const char* name;
  std::string source;
  std::string text;  // LineText with the controls kept
};

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.name;
}

class CompileLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(CompileLine, DecodesToText) {
  EXPECT_EQ(Compile(GetParam().source + "\n").Text(1), GetParam().text);
}

// In "Colours", \0 writes the closing switch of the colour opened last: 05h after \1, 11h after
// \2, 04h after \3. The extra \0 at the end repeats 04h, so the last colour is remembered even
// once closed. In "LinkOptions", options before the command go into the prefix in capitals, while
// -l comes after "ls" and stays part of the command. A tab, written raw or as \t, reads back as
// eight blanks.
INSTANTIATE_TEST_SUITE_P(
    Marks, CompileLine,
    ::testing::Values(
        LineCase{"Colours", "\\1a\\0 \\2b\\0 \\3c\\0 \\0",
                 "\x06"
                 "a\x05 \x10"
                 "b\x11 \x03"
                 "c\x04 \x04"},
        LineCase{"Tabs", "a\\tb\tc", "a        b        c"},
        LineCase{"PageBreakAndHidden", "x\\f~key~", "x\x0C~key~"},
        LineCase{"RawAndEscapes", "\\x41\\\\\\@\\x1a", "A\\@\x1A"},
        LineCase{"AtLineStart", "\\@home", "@home"},
        LineCase{"Cp437", "\xE2\x86\x91 \xC2\xA7 \xC3\xA9 \xE2\x94\x82", "\x18 \x15 \x82 \xB3"},
        LineCase{"Screen", "@screen only \\1here\\0", "-C-only \x06here\x05"},
        LineCase{"Link", "@link date | Show the date", "[X:date]Show the date"},
        LineCase{"LinkOptions", "@link -p -S ls -l /tmp | List", "[X-P-S:ls -l /tmp]List"},
        LineCase{"Page", "@page", "\x0C"}, LineCase{"Literal", "@literal the the", "the the"},
        LineCase{"Rule", "@rule 10 indent=9", std::string(9, ' ') + std::string(10, '\xC4')},
        LineCase{"RuleChar", "@rule char=* 3 indent=0", "***"},
        LineCase{"DoubleRule", "@rule double 13 indent=27",
                 std::string(27, ' ') + std::string(13, '\xCD')}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Frames become run lines whose fields need every kind of NulEscape: an indent of 9, a width
// of 10 and 13, an attribute of 1Bh.
TEST(CompileBook, FrameIsRunLines) {
  // The first frame gives four lines: top, "ab", the empty line and bottom. Its width of 12
  // includes the two sides, which leaves 10 inside. The second has no width and fits its text:
  // "hi" with a blank on either side is 4 inside and 6 in all.
  Compiled c =
      Compile("@frame width=12 indent=9 attr=1B\nab\n\n@end\n@frame double indent=0\nhi\n@end\n");
  ASSERT_EQ(c.Image().LineCount(), 7);
  const std::string pad(9, ' ');
  EXPECT_EQ(c.Text(1), pad + "\xDA" + std::string(10, '\xC4') + "\xBF");
  EXPECT_EQ(c.Text(2), pad + "\xB3 ab       \xB3");
  EXPECT_EQ(c.Text(3), pad + "\xB3          \xB3");
  EXPECT_EQ(c.Text(4), pad + "\xC0" + std::string(10, '\xC4') + "\xD9");
  EXPECT_EQ(c.Text(5), "\xC9\xCD\xCD\xCD\xCD\xBB");
  EXPECT_EQ(c.Text(6), "\xBA hi \xBA");
  // After the leading 1Bh come three runs of attribute, character and count: nine blanks, one
  // corner, ten horizontals and one corner make four. 00 00 35 stands for 1Bh, 00 00 31 for 9 and
  // 00 00 32 for 10. The s suffix keeps the zero bytes, at which a plain C string would end.
  EXPECT_EQ(c.Stored(1),
            "\x1B\x00\x00\x35 \x00\x00\x31\x00\x00\x35\xDA\x01\x00\x00\x35\xC4\x00\x00\x32"
            "\x00\x00\x35\xBF\x01"s);
  const book::BookImage image = c.Image();
  // The page attribute passed to ReadRun is 07h, so a run that failed to carry the frame's own 1Bh
  // would show up here.
  for (int line = 1; line <= 4; ++line) {
    const book::OpenedLine opened = book::OpenLine(image, line);
    ASSERT_EQ(opened.flags.kind, book::LineKind::kEscRun);
    std::size_t pos = opened.pos;
    book::RunState run;
    while (book::ReadRun(image, pos, opened.flags.kind, 0x07, run)) EXPECT_EQ(run.attr, 0x1B);
  }
  // Without attr= the frame is stored as a run line that carries no attribute, and takes that of
  // the page.
  EXPECT_EQ(book::OpenLine(image, 5).flags.kind, book::LineKind::kNulRun);
}

TEST(CompileBook, PacksEnglishAndKeepsPrefixesRaw) {
  const std::string prose =
      "The reader starts the program and reads the book on the screen, and the contents\n"
      "of the book are shown in the colours of the scheme that the reader has chosen.\n";
  Compiled c = Compile(prose + "@link date | the date of the day\n-C-the screen\n\xC3\xA9the\n");
  const book::BookImage image = c.Image();
  EXPECT_TRUE(image.Packed());
  // The line has 80 characters as written, so fewer than 70 stored bytes means that fragment codes
  // were used.
  EXPECT_LT(c.Stored(1).size(), 70u);
  EXPECT_EQ(c.Text(1) + "\n" + c.Text(2) + "\n", prose);
  // The prefix must stay spelt out, because the decoder looks for these very bytes at the line
  // start. Only the label after it is packed, which is why the stored line is still shorter than
  // its text.
  EXPECT_TRUE(c.Stored(3).starts_with("[X:date]"));
  EXPECT_LT(c.Stored(3).size(), c.Text(3).size());
  EXPECT_EQ(c.Text(3), "[X:date]the date of the day");
  EXPECT_TRUE(c.Stored(4).starts_with("-C-"));
  // Inside a packed book 82h would be read as a fragment code. The mark 01h in front switches that
  // off for the whole line, so "the" is stored letter by letter too, and the mark itself is
  // missing from the text.
  EXPECT_EQ(c.Stored(5), "\x01\x82the");  // a character in 7Fh..FEh keeps the line literal
  EXPECT_EQ(c.Text(5), "\x82the");
}

// What the screen draws of a line: its runs, or its items with fragments spelt out.
std::string ScreenText(const book::BookImage& image, int line) {
  const book::OpenedLine opened = book::OpenLine(image, line);
  std::size_t pos = opened.pos;
  std::string out;
  if (opened.flags.IsRunLine()) {
    book::RunState run;
    // A run line is spelt out as each character repeated by its count. The attribute is dropped,
    // so the 07h given as page attribute has no effect on the result.
    while (book::ReadRun(image, pos, opened.flags.kind, 0x07, run))
      out.append(run.count, static_cast<char>(run.ch));
    return out;
  }
  // NextItem moves pos past each item, and kEnd ends the loop. Colour switches and "~" come back
  // as their own byte, so the result can be compared with LineText when controls are kept.
  for (book::Item item;
       (item = book::NextItem(image, pos, opened.flags)).kind != book::ItemKind::kEnd;) {
    if (item.kind == book::ItemKind::kFragment) {
      out += item.text;
    } else {
      out += static_cast<char>(item.byte);
    }
  }
  return out;
}

// One expected text serves both readers, so a case passes only if LineText and the screen path
// agree.
struct RawStartCase {
  const char* name;
  std::string source;
  std::string text;  // LineText with the controls kept, and what the screen draws
  book::LineKind kind;
};

void PrintTo(const RawStartCase& c, std::ostream* os) {
  *os << c.name;
}

class RawLineStart : public ::testing::TestWithParam<RawStartCase> {};

// A raw byte at the start of a line that the viewer reads as a line kind there: the line must
// read the same whether or not mkbook chose to pack the book.
TEST_P(RawLineStart, ReadsAsWrittenPackedOrNot) {
  const RawStartCase& c = GetParam();
  const std::string prose =
      "The reader starts the program and reads the book on the screen, and the contents\n"
      "of the book are shown in the colours of the scheme that the reader has chosen.\n";
  // The second source line decides the packing: two lines of English make it pay, a lone accented
  // letter does not. The line under test is the same both times, and the ASSERT makes sure that
  // each form really was reached.
  for (const bool packed : {true, false}) {
    // An upper-half character costs a packed book a byte, so that book stays plain.
    Compiled b = Compile(c.source + "\n" + (packed ? prose : "\xC3\xA9\n"));
    const book::BookImage image = b.Image();
    ASSERT_EQ(image.Packed(), packed);
    EXPECT_EQ(b.Text(1), c.text) << "packed " << packed;
    EXPECT_EQ(ScreenText(image, 1), c.text) << "packed " << packed;
    EXPECT_EQ(book::OpenLine(image, 1).flags.kind, c.kind) << "packed " << packed;
    // In a packed book a literal mark before a run line's first byte is read as a run line by
    // the screen and as text by LineText; no line may be stored so.
    const std::string stored = b.Stored(1);
    // The ban covers packed books only. In a plain book 01h is an ordinary character, so
    // "LeadingMarkThenEsc" may be stored there just as it is written.
    EXPECT_FALSE(packed && stored.size() > 1 && stored[0] == '\x01' &&
                 (stored[1] == 0x1B || stored[1] == 0))
        << "packed " << packed;
  }
}

// In "EscRun" the byte after 1Bh, "i", is the attribute, "n" the character and 05h the count,
// hence "nnnnn". "NulRunWithEscape" has no attribute: "-" is the character and 00 00 32 the count
// 10. @literal does not stop such a line from being a run line. In the "LeadingMark" cases the 01h
// belongs to the text. A packed book drops a first 01h as its literal mark, so the compiler has to
// store these lines in a way that gives it back.
INSTANTIATE_TEST_SUITE_P(
    Cases, RawLineStart,
    ::testing::Values(RawStartCase{"EscRun", R"(\x1bin\x05)", "nnnnn", book::LineKind::kEscRun},
                      RawStartCase{"EscRunUpperHalfGlyph", "\\x1bi\xE2\x94\x80\\x05",
                                   std::string(5, '\xC4'), book::LineKind::kEscRun},
                      RawStartCase{"NulRunWithEscape", R"(\x00-\x00\x002)", std::string(10, '-'),
                                   book::LineKind::kNulRun},
                      RawStartCase{"LiteralRun", R"(@literal \x1bin\x05)", "nnnnn",
                                   book::LineKind::kEscRun},
                      RawStartCase{"LeadingMark", R"(\x01the reader starts the program)",
                                   "\x01the reader starts the program", book::LineKind::kOrdinary},
                      RawStartCase{"LeadingMarkUpperHalf", "\\x01the caf\xC3\xA9",
                                   "\x01the caf\x82", book::LineKind::kOrdinary},
                      RawStartCase{"LeadingMarkThenEsc", R"(\x01\x1bin\x05)", "\x01\x1bin\x05",
                                   book::LineKind::kOrdinary},
                      RawStartCase{"LeadingMarkThenScreenMark", R"(\x01-C-the screen)",
                                   "\x01-C-the screen", book::LineKind::kOrdinary}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Packing is chosen for the book as a whole. The first line would need a literal mark and "the" is
// too little to win that back, so "the" stays spelt out and the first line carries no mark.
TEST(CompileBook, StaysPlainWhenPackingDoesNotPay) {
  Compiled c = Compile("\xC3\xA9t\xC3\xA9\nthe\n");
  EXPECT_FALSE(c.Image().Packed());
  EXPECT_EQ(c.Stored(1), "\x82t\x82");
  EXPECT_EQ(c.Stored(2), "the");
}

TEST(CompileBook, WarnsOfLinesWiderThanTheScreen) {
  const std::string fits = "\\1" + std::string(75, 'a') + "\\0~";  // 5 + 75 columns
  // The 76 letters reach 81 columns with the margin of 5, and so does the tab line: 5 + 8 + 68.
  // Colour switches, "~" and the mark of a screen-only line take no column, so the first and
  // fourth lines stop at 80. The rule is 80 wide without any margin added and fits as well.
  const Compiled c = Compile(fits + "\n" + std::string(76, 'b') + "\n\t" + std::string(68, 'c') +
                             "\n@screen " + std::string(75, 'd') + "\n@rule 80 indent=0\n");
  ASSERT_EQ(c.blocks.warnings.size(), 2u);
  EXPECT_TRUE(c.blocks.warnings[0].starts_with("test.book:2: line is 81 columns"))
      << c.blocks.warnings[0];
  EXPECT_TRUE(c.blocks.warnings[1].starts_with("test.book:3: line is 81 columns"));
}

struct ErrorCase {
  const char* name;
  std::string source;
  std::string where;    // "test.book:N:"
  std::string message;  // a part of the message
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.name;
}

class CompileError : public ::testing::TestWithParam<ErrorCase> {};

// An error must begin with the file and source line at fault and contain the given part of the
// message. The rest of the wording is free to change without breaking a case.
TEST_P(CompileError, NamesFileAndLine) {
  const ErrorCase& c = GetParam();
  try {
    CompileBook(c.source, "test.book");
    // Reached when CompileBook accepts the source: a source that wrongly compiles fails the test
    // instead of passing unnoticed.
    FAIL() << "no error";
  } catch (const BookError& e) {
    const std::string what = e.what();
    EXPECT_TRUE(what.starts_with(c.where)) << what;
    EXPECT_NE(what.find(c.message), std::string::npos) << what;
  }
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The block markers, kept reversed here as well so that no test program holds them.
std::string Marker(std::string reversed) {
  std::reverse(reversed.begin(), reversed.end());
  return reversed;
}
std::string HeadMarker() {
  return Marker("~~daeh-weivkoob~");
}
std::string TextMarker() {
  return Marker("~~txet-weivkoob~");
}

// 56 sections, the last one's entry ending in the first 15 bytes of the header marker, and
// 126 lines: the line count that follows the entries is 7Eh, the marker's last byte.
std::string MarkerAcrossLastEntry() {
  std::string source = Repeat("@section s\nx\n", 55) + "@section " + std::string(25, 'e') +
                       HeadMarker().substr(0, 15) + "\n";
  // The 55 full sections bring one line each, and 71 more make 126. The last section starts at the
  // first of those 71, so its entry does have a line to point to.
  return source + Repeat("x\n", 71);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompileError,
    ::testing::Values(
        ErrorCase{"LongTitle", "x\n@title " + std::string(31, 'a'), "test.book:2:", "30"},
        ErrorCase{"UnknownDirective", "@colour 3", "test.book:1:", "@colour"},
        ErrorCase{"UnknownMark", "a\nb\\q", "test.book:2:", "\\q"},
        ErrorCase{"MarkInHeader", "@title a\\1b", "test.book:1:", "\\1"},
        ErrorCase{"BadHex", "\\x4", "test.book:1:", "hex"},
        ErrorCase{"RawCarriageReturn", "a\none a\\x0db", "test.book:2:", "0Dh"},
        ErrorCase{"RawCarriageReturnInRunLine", "\\x1bi\\x05\\x0d", "test.book:1:", "0Dh"},
        ErrorCase{"NoCp437Form", "price \xE2\x82\xAC", "test.book:1:", "U+20AC"},
        ErrorCase{"BadUtf8", "a\xC3", "test.book:1:", "UTF-8"},
        ErrorCase{"ControlGlyph", "love \xE2\x99\xA5", "test.book:1:", "\\x03"},
        ErrorCase{"ArrowAtStart", "\xE2\x86\x90 back", "test.book:1:", "begin"},
        ErrorCase{"LongLine", "\n" + std::string(256, 'a'), "test.book:2:", "255"},
        ErrorCase{"LongTabLine", std::string(32, '\t') + "a", "test.book:1:", "255"},
        ErrorCase{"Headings", Repeat("@heading h\n", 4), "test.book:4:", "headings"},
        ErrorCase{"Credits", Repeat("@credit c\n", 11), "test.book:11:", "credit"},
        ErrorCase{"LongCredit", "@credit " + std::string(59, 'c'), "test.book:1:", "58"},
        ErrorCase{"LongEntry", "@section " + std::string(41, 'e'), "test.book:1:", "40"},
        ErrorCase{"Sections", Repeat("@section s\nx\n", 57), "test.book:113:", "56"},
        ErrorCase{"SectionAtEnd", "x\n@section last\n", "test.book:2:", "no line"},
        ErrorCase{"SectionsTogether", "@section a\n@section b\nx\n", "test.book:2:", "same line"},
        ErrorCase{"FrameOpen", "@frame\nx\n", "test.book:1:", "@end"},
        ErrorCase{"EndAlone", "x\n@end\n", "test.book:2:", "@end"},
        ErrorCase{"DirectiveInFrame", "@frame\n@rule\n@end\n", "test.book:2:", "frame"},
        ErrorCase{"FrameTooWide", "@frame indent=5\n" + std::string(72, 'w') + "\n@end\n",
                  "test.book:1:", "80"},
        ErrorCase{"FrameWidthTooSmall", "@frame width=4\nabc\n@end\n", "test.book:1:", "width"},
        ErrorCase{"RuleTooWide", "@rule 80 indent=1", "test.book:1:", "80"},
        ErrorCase{"BadOption", "@rule dotted", "test.book:1:", "dotted"},
        ErrorCase{"Scheme", "@scheme 19", "test.book:1:", "0 to 18"},
        ErrorCase{"Rights", "@rights all", "test.book:1:", "rights"},
        ErrorCase{"LinkNoLabel", "@link date", "test.book:1:", "label"},
        ErrorCase{"LinkBracket", "@link a]b | x", "test.book:1:", "]"},
        ErrorCase{"LinkOption", "@link -q date | x", "test.book:1:", "-q"},
        ErrorCase{"TooManyLines", std::string(16801, '\n'), "test.book:16801:", "16800"},
        ErrorCase{"TextFull", Repeat(std::string(250, 'x') + "\n", 260), "test.book:258:", "64512"},
        ErrorCase{"MarkerInTitle", "@title " + HeadMarker(), "test.book:1:", "title holds"},
        ErrorCase{"MarkerInHeading", "x\n@heading a" + TextMarker() + "b",
                  "test.book:2:", "heading holds"},
        ErrorCase{"MarkerInEntry", "@section " + HeadMarker() + "\nx",
                  "test.book:1:", "section name holds"},
        ErrorCase{"MarkerInCredit", "@credit by " + TextMarker(),
                  "test.book:1:", "credit line holds"},
        ErrorCase{"MarkerInLine", "a\nthe " + TextMarker() + " here",
                  "test.book:2:", "line holds \"" + TextMarker() + "\", a block marker"},
        ErrorCase{"MarkerInLiteralLine", "a\n\xC3\xA9" + HeadMarker(),
                  "test.book:2:", "line holds"},
        ErrorCase{"MarkerInLink", "@link " + HeadMarker() + " | run", "test.book:1:", "line holds"},
        ErrorCase{"MarkerInRunLine", "\\x1b" + HeadMarker(), "test.book:1:", "line holds"},
        // Two credit lines and the length byte between them (45, "-") spell the marker.
        ErrorCase{"MarkerAcrossCredits",
                  "@credit " + std::string(49, 'c') + HeadMarker().substr(0, 9) + "\n@credit " +
                      HeadMarker().substr(10) + std::string(39, 'c'),
                  "test.book: ", "the header block holds the block marker"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The last of 56 entries, at 40 characters, would end right before the line count, and with
// 126 lines the two would form the header marker; the contents menu has room for 22 characters
// in each of its three columns, so the entry is shortened and the marker never forms.
TEST(CompileBook, AnEntryShortenedForTheMenuFormsNoMarkerWithTheLineCount) {
  Blocks blocks = CompileBook(MarkerAcrossLastEntry(), "test.book");
  const book::BookImage image(blocks.header, blocks.text);
  // The 40 characters become 19 and three dots, 22 in all. That cuts off the whole piece of the
  // marker at the entry's end, and the book compiles with a single warning where it would
  // otherwise be refused.
  EXPECT_EQ(image.Entry(56), std::string(19, 'e') + "...");
  EXPECT_EQ(blocks.warnings.size(), 1u);
}

}  // namespace
}  // namespace bv::tools
