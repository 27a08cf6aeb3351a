// SPDX-License-Identifier: MIT
// Text on its way from Markdown to book lines: code page 437 characters, each in one of the
// page colour or the three emphasis colours, before it is cut into lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/source_text.h"

namespace bv::tools::markdown {

// The switch byte that opens a colour; 0 is the page colour.
inline constexpr std::uint8_t kPageColour = 0;
inline constexpr std::uint8_t kStrongColour = 0x06;  // and headings
inline constexpr std::uint8_t kEmphasisColour = 0x10;
inline constexpr std::uint8_t kCodeColour = 0x03;  // code spans and code blocks

struct Glyph {
  std::uint8_t byte = ' ';
  std::uint8_t colour = kPageColour;
  bool hard_break = false;  // a line break the author asked for, not a character
};

using StyledText = std::vector<Glyph>;

void AppendPlain(StyledText& out, std::string_view cp437, std::uint8_t colour = kPageColour);
int Width(const StyledText& text);  // one column a glyph; hard breaks take none
std::string PlainBytes(const StyledText& text);

// Cuts `text` into lines of at most `width` columns at its blanks (a run of blanks is one),
// and at hard breaks; a word longer than `width` is cut.
std::vector<StyledText> Wrap(const StyledText& text, int width);

// The stored form of one line: every change of colour becomes a switch, and a colour still
// open at the end is closed there (the next line opens it again).
MarkedText ToMarkedText(const StyledText& line);

}  // namespace bv::tools::markdown
