// SPDX-License-Identifier: MIT
// The PC text console on a cell grid: direct cell writes, frames and panels, rectangles and
// pop-up windows, the hardware cursor, the key reader, and the cursor console (text attribute,
// window, writing at the cursor). Everything reaches the user through a Backend; the console
// itself holds no terminal state. It is ready to use once constructed.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"
#include "console/cell.h"
#include "console/colours.h"
#include "console/key.h"
#include "console/rect.h"

namespace bv::console {

// Thrown by the key reader when the input is over (SIGTERM, SIGHUP, Ctrl-C, or a headless
// script that ran dry). The program entry catches it and ends the viewer cleanly, with the
// status a shell expects of a program ended by `signal` when that is not 0.
struct InputClosed {
  int signal = 0;
};

// Attribute helpers.
constexpr std::uint8_t MakeAttr(int fg, int bg) {
  return static_cast<std::uint8_t>((bg * 16) | fg);
}

// Replicate(count, ch): count copies, at most 80; a count of 81..255 gives one copy.
std::string Replicate(int count, char ch);
// FillString(ch, count): count copies of ch.
std::string FillString(char ch, int count);
// Only the letters a..z change.
std::string UpperCase(std::string_view s);
constexpr std::uint8_t UpperCase(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 0x20) : c;
}
// The code is upper-cased whatever its kind: a scan code in 61h-7Ah comes out as another key's.
constexpr Key UpperCase(Key key) {
  return {UpperCase(key.code), key.extended};
}

// Frame styles of DrawBox: 0 blank, 1 single, 2 double, 3 single across/double down,
// 4 double across/single down; any other value frames with its low byte.
inline constexpr int kFrameBlank = 0;
inline constexpr int kFrameSingle = 1;
inline constexpr int kFrameDouble = 2;

// PC scan codes of the extended keys the viewer knows.
namespace scan {
inline constexpr std::uint8_t kShiftTab = 0x0F, kAltC = 0x2E, kF1 = 0x3B, kF10 = 0x44, kHome = 0x47,
                              kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B, kRight = 0x4D, kEnd = 0x4F,
                              kDown = 0x50, kPgDn = 0x51, kIns = 0x52, kDel = 0x53, kShiftF1 = 0x54,
                              kShiftF3 = 0x56, kShiftF5 = 0x58, kCtrlF7 = 0x64, kCtrlF10 = 0x67,
                              kAltF1 = 0x68, kAltF2 = 0x69, kAltF4 = 0x6B, kAltF6 = 0x6D,
                              kAltF8 = 0x6F, kAltF9 = 0x70, kAltF10 = 0x71, kCtrlLeft = 0x73,
                              kCtrlRight = 0x74, kCtrlEnd = 0x75, kCtrlPgDn = 0x76,
                              kCtrlHome = 0x77, kCtrlPgUp = 0x84;
// The other extended codes a terminal's keys are read as.
inline constexpr std::uint8_t kCtrlF1 = 0x5E, kF11 = 0x85, kF12 = 0x86, kShiftF11 = 0x87,
                              kShiftF12 = 0x88, kCtrlF11 = 0x89, kCtrlF12 = 0x8A, kAltF11 = 0x8B,
                              kAltF12 = 0x8C, kCtrlUp = 0x8D, kCtrlDown = 0x91, kCtrlIns = 0x92,
                              kCtrlDel = 0x93, kAltHome = 0x97, kAltUp = 0x98, kAltPgUp = 0x99,
                              kAltLeft = 0x9B, kAltRight = 0x9D, kAltEnd = 0x9F, kAltDown = 0xA0,
                              kAltPgDn = 0xA1, kAltIns = 0xA2, kAltDel = 0xA3;
// Alt with a letter or a digit: each row of the keyboard counts on from its first key.
inline constexpr std::uint8_t kAltQ = 0x10, kAltA = 0x1E, kAltZ = 0x2C, kAlt1 = 0x78,
                              kAltMinus = 0x82, kAltEquals = 0x83;
// Function key n (1 to 12), alone or with a modifier: F1 to F10 count on from F1's code in each
// block, F11 and F12 have codes of their own.
constexpr std::uint8_t F(int n) {
  return static_cast<std::uint8_t>(n <= 10 ? kF1 + n - 1 : kF11 + n - 11);
}
constexpr std::uint8_t ShiftF(int n) {
  return static_cast<std::uint8_t>(n <= 10 ? kShiftF1 + n - 1 : kShiftF11 + n - 11);
}
constexpr std::uint8_t CtrlF(int n) {
  return static_cast<std::uint8_t>(n <= 10 ? kCtrlF1 + n - 1 : kCtrlF11 + n - 11);
}
constexpr std::uint8_t AltF(int n) {
  return static_cast<std::uint8_t>(n <= 10 ? kAltF1 + n - 1 : kAltF11 + n - 11);
}
static_assert(F(10) == kF10 && ShiftF(3) == kShiftF3 && CtrlF(7) == kCtrlF7 && AltF(9) == kAltF9);
// Mouse input has no PC scan code: these stand for it, above every code a PC keyboard sends,
// and reach only readers that asked for the mouse (Console::WantMouse).
inline constexpr std::uint8_t kWheelUp = 0xF5, kWheelDown = 0xF6, kClick = 0xF7;
}  // namespace scan

