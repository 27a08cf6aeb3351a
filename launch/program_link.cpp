// SPDX-License-Identifier: MIT
#include "launch/program_link.h"

#include <algorithm>
#include <cstddef>

#include "book/decoder.h"

namespace bv::launch {
namespace {

char UpperCaseAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
}

// One option slot: blanks, then "-" and the letter after it.
void ReadOptionSlot(std::string_view text, std::size_t& pos, ProgramLinkParts& parts) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
  // pos stays on the character that is not "-", so the next slot or the search for ":" starts from
  // it.
  if (pos >= text.size() || text[pos] != '-') return;
  ++pos;
  if (pos >= text.size()) return;
  const char letter = UpperCaseAscii(text[pos++]);
  if (letter == 'P') parts.no_pause = true;
  // Any other letter has been consumed by now and is skipped without effect.
  if (letter == 'S') parts.no_swap = true;
}

// The program text: from just after the ":" up to the next "]" that stands at least two
// positions after it, or to the end of the text.
std::string_view ProgramText(std::string_view text, std::size_t colon) {
  const std::size_t start = colon + 1;
  if (start >= text.size()) return {};
  // Searching from start + 1 makes a "]" directly after the ":" part of the program text: ":]A]"
  // yields "]A".
  std::size_t end = text.find(']', start + 1);
  if (end == std::string_view::npos) end = text.size();
  return text.substr(start, end - start);
}

}  // namespace

bool IsProgramLink(const book::BookImage& book, int line) {
  std::string text;
  const book::LineFlags flags = book::LineText(book, line, true, text);
  return !flags.IsRunLine() && text.starts_with(book::kLinkPrefix);
}

// For "[X-P:edit.com My File]Go" the first slot sets no_pause, the second stops at the ":", and
// the program text "edit.com My File" splits into the name "EDIT.COM" and the arguments "My File".
// The prefix is stepped over without being checked, so callers test the line with IsProgramLink
// first.
ProgramLinkParts ParseProgramLink(std::string_view text) {
  text = text.substr(0, std::min<std::size_t>(text.size(), book::kMaxLineText));
  ProgramLinkParts parts;
  std::size_t pos = std::min<std::size_t>(book::kLinkPrefix.size(), text.size());
  // Two slots let -P and -S appear together in either order; a missing option leaves its flag
  // false.
  ReadOptionSlot(text, pos, parts);
  ReadOptionSlot(text, pos, parts);

  const std::size_t colon = text.find(':', pos);
  if (colon == std::string_view::npos) return parts;

  const std::string_view program = ProgramText(text, colon);
  // The first blank ends the name, so a blank right after the ":" leaves the name empty and turns
  // the rest into arguments.
  const std::size_t blank = program.find(' ');
  std::string_view name = program;
  if (blank != std::string_view::npos) {
    name = program.substr(0, blank);
    std::string_view rest = program.substr(blank);
    const std::size_t first = rest.find_first_not_of(' ');
    parts.arguments = first == std::string_view::npos ? "" : std::string(rest.substr(first));
  }
  parts.name.reserve(name.size());
  for (char c : name) parts.name.push_back(UpperCaseAscii(c));
  return parts;
}

}  // namespace bv::launch
