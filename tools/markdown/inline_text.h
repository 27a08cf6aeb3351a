// SPDX-License-Identifier: MIT
// The inline content of a Markdown block (text, emphasis, code spans, links, images, breaks)
// as styled code page 437 text, and the program links found in it.
#pragma once

#include <cmark-gfm.h>

#include <set>
#include <string>
#include <vector>

#include "tools/diagnostics.h"
#include "tools/markdown/styled_text.h"
#include "tools/transliterate.h"

namespace bv::tools::markdown {

// What the text of one document shares: its file for messages, the look-alikes, the one
// warning about tildes, and the addresses already shown in the current section.
struct TextContext {
  std::string file;
  Transliterator* transliterator = nullptr;
  Diagnostics* diagnostics = nullptr;
  bool* tilde_warned = nullptr;  // one warning for the whole book
  std::set<std::string> shown_addresses;
};

// The viewer hides 7Eh; a tilde meant to be seen is written as this look-alike.
inline constexpr std::uint8_t kTildeStandIn = 0xF7;  // "≈"

// Converts UTF-8 source text that starts at `line`:`column`.
StyledText ConvertText(std::string_view utf8, int line, int column, std::uint8_t colour,
                       TextContext& context);

// A link to `run:PROGRAM ARGS`: a program link line of its own.
struct ProgramLink {
  std::string prefix;  // "[X...:PROGRAM ARGS]"
  StyledText label;
  int line = 0;
};

// Inline content cut where program links stand: text, then a link, then text...
struct InlinePiece {
  StyledText text;
  bool is_link = false;
  ProgramLink link;
};

std::vector<InlinePiece> RenderInlines(cmark_node* block, TextContext& context,
                                       std::uint8_t colour = kPageColour);

// The inline content as one styled text; program links keep only their labels.
StyledText RenderFlat(cmark_node* block, TextContext& context, std::uint8_t colour = kPageColour);

// The plain UTF-8 text of a node's inline content (for contents entries and titles).
std::string PlainUtf8(cmark_node* node);

int StartLine(cmark_node* node);

}  // namespace bv::tools::markdown
