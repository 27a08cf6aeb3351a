// SPDX-License-Identifier: MIT
#include "tools/markdown/styled_text.h"

#include "book/image.h"

namespace bv::tools::markdown {
namespace {

// Turns coloured glyphs into lines that fit a width, and a finished line into bytes with colour
// switches. Wrap and Words share one index into the text: Words stops at a hard break or the end,
// Fill packs what it found, and Wrap steps over the break. The blanks between words travel beside
// them, so a wrapped line never starts with one. ToMarkedText needs no state from earlier lines,
// since it begins and ends in the page colour.
bool IsBlank(const Glyph& g) {
  return !g.hard_break && g.byte == ' ';
}

// Words of one stretch between hard breaks, each without its blanks but with the blank
// before it (so that a blank inside emphasis keeps the emphasis colour).
struct Word {
  StyledText glyphs;
  Glyph blank_before;
};

std::vector<Word> Words(const StyledText& text, std::size_t& i) {
  std::vector<Word> words;
  Glyph blank;
  while (i < text.size() && !text[i].hard_break) {
    if (IsBlank(text[i])) {
      // In a run of blanks the last one is kept, and its colour with it.
      blank = text[i++];
      continue;
    }
    Word w{{}, blank};
    while (i < text.size() && !text[i].hard_break && !IsBlank(text[i]))
      w.glyphs.push_back(text[i++]);
    words.push_back(std::move(w));
  }
  return words;
}

void Fill(const std::vector<Word>& words, int width, std::vector<StyledText>& lines) {
  StyledText line;
  for (const Word& w : words) {
    const int need = static_cast<int>(w.glyphs.size());
    const int have = Width(line);
    // The 1 is the blank: at width 10, a line of 4 takes a word of 5 but not one of 6.
    if (!line.empty() && have + 1 + need <= width) {
      line.push_back(w.blank_before);
      line.insert(line.end(), w.glyphs.begin(), w.glyphs.end());
      continue;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    line.clear();
    // A word longer than the line is cut, so that every piece fits.
    std::size_t at = 0;
    // 25 glyphs at width 10 give two full lines; the last 5 stay open for the next word.
    while (w.glyphs.size() - at > static_cast<std::size_t>(width)) {
      lines.emplace_back(w.glyphs.begin() + static_cast<std::ptrdiff_t>(at),
                         w.glyphs.begin() + static_cast<std::ptrdiff_t>(at) + width);
      at += static_cast<std::size_t>(width);
    }
    line.assign(w.glyphs.begin() + static_cast<std::ptrdiff_t>(at), w.glyphs.end());
  }
  if (!line.empty()) lines.push_back(std::move(line));
}

}  // namespace

void AppendPlain(StyledText& out, std::string_view cp437, std::uint8_t colour) {
  for (char c : cp437) out.push_back({static_cast<std::uint8_t>(c), colour, false});
}

int Width(const StyledText& text) {
  int w = 0;
  for (const Glyph& g : text) w += g.hard_break ? 0 : 1;
  return w;
}

std::string PlainBytes(const StyledText& text) {
  std::string s;
  for (const Glyph& g : text) {
    if (!g.hard_break) s += static_cast<char>(g.byte);
  }
  return s;
}

std::vector<StyledText> Wrap(const StyledText& text, int width) {
  // At width 0 the cutting loop in Fill would never advance.
  if (width < 1) width = 1;
  std::vector<StyledText> lines;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t before = lines.size();
    Fill(Words(text, i), width, lines);
    if (i < text.size()) {  // a hard break: what follows starts a line, even an empty one
      // Two breaks in a row thus give an empty line, while one break after words adds none.
      if (lines.size() == before) lines.emplace_back();
      ++i;
    }
  }
  return lines;
}

MarkedText ToMarkedText(const StyledText& line) {
  MarkedText out;
  std::uint8_t open = kPageColour;
  for (const Glyph& g : line) {
    if (g.hard_break) continue;
    if (g.colour != open) {
      if (open != kPageColour) out.Append(book::EmphasisOff(open), false);
      if (g.colour != kPageColour) out.Append(g.colour, false);
      open = g.colour;
    }
    if (book::IsFragmentCode(g.byte)) out.needs_literal = true;
    out.Append(g.byte, true);
  }
  if (open != kPageColour) out.Append(book::EmphasisOff(open), false);
  return out;
}

}  // namespace bv::tools::markdown
