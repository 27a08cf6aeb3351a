// SPDX-License-Identifier: MIT
// The bytes that bring a terminal from the frame it shows to the next one: a pure step, frames
// in, bytes out, nothing written anywhere.
//
//   bv::terminal::ScreenWriter writer(caps, palette, utf8, grey_on_black_is_default);
//   writer.Resize(25, 80);
//   std::string out = writer.Enter();
//   writer.Draw(frame, out);         // the whole screen the first time, then what changed
//   writer.Scrolled(2, 24, -1);      // the grid moved; the next Draw scrolls the terminal too
//   writer.Draw(frame, out);
//   out += writer.Leave();
//
// The writer keeps what the terminal shows. A row that did not change costs a comparison of two
// rows; a changed row costs its changed runs of cells, the cheapest cursor motion to each (or
// the unchanged cells between them, when that is shorter), the attribute switches, and an erase
// to the end of the line for trailing blanks where the terminal can erase in their colours.
//
// The frame diff is screen_writer.cpp; the scrolls screen_scroll.cpp, the cursor motions
// cursor_motion.cpp, the pens pen_switches.cpp, taking over and giving back screen_modes.cpp.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"
#include "console/cell.h"
#include "terminal/changed_runs.h"
#include "terminal/glyph_table.h"
#include "terminal/pen_table.h"
#include "terminal/terminal_caps.h"
#include "terminal/terminal_glyphs.h"

namespace bv::terminal {

class ScreenWriter {
 public:
  // The writer starts with a terminal of one row: Resize gives it its size.
  ScreenWriter(TerminalCaps&& caps, Palette palette, bool utf8, bool grey_on_black_is_default);

  // The terminal's size; what it shows is taken as lost.
  void Resize(int rows, int columns);
  // What the terminal shows is not known any more (it was given away, or may have been
  // changed): the next Draw clears it and draws everything.
  void Forget();
  // Rows top..bottom (1-based, inclusive) of the grid moved by `lines` (negative: up) since the
  // last Draw; the next Draw scrolls the terminal alike first.
  void Scrolled(int top, int bottom, int lines);
  // Appends the bytes that make the terminal show `frame`.
  void Draw(const console::Frame& frame, std::string& out);

  // Whether the terminal is asked for mouse reports while the screen is taken (from the next
  // Enter on); given back, it is told to stop.
  void ReportMouse(bool on) { report_mouse_ = on; }
  // Taking the screen over: whatever another program may have left open or on is ended (a
  // control string, the keypad's and the mouse's modes), then the alternate screen, the
  // line-drawing set where it is used, mouse reports where they are wanted.
  std::string Enter() const;
  // Giving it back: attributes off, the cursor as it was and at the bottom left (that row
  // cleared where the terminal has no alternate screen), the main screen. What the terminal
  // shows is forgotten.
  std::string Leave();
  // The same without the cursor motion, for a crash (it cannot ask what changed); `shape`:
  // whether the cursor's style was changed.
  std::string Reset(bool shape) const;
  bool ShapeChanged() const { return shape_changed_; }
  std::string Bell() const;
  // Code page 437 text as the terminal shows it, for lines written outside the grid.
  std::string Text(std::string_view text) const;
  // `text` at the cell (row, col), 0-based on the terminal, in the pen of `attr` or the
  // terminal's plain one; the pen is reset afterwards.
  std::string TextAt(int row, int col, std::string_view text, std::optional<std::uint8_t> attr);
  // `text` centred over the grid's columns on a line of its own below whatever a program left
  // on a terminal `columns` wide, as TextAt writes it.
  std::string CentredOnFreshLine(int columns, std::string_view text,
                                 std::optional<std::uint8_t> attr);
  std::string EraseLine() const { return caps_.cr + caps_.el; }
  // The terminal columns left of the grid: a wider terminal shows it in the middle.
  int Left() const { return left_; }
  // The cells of the frame the last Draw showed, row after row as many as the terminal has.
  void CopyShown(std::vector<console::Cell>& into) const;

 private:
  struct Scroll {
    int top, bottom, lines;
  };
  enum class Visibility : std::int8_t { kUnknown, kHidden, kNormal, kVery };

