#include "terminal/screen_writer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "base/cp437.h"

namespace bv::console {
namespace {

// Unchanged cells between two runs are sent again rather than skipped when they are this few
// at most and cost no more than the motion.
constexpr int kMaxGap = 8;
// Up to this many bytes of unchanged cells are always cheaper than a motion ("\e[C").
constexpr int kShortGap = 3;
// A scroll is looked for when at least this many rows changed, and made when it brings this
// many of them.
constexpr int kMinScrolledRows = 3;
// Rows that moved further than this are scrolled only when the bytes it saves outweigh it.
constexpr int kNearScroll = 3;
// Line feeds are tried for a motion this many rows down at most.
constexpr int kMaxLineFeeds = 3;

// Row r (0-based) of the frame to show.
const Cell* FrameRow(const Frame& frame, int r) {
  return frame.cells.data() + static_cast<std::ptrdiff_t>(r) * kColumns;
}

bool IsBlank(std::uint8_t ch) {
  return ch == ' ' || ch == 0;
}

bool SameLook(const PenTable& pens, Cell a, Cell b) {
  return a == b ||
         (IsBlank(a.ch) && IsBlank(b.ch) && pens.BlankKey(a.attr) == pens.BlankKey(b.attr));
}

int Utf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xc0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3f));
    return 2;
  }
  out[0] = static_cast<char>(0xe0 | (c >> 12));
  out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3f));
  out[2] = static_cast<char>(0x80 | (c & 0x3f));
  return 3;
}

// `s` repeated, or its parameterised form for `n` when that is shorter.
void Repeated(const std::string& once, const ParamString& many, int n, std::string& out) {
  if (many.Present() && (once.empty() || n > 1) &&
      (once.empty() || many.Length(n) < n * static_cast<int>(once.size()))) {
    many.Append(out, n);
    return;
  }
  for (int i = 0; i < n; ++i) out += once;
}

}  // namespace

PenTable::PenTable(Palette palette, bool bright_backgrounds, bool grey_on_black_is_default,
                   bool make)
    : made_(make) {
  for (int a = 0; a < (make ? 256 : 0); ++a) {
    const TerminalLook look = LookOf(static_cast<std::uint8_t>(a), bright_backgrounds, palette);
    Pen pen;
    pen.fg = static_cast<std::int8_t>(look.fg);
    pen.bg = static_cast<std::int8_t>(look.bg);
    if (grey_on_black_is_default && pen.fg == 7 && pen.bg == 0) pen.fg = pen.bg = -1;
    pen.video = static_cast<std::uint8_t>(
        (look.bold ? Pen::kBold : 0) | (look.blink ? Pen::kBlink : 0) |
        (look.reverse ? Pen::kReverse : 0) | (look.underline ? Pen::kUnderline : 0));
    const auto i = static_cast<std::size_t>(a);
    pens_[i] = pen;
    // What shows of a blank: its background, an underline, and under reverse video the
    // foreground with its brightness and blinking.
    unsigned key = static_cast<unsigned>(pen.bg + 1);
    if (look.underline) key |= 0x40;
    if (look.reverse) {
      key |= 0x20 | (look.blink ? 0x80u : 0u) | (look.bold ? 0x1000u : 0u) |
             (static_cast<unsigned>(pen.fg + 1) << 8);
    }
    blank_keys_[i] = static_cast<std::uint16_t>(key);
  }
}

int ChangedRuns(const Cell* shown, const Cell* wanted, int width, bool shown_known,
                const PenTable& pens, CellRun* runs) {
  int n = 0;
  int c = 0;
  while (c < width) {
    while (c < width && shown_known && SameLook(pens, shown[c], wanted[c])) ++c;
    if (c == width) break;
    const int start = c;
    while (c < width && !(shown_known && SameLook(pens, shown[c], wanted[c]))) ++c;
    runs[n++] = {start, c};
  }
  return n;
}

