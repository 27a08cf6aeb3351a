// SPDX-License-Identifier: MIT
// The screen writer's cursor motions: the shortest bytes from where the cursor is to a cell.
#include "terminal/screen_writer.h"

#include <algorithm>

namespace bv::terminal {
namespace {

// Unchanged cells between two runs are sent again rather than skipped when they are this few
// at most and cost no more than the motion.
constexpr int kMaxGap = 8;
// Line feeds are tried for a motion this many rows down at most.
constexpr int kMaxLineFeeds = 3;

}  // namespace

void ScreenWriter::MoveTo(int row, int col, const console::Cell* wanted, std::string& out) {
  if (cursor_row_ == row && cursor_col_ == col) return;
  if (!caps_.msgr && pen_.video != 0) ResetPen(out);
  WeighedMotion* known = Known(row, col);
  if (known != nullptr && known->length > 0) {  // the bytes of a motion of this kind
    out.append(known->bytes.data(), known->length);
  } else {
    const Motion motion = known != nullptr ? known->motion : Weigh(row, col, wanted);
    const std::size_t before = out.size();
    switch (motion.way) {
      case Motion::Way::kAddress:
        caps_.cup.Append(out, row, left_ + col);
        break;
      case Motion::Way::kAlong:
        Append(motion.step, cursor_col_, col, wanted, out);
        break;
      case Motion::Way::kDown:
        for (int r = cursor_row_; r < row; ++r) out += caps_.cud1;
        Append(motion.step, AfterLineFeed(), col, wanted, out);
        break;
      case Motion::Way::kRow:
        caps_.vpa.Append(out, row);
        break;
      case Motion::Way::kHome:
        out += caps_.home;
        break;
    }
    // Bytes that the kind fixes (every way but a relative step along the row, whose length
    // alone the kind holds) are kept with it.
    const bool relative =
        (motion.way == Motion::Way::kAlong || motion.way == Motion::Way::kDown) &&
        (motion.step.way == Step::Way::kRight || motion.step.way == Step::Way::kLeft ||
         motion.step.way == Step::Way::kText);
    const std::size_t length = out.size() - before;
    if (known != nullptr && !relative && length > 0 && length <= known->bytes.size()) {
      std::copy_n(out.data() + before, length, known->bytes.data());
      known->length = static_cast<std::uint8_t>(length);
    }
  }
  cursor_row_ = row;
  cursor_col_ = col;
}

ScreenWriter::Motion ScreenWriter::Plan(int row, int col, const console::Cell* wanted) {
  const WeighedMotion* known = Known(row, col);
  return known != nullptr ? known->motion : Weigh(row, col, wanted);
}

// The motion of the kind of one to (row, col) weighed, or nullptr where the kind does not
// settle it.
ScreenWriter::WeighedMotion* ScreenWriter::Known(int row, int col) {
  const std::uint64_t kind = MotionKind(row, col);
  if (kind == 0) return nullptr;
  WeighedMotion& known = motions_[(kind ^ kind >> 7 ^ kind >> 15 ^ kind >> 29) % motions_.size()];
  if (known.kind != kind) known = {kind, Weigh(row, col, nullptr)};
  return &known;
}

// The rows down (4 for none of the few that line feeds go), where the column is reached from
// (not known, there, left or right of it, and the length of the relative motion), whether the
// cursor is in that column already, the row, the column and the columns left of the grid.
std::uint64_t ScreenWriter::MotionKind(int row, int col) const {
  if (!motions_by_kind_ || row < 0 || row > 255 || col < 0 || col > 255 || left_ > 255) return 0;
  int down = 4;
  int from = cursor_col_;
  if (cursor_row_ == row) {
    down = 0;
  } else if (cursor_row_ >= 0 && row > cursor_row_ && row - cursor_row_ <= kMaxLineFeeds) {
    down = row - cursor_row_;
    from = AfterLineFeed();
  }
  std::uint32_t along = 0;  // from an unknown column
  if (down < 4 && from >= 0) {
    if (col > from && col - from <= kMaxGap) return 0;
    along = from == col  ? 1
            : col > from ? 2 + 4 * static_cast<std::uint32_t>(caps_.cuf.Length(col - from))
                         : 3 + 4 * static_cast<std::uint32_t>(caps_.cub.Length(from - col));
  }
  along = std::min<std::uint32_t>(along, 255);
  const std::uint32_t in_column = cursor_col_ == col ? 1 : 0;
  return std::uint64_t{1} << 40 | static_cast<std::uint64_t>(left_) << 32 |
         static_cast<std::uint64_t>(down) << 28 | std::uint64_t{in_column} << 27 |
         std::uint64_t{along} << 16 | static_cast<std::uint64_t>(row) << 8 |
         static_cast<std::uint64_t>(col);
}

// The cheapest way there, weighed by length before anything is written: the address, a
// horizontal motion on the same row, line feeds and a horizontal motion a few rows down, a
// vertical address in the same column, the home position; on the way along a row, its
// unchanged cells may be sent again instead.
ScreenWriter::Motion ScreenWriter::Weigh(int row, int col, const console::Cell* wanted) const {
  Motion best{Motion::Way::kAddress, {}, caps_.cup.Length(row, left_ + col)};
  if (cursor_row_ == row && cursor_col_ == col) return {Motion::Way::kAlong, {}, 0};
  if (cursor_row_ == row) {
    const Step step = Horizontal(cursor_col_, col, wanted);
    if (step.way != Step::Way::kNone && step.length < best.length) {
      best = {Motion::Way::kAlong, step, step.length};
    }
  } else if (cursor_row_ >= 0 && row > cursor_row_ && row - cursor_row_ <= kMaxLineFeeds &&
             !caps_.cud1.empty()) {
    const Step step = Horizontal(AfterLineFeed(), col, wanted);
    const int length = (row - cursor_row_) * static_cast<int>(caps_.cud1.size()) + step.length;
    if (step.way != Step::Way::kNone && length < best.length) {
      best = {Motion::Way::kDown, step, length};
    }
  }
  if (cursor_row_ != row && cursor_col_ == col && cursor_col_ >= 0 && caps_.vpa.Present() &&
      caps_.vpa.Length(row) < best.length) {
    best = {Motion::Way::kRow, {}, caps_.vpa.Length(row)};
  }
  if (row == 0 && left_ + col == 0 && !caps_.home.empty() &&
      static_cast<int>(caps_.home.size()) < best.length) {
    best = {Motion::Way::kHome, {}, static_cast<int>(caps_.home.size())};
  }
  return best;
}

// From column `from` (-1: not known) to `to` on a row whose cells are `wanted` (or nullptr);
// kNone when the terminal has no way to do it.
ScreenWriter::Step ScreenWriter::Horizontal(int from, int to, const console::Cell* wanted) const {
  if (from == to) return {Step::Way::kStay, 0};
  if (to == 0 && left_ == 0 && !caps_.cr.empty()) {
    return {Step::Way::kReturn, static_cast<int>(caps_.cr.size())};
  }
  Step best;
  const auto offer = [&](Step::Way way, int length) {
    if (best.way == Step::Way::kNone || length < best.length) best = {way, length};
  };
  if (from >= 0 && to > from && caps_.cuf.Present()) {
    offer(Step::Way::kRight, caps_.cuf.Length(to - from));
  }
  if (from >= 0 && to < from && caps_.cub.Present()) {
    offer(Step::Way::kLeft, caps_.cub.Length(from - to));
  }
  if (caps_.hpa.Present()) offer(Step::Way::kColumn, caps_.hpa.Length(left_ + to));
  if (!caps_.cr.empty() && caps_.cuf.Present() && left_ + to > 0) {
    offer(Step::Way::kReturnRight,
          static_cast<int>(caps_.cr.size()) + caps_.cuf.Length(left_ + to));
  }
  const int gap = GapLength(from, to, wanted);
  if (gap >= 0) offer(Step::Way::kText, gap);
  return best;
}

void ScreenWriter::Append(Step step, int from, int to, const console::Cell* wanted,
                          std::string& out) const {
  switch (step.way) {
    case Step::Way::kNone:
    case Step::Way::kStay:
      break;
    case Step::Way::kReturn:
      out += caps_.cr;
      break;
    case Step::Way::kRight:
      caps_.cuf.Append(out, to - from);
      break;
    case Step::Way::kLeft:
      caps_.cub.Append(out, from - to);
      break;
    case Step::Way::kColumn:
      caps_.hpa.Append(out, left_ + to);
      break;
    case Step::Way::kReturnRight:
      out += caps_.cr;
      caps_.cuf.Append(out, left_ + to);
      break;
    case Step::Way::kText:
      for (int c = from; c < to; ++c) {
        const Glyph& glyph = glyphs_[wanted[c].ch];
        out.append(glyph.bytes, glyph.length);
      }
      break;
  }
}

// The bytes of the row's cells from `from` up to `to` sent again, or -1 when that would need a
// switch of pen or character set.
int ScreenWriter::GapLength(int from, int to, const console::Cell* wanted) const {
  return pen_known_ ? GapLength(from, to, wanted, pen_attr_, pen_, line_drawing_) : -1;
}

// The same after cells that leave the terminal in `pen` (that of the attribute `attr`, or of
// none when it is -1) and (or not) in the line-drawing set.
int ScreenWriter::GapLength(int from, int to, const console::Cell* wanted, int attr, const Pen& pen,
                            bool line_drawing) const {
  if (wanted == nullptr || from < 0 || to <= from || to - from > kMaxGap) return -1;
  int length = 0;
  for (int c = from; c < to; ++c) {
    const Glyph& glyph = glyphs_[wanted[c].ch];
    const bool same_pen = wanted[c].attr == attr || pens_[wanted[c].attr] == pen;
    if (!same_pen || glyph.line_drawing != line_drawing) return -1;
    length += glyph.length;
  }
  return length;
}

}  // namespace bv::terminal