inline constexpr std::uint8_t kKeyBackspace = 0x08, kKeyTab = 0x09, kKeyEnter = 0x0D,
                              kKeyEsc = 0x1B;

class Console {
 public:
  explicit Console(Backend& backend);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  Backend& GetBackend() { return backend_; }

  // ---- Screen cells, attributes and boxes ----
  int Rows() const { return rows_; }           // rows of the grid (the terminal's height)
  const Cell& CellAt(int col, int row) const;  // 1-based; outside the grid: a blank cell
  // Whether the terminal shows colours; a monochrome one shows the attributes as a monochrome
  // display would. Fixed for the console's life.
  bool IsColourScreen() const { return colour_; }
  bool BrightBackgroundsOn() const { return bright_backgrounds_; }

  void FastWrite(int col, int row, std::uint8_t attr, std::string_view s);
  // Cells as they are, from (col, row) on as FastWrite writes its characters.
  void WriteCells(int col, int row, std::span<const Cell> cells);
  void WriteChars(int col, int row, std::string_view s);
  void SetAttrs(int col, int row, std::uint8_t attr, int count);
  void WriteColoured(int col, int row, Colours colours, std::string_view s);
  // Centred between columns x1 and x2 of the row; the odd column goes to the right.
  void WriteCentred(int x1, int x2, int row, Colours colours, std::string_view s);
  void PaintRect(Rect rect, Colours colours);
  void ClearRect(Rect rect, Colours colours);
  void DrawBox(Rect rect, Colours colours, int style);
  // The rectangle cleared and framed one column inside its left and right edges.
  void DrawPanel(Rect rect, Colours colours, int style);
  // On a colour screen, background bit 3 means a bright background instead of blinking, or
  // blinking again; a monochrome screen keeps its blinking.
  void BrightBackgrounds();
  void RestoreBlink();

  // ---- Windows, save/restore, hardware cursor ----
  // Cells of the rectangle, row after row; cells outside the grid read as blanks and are not
  // written back.
  std::vector<Cell> SaveRect(Rect rect) const;
  void RestoreRect(Rect rect, const std::vector<Cell>& cells);
  std::uint8_t ReadScreenChar(int col, int row) const;
  void FillRect(Rect rect, Colours colours, char ch);
  int CursorColumn() const;
  int CursorRow() const;
  void GetCursor(int& col, int& row, std::uint8_t& start, std::uint8_t& end) const;
  void SetCursorPos(int col, int row);  // absolute
  void SetCursorShape(std::uint8_t start, std::uint8_t end);
  void ShowCursor();  // the normal underline cursor, as a colour or a monochrome screen has it
  void HideCursor();

  // ---- The stack of open windows and dialogues (console/layer.h opens them) ----
  // A window that nothing draws again: the cells beneath are saved and the panel drawn.
  void OpenWindow(Rect rect, Colours colours, int style);
  // The topmost window: the cells and the cursor it saved come back, or, when a resize has made
  // those cells stale, the page and the layers beneath are drawn again.
  void CloseWindow();
  int WindowDepth() const;

  // ---- Keyboard (the line editor is console/line_editor.h) ----
  Key GetKey();  // throws InputClosed when the input is over
  // Mouse reports are dropped unless the reader asked for them; then a wheel notch or a press
  // arrives from GetKey as the extended scan::kWheelUp, kWheelDown or kClick.
  void WantMouse(bool on) { mouse_wanted_ = on; }
  bool MouseWanted() const { return mouse_wanted_; }
  struct CellPos {
    int col = 0, row = 0;
  };
  CellPos LastClick() const { return last_click_; }  // where the last kClick was pressed
  int TerminalColumns() const { return backend_.Columns(); }
  // The line editor's insert or overwrite mode, kept from one edit to the next.
  bool InsertMode() const { return insert_mode_; }
  void SetInsertMode(bool on) { insert_mode_ = on; }

