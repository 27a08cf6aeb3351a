// SPDX-License-Identifier: MIT
#include "tools/header_fit.h"

#include <algorithm>

#include "book/image.h"

namespace bv::tools {
namespace {

// The menu's layouts: one column up to 16 entries, two up to 32, three beyond.
constexpr std::size_t kOneColumn = 16, kTwoColumns = 32;

// The title row centres "§-" and the section name, padded to the longest, in columns 23 to 64.
constexpr std::size_t kNameLeft = 23, kNameSpan = 42, kSectionMark = 2;

}  // namespace

std::string Shortened(const std::string& text, std::size_t max) {
  if (text.size() <= max) return text;
  const std::size_t room = max - 3;
  std::size_t cut = text.rfind(' ', room);
  // One long word, or a word end so early that too little would be left to tell two entries
  // apart ("DEP0054:..." for every entry of a list of deprecations): cut inside the word.
  if (cut == std::string::npos || cut < room / 2) cut = room;
  std::string head = text.substr(0, cut);
  while (!head.empty() && head.back() == ' ') head.pop_back();
  return head + "...";
}

std::size_t EntryRoom(std::size_t entries) {
  // Two columns stand at 21 and 61 less half the width: at 38 they end in columns 39 and 79.
  // Three stand 24 apart; the viewer cuts what is longer than 22.
  if (entries <= kOneColumn) return static_cast<std::size_t>(book::kMaxEntryLength);
  return entries <= kTwoColumns ? 38 : 22;
}

std::vector<std::string> FittedEntries(const BookModel& book, Diagnostics& diagnostics) {
  const std::size_t room = EntryRoom(book.sections.size());
  std::vector<std::string> entries;
  for (const Section& s : book.sections) {
    entries.push_back(s.entry.size() <= room ? s.entry : Shortened(s.entry, room));
    if (entries.back() == s.entry) continue;
    diagnostics.Warning(book.FileName(s.file), s.source_line,
                        "contents entry shortened to \"" + entries.back() + "\": a menu of " +
                            std::to_string(book.sections.size()) + " entries has room for " +
                            std::to_string(room) + " characters in its column");
  }
  return entries;
}

std::string FittedTitle(const BookModel& book, const std::vector<std::string>& entries,
                        Diagnostics& diagnostics) {
  if (entries.empty() || book.title.empty()) return book.title;
  std::size_t width = 0;
  for (const std::string& e : entries) width = std::max(width, e.find_last_not_of(' ') + 1);
  const std::size_t shown = width + kSectionMark;
  const std::size_t start = shown >= kNameSpan ? kNameLeft : kNameLeft + (kNameSpan - shown) / 2;
  const std::size_t room = start - 2;  // a blank between the title and the name
  if (book.title.size() <= room) return book.title;
  std::string title = Shortened(book.title, room);
  diagnostics.Warning(book.FileName(book.title_file), book.title_line,
                      "title shortened to \"" + title +
                          "\" on the title row, beside section "
                          "names of up to " +
                          std::to_string(width) + " characters");
  return title;
}

}  // namespace bv::tools
