// SPDX-License-Identifier: MIT
// The screen writer's scrolls: rows the grid says it moved, or that are found to have moved,
// moved by the terminal instead of sent again.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "terminal/screen_writer.h"

namespace bv::terminal {
namespace {

// A scroll is looked for when at least this many rows changed, and made when it brings this
// many of them.
constexpr int kMinScrolledRows = 3;
// Rows that moved further than this are scrolled only when the bytes it saves outweigh it.
constexpr int kNearScroll = 3;

// `s` repeated, or its parameterised form for `n` when that is shorter.
void Repeated(const std::string& once, const ParamString& many, int n, std::string& out) {
  if (many.Present() && (once.empty() || n > 1) &&
      (once.empty() || many.Length(n) < n * static_cast<int>(once.size()))) {
    many.Append(out, n);
    return;
  }
  for (int i = 0; i < n; ++i) out += once;
}

// A quick fingerprint of a row: rows that are the same have the same one (rows whose
// fingerprints match are then compared in full).
std::uint64_t Fingerprint(const console::Cell* cells, int width) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(cells);
  const std::size_t size = static_cast<std::size_t>(width) * sizeof(console::Cell);
  std::uint64_t h = size;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    h = (h ^ word) * 0x9e3779b97f4a7c15u;
  }
  for (; i < size; ++i) h = (h ^ bytes[i]) * 0x9e3779b97f4a7c15u;
  return h ^ (h >> 29);
}

}  // namespace

