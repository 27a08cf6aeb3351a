// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "output/print_text.h"
#include "output_fixture.h"

namespace bv::output {
namespace {

using namespace std::string_literals;

// Page ends without a form feed are expected as runs of line ends, so the counts follow from the
// paper: page length minus six header lines minus the lines already printed.
std::string Ends(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += "\r\n";
  return s;
}

// The top of page `page` (below 10): 72 blanks, the number and a dot, then five empty lines.
std::string Header(int page) {
  // With two digits the number would no longer fit this fixed width of blanks, so the helper holds
  // for one-digit pages only. Of the six line ends, the first closes the number's own line.
  EXPECT_LT(page, 10);
  return std::string(72, ' ') + std::to_string(page) + "." + Ends(6);
}

// The literal is split after \x1b because C is a hex digit and would be read as part of the
// escape. Epson takes the length as one raw byte, 0x42 being 66.
const std::string kEpson66 =
    "\x1b"
    "C\x42";
// The laser code spells the length in decimal digits instead, and needs no split since & cannot
// continue a hex escape.
const std::string kLaser66 = "\x1b&l66P";

class PrintTextTest : public bv::testing::OutputFixture {
 protected:
  // Codes, colour switches, a screen-only line and a frame.
  void SmallBook() {
    // The pairs \x06 \x05, \x10 \x11 and \x03 \x04 switch bold, italics and underline on and off,
    // as the expected streams show. The split before "bold" keeps its b out of the hex escape.
    // Four lines go in, but only three are printed.
    book.Margin(2)
        .Line("Plain")
        .Line(
            "\x06"
            "bold\x05 \x10it\x11 \x03un\x04")
        .Line("-C-hidden")
        .Line("\xDA\xC4\xC4\xBF \xBA \xC2");
  }
};

TEST_F(PrintTextTest, EpsonStreamForASmallBook) {
  SmallBook();
  OpenBook();
  // The first Enter takes the offered E; the later ones take length 66, no pausing and no plain
  // line drawing.
  backend->Keys("\r").Keys("W").Keys("\r").Keys("\r").Keys("\r");
  ASSERT_TRUE(Run(PrintText));
  // The s suffix matters: underline off ends in a zero byte, at which a plain literal would be
  // cut. The page adds up to its length: 6 header lines, 3 printed lines and 57 line ends make 66.
  EXPECT_EQ(printer.bytes, kEpson66 + Header(1) + "  Plain\r\n" +
                               "  \x1b"
                               "Ebold\x1b"
                               "F \x1b"
                               "4it\x1b"
                               "5 \x1b-\x01un\x1b-\x00\r\n"s +
                               "  \xDA\xC4\xC4\xBF \xBA \xC2\r\n" + Ends(57));
  EXPECT_FALSE(printer.in_job);
  EXPECT_TRUE(backend->ScriptDone());
  ExpectLegend();
}

// A run line is printed from the first column, where the screen draws it: its runs hold the
// margin, which would otherwise be printed twice.
TEST_F(PrintTextTest, RunLinesArePrintedInTheColumnsOfTheScreen) {
  // After the leading zero byte come pairs of a character and its count: a blank twice, then \xC4
  // three times. The two blanks are already the margin of 2. The s suffix keeps the zero byte,
  // without which the line would be empty.
  book.Margin(2).Line("Plain").Line("\x00 \x02\xC4\x03"s);
  OpenBook();
  backend->Keys("\r").Keys("W").Keys("\r").Keys("\r").Keys("\r");
  ASSERT_TRUE(Run(PrintText));
  EXPECT_EQ(printer.bytes, kEpson66 + Header(1) + "  Plain\r\n" + "  \xC4\xC4\xC4\r\n" + Ends(58));
}

TEST_F(PrintTextTest, LaserStreamWithPageLength13AndPlainLineDrawing) {
  SmallBook();
  OpenBook();
  // Small letters answer as well as capitals, and the typed 13 replaces the offered 66. At 13 a
  // page holds 6 header lines, one text line and 6 line ends at the foot.
  backend->Keys("h").Keys("W").Keys("13\r").Keys("n").Keys("y");
  ASSERT_TRUE(Run(PrintText));
  // One book line a page; the screen-only line still ends page 2 before it is left out.
  EXPECT_EQ(printer.bytes, "\x1b&l13P" + Header(1) + "  Plain\r\n" + Ends(6) + Header(2) +
                               "  \x1b(s5Bbold\x1b(s0B \x1b(s1Sit\x1b(s0S \x1b&dDun\x1b&d@\r\n" +
                               Ends(6) + Header(3) + "  +--+ | \xC2\r\n" + Ends(6));
  ExpectLegend();
}

// A page of 66 gives 6 lines to the header and leaves 6 at the foot, hence 54 for text. On Epson a
// full page ends with a form feed, while the last one is filled up with line ends: 6 + 6 + 54 =
// 66.
TEST_F(PrintTextTest, FullPagesHold54LinesAtLength66) {
  book.Margin(0).NumberedLines(60);
  OpenBook();
  backend->Keys("E").Keys("W").Keys("\r\r\r");
  ASSERT_TRUE(Run(PrintText));
  std::string expected = kEpson66 + Header(1);
  for (int i = 1; i <= 54; ++i) expected += "Line " + std::to_string(i) + "\r\n";
  expected += "\f" + Header(2);
  for (int i = 55; i <= 60; ++i) expected += "Line " + std::to_string(i) + "\r\n";
  expected += Ends(54);
  EXPECT_EQ(printer.bytes, expected);
}

// A break inside a line feeds the paper on both kinds, also the laser one, whose page ends are
// line ends.
TEST_F(PrintTextTest, FormFeedsAndTildesBreakPages) {
  book.Margin(0)
      .Line("~first")  // right after a header: no break
      .Line("a\fb")    // a break inside the line
      .Line("c~d")     // the same for a tilde
      .Line("e~f")     // the line before the first section: no break
      .Line("Section")
      .SectionStart(5);
  struct Case {
    const char* kind;
    std::string length_code;
  } cases[] = {{"E", kEpson66}, {"H", kLaser66}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // Both kinds write to the same fixture printer, so the first stream must go before the second
    // is compared.
    printer.bytes.clear();
    OpenBook();
    backend->Keys(c.kind).Keys("W").Keys("\r\r\r");
    ASSERT_TRUE(Run(PrintText));
    // Tildes never reach the paper, whether they break the page or not. The last page has 6 header
    // lines, then "d", "ef" and "Section", and 57 line ends to reach 66.
    EXPECT_EQ(printer.bytes, c.length_code + Header(1) + "first\r\n" + "a\f" + Header(2) + "b\r\n" +
                                 "c\f" + Header(3) + "d\r\n" + "ef\r\n" + "Section\r\n" + Ends(57));
  }
}

TEST_F(PrintTextTest, PausingAsksAtABreakInsideALine) {
  book.Margin(0).Line("a\fb").Line("c~d").Line("e");
  const std::string go_on = " Continue with next page ? (Y/N) Y ";
  // No answer: the question stands, and the page so far is out, the rest of the line not.
  OpenBook();
  backend->Keys("H").Keys("W").Keys("\r").Keys("y").Keys("\r");
  // Run returns false when the keys run out while a question still waits; a command that came to
  // its end, even by a refusal or Esc, returns true.
  EXPECT_FALSE(Run(PrintText));
  EXPECT_EQ(BottomRow().substr(0, go_on.size()), go_on);
  EXPECT_EQ(printer.bytes, kLaser66 + Header(1) + "a\f");
  EXPECT_FALSE(printer.in_job);

  printer.bytes.clear();
  auto& ctx = OpenBook();
  backend->Keys("H").Keys("W").Keys("\r").Keys("y").Keys("\r");
  std::string answers = "\rn";  // the form feed's break taken, the tilde's refused
  printer.on_write = [&] {
    // The form feed is the last byte out before the question, so this is the moment to type the
    // answer. The first one gets Enter and page 2 follows; the second gets n, so neither a third
    // header nor the "d" is sent.
    if (printer.bytes.back() != '\f') return;
    backend->Keys(answers.substr(0, 1));
    answers.erase(0, 1);
  };
  ASSERT_TRUE(Run(PrintText));
  EXPECT_EQ(printer.bytes, kLaser66 + Header(1) + "a\f" + Header(2) + "b\r\n" + "c\f");
  EXPECT_FALSE(ctx.print.continue_next_page);
  EXPECT_FALSE(printer.in_job);
  ExpectLegend();
}

// Text that reads as a number is offered again even when out of range, as 12, 200 and -3 are. Text
// that does not read as one leaves the 66 standing. The empty case needs two backspaces to clear
// the offered 66 first.
TEST_F(PrintTextTest, ARefusedPageLengthAsksTheRangeAgain) {
  struct Case {
    std::string typed;
    std::string offered_next;
  } cases[] = {{"12", "12"}, {"200", "200"}, {"abc", "66"},
               {"-3", "-3"}, {"", "66"},     {"123456789", "66"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    book = bv::testing::TestBook();
    book.NumberedLines(3);
    OpenBook();
    // The W after the refusal answers the range question: typed into the field it would show.
    backend->Keys("E").Keys("W").Keys(c.typed.empty() ? "\b\b\r" : c.typed + "\r").Keys("W");
    EXPECT_FALSE(Run(PrintText));
    EXPECT_EQ(BottomRow().substr(0, 23 + c.offered_next.size()),
              " Printing page length: " + c.offered_next);
    // The length is settled before a job is begun, so a refused one leaves the printer untouched.
    EXPECT_EQ(printer.jobs, 0);
  }
  OpenBook();
  backend->Keys("E").Keys("W").Keys("199\r").Keys("\r\r");
  ASSERT_TRUE(Run(PrintText));
  // 0xC7 is 199, the longest page taken: 200 is refused above, as is 12, while other tests print
  // with 13.
  EXPECT_EQ(printer.bytes.substr(0, 3),
            "\x1b"
            "C\xC7");
}

TEST_F(PrintTextTest, PausingAsksBeforeEachNewPage) {
  book.Margin(0).NumberedLines(3);
  auto& ctx = OpenBook();
  backend->Keys("E").Keys("W").Keys("13\r").Keys("y").Keys("\r");
  // Keys typed while the lines go out are dropped, so each answer comes when it is asked for.
  std::string answers = "\rn";  // page 2 offered Yes and taken; page 3 refused
  std::string row_at_second_break;
  printer.on_write = [&] {
    if (printer.bytes.back() != '\f') return;
    // One answer left means the first question has been answered, so this row shows whether the
    // banner came back after it. It must be read before the next key is queued.
    if (answers.size() == 1) row_at_second_break = BottomRow();
    backend->Keys(answers.substr(0, 1));
    answers.erase(0, 1);
  };
  ASSERT_TRUE(Run(PrintText));
  EXPECT_EQ(row_at_second_break.substr(0, 34), "  PRINTING (press Esc to cancel)  ");
  // At length 13 each page has room for one line. After the refusal nothing follows the second
  // form feed, neither a header nor line ends to fill the page.
  EXPECT_EQ(printer.bytes,
            "\x1b"
            "C\x0d" +
                Header(1) + "Line 1\r\n" + "\f" + Header(2) + "Line 2\r\n" + "\f");
  EXPECT_FALSE(ctx.print.continue_next_page);
  ExpectLegend();
  printer.on_write = nullptr;

  // The answers last: No is offered to continue, and pausing is offered as No again.
  const std::string pause_question = " Pause after each page ? (Y/N) N ";
  // The context is kept from the job above on purpose, since reopening the book would lose the
  // answers. The refusal to continue is remembered, but the yes to pausing is not.
  backend->Keys("E").Keys("W").Keys("13\r");
  EXPECT_FALSE(Run(PrintText));
  EXPECT_EQ(BottomRow().substr(0, pause_question.size()), pause_question);
  const std::string go_on = " Continue with next page ? (Y/N) N ";
  Resume();
  backend->Keys("E").Keys("W").Keys("13\r").Keys("y").Keys("\r");
  EXPECT_FALSE(Run(PrintText));
  EXPECT_EQ(BottomRow().substr(0, go_on.size()), go_on);
  // Columns count from 1, so 34 is the N itself, not the blank after it.
  EXPECT_EQ(backend->LastFrame().cursor_col, 34);
  EXPECT_FALSE(printer.in_job);  // ended on the way out
}

// Esc while the finished page went out stops the job: there is nothing to ask.
TEST_F(PrintTextTest, AJobStoppedAsAPageGoesOutAsksNothingMore) {
  book.Margin(0).NumberedLines(3);
  OpenBook();
  printer.stop_at_flush = true;
  backend->Keys("E").Keys("W").Keys("13\r").Keys("y").Keys("\r");
  // No key is left for the question about the next page. Had it been asked, Run would have
  // returned false.
  ASSERT_TRUE(Run(PrintText));
  EXPECT_EQ(printer.abandoned, 1);
  EXPECT_FALSE(printer.in_job);
  ExpectLegend();
}

TEST_F(PrintTextTest, PlainLineDrawingIsOfferedAsLastAnswered) {
  book.NumberedLines(2);
  OpenBook();
  backend->Keys("E").Keys("W").Keys("\r").Keys("\r").Keys("y");
  ASSERT_TRUE(Run(PrintText));
  // The same context is used again without OpenBook, so that the y of the first job can show up as
  // the offered answer.
  backend->Keys("E").Keys("W").Keys("\r").Keys("\r");
  EXPECT_FALSE(Run(PrintText));
  const std::string question = " Use alternative line drawing characters ? (Y/N) Y ";
  EXPECT_EQ(BottomRow().substr(0, question.size()), question);
}

TEST_F(PrintTextTest, EscBetweenLinesEndsTheJobAtOnce) {
  book.Margin(0).NumberedLines(5);
  for (bool extended : {false, true}) {
    SCOPED_TRACE(extended);
    printer.bytes.clear();
    OpenBook();
    // The Esc waits behind the last answer and is taken before the first text line. The header is
    // already out by then, and the page is not filled up with line ends. Both forms of the key,
    // plain and extended, must work.
    backend->Keys("E").Keys("W").Keys("\r\r\r").Key(0x1b, extended);
    ASSERT_TRUE(Run(PrintText));
    EXPECT_EQ(printer.bytes, kEpson66 + Header(1));
    EXPECT_FALSE(printer.in_job);
    ExpectLegend();
  }
}

TEST_F(PrintTextTest, EscAtAQuestionSendsNothing) {
  book.NumberedLines(5);
  for (const char* keys : {"\x1b", "E\x1b", "EW\x1b", "H\rW\x1b"}) {
    SCOPED_TRACE(keys);
    OpenBook();
    backend->Keys(keys);
    ASSERT_TRUE(Run(PrintText));
    // The job begins only after the last question, so Esc at an earlier one leaves the count at
    // zero.
    EXPECT_EQ(printer.jobs, 0);
    ExpectLegend();
  }
}

TEST_F(PrintTextTest, ThePrinterQuestionAndTheBanner) {
  book.NumberedLines(5);
  OpenBook();
  EXPECT_FALSE(Run(PrintText));
  const std::string question =
      " <H>ewlett Packard laser compatible or <E>pson dot matrix compatible ? E ";
  // The question covers only its own width, and the legend stays visible to its right. The cursor
  // stands on the offered E, column 72 counted from 1.
  EXPECT_EQ(BottomRow(), question + legend_.substr(question.size()));
  EXPECT_EQ(backend->LastFrame().cursor_col, 72);

  std::string banner_row;
  std::uint8_t banner_attr = 0;
  printer.on_write = [&] {
    // The hook runs on every write, but only the first is wanted, while the job is surely still
    // going.
    if (!banner_row.empty()) return;
    banner_row = BottomRow();
    banner_attr = AttrAt(34, 25);
  };
  OpenBook();
  backend->Keys("E").Keys("W").Keys("\r\r\r");
  ASSERT_TRUE(Run(PrintText));
  EXPECT_EQ(banner_row.substr(0, 34), "  PRINTING (press Esc to cancel)  ");
  EXPECT_EQ(banner_attr, 0x1E);
}

TEST_F(PrintTextTest, APrinterThatIsNotReadyBeepsAndSendsNothing) {
  book.NumberedLines(5);
  const std::string message = "  Printer not ready.  Press Esc.  ";
  struct Case {
    const char* name;
    bool ready, can_begin, attached;
    // Only the last case needs answers: that printer is ready when asked at the start, and refuses
    // when the job is to begin after the questions. The other two fail before any question.
    std::string keys;
  } cases[] = {
      {"NotReady", false, true, true, ""},
      {"NoPrinter", false, true, false, ""},
      {"GoneBeforeTheJob", true, false, true, "EW\r\r\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& ctx = OpenBook();
    printer.ready = c.ready;
    printer.can_begin = c.can_begin;
    if (!c.attached) ctx.printer = nullptr;
    // The backend lives through all cases, so the beep is counted against the number before the
    // run.
    const int bells = backend->Bells();
    backend->Keys(c.keys);
    EXPECT_FALSE(Run(PrintText));
    EXPECT_EQ(BottomRow(), message + legend_.substr(message.size()));
    EXPECT_EQ(AttrAt(1, 25), ctx.scheme.status);
    EXPECT_EQ(backend->Bells(), bells + 1);

    // The first run left the message standing with no key to end it. This second one types Esc,
    // which brings the legend back.
    OpenBook();
    printer.ready = c.ready;
    printer.can_begin = c.can_begin;
    if (!c.attached) Ctx().printer = nullptr;
    backend->Keys(c.keys).Keys("x").Key(0x1b);
    ASSERT_TRUE(Run(PrintText));
    EXPECT_TRUE(printer.bytes.empty());
    ExpectLegend();
  }
}

// The answer goes in as the one offered and comes out as the one given. In the last case x, Esc
// and the blank are passed over and N decides, so capitals count too.
TEST(AskYesNoTest, EnterKeepsTheAnswerAndEscIsNotAnAnswer) {
  struct Case {
    bool before;
    std::string keys;
    bool after;
  } cases[] = {{true, "\r", true},
               {false, "\r", false},
               {true, "n", false},
               {false, "\x1by", true},
               {true, "x\x1b N", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    bv::testing::TestBook book;
    book.NumberedLines(3);
    console::HeadlessBackend backend(25);
    console::Console con(backend);
    viewer::Context ctx(book.Image(), con);
    viewer::SetupScreen(ctx);
    ctx.view.line_count = 3;
    backend.Keys(c.keys);
    bool answer = c.before;
    AskYesNo(ctx, "Question", answer);
    EXPECT_EQ(answer, c.after);
    // An empty script proves that the passed-over keys were read, and that Esc did not end the
    // question early.
    EXPECT_TRUE(backend.ScriptDone());
  }
}

// One sign may lead, and a leading zero does not mean octal: "013" is 13. The largest value is
// 32767, and one more gives no number. The printable range is not checked here, as -5 passes;
// PrintText refuses such lengths itself.
TEST(ReadPageLengthTest, WholeDecimalNumbersOnly) {
  struct Case {
    std::string text;
    std::optional<int> value;
  } cases[] = {{"66", 66},
               {"013", 13},
               {"-5", -5},
               {"+20", 20},
               {"32767", 32767},
               {"32768", std::nullopt},
               {"", std::nullopt},
               {"6 6", std::nullopt},
               {"abc", std::nullopt},
               {"12a", std::nullopt},
               {"-", std::nullopt},
               {"--5", std::nullopt},
               {"+-5", std::nullopt},
               {" 66", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(ReadPageLength(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace bv::output
