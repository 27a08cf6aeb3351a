// SPDX-License-Identifier: MIT
// The header strings as the viewer will show them: contents entries within their column of
// the contents menu, and a title that the section names on the title row leave whole.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/book_model.h"
#include "tools/diagnostics.h"

namespace bv::tools {

// `text` (code page 437) cut to `max` characters at a blank, with "..." to say so; inside a word
// where the last blank that fits would leave less than half the room.
std::string Shortened(const std::string& text, std::size_t max);

// The longest entry that stays inside the menu's frame, with a blank between two columns, for
// a menu of `entries` entries: 40 in one column, 38 in two, 22 in three.
std::size_t EntryRoom(std::size_t entries);

// The book's entries, each shortened at a word to the room of its menu, with a warning naming
// the heading of each one shortened.
std::vector<std::string> FittedEntries(const BookModel& book, Diagnostics& diagnostics);

// The title, shortened at a word with a warning where the longest of `entries` would be drawn
// over it on the title row.
std::string FittedTitle(const BookModel& book, const std::vector<std::string>& entries,
                        Diagnostics& diagnostics);

}  // namespace bv::tools