ScreenWriter::ScreenWriter(TerminalCaps caps, Palette palette, bool utf8,
                           bool grey_on_black_is_default)
    : caps_(std::move(caps)),
      palette_(palette),
      grey_on_black_is_default_(grey_on_black_is_default),
      sgr0_ends_line_drawing_(!caps_.rmacs.empty() &&
                              caps_.sgr0.find(caps_.rmacs) != std::string::npos),
      cud1_returns_(caps_.cud1.find('\r') != std::string::npos),
      pens_(palette, false, grey_on_black_is_default, false) {
  BuildGlyphs(utf8);
  Resize(24, kColumns);
}

void ScreenWriter::BuildGlyphs(bool utf8) {
  std::array<char, 128> line_drawing{};
  if (!utf8 && !caps_.smacs.empty()) {
    for (std::size_t i = 0; i + 1 < caps_.acsc.size(); i += 2) {
      const auto letter = static_cast<unsigned char>(caps_.acsc[i]);
      if (letter < line_drawing.size()) line_drawing[letter] = caps_.acsc[i + 1];
    }
  }
  uses_line_drawing_ = false;
  for (int ch = 0; ch < 256; ++ch) {
    Glyph& glyph = glyphs_[static_cast<std::size_t>(ch)];
    if (utf8) {
      glyph.length = static_cast<std::uint8_t>(
          Utf8(ch == 0 ? U' ' : Cp437ToUnicode(static_cast<std::uint8_t>(ch)), glyph.bytes));
      continue;
    }
    const AsciiGlyph look_alike = AsciiGlyphOf(static_cast<std::uint8_t>(ch));
    const char drawn =
        line_drawing[static_cast<std::size_t>(static_cast<unsigned char>(look_alike.line_drawing))];
    glyph.line_drawing = look_alike.line_drawing != 0 && drawn != 0;
    glyph.bytes[0] = glyph.line_drawing ? drawn : look_alike.ascii;
    glyph.length = 1;
    uses_line_drawing_ = uses_line_drawing_ || glyph.line_drawing;
  }
}

