// SPDX-License-Identifier: MIT
#include "tools/markdown/table_frame.h"

#include <algorithm>
#include <numeric>

#include "tools/markdown/styled_text.h"

namespace bv::tools::markdown {
namespace {

struct Edge {
  char left, fill, join, right;
};
constexpr Edge kTop{'\xDA', '\xC4', '\xC2', '\xBF'};
constexpr Edge kMiddle{'\xC3', '\xC4', '\xC5', '\xB4'};
constexpr Edge kBottom{'\xC0', '\xC4', '\xC1', '\xD9'};
constexpr char kBar = '\xB3';

std::size_t Columns(const Table& t) {
  std::size_t n = 0;
  for (const auto& r : t.rows) n = std::max(n, r.size());
  return n;
}

int FrameWidth(const std::vector<int>& widths) {
  return std::accumulate(widths.begin(), widths.end(), 0) + 3 * static_cast<int>(widths.size()) + 1;
}

// Each column as wide as its widest cell; the widest give way until the frame fits.
std::vector<int> ColumnWidths(const Table& t) {
  std::vector<int> widths(Columns(t), 1);
  for (const auto& r : t.rows) {
    for (std::size_t i = 0; i < r.size(); ++i) {
      widths[i] = std::max(widths[i], static_cast<int>(r[i].size()));
    }
  }
  while (FrameWidth(widths) > kMaxTableWidth) {
    auto widest = std::max_element(widths.begin(), widths.end());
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
  const int before = align == 'r' ? gap : align == 'c' ? gap / 2 : 0;
  return std::string(static_cast<std::size_t>(before), ' ') + text +
         std::string(static_cast<std::size_t>(gap - before), ' ');
}

std::vector<std::string> Lines(const std::string& cell, int width) {
  StyledText t;
  AppendPlain(t, cell);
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

std::vector<std::string> FrameRows(const Table& table) {
  const std::vector<int> widths = ColumnWidths(table);
  std::vector<std::string> out{EdgeRow(kTop, widths)};
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    TextRows(table, table.rows[r], widths, out);
    if (r == 0 && table.rows.size() > 1) out.push_back(EdgeRow(kMiddle, widths));
  }
  out.push_back(EdgeRow(kBottom, widths));
  return out;
}

}  // namespace bv::tools::markdown