// Rows that moved without a word about it: when several changed rows are rows the terminal
// shows already, a few rows up or down, the block is scrolled there.
void ScreenWriter::FindScroll(const console::Frame& frame, int rows, std::string& out) {
  const auto bytes = static_cast<std::size_t>(width_) * sizeof(console::Cell);
  const auto wanted = [&](int r) { return FrameRow(frame, r); };
  changed_.assign(static_cast<std::size_t>(rows), false);
  int changed = 0;
  for (int r = 0; r < rows; ++r) {
    const auto i = static_cast<std::size_t>(r);
    const bool differs =
        !known_[i] || (look_[i] && std::memcmp(ShownRow(r), wanted(r), bytes) != 0);
    changed_[static_cast<std::size_t>(r)] = differs;
    changed += differs;
  }
  if (changed < kMinScrolledRows) return;
  // A row that did not change has the fingerprint of the row shown there.
  hashes_.resize(2 * static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    const auto i = static_cast<std::size_t>(r);
    const bool known = known_[i];
    hashes_[rows + i] = known ? Fingerprint(ShownRow(r), width_) : 0;
    hashes_[i] = changed_[i] ? Fingerprint(wanted(r), width_) : hashes_[rows + i];
    if (!known) hashes_[rows + i] = ~hashes_[i];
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
    const console::Cell* cells = wanted(r);
    return std::all_of(cells, cells + width_, [](console::Cell c) { return IsBlank(c.ch); });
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
  if (best.lines != 0) {
    ApplyScroll(best, frame, rows, out);
    LookAt(best.top, best.bottom);
  }
}

void ScreenWriter::LookAt(int top, int bottom) {
  const int first = std::max(top, 1);
  const int last = std::min(bottom, static_cast<int>(look_.size()));
  if (first <= last) std::fill(look_.begin() + (first - 1), look_.begin() + last, std::uint8_t{1});
}

// About how many bytes a far scroll saves: the cells of the rows it puts in place, and an
// erase for each row it frees that shows more than the frame wants there. Nothing when the
// freed rows would not be erased in the look of the frame's blanks.
int ScreenWriter::FarScrollSaving(const Scroll& scroll, const console::Frame& frame, int rows) {
  const int top = scroll.top - 1;
  const int bottom = std::min(scroll.bottom, rows) - 1;
  const int n = std::abs(scroll.lines);
  if (top < 0 || n >= bottom - top + 1) return 0;
  const int freed = scroll.lines < 0 ? bottom - n + 1 : top;
  const auto wanted = [&](int r) { return FrameRow(frame, r); };
  const console::Cell end = wanted(freed)[width_ - 1];
  if (!IsBlank(end.ch) || !ErasesTo(end.attr)) return 0;
  const std::uint16_t blank = pens_.BlankKey(end.attr);
  const auto last_seen = [&](const console::Cell* cells) {
    int c = width_;
    while (c > 0 && (cells[c - 1] == end ||
                     (IsBlank(cells[c - 1].ch) && pens_.BlankKey(cells[c - 1].attr) == blank))) {
      --c;
    }
    return c;
  };
  int saving = 0;
  for (int r = top; r <= bottom; ++r) {
    const console::Cell* want = wanted(r);
    const bool known = known_[static_cast<std::size_t>(r)];
    if (r >= freed && r < freed + n) {
      const int beyond = known ? last_seen(ShownRow(r)) - last_seen(want) : width_;
      if (beyond > 0) saving += std::min(beyond, std::max(3, static_cast<int>(caps_.el.size())));
    } else {
      const console::Cell* shown = ShownRow(r);
      for (int c = 0; c < width_; ++c) saving += !known || !SameLook(pens_, shown[c], want[c]);
    }
  }
  return saving;
}

bool ScreenWriter::ApplyScroll(const Scroll& scroll, const console::Frame& frame, int rows,
                               std::string& out) {
  const int top = scroll.top - 1;
  const int bottom = std::min(scroll.bottom, rows_) - 1;
  const int n = std::abs(scroll.lines);
  const bool up = scroll.lines < 0;
  if (top < 0 || n == 0 || n >= bottom - top + 1) return false;
  // The rows that come free are erased with the pen: the one of the blank that ends the frame's
  // first such row, if the terminal can erase in it.
  const int freed = up ? bottom - n + 1 : top;
  if (freed < rows) {
    const console::Cell end = FrameRow(frame, freed)[width_ - 1];
    if (IsBlank(end.ch) && ErasesTo(end.attr)) SetPen(end.attr, out);
  }
  if (!caps_.msgr && pen_.video != 0) ResetPen(out);

  // A scroll like the last one (a line move after a line move) goes by the same bytes.
  if (!last_scroll_ || last_scroll_->top != scroll.top || last_scroll_->bottom != scroll.bottom ||
      last_scroll_->lines != scroll.lines) {
    last_scroll_row_ = ScrollBytes(scroll, best_);
    last_scroll_ = scroll;
  }
  const int best_row = last_scroll_row_;
  if (best_.empty()) return false;  // the rows are sent again instead
  out += best_;
  ForgetCursor();
  cursor_row_ = best_row;
  ShiftShown(top, bottom, scroll.lines);
  FillErased(freed, freed + n - 1);
  return true;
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
      LineAddress(top, into);
      Repeated(caps_.dl1, caps_.dl, n, into);
      end_row = top;
      if (!to_screen_end) {
        LineAddress(bottom - n + 1, into);
        Repeated(caps_.il1, caps_.il, n, into);
        end_row = bottom - n + 1;
      }
    } else if (to_screen_end) {
      LineAddress(top, into);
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

// Lines are deleted and inserted whatever column the cursor is in: the row's address alone
// does where it is shorter than the cell's.
void ScreenWriter::LineAddress(int row, std::string& into) const {
  if (caps_.vpa.Present() && caps_.vpa.Length(row) < caps_.cup.Length(row, 0)) {
    caps_.vpa.Append(into, row);
  } else {
    caps_.cup.Append(into, row, 0);
  }
}

void ScreenWriter::ShiftShown(int top, int bottom, int lines) {
  const int n = std::abs(lines);
  const int from = lines < 0 ? top + n : top;
  const int to = lines < 0 ? top : top + n;
  const int count = bottom - top + 1 - n;
  // The rows' places and states move, in the order that overlapping ranges need; the places of
  // the rows that come free go round to them.
  const auto move = [&](auto& by_row) {
    const auto first = by_row.begin() + from;
    if (to < from) {
      std::copy(first, first + count, by_row.begin() + to);
    } else {
      std::copy_backward(first, first + count, by_row.begin() + to + count);
    }
  };
  const auto places = shown_rows_.begin();
  if (lines < 0) {
    std::rotate(places + top, places + top + n, places + bottom + 1);
  } else {
    std::rotate(places + top, places + bottom + 1 - n, places + bottom + 1);
  }
  move(known_);
  move(margins_);
}

}  // namespace bv::terminal
