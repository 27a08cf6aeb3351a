// The bytes that bring a terminal from the frame it shows to the next one: a pure step, frames
// in, bytes out, nothing written anywhere.
//
//   bv::console::ScreenWriter writer(caps, palette, utf8, grey_on_black_is_default);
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
#include "terminal/terminal_caps.h"
#include "terminal/terminal_glyphs.h"

namespace bv::console {

// A run of changed cells in a row: columns [start, end), 0-based.
struct CellRun {
  int start = 0;
  int end = 0;
  friend bool operator==(const CellRun&, const CellRun&) = default;
};

// The video attributes and colours a cell is shown with (colours -1: the terminal's default).
struct Pen {
  enum : std::uint8_t { kBold = 1, kBlink = 2, kReverse = 4, kUnderline = 8 };
  std::uint8_t video = 0;
  std::int8_t fg = -1;
  std::int8_t bg = -1;
  friend bool operator==(const Pen&, const Pen&) = default;
};

// The pens of the 256 attribute bytes, and what a blank cell in each looks like.
class PenTable {
 public:
  // `grey_on_black_is_default`: the terminal's default colours stand for grey on black (a
  // terminal with too few colour pairs for every combination shows them so).
  // `make` false: an empty table, to be replaced before use.
  PenTable(Palette palette, bool bright_backgrounds, bool grey_on_black_is_default,
           bool make = true);
  bool Made() const { return made_; }
  const Pen& operator[](std::uint8_t attr) const { return pens_[attr]; }
  // Two blanks look the same when their keys are equal.
  std::uint16_t BlankKey(std::uint8_t attr) const { return blank_keys_[attr]; }

 private:
  bool made_;
  std::array<Pen, 256> pens_{};
  std::array<std::uint16_t, 256> blank_keys_{};
};

// The changed runs of a row. `shown_known` false: every cell counts as changed. Blanks whose
// looks are the same count as unchanged. Returns the number of runs written to `runs` (at most
// kColumns / 2 + 1).
int ChangedRuns(const Cell* shown, const Cell* wanted, int width, bool shown_known,
                const PenTable& pens, CellRun* runs);

class ScreenWriter {
 public:
  ScreenWriter(TerminalCaps caps, Palette palette, bool utf8, bool grey_on_black_is_default);

  // The terminal's size; what it shows is taken as lost.
  void Resize(int rows, int columns);
  // What the terminal shows is not known any more (it was given away, or may have been
  // changed): the next Draw clears it and draws everything.
  void Forget();
  // Rows top..bottom (1-based, inclusive) of the grid moved by `lines` (negative: up) since the
  // last Draw; the next Draw scrolls the terminal alike first.
  void Scrolled(int top, int bottom, int lines);
  // Appends the bytes that make the terminal show `frame`.
  void Draw(const Frame& frame, std::string& out);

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
  std::string EraseLine() const { return caps_.cr + caps_.el; }
  // The terminal columns left of the grid: a wider terminal shows it in the middle.
  int Left() const { return left_; }

 private:
  struct Glyph {
    char bytes[3] = {' ', 0, 0};
    std::uint8_t length = 1;
    bool line_drawing = false;
  };
  struct Scroll {
    int top, bottom, lines;
  };
  enum class Visibility : std::int8_t { kUnknown, kHidden, kNormal, kVery };

  void BuildGlyphs(bool utf8);
  void SetLooks(bool bright_backgrounds);
  bool ErasesTo(std::uint8_t attr) const;
  Cell* ShownRow(int row) { return shown_.data() + static_cast<std::ptrdiff_t>(row) * kColumns; }

  void ClearScreen(const Frame& frame, int rows, std::string& out);
  void FillErased(int first, int last);
  void ApplyScroll(const Scroll& scroll, const Frame& frame, int rows, std::string& out);
  int ScrollBytes(const Scroll& scroll, std::string& into);
  int FarScrollSaving(const Scroll& scroll, const Frame& frame, int rows);
  void ShiftShown(int top, int bottom, int lines);
  void FindScroll(const Frame& frame, int rows, std::string& out);
  int FirstChange(int row, const Cell* wanted);
  void DrawRow(int row, const Cell* wanted, std::string& out);
  void DrawMargins(int row, const Cell* wanted, std::string& out);
  void DrawMargin(int row, int first, int count, std::uint8_t attr, int& shown, std::string& out);
  // The grid column a line feed leaves the cursor in, -1 when it is left of the grid or kept.
  int AfterLineFeed() const { return cud1_returns_ ? (left_ == 0 ? 0 : -1) : cursor_col_; }
  void PlaceCursor(const Frame& frame, int rows, std::string& out);

  const std::string& Colour(bool background, int colour);
  void SetPen(std::uint8_t attr, std::string& out);
  void ResetPen(std::string& out);
  void PutRun(const Cell* cells, int count, std::string& out);
  void MoveTo(int row, int col, const Cell* wanted, std::string& out);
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
    enum class Way : std::uint8_t { kAddress, kAlong, kDown, kRow };
    Way way;
    Step step;
    int length;
  };
  Motion Plan(int row, int col, const Cell* wanted) const;
  Step Horizontal(int from, int to, const Cell* wanted) const;
  void Append(Step step, int from, int to, const Cell* wanted, std::string& out) const;
  int GapLength(int from, int to, const Cell* wanted) const;
  void ForgetCursor() { cursor_row_ = cursor_col_ = -1; }

  TerminalCaps caps_;
  Palette palette_;
  bool grey_on_black_is_default_;
  bool sgr0_ends_line_drawing_;
  bool cud1_returns_;  // a line feed also goes back to the first column
  std::array<Glyph, 256> glyphs_{};
  bool uses_line_drawing_ = false;
  PenTable pens_;
  bool bright_backgrounds_ = false;
  std::array<std::string, 32> colours_;  // foregrounds 0-15, backgrounds 0-15
  std::bitset<32> colour_made_;

  int rows_ = 0, columns_ = 0, width_ = 0, left_ = 0;
  std::vector<Cell> shown_;
  std::vector<bool> known_;
  // The blank keys the columns beside the grid show on each row, -1 when not known.
  struct Margins {
    int left = -1, right = -1;
  };
  std::vector<Margins> margins_;
  bool clear_ = true;
  std::vector<Scroll> scrolls_;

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
  std::vector<bool> changed_;
  std::vector<std::size_t> hashes_;
};

}  // namespace bv::console
