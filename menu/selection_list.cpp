// SPDX-License-Identifier: MIT
#include "menu/selection_list.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/layer.h"
#include "console/mouse_wanted.h"
#include "core/bars.h"
#include "core/screen.h"

namespace bv::menu {
namespace {

// DrawList writes the prompt last, over the bottom line of the frame, so no entry may stand on
// that row.
constexpr std::string_view kPrompt =
    " Select with arrow keys, Enter to accept, Esc to cancel, Q to quit ";
constexpr int kMiddleWidth = 41;  // banner between the two edges
constexpr std::uint8_t kUpperHalf = 0xDF, kLowerHalf = 0xDC, kLight = 0xB0, kMedium = 0xB1,
                       kDark = 0xB2, kFull = 0xDB;

// The column of the list (1 to 3) that holds entry k.
int ColumnOfEntry(const SelectionLayout& layout, int k) {
  // Entries run down one column before the next begins, so the running totals decide. With 33
  // entries rows1 is 11 and rows12 is 22: entry 11 is in column 1, entry 12 in column 2 and entry
  // 23 in column 3.
  if (layout.columns == 1 || k <= layout.rows1) return 1;
  if (layout.columns == 2 || k <= layout.rows12) return 2;
  return 3;
}

std::string Repeat(int count, std::uint8_t ch) {
  return std::string(static_cast<std::size_t>(count), static_cast<char>(ch));
}

// The bar on one entry of the list, drawn or taken away.
class SelectionList {
 public:
  SelectionList(core::Context& ctx, console::Colours colours, std::uint8_t highlight)
      : ctx_(ctx), normal_(colours.Attr()), highlight_(highlight) {}

  int Count() const { return ctx_.book.EntryCount(); }
  // A reference into the view, not a copy: whatever moves the bar here is what the caller finds in
  // current_entry once the list has closed.
  int& Current() { return ctx_.view.current_entry; }
  const SelectionLayout& Layout() const { return layout_; }

  // Worked out afresh at every opening; three columns lower a wider entry width to 22 for good.
  void Lay() {
    layout_ = ComputeLayout(Count(), ctx_.view.entry_width);
    if (layout_.columns == 3 && ctx_.view.entry_width > kThreeColumnWidth) {
      for (int i = 1; i <= Count(); ++i) {
        const std::string_view entry = ctx_.book.Entry(i);
        if (entry.size() > kThreeColumnWidth) {
          ctx_.book.SetEntry(i, entry.substr(0, kThreeColumnWidth));
        }
      }
      ctx_.view.entry_width = kThreeColumnWidth;
      // The columns start half an entry width left of their centres, so the cut entries need new
      // positions. At width 22 they start at 17 - 11 = 6, 30 and 54, which leaves two blanks
      // between neighbours.
      layout_ = ComputeLayout(Count(), ctx_.view.entry_width);
    }
  }

  int EntryColumn() const { return layout_.column_at[static_cast<std::size_t>(ColumnOf() - 1)]; }
  // The row as computed, before shift_ is added. The entries of the earlier columns are taken off:
  // with 33 entries top_row is 9, so entry 12 stands on 9 + 12 - 11 = 10, beside entry 1.
  int EntryRow() const {
    const int k = ctx_.view.current_entry;
    switch (ColumnOf()) {
      case 1:
        return layout_.top_row + k;
      case 2:
        return layout_.top_row + k - layout_.rows1;
      default:
        return layout_.top_row + k - layout_.rows12;
    }
  }
  void DrawEntry() { Draw(normal_); }
  void DrawCurrentEntry() { Draw(highlight_); }

  // The rows inside the frame below the banner, where the entries may stand. On a screen of 25
  // rows or more the layout always fits there as computed. On a shorter one the list moves up
  // until its last row is just above the prompt, and when it is taller than the room, it
  // scrolls with the bar, so that the bar never leaves the frame.
  void FitToScreen() {
    const Room room = RoomForEntries();
    const int first = layout_.top_row + 1;
    // The first column is never shorter than the others, so its last row is the last row of the
    // whole list.
    const int last = layout_.top_row + layout_.rows1;
    if (first >= room.top && last <= room.bottom) {
      shift_ = 0;
    } else if (last - first <= room.bottom - room.top) {
      // On 20 rows without headings, 16 entries computed for rows 8 to 23 get the shift 19 - 23 =
      // -4 and stand on rows 4 to 19.
      shift_ = last > room.bottom ? room.bottom - last : room.top - first;
    } else {
      const int row = EntryRow();
      // The old shift is kept while it still shows the bar and leaves no gap at either end, so the
      // list scrolls no further than it must. With 16 entries on rows 8 to 23 and a room of rows 2
      // to 11, entry 1 gives -6 and entry 16 gives -12.
      shift_ = std::clamp(shift_, std::max(room.bottom - last, room.top - row),
                          std::min(room.top - first, room.bottom - row));
    }
  }
  // After the bar moved: true when the list had to scroll to keep it in the room.
  int Shift() const { return shift_; }
  // For a list that fits the room the shift doesn't depend on the bar, so moving the bar gives
  // true only for a list that is too tall.
  bool Scrolled() {
    const int before = shift_;
    FitToScreen();
    return shift_ != before;
  }
  void ClearRoom(console::Colours colours) {
    const Room room = RoomForEntries();
    if (room.top <= room.bottom) {
      ctx_.con.FillRect({2, room.top, console::kColumns - 1, room.bottom}, colours, ' ');
    }
  }