void ScreenWriter::SetLooks(bool bright_backgrounds) {
  pens_ = PenTable(palette_, bright_backgrounds, grey_on_black_is_default_);
  bright_backgrounds_ = bright_backgrounds;
  pen_attr_ = -1;
  // Cells with bit 7 now look different.
  for (int r = 0; r < rows_; ++r) {
    const Cell* row = ShownRow(r);
    if (std::any_of(row, row + width_, [](Cell c) { return (c.attr & 0x80) != 0; })) {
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
  width_ = std::min(columns_, kColumns);
  left_ = (columns_ - width_) / 2;
  shown_.assign(static_cast<std::size_t>(rows_) * kColumns, Cell{});
  known_.assign(static_cast<std::size_t>(rows_), false);
  margins_.assign(static_cast<std::size_t>(rows_), Margins{});
  Forget();
}

void ScreenWriter::Forget() {
  clear_ = true;
  scrolls_.clear();
  pen_known_ = false;
  pen_attr_ = -1;
  line_drawing_ = uses_line_drawing_;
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
  if (scrolls_.size() < 16) scrolls_.push_back({top, bottom, lines});
}

void ScreenWriter::Draw(const Frame& frame, std::string& out) {
  sgr_end_ = std::string::npos;
  if (!pens_.Made() || frame.bright_backgrounds != bright_backgrounds_) {
    SetLooks(frame.bright_backgrounds);
  }
  const int rows = std::min({frame.rows, rows_, static_cast<int>(frame.cells.size() / kColumns)});
  if (clear_) {
    ClearScreen(frame, rows, out);
  } else if (!scrolls_.empty()) {
    for (const Scroll& scroll : scrolls_) ApplyScroll(scroll, frame, rows, out);
  } else {
    FindScroll(frame, rows, out);
  }
  scrolls_.clear();
  const auto wanted = [&](int r) { return FrameRow(frame, r); };
  // A bottom row (a status line) whose change begins in the pen the last frame ended with goes
  // first, when the rows above begin in another: one switch of pen less for each frame.
  const int last = rows - 1;
  int first_changed = 0;
  while (first_changed < last && FirstChange(first_changed, wanted(first_changed)) < 0) {
    ++first_changed;
  }
  const auto starts_in_pen = [&](int r) {
    const int c = FirstChange(r, wanted(r));
    return c >= 0 && pen_known_ && pens_[wanted(r)[c].attr] == pen_;
  };
  const bool last_first =
      first_changed < last && starts_in_pen(last) && !starts_in_pen(first_changed);
  if (last_first) DrawRow(last, wanted(last), out);
  for (int r = first_changed; r < (last_first ? last : rows); ++r) DrawRow(r, wanted(r), out);
  PlaceCursor(frame, rows, out);
}

// Rows that moved without a word about it: when several changed rows are rows the terminal
// shows already, a few rows up or down, the block is scrolled there.
void ScreenWriter::FindScroll(const Frame& frame, int rows, std::string& out) {
  const auto bytes = static_cast<std::size_t>(width_) * sizeof(Cell);
  const auto wanted = [&](int r) { return FrameRow(frame, r); };
  const auto row_hash = [&](const Cell* cells) {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(cells), bytes));
  };
  changed_.assign(static_cast<std::size_t>(rows), false);
  int changed = 0;
  for (int r = 0; r < rows; ++r) {
    const bool differs =
        !known_[static_cast<std::size_t>(r)] || std::memcmp(ShownRow(r), wanted(r), bytes) != 0;
    changed_[static_cast<std::size_t>(r)] = differs;
    changed += differs;
  }
  if (changed < kMinScrolledRows) return;
  hashes_.resize(2 * static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    hashes_[static_cast<std::size_t>(r)] = row_hash(wanted(r));
    hashes_[static_cast<std::size_t>(rows + r)] = known_[static_cast<std::size_t>(r)]
                                                      ? row_hash(ShownRow(r))
                                                      : ~hashes_[static_cast<std::size_t>(r)];
  }
  const auto moved_here = [&](int r, int lines) {
    const int from = r - lines;
    return from >= 0 && from < rows && known_[static_cast<std::size_t>(from)] &&
           hashes_[static_cast<std::size_t>(r)] == hashes_[static_cast<std::size_t>(rows + from)] &&
           std::memcmp(wanted(r), ShownRow(from), bytes) == 0;
  };
  Scroll best{0, 0, 0}, far{0, 0, 0};
  int best_score = kMinScrolledRows - 1;
  for (const int lines : {-1, 1, -2, 2, -3, 3}) {
    for (int r = 0; r < rows;) {
      if (!moved_here(r, lines)) {
        ++r;
        continue;
      }
      const int first = r;
      int score = 0;
      for (; r < rows && moved_here(r, lines); ++r) score += changed_[static_cast<std::size_t>(r)];
      if (score > best_score) {
        best_score = score;
        // Rows first..r-1 came from `lines` rows away: the block that moved reaches that far.
        best =
            lines < 0 ? Scroll{first + 1, r - lines, lines} : Scroll{first - lines + 1, r, lines};
      }
    }
  }
  // A block that moved far, as when a page is turned with one line kept, goes by a scroll when
  // that costs less than the cells of the block and the erases of the rows it frees.
  const auto is_blank = [&](int r) {
    const Cell* cells = wanted(r);
    return std::all_of(cells, cells + width_, [](Cell c) { return IsBlank(c.ch); });
  };
  int best_saving = 0;
  for (int r = 0; r < rows && best.lines == 0; ++r) {
    if (!changed_[static_cast<std::size_t>(r)] || is_blank(r)) continue;
    for (int from = 0; from < rows; ++from) {
      const int lines = r - from;
      if (std::abs(lines) <= kNearScroll || !moved_here(r, lines)) continue;
      int first = r, last = r + 1;
      while (first > 0 && moved_here(first - 1, lines)) --first;
      while (last < rows && moved_here(last, lines)) ++last;
      const Scroll scroll = lines < 0 ? Scroll{first + 1, last - lines, lines}
                                      : Scroll{first - lines + 1, last, lines};
      const int saving = FarScrollSaving(scroll, frame, rows) - ScrollBytes(scroll, probe_);
      if (!probe_.empty() && saving > best_saving) {
        best_saving = saving;
        far = scroll;
      }
    }
  }
  if (best.lines == 0) best = far;
  if (best.lines != 0) ApplyScroll(best, frame, rows, out);
}

