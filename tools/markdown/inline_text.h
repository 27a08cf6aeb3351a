// SPDX-License-Identifier: MIT
// The inline content of a Markdown block (text, emphasis, code spans, links, images, breaks)
// as styled code page 437 text, and the program links found in it.
#pragma once

#include <cmark-gfm.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tools/command_line.h"
#include "tools/diagnostics.h"
#include "tools/markdown/references.h"
#include "tools/markdown/styled_text.h"
#include "tools/transliterate.h"

namespace bv::tools::markdown {

// The contents entry of the section that a link inside the book leads to ("#usage",
// "other.md#usage", "other.md"), or nothing when the book does not hold it.
using SectionFinder = std::function<std::optional<std::string>(std::string_view address)>;

// What the text of one document shares: its file for messages, the look-alikes, the one
// warning about tildes, how links show, and what the current section has shown or numbered.
struct TextContext {
  std::string file;
  Transliterator* transliterator = nullptr;
  Diagnostics* diagnostics = nullptr;
  bool* tilde_warned = nullptr;  // one warning for the whole book
  LinkStyle links = LinkStyle::kRefs;
  SectionFinder find_section;
  std::set<std::string> shown_addresses;  // inline links: each address once a section
  References references;                  // numbered links and footnotes of the section
};

// Whether `address` names a place of its own ("https:", "mailto:", ...) rather than one
// relative to the document.
bool HasScheme(std::string_view address);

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