 private:
  struct Room {
    int top, bottom;
  };
  Room RoomForEntries() const {
    const int headings = ctx_.book.HeadingCount();
    const int bottom = ctx_.view.screen_rows - 1;
    // The banner takes a row above and a row below its headings: three headings fill rows 1 to 5,
    // and the room starts at 6. Without headings only the top line of the frame is kept free.
    const int below_banner = headings > 0 ? headings + 3 : 2;
    // A banner that leaves no row free is written over rather than hiding every entry.
    return {below_banner <= bottom ? below_banner : 2, bottom};
  }
  int ColumnOf() const { return ColumnOfEntry(layout_, ctx_.view.current_entry); }
  void Draw(std::uint8_t attr) {
    const Room room = RoomForEntries();
    const int row = EntryRow() + shift_;
    // Entries scrolled out of the room are skipped here, which lets DrawEntries walk through all
    // of them without checking.
    if (row < room.top || row > room.bottom) return;
    ctx_.con.FastWrite(EntryColumn(), row, attr, ctx_.book.Entry(ctx_.view.current_entry));
  }

  core::Context& ctx_;
  std::uint8_t normal_;
  std::uint8_t highlight_;
  SelectionLayout layout_;
  int shift_ = 0;  // rows the entries stand below (+) or above (-) their computed rows
};

void DrawBanner(core::Context& ctx, console::Colours colours) {
  const std::uint8_t normal = colours.Attr();
  const auto& book = ctx.book;
  const int headings = book.HeadingCount();
  if (headings == 0) return;
  const int style = book.MenuStyle();
  const std::string left = EdgePattern(style, 1);
  const std::string right = EdgePattern(style, 2);
  auto& con = ctx.con;
  con.FastWrite(1, 1, normal, left + Repeat(kMiddleWidth, kUpperHalf) + right);
  for (int t = 1; t <= headings; ++t) {
    std::string row = left;
    row += Repeat(kMiddleWidth, ' ');
    row += right;
    // The blank middle goes first, because the heading is then written over it in yellow. Edges
    // and middle make 20 + 41 + 19 = 80 characters.
    con.FastWrite(1, t + 1, normal, row);
    con.WriteCentred(1, console::kColumns, t + 1, {console::Colour::kYellow, colours.bg},
                     book.Heading(t));
  }
  con.FastWrite(1, headings + 2, normal, left + Repeat(kMiddleWidth, kLowerHalf) + right);
}

void DrawEntries(SelectionList& list) {
  const int chosen = list.Current();
  // Draw takes its entry from the view, so the bar's own variable serves as the counter. It must
  // be put back before the highlight is drawn, or the reader's place would be lost.
  for (list.Current() = 1; list.Current() <= list.Count(); ++list.Current()) list.DrawEntry();
  list.Current() = chosen;
  list.DrawCurrentEntry();
}

void DrawList(core::Context& ctx, SelectionList& list, console::Colours colours) {
  const std::uint8_t normal = colours.Attr();
  const int rows = ctx.view.screen_rows;
  // The order matters: the banner covers part of the frame, and FitToScreen must have set the
  // shift for the present height before any entry is drawn.
  ctx.con.DrawBox({1, 1, console::kColumns, rows}, colours, console::kFrameSingle);
  DrawBanner(ctx, colours);
  list.FitToScreen();
  DrawEntries(list);
  ctx.con.SetTextAttr(normal);
  core::CentreText(ctx, 1, console::kColumns, rows, normal, kPrompt);
}

}  // namespace

SelectionLayout ComputeLayout(int n, int w) {
  SelectionLayout layout;
  if (n <= 16) {
    layout.columns = 1;
    layout.column_at = {41 - w / 2, 0, 0};
    // Five entries give 14 - 2 - 1 = 11, so they stand on rows 12 to 16. Sixteen give 14 - 8 + 1 =
    // 7, rows 8 to 23.
    layout.top_row = 14 - n / 2 + (n < 7 ? -1 : 0) + (n == 16 ? 1 : 0);
    layout.rows1 = n;
    layout.rows12 = n;
  } else if (n <= 32) {
    layout.columns = 2;
    layout.rows1 = n - n / 2;
    layout.rows12 = n;
    layout.column_at = {21 - w / 2, 61 - w / 2, 0};
    layout.top_row = 14 - layout.rows1 / 2 + (n > 30 ? 1 : 0);
  } else {
    layout.columns = 3;
    layout.rows1 = n / 3 + (n % 3 != 0 ? 1 : 0);
    const int rest = n - layout.rows1;
    // What the first column leaves is halved, with the odd entry going to the second: 35 entries
    // give rows1 12 and rows12 24, leaving 11 for the third.
    layout.rows12 = layout.rows1 + rest / 2 + (rest % 2 != 0 ? 1 : 0);
    layout.column_at = {17 - w / 2, 41 - w / 2, 65 - w / 2};
    layout.top_row = 14 - layout.rows1 / 2;
  }
  return layout;
}

int EntryAt(const SelectionLayout& layout, int n, int width, int col, int row) {
  for (int k = 1; k <= n; ++k) {
    const int column = ColumnOfEntry(layout, k);
    const int above = column == 1 ? 0 : column == 2 ? layout.rows1 : layout.rows12;
    const int at = layout.column_at[static_cast<std::size_t>(column - 1)];
    // Rows are compared with the computed layout, so the caller must first take the scroll shift
    // off. The full entry width counts, even where the text is shorter.
    if (row == layout.top_row + k - above && col >= at && col < at + width) return k;
  }
  return 0;
}

int MoveEntry(const SelectionLayout& layout, int n, int k, std::uint8_t scan) {
  namespace scan_code = console::scan;
  const int r1 = layout.rows1;
  const int r12 = layout.rows12;
  const int column = ColumnOfEntry(layout, k);
  switch (scan) {
    case scan_code::kUp:
      return k == 1 ? n : k - 1;
    case scan_code::kDown:
      return k == n ? 1 : k + 1;
    case scan_code::kHome:
      return 1;
    case scan_code::kEnd:
      return n;
    case scan_code::kLeft:
    case scan_code::kRight: {
      const bool left = scan == scan_code::kLeft;
      if (layout.columns == 1) return k;
      // With two columns both arrows change to the other side. The second may be one shorter: with
      // 31 entries, 16 + 16 is held to 31.
      if (layout.columns == 2) return column == 1 ? std::min(k + r1, n) : k - r1;
      switch (column) {
        case 1:
          // Left from the first column wraps to the third, and a missing row becomes the last
          // entry of the target column. With 34 entries (rows1 12, rows12 23), entry 12 goes right
          // to 23 and left to 34.
          return left ? std::min(k + r12, n) : std::min(k + r1, r12);
        case 2:
          return left ? k - r1 : std::min(k - r1 + r12, n);
        default:
          return left ? k - r12 + r1 : k - r12;
      }
    }
    default:
      return k;
  }
}

std::string EdgePattern(int menu_style, int side) {
  const int width = side == 1 ? 20 : 19;
  if (menu_style <= 10) {
    // The right edge is one light block shorter and reversed, so that the full block faces the
    // middle on both sides.
    const std::string gradient = Repeat(side == 1 ? 11 : 10, kLight) + Repeat(5, kMedium) +
                                 Repeat(3, kDark) + Repeat(1, kFull);
    return side == 1 ? gradient : std::string(gradient.rbegin(), gradient.rend());
  }
  if (menu_style <= 20) return Repeat(width, kLight);
  if (menu_style <= 30) return Repeat(width, kMedium);
  if (menu_style <= 40) return Repeat(width, kDark);
  return Repeat(width, kFull);
}

bool RunSelectionList(core::Context& ctx, console::Colours colours, std::uint8_t highlight_attr) {
  SelectionList list(ctx, colours, highlight_attr);
  const int n = list.Count();
  // The kept entry may lie outside this list. The upper bound is at least 1 because std::clamp
  // needs its bounds in order even for an empty list.
  list.Current() = std::clamp(list.Current(), 1, std::max(1, n));
  list.Lay();
  DrawList(ctx, list, colours);

  auto& con = ctx.con;
  // While the list is open, a resized terminal gets the whole list again in its new height.
  const console::Layer shown(con, [&] {
    ctx.view.screen_rows = con.Rows();
    con.FillRect({1, 1, console::kColumns, ctx.view.screen_rows}, colours, ' ');
    DrawList(ctx, list, colours);
  });
  // A click on an entry chooses it, as the bar and Enter do.
  const console::MouseWanted mouse(con);
  for (;;) {
    const console::Key key = console::UpperCase(con.GetKey());
    const int clicked = key.extended && key.code == console::scan::kClick
                            ? EntryAt(list.Layout(), n, ctx.view.entry_width, con.LastClick().col,
                                      con.LastClick().row - list.Shift())
                            : 0;
    // The old entry loses its highlight before Current changes, since drawing works on the current
    // entry. A key that moves nothing just draws the bar again.
    list.DrawEntry();
    if (clicked > 0) {
      list.Current() = clicked;
    } else if (key.extended) {
      list.Current() = MoveEntry(list.Layout(), n, list.Current(), key.code);
    }
    if (list.Scrolled()) {
      list.ClearRoom(colours);
      DrawEntries(list);
    }
    list.DrawCurrentEntry();
    // An extended key carries a scan code, which must not be compared with the character codes
    // below.
    if (key.extended && clicked == 0) continue;
    if (clicked > 0 || key.code == console::kKeyEnter || key.code == console::kKeyEsc) {
      con.HideCursor();
      return clicked > 0 || key.code == console::kKeyEnter;
    }
    if (key.code == 'Q') {
      core::ShutDown(ctx);
      throw core::ProgramExit{0};
    }
  }
}

}  // namespace bv::menu
