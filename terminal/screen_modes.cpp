// SPDX-License-Identifier: MIT
// The screen writer's strings for taking the terminal over and giving it back, and for text
// written outside the grid.
#include "terminal/screen_writer.h"

#include <algorithm>

namespace bv::terminal {
namespace {

// Plain button reporting leaves Shift and the drag to the terminal's own selection; SGR
// reports, where the terminal has them, are not cut at column 223.
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1000l";
// Every mouse mode, bracketed paste and focus reports but the two the viewer asks for itself:
// none is the viewer's. (Those two are ended as well when it does not ask for them.)
constexpr std::string_view kForeignModesOff =
    "\x1b[?9l\x1b[?1001l\x1b[?1002l\x1b[?1003l\x1b[?1005l\x1b[?1015l\x1b[?1004l\x1b[?2004l";
// String terminator: a device control or operating system string left open swallows
// everything up to it.
constexpr std::string_view kStringTerminator = "\x1b\\";

}  // namespace

std::string ScreenWriter::Enter() const {
  std::string out(kStringTerminator);
  out += caps_.rmkx;
  if (caps_.mouse) {
    out += kForeignModesOff;
    if (!report_mouse_) out += kMouseOff;
  }
  out += caps_.smcup;
  if (glyphs_.UsesLineDrawing()) out += caps_.enacs;
  if (report_mouse_) out += kMouseOn;
  return out;
}

std::string ScreenWriter::Leave() {
  std::string out;
  sgr_end_ = std::string::npos;
  if (shape_changed_) out += caps_.se;
  ResetPen(out);
  // A terminal with a screen of its own gives the shell's screen back as it was; one without is
  // cleared, so that the shell, or a program run from the book, goes on from the top of blanks.
  if (caps_.rmcup.empty()) {
    out += caps_.clear;
  } else {
    caps_.cup.Append(out, rows_ - 1, 0);
  }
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
  if (glyphs_.UsesLineDrawing() && !sgr0_ends_line_drawing_) out += caps_.rmacs;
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

void ScreenWriter::PutOutsideText(std::string_view text, std::optional<std::uint8_t> attr,
                                  std::string& out) {
  if (attr) {
    if (!pens_.Made()) SetLooks(false);
    SetPen(*attr, out);
  }
  out += Text(text);
  if (attr) ResetPen(out);
  Forget();
}

std::string ScreenWriter::TextAt(int row, int col, std::string_view text,
                                 std::optional<std::uint8_t> attr) {
  std::string out;
  sgr_end_ = std::string::npos;
  caps_.cup.Append(out, row, col);
  PutOutsideText(text, attr, out);
  return out;
}

std::string ScreenWriter::CentredOnFreshLine(int columns, std::string_view text,
                                             std::optional<std::uint8_t> attr) {
  std::string out;
  sgr_end_ = std::string::npos;
  if (caps_.am) {
    // A line of blanks from the first column only reaches the last one; from any other it wraps
    // onto the next line, scrolling at the bottom. Either way the return that follows leaves
    // the cursor at the start of a line of its own.
    out.append(static_cast<std::size_t>(std::max(columns, 1)), ' ');
    out += caps_.cr;
  } else {
    out += "\r\n";
  }
  const int left = std::max(0, (columns - console::kColumns) / 2);
  const int length = static_cast<int>(text.size());
  const int col = left + (length >= console::kColumns ? 0 : (console::kColumns - length) / 2);
  if (col > 0) {
    if (caps_.cuf.Present()) {
      caps_.cuf.Append(out, col);
    } else {
      out.append(static_cast<std::size_t>(col), ' ');
    }
  }
  PutOutsideText(text, attr, out);
  return out;
}

std::string ScreenWriter::Bell() const {
  return caps_.bel;
}

}  // namespace bv::terminal