// About how many bytes a far scroll saves: the cells of the rows it puts in place, and an
// erase for each row it frees that shows more than the frame wants there. Nothing when the
// freed rows would not be erased in the look of the frame's blanks.
int ScreenWriter::FarScrollSaving(const Scroll& scroll, const Frame& frame, int rows) {
  const int top = scroll.top - 1;
  const int bottom = std::min(scroll.bottom, rows) - 1;
  const int n = std::abs(scroll.lines);
  if (top < 0 || n >= bottom - top + 1) return 0;
  const int freed = scroll.lines < 0 ? bottom - n + 1 : top;
  const auto wanted = [&](int r) { return FrameRow(frame, r); };
  const Cell end = wanted(freed)[width_ - 1];
  if (!IsBlank(end.ch) || !ErasesTo(end.attr)) return 0;
  const std::uint16_t blank = pens_.BlankKey(end.attr);
  const auto last_seen = [&](const Cell* cells) {
    int c = width_;
    while (c > 0 && IsBlank(cells[c - 1].ch) && pens_.BlankKey(cells[c - 1].attr) == blank) --c;
    return c;
  };
  int saving = 0;
  for (int r = top; r <= bottom; ++r) {
    const Cell* want = wanted(r);
    const bool known = known_[static_cast<std::size_t>(r)];
    if (r >= freed && r < freed + n) {
      const int beyond = known ? last_seen(ShownRow(r)) - last_seen(want) : width_;
      if (beyond > 0) saving += std::min(beyond, std::max(3, static_cast<int>(caps_.el.size())));
    } else {
      const Cell* shown = ShownRow(r);
      for (int c = 0; c < width_; ++c) saving += !known || !SameLook(pens_, shown[c], want[c]);
    }
  }
  return saving;
}

// The first column of the row that must change, -1 when none must.
int ScreenWriter::FirstChange(int row, const Cell* wanted) {
  if (!known_[static_cast<std::size_t>(row)]) return 0;
  const Cell* shown = ShownRow(row);
  if (std::memcmp(shown, wanted, static_cast<std::size_t>(width_) * sizeof(Cell)) == 0) return -1;
  for (int c = 0; c < width_; ++c) {
    if (!SameLook(pens_, shown[c], wanted[c])) return c;
  }
  return -1;
}

