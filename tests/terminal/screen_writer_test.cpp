// SPDX-License-Identifier: MIT
// The screen writer: its pure parts (parameterised strings, attribute merging, changed runs, the
// pens of the attribute bytes), and frames drawn through it into a terminal emulator, which must
// then show exactly the frames, whatever changed between them.
#include "terminal/screen_writer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/cp437.h"
#include "terminal/pen_colours.h"
#include "terminal/terminal_caps.h"

namespace bv::terminal {
namespace {

TEST(ParamString, FillsTheUsualFormsAndTakesOutPadding) {
  struct Case {
    const char* terminfo;
    int arity, p1, p2;
    const char* want;
  };
  const Case cases[] = {
      {"\x1b[%i%p1%d;%p2%dH", 2, 0, 0, "\x1b[1;1H"},
      {"\x1b[%i%p1%d;%p2%dH$<5>", 2, 23, 79, "\x1b[24;80H"},
      {"\x1b[%p1%dC", 1, 12, 0, "\x1b[12C"},
      {"\x1b[%i%p1%dG", 1, 5, 0, "\x1b[6G"},
      {"\x1b[%p1%d q", 1, 3, 0, "\x1b[3 q"},
      // Not of the usual form: terminfo's interpreter fills it in.
      {"\x1b[%p1%{8}%+%dm", 1, 1, 0, "\x1b[9m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.terminfo);
    const ParamString s(c.terminfo, c.arity);
    std::string out;
    s.Append(out, c.p1, c.p2);
    EXPECT_EQ(out, c.want);
    EXPECT_EQ(s.Length(c.p1, c.p2), static_cast<int>(out.size()));
  }
  EXPECT_EQ(StripPadding("\x1b[K$<3>x$<100/>"), "\x1b[Kx");
}

TEST(AppendSgr, MergesAttributeStringsThatFollowEachOther) {
  std::string out = "text";
  std::size_t end = std::string::npos;
  AppendSgr(out, "\x1b(B\x1b[m", end);
  AppendSgr(out, "\x1b[37m", end);
  AppendSgr(out, "\x1b[40m", end);
  EXPECT_EQ(out, "text\x1b(B\x1b[0;37;40m");
  out += 'x';  // anything between ends the merging
  AppendSgr(out, "\x1b[1m", end);
  EXPECT_EQ(out, "text\x1b(B\x1b[0;37;40mx\x1b[1m");
  AppendSgr(out, "\x0e", end);  // not an attribute string
  AppendSgr(out, "\x1b[4m", end);
  EXPECT_EQ(out, "text\x1b(B\x1b[0;37;40mx\x1b[1m\x0e\x1b[4m");
}

std::vector<console::Cell> RowOf(const std::string& text, std::uint8_t attr = 0x07) {
  std::vector<console::Cell> row(8, console::Cell{' ', attr});
  for (std::size_t i = 0; i < text.size() && i < row.size(); ++i) {
    row[i].ch = static_cast<std::uint8_t>(text[i]);
  }
  return row;
}

TEST(ChangedRuns, FindsTheRunsThatLookDifferent) {
  const PenTable pens(Palette::kSixteen, false, false);
  CellRun runs[8];
  const auto shown = RowOf("abcdefgh");
  auto wanted = RowOf("aXcdYZgh");
  int n = ChangedRuns(shown.data(), wanted.data(), 8, true, pens, runs);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(runs[0], (CellRun{1, 2}));
  EXPECT_EQ(runs[1], (CellRun{4, 6}));
  // Not known: all of it.
  n = ChangedRuns(shown.data(), wanted.data(), 8, false, pens, runs);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(runs[0], (CellRun{0, 8}));
  // Blanks on the same background look alike whatever their foreground or character 0.
  auto blanks = RowOf("", 0x07);
  auto other = RowOf("", 0x0e);
  other[3].ch = 0;
  other[6].attr = 0x17;  // another background
  n = ChangedRuns(blanks.data(), other.data(), 8, true, pens, runs);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(runs[0], (CellRun{6, 7}));
}

TEST(PenTable, AttributeBytesBecomeTerminalPens) {
  struct Case {
    Palette palette;
    bool bright, grey_default;
    std::uint8_t attr;
    Pen want;
  };
  const Case cases[] = {
      {Palette::kSixteen, true, false, 0x1f, {0, 15, 4}},  // white on blue (PC blue is 4 here)
      {Palette::kSixteen, true, false, 0x4e, {0, 11, 1}},  // yellow on red
      {Palette::kSixteen, true, false, 0xcf, {0, 15, 9}},  // a bright background
      {Palette::kSixteen, false, false, 0xcf, {Pen::kBlink, 15, 1}},
      {Palette::kSixteen, true, false, 0x36, {0, 3, 6}},  // brown on cyan
      {Palette::kEight, true, false, 0x1f, {Pen::kBold, 7, 4}},
      {Palette::kEight, true, true, 0x07, {0, -1, -1}},  // the default colours
      {Palette::kEight, true, true, 0x0f, {Pen::kBold, -1, -1}},
      {Palette::kMonochrome, true, false, 0x70, {Pen::kReverse, -1, -1}},
      {Palette::kMonochrome, true, false, 0x0f, {Pen::kBold, -1, -1}},
      {Palette::kMonochrome, true, false, 0x09, {Pen::kBold | Pen::kUnderline, -1, -1}},
      {Palette::kMonochrome, false, false, 0x87, {Pen::kBlink, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.attr));
    const PenTable pens(c.palette, c.bright, c.grey_default);
    EXPECT_EQ(pens[c.attr], c.want);
  }
}

// Another program may leave a device control string open (which would swallow the screen on a
// strict terminal), and the keypad's or the mouse's modes on: taking the screen over ends them
// first, and asks for the mouse only when the viewer wants it; giving it back stops the reports.
TEST(ScreenWriter, TakingTheScreenEndsWhatAnotherProgramLeftOn) {
  struct Case {
    const char* term;
    bool mouse;
    std::vector<std::string> in_enter, not_in_enter;
  };
  const Case cases[] = {
      {"xterm-256color", true, {"\x1b[?1l\x1b>", "\x1b[?1003l", "\x1b[?2004l", "\x1b[?1000h"}, {}},
      {"xterm-256color", false, {"\x1b[?1003l"}, {"\x1b[?1000h"}},
      {"vt100", false, {"\x1b[?1l\x1b>"}, {"\x1b[?1003l", "\x1b[?1000h"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.term << (c.mouse ? " mouse" : ""));
    const TerminfoEntry entry(c.term);
    ASSERT_TRUE(entry.Found());
    TerminalCaps caps = entry.Caps();
    ScreenWriter writer(std::move(caps), Palette::kSixteen, true, false);
    writer.ReportMouse(c.mouse);
    const std::string enter = writer.Enter();
    EXPECT_TRUE(enter.starts_with("\x1b\\"));  // the string terminator before anything else
    for (const std::string& s : c.in_enter) EXPECT_NE(enter.find(s), std::string::npos) << s;
    for (const std::string& s : c.not_in_enter) EXPECT_EQ(enter.find(s), std::string::npos) << s;
    const bool stops = writer.Leave().find("\x1b[?1000l") != std::string::npos;
    EXPECT_EQ(stops, c.mouse);
    EXPECT_EQ(writer.Reset(false).find("\x1b[?1000l") != std::string::npos, c.mouse);
  }
}

// Giving the terminal back: where it has a screen of its own the shell's comes back as it was;
// where it has none the viewer's page does not stay behind, the screen is cleared.
TEST(ScreenWriter, GivingBackATerminalWithoutAScreenOfItsOwnClearsIt) {
  for (const char* term : {"xterm-256color", "linux", "vt100"}) {
    SCOPED_TRACE(term);
    const TerminfoEntry entry(term);
    ASSERT_TRUE(entry.Found());
    TerminalCaps caps = entry.Caps();
    const bool own_screen = !caps.rmcup.empty();
    const std::string clear = caps.clear;
    ASSERT_FALSE(clear.empty());
    ScreenWriter writer(std::move(caps), Palette::kSixteen, true, false);
    writer.Enter();
    EXPECT_EQ(writer.Leave().find(clear) != std::string::npos, !own_screen);
  }
}

// Lines deleted and inserted do not care for the cursor's column: a scroll addresses the rows
// only, where the terminal can ("\e[2d" rather than "\e[2;1H").
TEST(ScreenWriter, ScrollsByRowAddressesWhereTheTerminalHasThem) {
  struct Case {
    const char* term;
    const char* scroll;
  } cases[] = {
      {"xterm-256color", "\x1b[2d\x1b[M\x1b[24d\x1b[L"},
      {"linux", "\x1b[2d\x1b[M\x1b[24d\x1b[L"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    const TerminfoEntry entry(c.term);
    ASSERT_TRUE(entry.Found());
    TerminalCaps caps = entry.Caps();
    ScreenWriter writer(std::move(caps), Palette::kSixteen, true, false);
    writer.Resize(25, console::kColumns);
    std::vector<console::Cell> cells(std::size_t{25} * console::kColumns);
    for (int r = 1; r < 24; ++r)
      cells[static_cast<std::size_t>(r * console::kColumns + 5)] = console::Cell{'a', 7};
    console::Frame frame;
    frame.cells = cells;
    frame.rows = 25;
    std::string out;
    writer.Draw(frame, out);
    writer.Scrolled(2, 24, -1);
    out.clear();
    writer.Draw(frame, out);
    EXPECT_TRUE(out.starts_with(c.scroll)) << testing::PrintToString(out);
  }
}

// Rows the frame says it left alone are not looked at, unless the writer cannot be sure that
// what it keeps of them is what the frame before showed.
TEST(ScreenWriter, TrustsTheRowsAFrameSaysItLeftAlone) {
  const TerminfoEntry entry("xterm-256color");
  ASSERT_TRUE(entry.Found());
  ScreenWriter writer(entry.Caps(), Palette::kSixteen, true, false);
  writer.Resize(25, console::kColumns);
  std::vector<console::Cell> cells(std::size_t{25} * console::kColumns, console::Cell{' ', 7});
  const std::vector<std::uint8_t> none(25, 0);
  console::Frame frame;
  frame.cells = cells;
  frame.rows = 25;
  std::string out;
  writer.Draw(frame, out);
  cells[std::size_t{5} * console::kColumns] = console::Cell{'x', 7};  // row 6, not told
  frame.changed_rows = none;
  out.clear();
  writer.Draw(frame, out);
  EXPECT_EQ(out, "");
  // Told more scrolls than it keeps, it looks at every row again.
  for (int i = 0; i < 20; ++i) writer.Scrolled(1 + i % 2, 25, -1);
  out.clear();
  writer.Draw(frame, out);
  EXPECT_NE(out.find('x'), std::string::npos) << testing::PrintToString(out);
}

// A terminal emulator fed with what the writer sends.
class Emulator {
 public:
  Emulator(int rows, int columns) : vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void Feed(const std::string& bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
  }
  VTermScreenCell At(int row, int col) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
    return cell;
  }
  VTermPos Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

// A terminal colour (0-15) as the emulator shows it: itself, or on a terminal of 256 colours the
// entry that stands for it.
// Reverse video over two colours that are set shows them exchanged: the writer may send a pen so.
VTermScreenCell AsShown(VTermScreenCell cell) {
  if (cell.attrs.reverse != 0 && !VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) &&
      !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) {
    std::swap(cell.fg, cell.bg);
    cell.attrs.reverse = 0;
  }
  return cell;
}

int Colour(const VTermColor& c, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (!VTERM_COLOR_IS_INDEXED(&c)) return -2;
  const int index = c.indexed.idx;
  if (index < 16) return index;
  for (int pc = 0; pc < 16; ++pc) {
    if (Nearest256(pc) == index) return TerminalColour(pc);
  }
  return -3;
}

// The characters the frames use without Unicode, and what the line-drawing set shows for them.
struct LineGlyph {
  std::uint8_t ch;
  char32_t shown;
};
constexpr LineGlyph kLineGlyphs[] = {{0xc4, U'─'}, {0xb3, U'│'}, {0xda, U'┌'}, {0xbf, U'┐'},
                                     {0xc0, U'└'}, {0xd9, U'┘'}, {0xc5, U'┼'}};

struct Setting {
  const char* term;
  bool utf8;
  int rows, columns;
};

class WriterInEmulator : public testing::TestWithParam<Setting> {
 protected:
  void SetUp() override {
    const Setting& s = GetParam();
    const TerminfoEntry entry(s.term);
    ASSERT_TRUE(entry.Found());
    TerminalCaps caps = entry.Caps();
    palette_ = !caps.has_colour    ? Palette::kMonochrome
               : caps.colors >= 16 ? Palette::kSixteen
                                   : Palette::kEight;
    // Blanks in the page's colours (grey on black) come from an erase when that is the
    // terminal's default look, or when it erases in the current colours.
    erases_page_blanks_ = palette_ == Palette::kMonochrome || caps.bce;
    writer_.emplace(std::move(caps), palette_, s.utf8, grey_default_);
    writer_->Resize(s.rows, s.columns);
    emulator_.emplace(s.rows, s.columns);
    rows_ = s.rows;
    cells_.assign(static_cast<std::size_t>(rows_) * console::kColumns, console::Cell{});
    emulator_->Feed(writer_->Enter());
  }

  std::uint8_t RandomChar() {
    if (!GetParam().utf8 && random_() % 4 == 0) {
      return kLineGlyphs[random_() % std::size(kLineGlyphs)].ch;
    }
    if (GetParam().utf8 && random_() % 8 == 0) return static_cast<std::uint8_t>(random_() % 256);
    return static_cast<std::uint8_t>(random_() % 3 == 0 ? ' ' : 'a' + random_() % 26);
  }
  std::uint8_t RandomAttr() {
    static constexpr std::uint8_t kCommon[] = {0x07, 0x70, 0x1f, 0x0f, 0x4e, 0x09, 0x01, 0xcf};
    if (random_() % 4 == 0) return static_cast<std::uint8_t>(random_() % 256);
    return kCommon[random_() % std::size(kCommon)];
  }
  console::Cell& At(int row, int col) {
    return cells_[static_cast<std::size_t>(row) * console::kColumns +
                  static_cast<std::size_t>(col)];
  }

  // A page as a viewer shows it: a title row, text lines after a margin, a status row.
  void Page() {
    for (int r = 0; r < rows_; ++r) {
      const bool bar = r == 0 || r == rows_ - 1;
      const int length = bar ? console::kColumns : static_cast<int>(random_() % 70);
      for (int c = 0; c < console::kColumns; ++c) {
        const bool text = c >= (bar ? 0 : 5) && c < length;
        At(r, c) = console::Cell{text ? RandomChar() : std::uint8_t{' '},
                                 bar ? std::uint8_t{0x70} : std::uint8_t{0x07}};
      }
    }
  }
  void Scatter() {
    for (int i = static_cast<int>(random_() % 20); i >= 0; --i) {
      At(static_cast<int>(random_() % rows_), static_cast<int>(random_() % console::kColumns)) =
          console::Cell{RandomChar(), RandomAttr()};
    }
  }
  void Window() {
    const int top = static_cast<int>(random_() % rows_), left = static_cast<int>(random_() % 60);
    const int height = 1 + static_cast<int>(random_() % 6),
              width = 1 + static_cast<int>(random_() % 30);
    const std::uint8_t attr = RandomAttr();
    for (int r = top; r < std::min(rows_, top + height); ++r) {
      for (int c = left; c < std::min(console::kColumns, left + width); ++c)
        At(r, c) = console::Cell{RandomChar(), attr};
    }
  }
  // Rows top..bottom (0-based) of `cells` moved by `lines`, the rows that come free blank.
  static void Move(std::vector<console::Cell>& cells, int top, int bottom, int lines) {
    auto row = [&](int r) {
      return cells.begin() + static_cast<std::ptrdiff_t>(r) * console::kColumns;
    };
    if (lines < 0) {
      std::copy(row(top - lines), row(bottom + 1), row(top));
      for (int r = bottom + lines + 1; r <= bottom; ++r)
        std::fill(row(r), row(r + 1), console::Cell{});
    } else {
      std::copy_backward(row(top), row(bottom + 1 - lines), row(bottom + 1));
      for (int r = top; r < top + lines; ++r) std::fill(row(r), row(r + 1), console::Cell{});
    }
  }
  // Rows 2..rows-1 (1-based) move up or down by one or two, as a viewer's text does.
  void Scroll(int lines, bool hint = true) {
    const int top = 1, bottom = rows_ - 2;
    if (bottom - top + 1 <= std::abs(lines)) return;
    Move(cells_, top, bottom, lines);
    if (hint) {
      writer_->Scrolled(top + 1, bottom + 1, lines);
      Move(previous_, top, bottom, lines);
    }
    const int first = lines < 0 ? bottom + lines + 1 : top;
    for (int r = first; r < first + std::abs(lines); ++r) {
      const int length = static_cast<int>(random_() % 75);
      for (int c = 5; c < length; ++c) At(r, c) = console::Cell{RandomChar(), 0x07};
    }
  }

  // Draws the frame, checks what the terminal shows, and returns the bytes it took. Every other
  // frame tells the rows it changed, as the console does.
  std::size_t Draw() {
    console::Frame frame;
    frame.cells = cells_;
    std::vector<std::uint8_t> changed;
    if (previous_.size() == cells_.size() && ++draws_ % 2 == 0) {
      for (int r = 0; r < rows_; ++r) {
        const auto at = static_cast<std::ptrdiff_t>(r) * console::kColumns;
        changed.push_back(!std::equal(cells_.begin() + at, cells_.begin() + at + console::kColumns,
                                      previous_.begin() + at));
      }
      frame.changed_rows = changed;
    }
    previous_ = cells_;
    frame.rows = rows_;
    frame.bright_backgrounds = bright_;
    frame.cursor = cursor_;
    frame.cursor_col = 1 + static_cast<int>(random_() % console::kColumns);
    frame.cursor_row = 1 + static_cast<int>(random_() % rows_);
    std::string out;
    writer_->Draw(frame, out);
    emulator_->Feed(out);
    ExpectShown(frame);
    sent_ = out;
    return out.size();
  }

  void ExpectShown(const console::Frame& frame) {
    const PenTable pens(palette_, bright_, grey_default_);
    const int columns = GetParam().columns;
    const int left = std::max(0, (columns - console::kColumns) / 2);
    for (int r = 0; r < rows_; ++r) {
      for (int terminal_col = 0; terminal_col < columns; ++terminal_col) {
        const VTermScreenCell got = AsShown(emulator_->At(r, terminal_col));
        const char32_t got_char = got.chars[0] == 0 ? U' ' : got.chars[0];
        const int c = terminal_col - left;
        if (c < 0 || c >= console::kColumns) {  // beside the grid: blanks as the row's edge cell
          const Pen& edge = pens[At(r, c < 0 ? 0 : console::kColumns - 1).attr];
          ASSERT_EQ(got_char, U' ') << "row " << r << " column " << terminal_col;
          ASSERT_EQ(Colour(got.bg, false), edge.bg) << "row " << r << " column " << terminal_col;
          ASSERT_EQ(got.attrs.reverse != 0, (edge.video & Pen::kReverse) != 0);
          continue;
        }
        const console::Cell cell = At(r, c);
        const Pen& pen = pens[cell.attr];
        const bool blank = cell.ch == ' ' || cell.ch == 0;
        SCOPED_TRACE(testing::Message() << "row " << r << " column " << c << " char "
                                        << int{cell.ch} << " attr " << int{cell.attr});
        ASSERT_EQ(got_char, Expected(cell.ch));
        ASSERT_EQ(Colour(got.bg, false), pen.bg);
        ASSERT_EQ(got.attrs.reverse != 0, (pen.video & Pen::kReverse) != 0);
        ASSERT_EQ(got.attrs.underline != 0, (pen.video & Pen::kUnderline) != 0);
        if (blank && (pen.video & Pen::kReverse) == 0) continue;  // nothing else shows
        ASSERT_EQ(Colour(got.fg, true), pen.fg);
        ASSERT_EQ(got.attrs.bold != 0, (pen.video & Pen::kBold) != 0);
        ASSERT_EQ(got.attrs.blink != 0, (pen.video & Pen::kBlink) != 0);
      }
    }
    if (!frame.cursor.Hidden()) {
      const VTermPos pos = emulator_->Cursor();
      EXPECT_EQ(pos.row, frame.cursor_row - 1);
      EXPECT_EQ(pos.col, left + std::min(frame.cursor_col, GetParam().columns) - 1);
    }
  }

  char32_t Expected(std::uint8_t ch) const {
    if (GetParam().utf8) return ch == 0 ? U' ' : base::Cp437ToUnicode(ch);
    for (const LineGlyph& g : kLineGlyphs) {
      if (g.ch == ch) return g.shown;
    }
    return ch == 0 ? U' ' : static_cast<char32_t>(ch);
  }

  std::mt19937 random_{12345};
  Palette palette_ = Palette::kSixteen;
  bool grey_default_ = false;
  bool erases_page_blanks_ = false;
  std::optional<ScreenWriter> writer_;
  std::string sent_;  // the bytes of the last frame
  std::optional<Emulator> emulator_;
  int rows_ = 0;
  std::vector<console::Cell> cells_;
  std::vector<console::Cell> previous_;  // the frame drawn last, with the scrolls told since
  int draws_ = 0;
  bool bright_ = true;
  console::CursorShape cursor_{};
};

TEST_P(WriterInEmulator, ShowsEveryFrameWhateverChanged) {
  Page();
  Draw();
  for (int step = 0; step < 150 && !HasFatalFailure(); ++step) {
    SCOPED_TRACE(step);
    switch (random_() % 8) {
      case 0:
        Page();
        break;
      case 1:
      case 2:
        Scatter();
        break;
      case 3:
        Window();
        break;
      case 4:
      case 5:
        // Told, or to be found out.
        // A line or two, or a page turned with one line kept.
        Scroll((random_() % 2 == 0 ? -1 : 1) *
                   (random_() % 4 == 0 ? rows_ - 3 : 1 + static_cast<int>(random_() % 2)),
               random_() % 2 == 0);
        break;
      case 6:
        if (random_() % 4 == 0) bright_ = !bright_;
        cursor_ = random_() % 2 == 0 ? console::CursorShape{} : console::CursorShape{6, 7};
        break;
      default:
        if (random_() % 10 == 0) {  // the screen lost, as after a program run
          emulator_->Feed(writer_->Leave());
          emulator_->Feed(writer_->Enter());
        }
        break;
    }
    Draw();
  }
}

TEST_P(WriterInEmulator, SendsNothingForNoChangeAndLittleForAScrollToldOrFound) {
  Page();
  const std::size_t page = Draw();
  EXPECT_EQ(Draw(), 0u);
  for (const bool hint : {true, false}) {
    for (const int lines : {-1, 1}) {
      SCOPED_TRACE(testing::Message() << lines << (hint ? " told" : " found"));
      Scroll(lines, hint);
      EXPECT_LT(Draw() * 5, page);  // the scroll and one new line at most
    }
  }
}

// A line moved and the status row's digit changed, as a line move does: on a terminal of 256
// colours the status row's pen (the page's colours exchanged) is reverse video away, both ways.
TEST_P(WriterInEmulator, ReachesThePageColoursExchangedByReverseVideo) {
  Page();
  Draw();
  std::string later;  // the frames after the first, which begin in the status row's pen
  for (int step = 0; step < 4 && !HasFatalFailure(); ++step) {
    SCOPED_TRACE(step);
    Scroll(-1);
    At(rows_ - 1, 7) = console::Cell{static_cast<std::uint8_t>('1' + step), 0x70};
    Draw();
    if (step > 0) later += sent_;
  }
  if (std::string_view(GetParam().term).ends_with("-256color") &&
      GetParam().columns == console::kColumns) {
    EXPECT_NE(later.find("\x1b[7m"), std::string::npos);
    EXPECT_NE(later.find("\x1b[27m"), std::string::npos);
    EXPECT_EQ(later.find("\x1b[38;5;"), std::string::npos);  // no colour spelled out
  }
}

// Prose as a page shows it (words apart by single spaces, now and then two, a NUL or a line in
// another attribute, now and then up to the last column) drawn over rows that a clear or a
// scroll has just erased.
TEST_P(WriterInEmulator, ShowsProseDrawnOverErasedRows) {
  const auto prose = [&](int row) {
    const std::uint8_t attr = random_() % 5 == 0 ? std::uint8_t{0x0e} : std::uint8_t{0x07};
    int c = 5;
    const int length = random_() % 6 == 0 ? console::kColumns : static_cast<int>(random_() % 75);
    for (int k = 0; k < console::kColumns; ++k) At(row, k) = console::Cell{' ', 0x07};
    while (c < length) {
      for (int n = 1 + static_cast<int>(random_() % 8); n > 0 && c < length; --n, ++c) {
        At(row, c) = console::Cell{static_cast<std::uint8_t>('a' + random_() % 26), attr};
      }
      const int gap = random_() % 10 == 0 ? 2 : 1;
      for (int n = 0; n < gap && c < length; ++n, ++c) {
        At(row, c) = console::Cell{static_cast<std::uint8_t>(random_() % 20 == 0 ? 0 : ' '), attr};
      }
    }
  };
  Page();
  for (int r = 1; r < rows_ - 1; ++r) prose(r);
  Draw();
  for (int step = 0; step < 40 && !HasFatalFailure(); ++step) {
    SCOPED_TRACE(step);
    const int lines = (random_() % 2 == 0 ? -1 : 1) *
                      (random_() % 2 == 0 ? rows_ - 3 : 1 + static_cast<int>(random_() % 2));
    Scroll(lines, true);
    const int first = lines < 0 ? rows_ - 2 + lines + 1 : 1;
    for (int r = first; r < first + std::abs(lines) && r < rows_ - 1; ++r) prose(r);
    Draw();
  }
}

// A bar drawn on a cleared screen, its words far apart: where the terminal erases in the bar's
// colours the row is erased first and its long blanks passed, so it costs less than its cells.
TEST_P(WriterInEmulator, DrawsABarOfFewWordsOnAClearedScreen) {
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < console::kColumns; ++c) At(r, c) = console::Cell{' ', 0x07};
  }
  const auto put = [&](int row, int col, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      At(row, col + static_cast<int>(i)) = console::Cell{static_cast<std::uint8_t>(text[i]), 0x70};
    }
  };
  for (int c = 0; c < console::kColumns; ++c) At(0, c) = console::Cell{' ', 0x70};
  put(0, 0, "Title");
  put(0, 40, "Middle");
  put(0, 70, "Right");
  for (int c = 0; c < console::kColumns; ++c) At(rows_ - 1, c) = console::Cell{' ', 0x70};
  put(rows_ - 1, 1, "Keys");
  const std::size_t bytes = Draw();
  // The clear, the pens, the words and a few motions; the first bar cell by cell would be 80
  // bytes alone. Past 80 columns each bar's side columns take its pen once more, which a
  // 256-colour entry spells out at length.
  if (erases_page_blanks_ && palette_ != Palette::kMonochrome) {
    EXPECT_LT(bytes, GetParam().columns > console::kColumns ? 140u : 125u);
  }
}

// The first text row of the new page is the last of the old: scrolled there, it is not sent,
// and the shorter lines that follow need no erases; so keeping it costs less than not. A
// terminal that cannot erase the freed rows in the page's colours gets the rows sent instead.
TEST_P(WriterInEmulator, TurnsAPageThatKeepsOneLineByAScroll) {
  const int last = rows_ - 2;
  const auto text_row = [&](int row, int pattern, char first, int length) {
    for (int c = 0; c < console::kColumns; ++c) {
      const bool text = c >= 5 && c < length;
      At(row, c) = console::Cell{
          text ? static_cast<std::uint8_t>(first + (c + pattern) % 20) : std::uint8_t{' '}, 0x07};
    }
  };
  const auto old_page = [&] {
    for (int r = 1; r <= last; ++r) text_row(r, r, 'a', 65);
  };
  const auto new_page = [&](bool keep) {
    for (int r = 1; r <= last; ++r) text_row(r, r, 'A', 35);
    if (keep) text_row(1, last, 'a', 65);
  };
  Page();
  old_page();
  Draw();
  new_page(true);
  const std::size_t kept = Draw();
  old_page();
  Draw();
  new_page(false);
  const std::size_t not_kept = Draw();
  if (erases_page_blanks_) {
    EXPECT_LT(kept, not_kept);
  } else {
    EXPECT_LE(kept, not_kept + 2 * static_cast<std::size_t>(console::kColumns));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, WriterInEmulator,
    testing::Values(Setting{"xterm-256color", true, 25, 80},
                    Setting{"xterm-256color", false, 25, 80},
                    Setting{"xterm-256color", true, 30, 100},
                    Setting{"xterm-256color", true, 25, 161}, Setting{"xterm", true, 25, 120},
                    Setting{"vt100", false, 24, 121}, Setting{"xterm-256color", true, 20, 60},
                    Setting{"tmux-256color", true, 25, 80}, Setting{"linux", true, 25, 80},
                    Setting{"xterm", false, 25, 80}, Setting{"vt100", false, 24, 80}));

}  // namespace
}  // namespace bv::terminal