  void SetLooks(bool bright_backgrounds);
  bool ErasesTo(std::uint8_t attr) const;
  console::Cell* ShownRow(int row) { return shown_rows_[static_cast<std::size_t>(row)]; }
  const console::Cell* ShownRow(int row) const {
    return shown_rows_[static_cast<std::size_t>(row)];
  }
  // Row r (0-based) of the frame to show.
  static const console::Cell* FrameRow(const console::Frame& frame, int r) {
    return frame.cells.data() + static_cast<std::ptrdiff_t>(r) * console::kColumns;
  }

  void ClearScreen(const console::Frame& frame, int rows, std::string& out);
  void DrawAfterClear(const console::Frame& frame, int rows, std::string& out);
  int BlanksOfOneAttr(const console::Cell* row) const;
  void FillErased(int first, int last);
  // Whether the terminal was scrolled (and what it shows moved alike).
  bool ApplyScroll(const Scroll& scroll, const console::Frame& frame, int rows, std::string& out);
  // Rows top..bottom (1-based) of the grid may not be what the frame before left there.
  void LookAt(int top, int bottom);
  int ScrollBytes(const Scroll& scroll, std::string& into);
  int FarScrollSaving(const Scroll& scroll, const console::Frame& frame, int rows);
  void LineAddress(int row, std::string& into) const;
  void ShiftShown(int top, int bottom, int lines);
  void FindScroll(const console::Frame& frame, int rows, std::string& out);
  int FirstChange(int row, const console::Cell* wanted);
  void DrawRow(int row, const console::Cell* wanted, std::string& out);
  void DrawMargins(int row, const console::Cell* wanted, std::string& out);
  void DrawMargin(int row, int first, int count, std::uint8_t attr, int& shown, std::string& out);
  // The grid column a line feed leaves the cursor in, -1 when it is left of the grid or kept.
  int AfterLineFeed() const { return cud1_returns_ ? (left_ == 0 ? 0 : -1) : cursor_col_; }
  void PlaceCursor(const console::Frame& frame, int rows, std::string& out);

  const std::string& Colour(bool background, int colour);
  void SetPen(std::uint8_t attr, std::string& out);
  // The pen of text to be sent: the pen set, or the same look by another way where that is
  // shorter, which nothing but text may be written in (an erase fills with the background as
  // it is set, and terminals differ in whether reverse video applies to that).
  void SetTextPen(std::uint8_t attr, std::string& out);
  bool InPen(std::uint8_t attr) const {
    return pen_known_ && (attr == pen_attr_ || pens_[attr] == pen_);
  }
  void ResetPen(std::string& out);
  // Text written outside the grid, in `attr` when given and then back in the terminal's own pen;
  // the grid's cells are unknown afterwards.
  void PutOutsideText(std::string_view text, std::optional<std::uint8_t> attr, std::string& out);
  void PutRun(const console::Cell* cells, int count, std::string& out);
  void PutPlain(std::uint8_t attr, std::string_view text, std::string& out);
  const console::Cell* PutStretch(const console::Cell* cells, const console::Cell* stop,
                                  std::string& out) const;
  int JoinShortGaps(const console::Cell* wanted, CellRun* runs, int n) const;
  bool ErasingFirstPays(int row, const console::Cell* wanted, const CellRun* runs, int n) const;
  int ErasedRowRun(int row, const console::Cell* wanted, CellRun& run);
  bool DrawPlainRow(int row, const console::Cell* wanted, CellRun plain, std::string& out);
  void MoveTo(int row, int col, const console::Cell* wanted, std::string& out);
  // A way along a row, and its length in bytes.
  struct Step {
    enum class Way : std::uint8_t {
      kNone,         // there is none
      kStay,         // there already
      kReturn,       // to the first column
      kRight,        // relative
      kLeft,         // relative
      kColumn,       // to the column by number
      kReturnRight,  // to the first column, then relative
      kText,         // the cells on the way sent again
    };
    Way way = Way::kNone;
    int length = 0;
  };
  // A way to a cell, and its length in bytes.
  struct Motion {
    enum class Way : std::uint8_t { kAddress, kAlong, kDown, kRow, kHome };
    Way way;
    Step step;
    int length;
  };
  // The cheapest way, from a motion of the same kind weighed before where there is one.
  Motion Plan(int row, int col, const console::Cell* wanted);
  Motion Weigh(int row, int col, const console::Cell* wanted) const;
  // What the weighing of a motion to (row, col) depends on, as one number: the rows down, how
  // the column is reached and how long that is; 0 when the unchanged cells on the way may be
  // sent instead, which depends on the cells.
  std::uint64_t MotionKind(int row, int col) const;
  Step Horizontal(int from, int to, const console::Cell* wanted) const;
  void Append(Step step, int from, int to, const console::Cell* wanted, std::string& out) const;
  int GapLength(int from, int to, const console::Cell* wanted) const;
  int GapLength(int from, int to, const console::Cell* wanted, int attr, const Pen& pen,
                bool line_drawing) const;
  void ForgetCursor() { cursor_row_ = cursor_col_ = -1; }