// The screen cleared in the attribute most of the frame's blanks have, when the terminal can
// erase in it: those blanks are then there already.
void ScreenWriter::ClearScreen(const Frame& frame, int rows, std::string& out) {
  std::array<int, 256> blanks{};
  for (int r = 0; r < rows; ++r) {
    const Cell* row = FrameRow(frame, r);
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
  ResetPen(out);
  if (caps_.csr.Present()) caps_.csr.Append(out, 0, rows_ - 1);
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

// Rows first..last were just erased with the pen as it is.
void ScreenWriter::FillErased(int first, int last) {
  int erased = -1;
  if (pen_known_ && pen_attr_ >= 0 && ErasesTo(static_cast<std::uint8_t>(pen_attr_))) {
    erased = pen_attr_;
  } else if (pen_known_ && pen_ == Pen{}) {
    for (int a = 0; a < 256 && erased < 0; ++a) {
      if (pens_[static_cast<std::uint8_t>(a)] == Pen{}) erased = a;
    }
  }
  const int key = erased >= 0 ? pens_.BlankKey(static_cast<std::uint8_t>(erased)) : -1;
  for (int r = first; r <= last; ++r) {
    margins_[static_cast<std::size_t>(r)] = Margins{key, key};
    known_[static_cast<std::size_t>(r)] = erased >= 0;
    if (erased >= 0) {
      std::fill_n(ShownRow(r), kColumns, Cell{' ', static_cast<std::uint8_t>(erased)});
    }
  }
}

void ScreenWriter::ApplyScroll(const Scroll& scroll, const Frame& frame, int rows,
                               std::string& out) {
  const int top = scroll.top - 1;
  const int bottom = std::min(scroll.bottom, rows_) - 1;
  const int n = std::abs(scroll.lines);
  const bool up = scroll.lines < 0;
  if (top < 0 || n == 0 || n >= bottom - top + 1) return;
  // The rows that come free are erased with the pen: the one of the blank that ends the frame's
  // first such row, if the terminal can erase in it.
  const int freed = up ? bottom - n + 1 : top;
  if (freed < rows) {
    const Cell end = FrameRow(frame, freed)[width_ - 1];
    if (IsBlank(end.ch) && ErasesTo(end.attr)) SetPen(end.attr, out);
  }
  if (!caps_.msgr && pen_.video != 0) ResetPen(out);

  const int best_row = ScrollBytes(scroll, best_);
  if (best_.empty()) return;  // the rows are sent again instead
  out += best_;
  ForgetCursor();
  cursor_row_ = best_row;
  ShiftShown(top, bottom, scroll.lines);
  FillErased(freed, freed + n - 1);
}

// The cheapest terminal string for the scroll, written into `into` (empty when the terminal
// has none); returns the row the cursor ends on, -1 when that is unknown.
int ScreenWriter::ScrollBytes(const Scroll& scroll, std::string& into) {
  const int top = scroll.top - 1;
  const int bottom = std::min(scroll.bottom, rows_) - 1;
  const int n = std::abs(scroll.lines);
  const bool up = scroll.lines < 0;
  // Lines deleted and inserted where whole rows move with no scroll region; the row of the
  // last of them is where the cursor ends up.
  into.clear();
  int end_row = -1;
  const bool to_screen_end = bottom == rows_ - 1;
  if ((caps_.dl.Present() || !caps_.dl1.empty()) && (caps_.il.Present() || !caps_.il1.empty())) {
    if (up) {
      caps_.cup.Append(into, top, 0);
      Repeated(caps_.dl1, caps_.dl, n, into);
      end_row = top;
      if (!to_screen_end) {
        caps_.cup.Append(into, bottom - n + 1, 0);
        Repeated(caps_.il1, caps_.il, n, into);
        end_row = bottom - n + 1;
      }
    } else if (to_screen_end) {
      caps_.cup.Append(into, top, 0);
      Repeated(caps_.il1, caps_.il, n, into);
      end_row = top;
    }
  }
  // A scroll region with line feeds (or reverse ones) at its edge.
  const std::string& feed = up ? caps_.ind : caps_.ri;
  const ParamString& feeds = up ? caps_.indn : caps_.rin;
  if (caps_.csr.Present() && (!feed.empty() || feeds.Present())) {
    scratch_.clear();
    const bool whole = top == 0 && to_screen_end;
    if (!whole) caps_.csr.Append(scratch_, top, bottom);
    caps_.cup.Append(scratch_, up ? bottom : top, 0);
    Repeated(feed, feeds, n, scratch_);
    if (!whole) caps_.csr.Append(scratch_, 0, rows_ - 1);
    if (into.empty() || scratch_.size() < into.size()) {
      std::swap(scratch_, into);
      end_row = -1;
    }
  }
  return end_row;
}

void ScreenWriter::ShiftShown(int top, int bottom, int lines) {
  const int n = std::abs(lines);
  const int from = lines < 0 ? top + n : top;
  const int to = lines < 0 ? top : top + n;
  const int count = bottom - top + 1 - n;
  std::memmove(ShownRow(to), ShownRow(from),
               static_cast<std::size_t>(count) * kColumns * sizeof(Cell));
  std::vector<bool> moved(known_.begin() + from, known_.begin() + from + count);
  std::copy(moved.begin(), moved.end(), known_.begin() + to);
  const std::vector<Margins> sides(margins_.begin() + from, margins_.begin() + from + count);
  std::copy(sides.begin(), sides.end(), margins_.begin() + to);
}

void ScreenWriter::DrawRow(int row, const Cell* wanted, std::string& out) {
  Cell* shown = ShownRow(row);
  const bool known = known_[static_cast<std::size_t>(row)];
  const auto bytes = static_cast<std::size_t>(width_) * sizeof(Cell);
  if (known && std::memcmp(shown, wanted, bytes) == 0) {
    DrawMargins(row, wanted, out);
    return;
  }
  CellRun runs[kColumns / 2 + 1];
  int n = ChangedRuns(shown, wanted, width_, known, pens_, runs);

  // Trailing blanks of one look go by an erase to the end of the line when more than a few
  // of them have to be sent.
  int erase_at = width_;
  int tail = width_;
  const Cell last = wanted[width_ - 1];
  if (n > 0 && !caps_.el.empty() && IsBlank(last.ch) && ErasesTo(last.attr)) {
    const std::uint16_t key = pens_.BlankKey(last.attr);
    while (tail > 0 && IsBlank(wanted[tail - 1].ch) &&
           pens_.BlankKey(wanted[tail - 1].attr) == key) {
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
  const Cell corner = shown[width_ - 1];
  if (keep_corner && n > 0 && runs[n - 1].end == width_ && --runs[n - 1].end == runs[n - 1].start) {
    --n;
  }

  for (int i = 0; i < n; ++i) {
    // A few unchanged cells before the run are sent again without weighing the motions: no
    // motion is shorter.
    const int start = runs[i].start;
    const int gap = cursor_row_ == row && start > cursor_col_ && start - cursor_col_ <= kShortGap
                        ? GapLength(cursor_col_, start, wanted)
                        : -1;
    if (gap >= 0 && gap <= kShortGap) {
      PutRun(wanted + cursor_col_, start - cursor_col_, out);
    } else {
      MoveTo(row, start, wanted, out);
    }
    PutRun(wanted + start, runs[i].end - start, out);
    cursor_col_ = runs[i].end;
    // Past the terminal's last column the cursor waits to wrap: where it is depends on the
    // terminal.
    if (left_ + cursor_col_ >= columns_) ForgetCursor();
  }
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
  if (keep_corner) shown[width_ - 1] = corner;
  known_[static_cast<std::size_t>(row)] = true;
  DrawMargins(row, wanted, out);
}

// The columns beside a centred grid: blanks in the look of the row's edge cell on each side,
// sent only when that look changes.
void ScreenWriter::DrawMargins(int row, const Cell* wanted, std::string& out) {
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

void ScreenWriter::PlaceCursor(const Frame& frame, int rows, std::string& out) {
  const CursorShape shape = frame.cursor;
  if (!shape.Hidden()) {
    const int row = std::clamp(frame.cursor_row - 1, 0, rows_ - 1);
    const int col = std::clamp(frame.cursor_col - 1, 0, width_ - 1);
    const Cell* wanted = row < rows ? FrameRow(frame, row) : nullptr;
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

void ScreenWriter::ResetPen(std::string& out) {
  const bool was_drawing_lines = line_drawing_;
  AppendSgr(out, caps_.sgr0, sgr_end_);
  if (sgr0_ends_line_drawing_) line_drawing_ = false;
  if (line_drawing_ && was_drawing_lines && !caps_.rmacs.empty()) {
    out += caps_.rmacs;
    line_drawing_ = false;
  }
  pen_ = Pen{};
  pen_attr_ = -1;
  pen_known_ = true;
}

void ScreenWriter::SetPen(std::uint8_t attr, std::string& out) {
  const Pen& want = pens_[attr];
  if (!pen_known_ || want != pen_) {
    if (!pen_known_ || (pen_.video & ~want.video) != 0 || (want.fg < 0 && pen_.fg >= 0) ||
        (want.bg < 0 && pen_.bg >= 0)) {
      ResetPen(out);
    }
    const std::uint8_t added = want.video & static_cast<std::uint8_t>(~pen_.video);
    if (added & Pen::kBold) AppendSgr(out, caps_.bold, sgr_end_);
    if (added & Pen::kBlink) AppendSgr(out, caps_.blink, sgr_end_);
    if (added & Pen::kReverse) AppendSgr(out, caps_.rev, sgr_end_);
    if (added & Pen::kUnderline) AppendSgr(out, caps_.smul, sgr_end_);
    if (want.fg >= 0 && want.fg != pen_.fg) AppendSgr(out, Colour(false, want.fg), sgr_end_);
    if (want.bg >= 0 && want.bg != pen_.bg) AppendSgr(out, Colour(true, want.bg), sgr_end_);
    pen_ = want;
  }
  pen_attr_ = attr;
}

// Terminfo works out a colour's string the first time it is needed.
const std::string& ScreenWriter::Colour(bool background, int colour) {
  const auto i = static_cast<std::size_t>(colour + (background ? 16 : 0));
  if (!colour_made_[i]) {
    colours_[i] = ColourString(background ? caps_.setab : caps_.setaf, colour, caps_.pc_colours);
    colour_made_[i] = true;
  }
  return colours_[i];
}

// The cells' characters, with the switches of pen and character set between them.
void ScreenWriter::PutRun(const Cell* cells, int count, std::string& out) {
  const Cell* const end = cells + count;
  while (cells < end) {
    if (cells->attr != pen_attr_) SetPen(cells->attr, out);
    const Glyph* glyph = &glyphs_[cells->ch];
    if (glyph->line_drawing != line_drawing_) {
      out += glyph->line_drawing ? caps_.smacs : caps_.rmacs;
      line_drawing_ = glyph->line_drawing;
    }
    // The cells in this pen and character set go straight into room made for the longest
    // characters.
    const std::size_t at = out.size();
    out.resize(at + 3 * static_cast<std::size_t>(end - cells));
    char* const begin = out.data() + at;
    char* p = begin;
    do {
      std::memcpy(p, glyph->bytes, 3);
      p += glyph->length;
      if (++cells == end || cells->attr != pen_attr_) break;
      glyph = &glyphs_[cells->ch];
    } while (glyph->line_drawing == line_drawing_);
    out.resize(at + static_cast<std::size_t>(p - begin));
  }
}

void ScreenWriter::MoveTo(int row, int col, const Cell* wanted, std::string& out) {
  if (cursor_row_ == row && cursor_col_ == col) return;
  if (!caps_.msgr && pen_.video != 0) ResetPen(out);
  const Motion motion = Plan(row, col, wanted);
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
  }
  cursor_row_ = row;
  cursor_col_ = col;
}

// The cheapest way there, weighed by length before anything is written: the address, a
// horizontal motion on the same row, line feeds and a horizontal motion a few rows down, a
// vertical address in the same column; on the way along a row, its unchanged cells may be
// sent again instead.
ScreenWriter::Motion ScreenWriter::Plan(int row, int col, const Cell* wanted) const {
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
  return best;
}

// From column `from` (-1: not known) to `to` on a row whose cells are `wanted` (or nullptr);
// kNone when the terminal has no way to do it.
ScreenWriter::Step ScreenWriter::Horizontal(int from, int to, const Cell* wanted) const {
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

void ScreenWriter::Append(Step step, int from, int to, const Cell* wanted, std::string& out) const {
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
int ScreenWriter::GapLength(int from, int to, const Cell* wanted) const {
  if (wanted == nullptr || from < 0 || to <= from || to - from > kMaxGap || !pen_known_) return -1;
  int length = 0;
  for (int c = from; c < to; ++c) {
    const Glyph& glyph = glyphs_[wanted[c].ch];
    if (!(pens_[wanted[c].attr] == pen_) || glyph.line_drawing != line_drawing_) return -1;
    length += glyph.length;
  }
  return length;
}

namespace {

// Plain button reporting leaves Shift and the drag to the terminal's own selection; SGR
// reports, where the terminal has them, are not cut at column 223.
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1000l";
// Every mouse mode, bracketed paste and focus reports: none is the viewer's.
constexpr std::string_view kForeignModesOff =
    "\x1b[?9l\x1b[?1000l\x1b[?1001l\x1b[?1002l\x1b[?1003l\x1b[?1005l\x1b[?1006l\x1b[?1015l"
    "\x1b[?1004l\x1b[?2004l";
// String terminator: a device control or operating system string left open swallows
// everything up to it.
constexpr std::string_view kStringTerminator = "\x1b\\";

}  // namespace

std::string ScreenWriter::Enter() const {
  std::string out(kStringTerminator);
  out += caps_.rmkx;
  if (caps_.mouse) out += kForeignModesOff;
  out += caps_.smcup;
  if (uses_line_drawing_) out += caps_.enacs;
  if (report_mouse_) out += kMouseOn;
  return out;
}

std::string ScreenWriter::Leave() {
  std::string out;
  sgr_end_ = std::string::npos;
  if (shape_changed_) out += caps_.se;
  ResetPen(out);
  caps_.cup.Append(out, rows_ - 1, 0);
  // Without a screen of its own the shell goes on from the bottom row, which is cleared for it.
  if (caps_.rmcup.empty()) out += caps_.el;
  out += caps_.cnorm;
  if (report_mouse_) out += kMouseOff;
  out += caps_.rmcup;
  shape_changed_ = false;
  Forget();
  return out;
}

std::string ScreenWriter::Reset(bool shape) const {
  std::string out = shape ? caps_.se : std::string();
  out += caps_.sgr0;
  if (uses_line_drawing_ && !sgr0_ends_line_drawing_) out += caps_.rmacs;
  out += caps_.cnorm;
  if (report_mouse_) out += kMouseOff;
  out += caps_.rmcup;
  return out;
}

std::string ScreenWriter::Text(std::string_view text) const {
  std::string out;
  bool line_drawing = false;
  for (const char c : text) {
    const Glyph& glyph = glyphs_[static_cast<unsigned char>(c)];
    if (glyph.line_drawing != line_drawing) {
      out += glyph.line_drawing ? caps_.smacs : caps_.rmacs;
      line_drawing = glyph.line_drawing;
    }
    out.append(glyph.bytes, glyph.length);
  }
  if (line_drawing) out += caps_.rmacs;
  return out;
}

std::string ScreenWriter::TextAt(int row, int col, std::string_view text,
                                 std::optional<std::uint8_t> attr) {
  std::string out;
  sgr_end_ = std::string::npos;
  caps_.cup.Append(out, row, col);
  if (attr) {
    if (!pens_.Made()) SetLooks(false);
    SetPen(*attr, out);
  }
  out += Text(text);
  if (attr) ResetPen(out);
  Forget();
  return out;
}

std::string ScreenWriter::Bell() const {
  return caps_.bel;
}

}  // namespace bv::console
