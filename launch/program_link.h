// SPDX-License-Identifier: MIT
// Program links: a line that starts with "[X" names a program to run, its arguments and two
// options; the rest of the line, after the first "]", is the label the reader sees.
#pragma once

#include <string>
#include <string_view>

#include "book/image.h"

namespace bv::launch {

struct ProgramLinkParts {
  std::string name;       // upper-cased (a..z only)
  std::string arguments;  // case kept; leading blanks removed
  bool no_pause = false;  // -P: back to the text at once after a successful run
  bool no_swap = false;   // -S: run beside the resident viewer
};

// True when line `line` is not a run line and its plain text starts with "[X" exactly.
// A line above LineCount reads as empty text and is no link.
bool IsProgramLink(const book::BookImage& book, int line);

// Takes the link text apart. Scans never pass the end of the text (at most 255 characters are
// read). A text without ":" after the options names no program (empty name); a program text
// without its closing "]" runs to the end of the text.
ProgramLinkParts ParseProgramLink(std::string_view text);

}  // namespace bv::launch