  TerminalCaps caps_;
  Palette palette_;
  bool grey_on_black_is_default_;
  bool sgr0_ends_line_drawing_;
  bool cud1_returns_;  // a line feed also goes back to the first column
  // A terminal of 256 colours or more, whose colour switches are long, that takes reverse video
  // as the standard's SGR 7 and so its end as SGR 27: text whose pen is the one set with its
  // colours exchanged goes out in that pen under reverse video.
  bool flips_;
  GlyphTable glyphs_;
  PenTable pens_;
  bool bright_backgrounds_ = false;
  std::array<std::string, 32> colours_;  // foregrounds 0-15, backgrounds 0-15
  std::bitset<32> colour_made_;

  int rows_ = 0, columns_ = 0, width_ = 0, left_ = 0;
  std::vector<console::Cell> shown_;
  // Where in shown_ each row is: a scroll moves the rows' places, not their cells.
  std::vector<console::Cell*> shown_rows_;
  // By row: whether shown_ holds what the terminal shows; kErasedRow where that is one blank
  // cell all along (as a clear or a scroll leaves a row).
  std::vector<std::uint8_t> known_;
  static constexpr std::uint8_t kErasedRow = 2;
  // The blank keys the columns beside the grid show on each row, -1 when not known.
  struct Margins {
    int left = -1, right = -1;
  };
  std::vector<Margins> margins_;
  bool clear_ = true;
  // The bottom right cell the frame wants where the terminal would scroll once it is written,
  // when the terminal shows another there: shown_ is not the frame there.
  std::optional<console::Cell> corner_kept_;
  std::vector<Scroll> scrolls_;
  bool scrolls_dropped_ = false;  // more were told than scrolls_ keeps
  // By row, for the frame being drawn: whether the row may differ from what shown_ holds (the
  // frame's changed rows, or every row where the frame does not tell or shown_ moved otherwise).
  std::vector<std::uint8_t> look_;

  // The terminal's state as the bytes so far leave it.
  bool pen_known_ = false;
  int pen_attr_ = -1;  // the attribute byte the pen was set for, -1 none
  Pen pen_{};
  bool line_drawing_ = false;
  int cursor_row_ = -1, cursor_col_ = -1;  // -1 unknown
  Visibility visibility_ = Visibility::kUnknown;
  int style_ = 0;  // the Ss parameter sent last, 0 none
  bool shape_changed_ = false;
  bool report_mouse_ = false;
  std::size_t sgr_end_ = std::string::npos;
  std::string scratch_, best_, probe_;  // candidate scroll sequences
  // The scroll best_ holds the bytes of, and the row they leave the cursor on.
  std::optional<Scroll> last_scroll_;
  int last_scroll_row_ = -1;
  // Motions weighed, by kind (MotionKind), where every motion string has the usual form, whose
  // lengths the kind tells.
  struct WeighedMotion {
    std::uint64_t kind = 0;
    Motion motion{};
    std::array<char, 14> bytes{};  // the motion's own, when the kind fixes them
    std::uint8_t length = 0;       // 0: not kept
  };
  WeighedMotion* Known(int row, int col);
  std::array<WeighedMotion, 64> motions_{};
  bool motions_by_kind_ = false;
  std::vector<std::uint8_t> changed_;
  std::vector<std::uint64_t> hashes_;
  // The characters of the run ErasedRowRun found.
  std::array<char, console::kColumns> plain_text_{};
};

}  // namespace bv::terminal
