// SPDX-License-Identifier: MIT
// The screen writer's frame diff: rows compared with what the terminal shows, the changed runs
// sent, erases for trailing blanks, the margins of a centred grid and the cursor.
#include "terminal/screen_writer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "console/cell_blocks.h"
#include "terminal/cell_words.h"

namespace bv::terminal {
namespace {

// Up to this many bytes of unchanged cells are always cheaper than a motion ("\e[C").
constexpr int kShortGap = 3;

}  // namespace

ScreenWriter::ScreenWriter(TerminalCaps&& caps, Palette palette, bool utf8,
                           bool grey_on_black_is_default)
    : caps_(std::move(caps)),
      palette_(palette),
      grey_on_black_is_default_(grey_on_black_is_default),
      sgr0_ends_line_drawing_(!caps_.rmacs.empty() &&
                              caps_.sgr0.find(caps_.rmacs) != std::string::npos),
      cud1_returns_(caps_.cud1.find('\r') != std::string::npos),
      flips_(caps_.rev == "\x1b[7m" && (caps_.colors >= 256 || caps_.direct_colour)),
      glyphs_(utf8, caps_),
      pens_(palette, false, grey_on_black_is_default, false) {
  const auto usual = [](const ParamString& s) { return !s.Present() || s.Direct(); };
  motions_by_kind_ = caps_.cup.Direct() && usual(caps_.cuf) && usual(caps_.cub) &&
                     usual(caps_.hpa) && usual(caps_.vpa);
  Resize(1, console::kColumns);
}

void ScreenWriter::SetLooks(bool bright_backgrounds) {
  pens_ = PenTable(palette_, bright_backgrounds, grey_on_black_is_default_);
  bright_backgrounds_ = bright_backgrounds;
  pen_attr_ = -1;
  // Cells with bit 7 now look different (a screen about to be cleared is drawn whole anyway).
  for (int r = 0; r < (clear_ ? 0 : rows_); ++r) {
    const console::Cell* row = ShownRow(r);
    if (std::any_of(row, row + width_, [](console::Cell c) { return (c.attr & 0x80) != 0; })) {
      known_[static_cast<std::size_t>(r)] = false;
    }
  }
}

// Whether erasing with the pen of `attr` leaves blanks that look like blanks in `attr`. Beyond
// the grid that is right too: the margins take the look of the row's edge cells.
bool ScreenWriter::ErasesTo(std::uint8_t attr) const {
  const Pen& pen = pens_[attr];
  return pen.video == 0 && (pen.bg < 0 || caps_.bce);
}

void ScreenWriter::Resize(int rows, int columns) {
  rows_ = std::max(rows, 1);
  columns_ = std::max(columns, 1);
  width_ = std::min(columns_, console::kColumns);
  left_ = (columns_ - width_) / 2;
  last_scroll_.reset();  // its bytes depend on the terminal's height
  shown_.assign(static_cast<std::size_t>(rows_) * console::kColumns, console::Cell{});
  shown_rows_.resize(static_cast<std::size_t>(rows_));
  for (int r = 0; r < rows_; ++r) {
    shown_rows_[static_cast<std::size_t>(r)] =
        shown_.data() + static_cast<std::ptrdiff_t>(r) * console::kColumns;
  }
  known_.assign(static_cast<std::size_t>(rows_), false);
  margins_.assign(static_cast<std::size_t>(rows_), Margins{});
  Forget();
}

void ScreenWriter::CopyShown(std::vector<console::Cell>& into) const {
  into.resize(shown_.size());
  for (int r = 0; r < rows_; ++r) {
    std::copy_n(ShownRow(r), console::kColumns,
                into.begin() + static_cast<std::ptrdiff_t>(r) * console::kColumns);
  }
  if (corner_kept_) {
    into[static_cast<std::size_t>(rows_ - 1) * console::kColumns + (width_ - 1)] = *corner_kept_;
  }
}

void ScreenWriter::Forget() {
  clear_ = true;
  corner_kept_.reset();
  scrolls_.clear();
  scrolls_dropped_ = false;
  pen_known_ = false;
  pen_attr_ = -1;
  line_drawing_ = glyphs_.UsesLineDrawing();
  ForgetCursor();
  visibility_ = Visibility::kUnknown;
  style_ = 0;
}

void ScreenWriter::Scrolled(int top, int bottom, int lines) {
  if (clear_ || lines == 0) return;
  if (!scrolls_.empty()) {
    Scroll& last = scrolls_.back();
    if (last.top == top && last.bottom == bottom && (last.lines < 0) == (lines < 0)) {
      last.lines += lines;
      return;
    }
  }
  // Past a few, the rows are simply sent again.
  if (scrolls_.size() < 16) {
    scrolls_.push_back({top, bottom, lines});
  } else {
    scrolls_dropped_ = true;
  }
}

void ScreenWriter::Draw(const console::Frame& frame, std::string& out) {
  sgr_end_ = std::string::npos;
  if (!pens_.Made() || frame.bright_backgrounds != bright_backgrounds_) {
    SetLooks(frame.bright_backgrounds);
  }
  const int rows =
      std::min({frame.rows, rows_, static_cast<int>(frame.cells.size() / console::kColumns)});
  const auto told = static_cast<std::size_t>(rows);
  if (clear_ || scrolls_dropped_ || corner_kept_ || frame.changed_rows.size() < told) {
    look_.assign(told, true);
  } else {
    look_.assign(frame.changed_rows.begin(), frame.changed_rows.begin() + rows);
  }
  scrolls_dropped_ = false;
  if (clear_) {
    ClearScreen(frame, rows, out);
    scrolls_.clear();
    DrawAfterClear(frame, rows, out);
    PlaceCursor(frame, rows, out);
    return;
  }
  if (!scrolls_.empty()) {
    for (const Scroll& scroll : scrolls_) {
      // Rows beyond the terminal's moved in the grid, not on the terminal.
      if (!ApplyScroll(scroll, frame, rows, out) || scroll.bottom > rows) {
        LookAt(scroll.top, scroll.bottom);
      }
    }
  } else {
    FindScroll(frame, rows, out);
  }
  scrolls_.clear();
  const auto wanted = [&](int r) { return FrameRow(frame, r); };
  // A bottom row (a status line) whose change begins in the pen the last frame ended with goes
  // first, when the rows above begin in another: one switch of pen less for each frame.
  const int last = rows - 1;
  // The rows the frame says changed, and those the terminal's shows are not known of.
  const auto may_change = [&](int r) {
    const auto i = static_cast<std::size_t>(r);
    return look_[i] || !known_[i];
  };
  int first_changed = 0;
  while (first_changed < last &&
         (!may_change(first_changed) || FirstChange(first_changed, wanted(first_changed)) < 0)) {
    ++first_changed;
  }
  const auto starts_in_pen = [&](int r) {
    const int c = FirstChange(r, wanted(r));
    return c >= 0 && InPen(wanted(r)[c].attr);
  };
  const bool last_first =
      first_changed < last && starts_in_pen(last) && !starts_in_pen(first_changed);
  if (last_first) DrawRow(last, wanted(last), out);
  const bool margins = columns_ > width_;
  for (int r = first_changed; r < (last_first ? last : rows); ++r) {
    if (may_change(r)) {
      DrawRow(r, wanted(r), out);
    } else if (margins) {
      DrawMargins(r, wanted(r), out);
    }
  }
  PlaceCursor(frame, rows, out);
}

// Every row of a screen just cleared: those whose change begins in the pen the clear left (the
// page's text, mostly) first, then the others (the bars), from the row after the last drawn on:
// each switch of pen goes once.
void ScreenWriter::DrawAfterClear(const console::Frame& frame, int rows, std::string& out) {
  std::vector<std::uint8_t>& later = changed_;
  later.assign(static_cast<std::size_t>(rows), false);
  int last_drawn = -1;
  for (int r = 0; r < rows; ++r) {
    const console::Cell* wanted = FrameRow(frame, r);
    const int c = FirstChange(r, wanted);
    if (c >= 0 && !InPen(wanted[c].attr)) {
      later[static_cast<std::size_t>(r)] = true;
      continue;
    }
    DrawRow(r, wanted, out);
    last_drawn = r;
  }
  for (int k = 1; k <= rows; ++k) {
    const int r = (last_drawn + k) % rows;
    if (later[static_cast<std::size_t>(r)]) DrawRow(r, FrameRow(frame, r), out);
  }
}

// The first column of the row that must change, -1 when none must.
int ScreenWriter::FirstChange(int row, const console::Cell* wanted) {
  if (!known_[static_cast<std::size_t>(row)]) return 0;
  if (!look_[static_cast<std::size_t>(row)]) return -1;
  const console::Cell* shown = ShownRow(row);
  if (std::memcmp(shown, wanted, static_cast<std::size_t>(width_) * sizeof(console::Cell)) == 0)
    return -1;
  for (int c = 0; c < width_; ++c) {
    if (!SameLook(pens_, shown[c], wanted[c])) return c;
  }
  return -1;
}

// The screen cleared in the attribute most of the frame's blanks have, when the terminal can
// erase in it: those blanks are then there already.
void ScreenWriter::ClearScreen(const console::Frame& frame, int rows, std::string& out) {
  std::array<int, 256> blanks{};
  for (int r = 0; r < rows; ++r) {
    const console::Cell* row = FrameRow(frame, r);
    if (const int n = BlanksOfOneAttr(row); n >= 0) {
      blanks[row[0].attr] += n;
      continue;
    }
    for (int c = 0; c < width_; ++c) {
      if (IsBlank(row[c].ch)) ++blanks[row[c].attr];
    }
  }
  int best = -1;
  for (int a = 0; a < 256; ++a) {
    if (blanks[static_cast<std::size_t>(a)] > 0 && ErasesTo(static_cast<std::uint8_t>(a)) &&
        (best < 0 ||
         blanks[static_cast<std::size_t>(a)] > blanks[static_cast<std::size_t>(best)])) {
      best = a;
    }
  }
  // The scroll region first, so that the pen's reset and its colours go in one string.
  if (caps_.csr.Present()) caps_.csr.Append(out, 0, rows_ - 1);
  ResetPen(out);
  if (best >= 0) SetPen(static_cast<std::uint8_t>(best), out);
  out += caps_.clear;
  clear_ = false;
  if (caps_.clear.empty()) {
    std::fill(known_.begin(), known_.end(), false);
    ForgetCursor();
    return;
  }
  cursor_row_ = 0;
  cursor_col_ = left_ == 0 ? 0 : -1;  // home is left of a centred grid
  FillErased(0, rows_ - 1);
}

// The blanks of a row whose cells all have one attribute (as most rows of a page have), counted
// sixteen or four cells at a time; -1 for any other row.
int ScreenWriter::BlanksOfOneAttr(const console::Cell* row) const {
  if constexpr (!cell_words::kUsable) return -1;
  if (width_ % 4 != 0) return -1;
  namespace words = cell_words;
  const std::uint64_t attrs = words::Repeated(console::Cell{0, row[0].attr});
  int c = 0;
  int sixteens = 0;  // the blanks of the cells taken sixteen at a time
  if constexpr (words::kSixteenUsable) {
    for (; c + 16 <= width_; c += 16) {
      const int n = words::BlanksOfSixteen(row + c, row[0].attr);
      if (n < 0) return -1;
      sixteens += n;
    }
  }
  std::uint64_t lanes = 0;  // the blanks of each lane, in the lane's low bits
  for (; c < width_; c += 4) {
    const std::uint64_t word = words::Load(row + c);
    if ((word & ~words::kChars) != attrs) return -1;
    lanes += words::BlankTops(word) >> 15;
  }
  return sixteens + static_cast<int>((lanes * 0x0001000100010001u) >> 48);
}

// Rows first..last were just erased with the pen as it is.
void ScreenWriter::FillErased(int first, int last) {
  int erased = -1;
  if (pen_known_ && pen_attr_ >= 0 && ErasesTo(static_cast<std::uint8_t>(pen_attr_)) &&
      pens_[static_cast<std::uint8_t>(pen_attr_)] == pen_) {
    erased = pen_attr_;
  } else if (pen_known_ && pen_ == Pen{}) {
    for (int a = 0; a < 256 && erased < 0; ++a) {
      if (pens_[static_cast<std::uint8_t>(a)] == Pen{}) erased = a;
    }
  }
  const int key = erased >= 0 ? pens_.BlankKey(static_cast<std::uint8_t>(erased)) : -1;
  for (int r = first; r <= last; ++r) {
    margins_[static_cast<std::size_t>(r)] = Margins{key, key};
    known_[static_cast<std::size_t>(r)] = erased >= 0 ? kErasedRow : 0;
  }
  if (erased < 0) return;
  // Rows whose places follow one another are filled as one block.
  for (int r = first; r <= last;) {
    int end = r + 1;
    while (end <= last && ShownRow(end) == ShownRow(end - 1) + console::kColumns) ++end;
    console::FillCells(ShownRow(r), static_cast<std::size_t>(end - r) * console::kColumns,
                       console::Cell{' ', static_cast<std::uint8_t>(erased)});
    r = end;
  }
}

void ScreenWriter::DrawRow(int row, const console::Cell* wanted, std::string& out) {
  console::Cell* shown = ShownRow(row);
  const bool known = known_[static_cast<std::size_t>(row)];
  const auto bytes = static_cast<std::size_t>(width_) * sizeof(console::Cell);
  if (known && (!look_[static_cast<std::size_t>(row)] || std::memcmp(shown, wanted, bytes) == 0)) {
    if (row == rows_ - 1 && look_[static_cast<std::size_t>(row)]) corner_kept_.reset();
    DrawMargins(row, wanted, out);
    return;
  }
  CellRun runs[console::kColumns / 2 + 1];
  int n = known_[static_cast<std::size_t>(row)] == kErasedRow && left_ + width_ <= columns_
              ? ErasedRowRun(row, wanted, runs[0])
              : -1;
  // The cells of that one run are plain text in one attribute: they go out as they are.
  const CellRun plain = n == 1 ? runs[0] : CellRun{0, 0};
  if (n == 1 && DrawPlainRow(row, wanted, plain, out)) return;
  if (n < 0) n = ChangedRuns(shown, wanted, width_, known, pens_, runs);
  if (known && n > 0 && ErasingFirstPays(row, wanted, runs, n)) {
    // The row erased from its first change on in the look of its last cell: the long stretches
    // of such blanks inside it are then there already, and are passed with a motion.
    const int from = runs[0].start;
    const console::Cell blank{' ', wanted[width_ - 1].attr};
    MoveTo(row, from, wanted, out);
    SetPen(blank.attr, out);
    out += caps_.el;
    console::FillCells(shown + from, static_cast<std::size_t>(width_ - from), blank);
    margins_[static_cast<std::size_t>(row)].right = pens_.BlankKey(blank.attr);
    n = ChangedRuns(shown, wanted, width_, true, pens_, runs);
  }

  // Trailing blanks of one look go by an erase to the end of the line when more than a few
  // of them have to be sent.
  int erase_at = width_;
  int tail = width_;
  const console::Cell last = wanted[width_ - 1];
  if (n > 0 && !caps_.el.empty() && IsBlank(last.ch) && ErasesTo(last.attr)) {
    const std::uint16_t key = pens_.BlankKey(last.attr);
    if constexpr (cell_words::kUsable) tail = cell_words::EndOfOthers(wanted, 0, tail, last);
    while (tail > 0 &&
           (wanted[tail - 1] == last ||
            (IsBlank(wanted[tail - 1].ch) && pens_.BlankKey(wanted[tail - 1].attr) == key))) {
      --tail;
    }
    int first = width_, blanks = 0;
    for (int i = 0; i < n; ++i) {
      if (runs[i].end <= tail) continue;
      const int start = std::max(runs[i].start, tail);
      first = std::min(first, start);
      blanks += runs[i].end - start;
    }
    if (blanks > static_cast<int>(caps_.el.size())) {
      erase_at = first;
      while (n > 0 && runs[n - 1].start >= erase_at) --n;
      if (n > 0) runs[n - 1].end = std::min(runs[n - 1].end, erase_at);
    }
  }
  // A terminal that wraps at once when its last cell is written would scroll the screen.
  const bool keep_corner = caps_.am && !caps_.xenl && row == rows_ - 1 &&
                           left_ + width_ == columns_ && erase_at == width_;
  const console::Cell corner = shown[width_ - 1];
  if (keep_corner && n > 0 && runs[n - 1].end == width_ && --runs[n - 1].end == runs[n - 1].start) {
    --n;
  }

  n = JoinShortGaps(wanted, runs, n);
  // Runs with a few unchanged cells between them go out as one stretch of cells, sent once
  // the next run needs a motion: [from, cursor_col_) are the cells not sent yet.
  int from = -1;
  const auto send = [&] {
    if (from >= plain.start && cursor_col_ <= plain.end) {
      PutPlain(wanted[from].attr,
               std::string_view(plain_text_.data() + (from - plain.start),
                                static_cast<std::size_t>(cursor_col_ - from)),
               out);
    } else if (from >= 0) {
      PutRun(wanted + from, cursor_col_ - from, out);
    }
    from = -1;
  };
  for (int i = 0; i < n; ++i) {
    // A few unchanged cells before the run are sent again without weighing the motions: no
    // motion is shorter.
    const int start = runs[i].start;
    int gap = -1;
    if (cursor_row_ == row && start > cursor_col_ && start - cursor_col_ <= kShortGap) {
      if (from >= 0) {
        // The pen and character set are those the last cell not sent yet will leave.
        const console::Cell end = wanted[cursor_col_ - 1];
        gap = GapLength(cursor_col_, start, wanted, end.attr, pens_[end.attr],
                        glyphs_[end.ch].line_drawing);
      } else if (pen_known_) {
        gap = GapLength(cursor_col_, start, wanted, pen_attr_, pen_, line_drawing_);
      }
    }
    if (gap >= 0 && gap <= kShortGap) {
      if (from < 0) from = cursor_col_;
    } else {
      send();
      MoveTo(row, start, wanted, out);
      from = start;
    }
    cursor_col_ = runs[i].end;
    // Past the terminal's last column the cursor waits to wrap: where it is depends on the
    // terminal.
    if (left_ + cursor_col_ >= columns_) {
      send();
      ForgetCursor();
    }
  }
  send();
  if (erase_at < width_) {
    // Anywhere from the start of the blanks up to the first one to be sent will do.
    int best = erase_at;
    int length = Plan(row, erase_at, wanted).length;
    for (const int at : {tail, cursor_col_}) {
      if (at >= tail && at < erase_at) {
        const int motion = Plan(row, at, wanted).length;
        if (motion < length) best = at, length = motion;
      }
    }
    erase_at = best;
    MoveTo(row, erase_at, wanted, out);
    SetPen(last.attr, out);
    out += caps_.el;
    margins_[static_cast<std::size_t>(row)].right = pens_.BlankKey(last.attr);
  }
  std::memcpy(shown, wanted, bytes);
  if (row == rows_ - 1) corner_kept_.reset();
  if (keep_corner && corner != wanted[width_ - 1]) {
    corner_kept_ = wanted[width_ - 1];
    shown[width_ - 1] = corner;
  }
  known_[static_cast<std::size_t>(row)] = true;
  DrawMargins(row, wanted, out);
}

// A row just erased that is to show one run of plain text with no two spaces side by side: no
// stretch inside the run pays for a motion and none at its end for an erase, so the run goes out
// as it is after the motion to it. Not on the bottom row, whose last cell may have to be kept
// unsent, nor when the cursor stands a few cells before the run on its row, where sending those
// cells again is the way there. Returns false, having sent nothing, for those.
bool ScreenWriter::DrawPlainRow(int row, const console::Cell* wanted, CellRun plain,
                                std::string& out) {
  const bool just_before =
      cursor_row_ == row && plain.start > cursor_col_ && plain.start - cursor_col_ <= kShortGap;
  if (row == rows_ - 1 || just_before) return false;
  MoveTo(row, plain.start, wanted, out);
  PutPlain(wanted[plain.start].attr,
           std::string_view(plain_text_.data(), static_cast<std::size_t>(plain.end - plain.start)),
           out);
  cursor_col_ = plain.end;
  if (left_ + cursor_col_ >= columns_) ForgetCursor();
  std::memcpy(ShownRow(row), wanted, static_cast<std::size_t>(width_) * sizeof(console::Cell));
  known_[static_cast<std::size_t>(row)] = true;
  DrawMargins(row, wanted, out);
  return true;
}

// Whether the changed cells of a row just erased hold, before its trailing blanks, stretches of
// blanks in the look of its last cell longer than the motion that passes them, that save more
// than an erase to the end of the line from its first change costs. Only where the first change
// is in that look's pen, which the erase then needs no switch for. The stretches are told by the
// words of four such blanks they hold (a stretch of seven holds at least one), which leaves a
// few cells at their ends uncounted.
bool ScreenWriter::ErasingFirstPays(int row, const console::Cell* wanted, const CellRun* runs,
                                    int n) const {
  if constexpr (!cell_words::kUsable) return false;
  // Looked at in a row just erased in another look only (after a clear, the bars): a row that
  // shows the page already has its long stretches of blanks.
  const console::Cell last = wanted[width_ - 1];
  if (known_[static_cast<std::size_t>(row)] != kErasedRow ||
      pens_.BlankKey(ShownRow(row)[0].attr) == pens_.BlankKey(last.attr)) {
    return false;
  }
  if (caps_.el.empty() || !IsBlank(last.ch) || !ErasesTo(last.attr) || !caps_.cuf.Present() ||
      pens_[wanted[runs[0].start].attr] != pens_[last.attr]) {
    return false;
  }
  const std::uint64_t blanks = cell_words::Repeated(console::Cell{' ', last.attr});
  int tail = width_ / 4 * 4;  // the trailing words of such blanks are left to the erase at the end
  while (tail >= 4 && cell_words::Load(wanted + tail - 4) == blanks) tail -= 4;
  int saving = -static_cast<int>(caps_.el.size());
  int stretch = 0;
  const auto end_stretch = [&] {
    if (stretch > kShortGap) saving += stretch - caps_.cuf.Length(stretch);
    stretch = 0;
  };
  for (int i = 0; i < n; ++i) {
    for (int c = (runs[i].start + 3) / 4 * 4; c + 4 <= std::min(runs[i].end, tail); c += 4) {
      if (cell_words::Load(wanted + c) == blanks) {
        stretch += 4;
      } else {
        end_stretch();
      }
    }
    end_stretch();
  }
  return saving > 0;
}

// Runs apart by a few unchanged cells that go out in the pen and the character set the run
// before them leaves, a byte each, are one run: those cells are sent again, for no motion is
// shorter (the loop of DrawRow would join them as well, at more cost). Not past the terminal's
// last column, where the cursor waits to wrap.
int ScreenWriter::JoinShortGaps(const console::Cell* wanted, CellRun* runs, int n) const {
  if (n < 2) return n;
  int kept = 0;
  for (int i = 1; i < n; ++i) {
    CellRun& run = runs[kept];
    const int start = runs[i].start;
    bool join = start - run.end <= kShortGap && left_ + run.end < columns_;
    if (join) {
      const console::Cell end = wanted[run.end - 1];
      const bool line_drawing = glyphs_[end.ch].line_drawing;
      for (const console::Cell* c = wanted + run.end; join && c < wanted + start; ++c) {
        const Glyph& glyph = glyphs_[c->ch];
        join = c->attr == end.attr && glyph.length == 1 && glyph.line_drawing == line_drawing;
      }
    }
    if (join) {
      run.end = runs[i].end;
    } else {
      runs[++kept] = runs[i];
    }
  }
  return kept + 1;
}

// A row the terminal shows erased (one blank cell all along) that is to show plain ASCII text
// in one attribute, with no two spaces side by side: its changed runs are the one stretch from
// the first cell that does not look blank there to the last, as ChangedRuns and JoinShortGaps
// would find them cell by cell. Returns the number of runs, or -1 when the row is not of that
// kind. Looked at sixteen or four cells at a time; the run's characters are kept in plain_text_.
int ScreenWriter::ErasedRowRun(int row, const console::Cell* wanted, CellRun& run) {
  if constexpr (!cell_words::kUsable) return -1;
  namespace words = cell_words;
  const console::Cell blank = ShownRow(row)[0];
  const int first = words::FirstOther(wanted, 0, width_, blank);
  if (first == width_) return 0;
  const int last = words::EndOfOthers(wanted, first, width_, blank);
  if (SameLook(pens_, blank, wanted[first]) || SameLook(pens_, blank, wanted[last - 1])) return -1;
  const std::uint8_t attr = wanted[first].attr;
  const std::uint64_t attrs = words::Repeated(console::Cell{0, attr});
  const std::uint64_t spaces = words::Repeated(console::Cell{' ', attr});
  std::uint64_t before = 0;  // the spaces among the four cells before, by lane top bits
  int c = first;
  if constexpr (words::kSixteenUsable) {
    bool space_before = false;
    for (; c + 16 <= last; c += 16) {
      if (!words::PlainSixteen(wanted + c, attr, space_before, plain_text_.data() + (c - first))) {
        return -1;
      }
    }
    if (c > first && c < last) {
      // The rest as the sixteen cells that end the run: those of them before `c`, and the pair
      // across its start, were looked at already.
      bool none_before = false;
      const int from = last - 16;
      if (!words::PlainSixteen(wanted + from, attr, none_before,
                               plain_text_.data() + (from - first))) {
        return -1;
      }
      c = last;
    }
    before = space_before ? std::uint64_t{1} << 63 : 0;
  }
  for (; c + 4 <= last; c += 4) {
    const std::uint64_t word = words::Load(wanted + c);
    if ((word & ~words::kChars) != attrs ||
        words::CharsWithinTops(word, 0x20, 0x7e) != words::kLaneTops) {
      return -1;
    }
    const std::uint64_t here = words::ZeroLaneTops(word ^ spaces);
    if ((here & here >> 16) != 0 || (before >> 48 & here) != 0) return -1;  // two side by side
    before = here;
    const std::uint32_t chars = words::Chars(word);
    std::memcpy(plain_text_.data() + (c - first), &chars, sizeof chars);
  }
  bool space_before = (before >> 63) != 0;
  for (; c < last; ++c) {
    const console::Cell cell = wanted[c];
    if (cell.attr != attr || cell.ch < 0x20 || cell.ch > 0x7e) return -1;
    if (cell.ch == ' ' && space_before) return -1;
    space_before = cell.ch == ' ';
    plain_text_[static_cast<std::size_t>(c - first)] = static_cast<char>(cell.ch);
  }
  run = {first, last};
  return 1;
}

// The columns beside a centred grid: blanks in the look of the row's edge cell on each side,
// sent only when that look changes.
void ScreenWriter::DrawMargins(int row, const console::Cell* wanted, std::string& out) {
  Margins& shown = margins_[static_cast<std::size_t>(row)];
  const int right = columns_ - left_ - width_;
  if (left_ > 0) DrawMargin(row, 0, left_, wanted[0].attr, shown.left, out);
  if (right > 0) DrawMargin(row, left_ + width_, right, wanted[width_ - 1].attr, shown.right, out);
}

void ScreenWriter::DrawMargin(int row, int first, int count, std::uint8_t attr, int& shown,
                              std::string& out) {
  const int key = pens_.BlankKey(attr);
  if (shown == key) return;
  if (!caps_.msgr && pen_.video != 0) ResetPen(out);
  caps_.cup.Append(out, row, first);  // outside the grid: the address, whatever the cursor was
  ForgetCursor();
  SetPen(attr, out);
  const bool to_end = first + count == columns_;
  if (to_end && !caps_.el.empty() && ErasesTo(attr)) {
    out += caps_.el;
  } else if (caps_.ech.Present() && ErasesTo(attr)) {
    caps_.ech.Append(out, count);
  } else {
    // A terminal that wraps at once when its last cell is written would scroll the screen.
    const bool corner = to_end && caps_.am && !caps_.xenl && row == rows_ - 1;
    out.append(static_cast<std::size_t>(count - (corner ? 1 : 0)), ' ');
  }
  shown = key;
}

void ScreenWriter::PlaceCursor(const console::Frame& frame, int rows, std::string& out) {
  const console::CursorShape shape = frame.cursor;
  if (!shape.Hidden()) {
    const int row = std::clamp(frame.cursor_row - 1, 0, rows_ - 1);
    const int col = std::clamp(frame.cursor_col - 1, 0, width_ - 1);
    const console::Cell* wanted = row < rows ? FrameRow(frame, row) : nullptr;
    MoveTo(row, col, wanted, out);
  }
  // The PC's cursor is an underline when it covers the bottom scan lines only.
  const bool underline = shape.end >= shape.start && shape.end - shape.start <= 2;
  Visibility visibility = Visibility::kHidden;
  if (!shape.Hidden()) {
    visibility = caps_.ss.Present() || underline ? Visibility::kNormal : Visibility::kVery;
  }
  if (visibility != visibility_) {
    out += visibility == Visibility::kHidden   ? caps_.civis
           : visibility == Visibility::kNormal ? caps_.cnorm
                                               : caps_.cvvis;
    visibility_ = visibility;
  }
  if (!shape.Hidden() && caps_.ss.Present()) {
    const int style = underline ? 3 : 1;
    if (style != style_) {
      caps_.ss.Append(out, style);
      style_ = style;
      shape_changed_ = true;
    }
  }
}

}  // namespace bv::terminal
