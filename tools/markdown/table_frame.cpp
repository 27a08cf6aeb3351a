// SPDX-License-Identifier: MIT
#include "tools/markdown/table_frame.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "tools/markdown/styled_text.h"

namespace bv::tools::markdown {
namespace {

// Draws a table as rows of box-drawing characters, one byte a column. FrameRows settles the column
// widths first, and every edge and text row is then built from that one list, so the bars line up.
// Cell text is wrapped to its column before it is padded, which keeps the gap in Aligned from
// going below zero.
struct Edge {
  char left, fill, join, right;
};
constexpr Edge kTop{'\xDA', '\xC4', '\xC2', '\xBF'};
constexpr Edge kMiddle{'\xC3', '\xC4', '\xC5', '\xB4'};
constexpr Edge kBottom{'\xC0', '\xC4', '\xC1', '\xD9'};
constexpr char kBar = '\xB3';

// Rows may differ in length: the longest sets the count, and TextRows draws the missing cells as
// empty ones.
std::size_t Columns(const Table& t) {
  std::size_t n = 0;
  for (const auto& r : t.rows) n = std::max(n, r.size());
  return n;
}

int Sum(const std::vector<int>& v) {
  return std::accumulate(v.begin(), v.end(), 0);
}

// Each column adds two blanks and a bar to its text, and the frame one more bar at the left:
// widths 5 and 8 give 13 + 6 + 1 = 20.
int FrameWidth(const std::vector<int>& widths) {
  return Sum(widths) + 3 * static_cast<int>(widths.size()) + 1;
}

// The widest line of a cell (`words` false) or its longest word (true).
int Widest(const std::string& cell, bool words) {
  int widest = 0, run = 0;
  for (char c : cell) {
    if (c == '\n' || (words && c == ' ')) {
      run = 0;
    } else {
      widest = std::max(widest, ++run);
    }
  }
  return widest;
}

std::vector<int> ColumnMeasure(const Table& t, bool words) {
  // The least width is 1, so a column of empty cells is still drawn.
  std::vector<int> widths(Columns(t), 1);
  for (const auto& r : t.rows) {
    for (std::size_t i = 0; i < r.size(); ++i) widths[i] = std::max(widths[i], Widest(r[i], words));
  }
  return widths;
}

// From the narrowest (`low`) to the widest (`high`) a column may be: each gains its share of
// `room` by how much more its cells hold, the columns that lose most to rounding first.
std::vector<int> SharedOut(const std::vector<int>& low, const std::vector<int>& high, int room) {
  // ColumnWidths comes here only when Sum(low) <= room < Sum(high), so `wanted` is above zero and
  // can divide. With low 4 and 6, high 10 and 21 and room 20, `spare` is 10 and `wanted` 21: the
  // shares round down to 2 and 7, and the one column left over goes to the first, whose remainder
  // is 18 against 3. The widths are 7 and 13.
  const long spare = room - Sum(low);
  const long wanted = Sum(high) - Sum(low);
  std::vector<int> widths = low;
  std::vector<std::pair<long, std::size_t>> remainders;
  long given = 0;
  for (std::size_t i = 0; i < low.size(); ++i) {
    const long share = static_cast<long>(high[i] - low[i]) * spare;
    widths[i] += static_cast<int>(share / wanted);
    given += share / wanted;
    // Negated, so that the ascending sort puts the largest remainder first; equal ones go from
    // left to right.
    remainders.emplace_back(-(share % wanted), i);
  }
  std::sort(remainders.begin(), remainders.end());
  for (std::size_t k = 0; k < remainders.size() && given < spare; ++k, ++given) {
    ++widths[remainders[k].second];
  }
  return widths;
}

// Each column as wide as its widest cell where the page allows; else the page shared out; a
// table too wide even then keeps its widths, its widest giving way past the longest line.
std::vector<int> ColumnWidths(const Table& t, int width, bool& fits) {
  std::vector<int> widths = ColumnMeasure(t, false);
  // Columns of width 0 measure the borders and padding alone: three columns on a page of 80 leave
  // 70 for text.
  const int room = width - FrameWidth(std::vector<int>(widths.size(), 0));
  fits = true;
  if (Sum(widths) <= room) return widths;
  const std::vector<int> words = ColumnMeasure(t, true);
  if (Sum(words) <= room) return SharedOut(words, widths, room);
  fits = false;
  while (FrameWidth(widths) > kMaxTableWidth) {
    auto widest = std::max_element(widths.begin(), widths.end());
    // The widest column gives up one at a time, which evens out the wide ones. Nothing shrinks
    // below 8, so a table of very many columns may still end above the limit.
    if (*widest <= 8) break;
    --*widest;
  }
  return widths;
}

std::string EdgeRow(const Edge& e, const std::vector<int>& widths) {
  std::string row(1, e.left);
  for (std::size_t i = 0; i < widths.size(); ++i) {
    row.append(static_cast<std::size_t>(widths[i]) + 2, e.fill);
    row += i + 1 < widths.size() ? e.join : e.right;
  }
  return row;
}

std::string Aligned(const std::string& text, int width, char align) {
  const int gap = width - static_cast<int>(text.size());
  // When centring, an odd gap leaves the extra blank on the right: 5 is split into 2 and 3.
  const int before = align == 'r' ? gap : align == 'c' ? gap / 2 : 0;
  return std::string(static_cast<std::size_t>(before), ' ') + text +
         std::string(static_cast<std::size_t>(gap - before), ' ');
}

std::vector<std::string> Lines(const std::string& cell, int width) {
  StyledText t;
  for (char c : cell) {
    if (c == '\n') {
      // The blank here is only a carrier: Wrap starts a new line at the hard break and the glyph
      // itself reaches no line.
      t.push_back({' ', kPageColour, true});
    } else {
      t.push_back({static_cast<std::uint8_t>(c), kPageColour, false});
    }
  }
  std::vector<std::string> lines;
  for (const StyledText& l : Wrap(t, width)) lines.push_back(PlainBytes(l));
  if (lines.empty()) lines.emplace_back();
  return lines;
}

void TextRows(const Table& t, const std::vector<std::string>& row, const std::vector<int>& widths,
              std::vector<std::string>& out) {
  std::vector<std::vector<std::string>> cells;
  std::size_t height = 1;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    cells.push_back(Lines(i < row.size() ? row[i] : std::string(), widths[i]));
    height = std::max(height, cells.back().size());
  }
  for (std::size_t k = 0; k < height; ++k) {
    std::string line(1, kBar);
    for (std::size_t i = 0; i < widths.size(); ++i) {
      const std::string text = k < cells[i].size() ? cells[i][k] : std::string();
      const char align = i < t.align.size() ? t.align[i] : '\0';
      line += " " + Aligned(text, widths[i], align) + " " + kBar;
    }
    out.push_back(std::move(line));
  }
}

}  // namespace

Frame FrameRows(const Table& table, int width) {
  Frame frame;
  const std::vector<int> widths = ColumnWidths(table, width, frame.fits);
  std::vector<std::string>& out = frame.rows;
  out.push_back(EdgeRow(kTop, widths));
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    TextRows(table, table.rows[r], widths, out);
    if (r == 0 && table.rows.size() > 1) out.push_back(EdgeRow(kMiddle, widths));
  }
  out.push_back(EdgeRow(kBottom, widths));
  return frame;
}

}  // namespace bv::tools::markdown