  // ---- Cursor console ----
  std::uint8_t TextAttr() const { return text_attr_; }
  void SetTextAttr(std::uint8_t attr) { text_attr_ = attr; }
  void SetForeground(int colour);
  void SetWindow(int x1, int y1, int x2, int y2);  // absolute; cursor to its top left
  void GotoXY(int col, int row);                   // window-relative
  int WhereX() const;
  int WhereY() const;
  void Write(std::string_view s);  // at the cursor; CR, LF and the bell (07h) act
  void WriteLn(std::string_view s = {});
  void ClrScr();
  void InsLine();
  void DelLine();
  // Rows top..bottom (whole rows, absolute) move by `lines` (negative: up), as a page turn that
  // keeps some of its lines moves them; the rows that come free are blanked in the text
  // attribute. The back end is told, so that a terminal scrolls the rows rather than being sent
  // them again. A move as far as the rows reach or further blanks them all.
  void ScrollRows(int top, int bottom, int lines);
  bool KeyPressed();       // a key can be read without waiting; nothing is taken
  std::uint8_t ReadKey();  // one byte; an extended key gives 0, then its scan code
  // Waits until `fd` is ready for `events` (true), or until a key is waiting, the input is over
  // or the timeout passed (false; KeyPressed tells which). Resizes are handled meanwhile.
  bool WaitFor(int fd, short events, std::optional<std::chrono::milliseconds> timeout);
  void Delay(std::chrono::milliseconds duration);
  // The same, ended early by a key, which is left to be read: true when a key (or the end of the
  // input) ended it. Resizes are handled meanwhile.
  bool DelayUntilKey(std::chrono::milliseconds duration);

  // Shows the grid now (GetKey and Delay do this themselves before they wait, when something
  // changed since the last time).
  void Present(bool settled = true);
  // The grid takes the terminal's height now, without a resize event (the terminal may have
  // changed while it was given away).
  void MatchTerminalHeight();
  // How the page beneath every layer is drawn: after a resize event has changed Rows() (then
  // the layers are drawn over it, from the bottom up), and when a window whose saved cells the
  // resize made stale closes.
  void SetResizeHandler(std::function<void()> handler) { on_resize_ = std::move(handler); }

 private:
  friend class Layer;

  struct SavedWindow {
    Rect rect;
    std::vector<Cell> cells;
    int cursor_col, cursor_row;
    CursorShape cursor;
    bool stale = false;  // saved at another height: the cells are not given back
  };
  // One open window or dialogue: how it draws itself again (nothing for a bare window, or one
  // whose owner is gone), and for a window the cells beneath.
  struct StackedLayer {
    std::uint64_t id;
    std::function<void()> draw;
    std::optional<SavedWindow> window;
  };

  static std::size_t Index(int col, int row);
  Cell* MutableCell(int col, int row);  // nullptr outside the grid
  struct RunCells {
    Cell* cells = nullptr;
    int first = 0;  // the run's own position of the first cell in the grid
    int count = 0;
  };
  RunCells RunAt(int col, int row, int count);
  template <typename Put>
  void ForEachRunCell(int col, int row, int count, Put put);
  void ResizeGrid(int rows);
  // Rows first..last (1-based, clamped to the grid) were written.
  void RowsChanged(int first, int last);
  // Rows top..bottom moved by `lines`, as the back end is told: what is known of them moves
  // with them, and the rows that come free count as written.
  void ChangedRowsMoved(int top, int bottom, int lines);
  void BlankWindowRow(int row);
  void ScrollWindow(int top, int lines);
  bool TakeEvent(const InputEvent& event);  // true for a key
  bool TakeMouse(const MouseEvent& mouse);  // true when it became a key
  void HandleResize();
  std::uint64_t PushLayer(std::function<void()> draw, std::optional<SavedWindow> window);
  SavedWindow SaveWindow(Rect rect) const;
  void CloseLayer(std::uint64_t id);
  void LeaveLayer(std::uint64_t id);
  void GiveBack(const SavedWindow& window);
  void DrawAgain();
  void MarkSavedCellsStale();

  Backend& backend_;
  bool colour_;
  int rows_ = 25;
  std::vector<Cell> cells_;
  // By row: written since the last present (what Frame::changed_rows hands on).
  std::vector<std::uint8_t> changed_rows_;
  bool bright_backgrounds_ = false;
  std::vector<StackedLayer> layers_;  // bottom first
  std::uint64_t next_layer_id_ = 1;
  // Hardware cursor, absolute 1-based.
  int cursor_col_ = 1, cursor_row_ = 1;
  CursorShape cursor_{6, 7};
  // Cursor console window, absolute 1-based.
  int win_x1_ = 1, win_y1_ = 1, win_x2_ = kColumns, win_y2_ = 25;
  std::uint8_t text_attr_ = 0x07;
  bool insert_mode_ = true;
  bool dirty_ = true;    // something changed since the last present
  bool closed_ = false;  // the input is over
  int closed_by_ = 0;    // the signal that ended it, 0 for none
  bool mouse_wanted_ = false;
  CellPos last_click_;
  std::deque<std::uint8_t> pending_keys_;  // bytes as ReadKey hands them out
  std::function<void()> on_resize_;
};

}  // namespace bv::console
