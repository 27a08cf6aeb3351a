// SPDX-License-Identifier: MIT
// The screen writer's pens: attribute and character set switches, and the cells sent in them.
#include <algorithm>
#include <cstring>

#include "terminal/cell_words.h"
#include "terminal/pen_colours.h"
#include "terminal/screen_writer.h"

namespace bv::terminal {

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
    const auto removed = static_cast<std::uint8_t>(pen_.video & ~want.video);
    if (pen_known_ && flips_ && removed == Pen::kReverse) {
      AppendSgr(out, "\x1b[27m", sgr_end_);
      pen_.video = static_cast<std::uint8_t>(pen_.video & ~Pen::kReverse);
    }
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

// A pen whose colours are those set the other way round is reverse video away ("\e[7m" where
// "\e[38;5;16;48;5;248m" would go), and back ("\e[27m"): the two switches of a bar's digit
// among the page's text. Not where the grid has margins beside it: they are erased in the pens
// of the rows' edges, which would then cost both switches again.
void ScreenWriter::SetTextPen(std::uint8_t attr, std::string& out) {
  const Pen& want = pens_[attr];
  const bool flips = flips_ && left_ == 0 && width_ == columns_;
  if (flips && pen_known_ && want.video == 0 && pen_.video == 0 && want.fg >= 0 && want.bg >= 0 &&
      want.fg == pen_.bg && want.bg == pen_.fg && want != pen_) {
    AppendSgr(out, caps_.rev, sgr_end_);
    pen_.video = Pen::kReverse;
    pen_attr_ = attr;
    return;
  }
  const Pen flipped{Pen::kReverse, want.bg, want.fg};
  if (flips && pen_known_ && want.video == 0 && pen_ == flipped) {
    pen_attr_ = attr;
    return;
  }
  SetPen(attr, out);
}

// Terminfo works out a colour's string the first time it is needed.
const std::string& ScreenWriter::Colour(bool background, int colour) {
  const auto i = static_cast<std::size_t>(colour + (background ? 16 : 0));
  if (!colour_made_[i]) {
    colours_[i] = PenColourString(caps_, background, colour);
    colour_made_[i] = true;
  }
  return colours_[i];
}

// The cells' characters, with the switches of pen and character set between them.
void ScreenWriter::PutRun(const console::Cell* cells, int count, std::string& out) {
  const console::Cell* const end = cells + count;
  while (cells < end) {
    if (cells->attr != pen_attr_) SetTextPen(cells->attr, out);
    const bool line_drawing = glyphs_[cells->ch].line_drawing;
    if (line_drawing != line_drawing_) {
      out += line_drawing ? caps_.smacs : caps_.rmacs;
      line_drawing_ = line_drawing;
    }
    cells =
        PutStretch(cells, cells + std::min<std::ptrdiff_t>(end - cells, console::kColumns), out);
  }
}

// Plain ASCII text in one attribute (at least one character): the pen, out of the line-drawing
// set, and the characters as they are.
void ScreenWriter::PutPlain(std::uint8_t attr, std::string_view text, std::string& out) {
  if (text.empty()) return;
  if (attr != pen_attr_) SetTextPen(attr, out);
  if (line_drawing_) {
    out += caps_.rmacs;
    line_drawing_ = false;
  }
  out += text;
}

// The cells from the first on that go out in the pen and the character set the terminal is in,
// up to `stop`: gathered on the stack and appended at once (a string grown first would be
// filled with zeros only to be overwritten). Returns the first cell left.
const console::Cell* ScreenWriter::PutStretch(const console::Cell* cells, const console::Cell* stop,
                                              std::string& out) const {
  char bytes[3 * console::kColumns];
  char* p = bytes;
  const std::uint8_t attr = cells->attr;
  const bool line_drawing = line_drawing_;
  if constexpr (cell_words::kUsable) {
    // ASCII text, four cells of it at a time.
    namespace words = cell_words;
    const std::uint64_t attrs = words::Repeated(console::Cell{0, attr});
    while (!line_drawing && stop - cells >= 4) {
      const std::uint64_t word = words::Load(cells);
      if ((word & ~words::kChars) != attrs ||
          words::CharsWithinTops(word, 0x20, 0x7e) != words::kLaneTops) {
        break;
      }
      const std::uint32_t chars = words::Chars(word);
      std::memcpy(p, &chars, sizeof chars);
      p += 4;
      cells += 4;
    }
  }
  for (; cells < stop && cells->attr == attr; ++cells) {
    const std::uint8_t ch = cells->ch;
    if (!line_drawing && glyphs_.Plain(ch)) {  // ASCII text, the usual cell
      *p++ = static_cast<char>(ch);
      continue;
    }
    const Glyph& glyph = glyphs_[ch];
    if (glyph.line_drawing != line_drawing) break;
    std::memcpy(p, glyph.bytes, 3);
    p += glyph.length;
  }
  out.append(bytes, static_cast<std::size_t>(p - bytes));
  return cells;
}

}  // namespace bv::terminal
