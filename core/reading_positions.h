// SPDX-License-Identifier: MIT
// Where the reader left each book, as the positions file keeps it between runs: one line a
// book, the most recently left first, at most kMostBooks of them. A book is known by its title
// and a checksum of its text block, so that a book made anew with other text starts afresh.
//
//   <checksum, 16 hex digits> <line> <title, bytes outside 21h-7Eh and "%" as %XX>
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bv::core {

inline constexpr std::size_t kMostBooks = 200;

struct BookKey {
  std::string title;
  std::uint64_t checksum = 0;
  friend bool operator==(const BookKey&, const BookKey&) = default;
};

struct ReadingPosition {
  BookKey book;
  int line = 1;
  friend bool operator==(const ReadingPosition&, const ReadingPosition&) = default;
};

// A checksum of a book's text, the same on every run and every processor.
std::uint64_t TextChecksum(std::span<const std::uint8_t> text);
// The same reckoned as a processor without 256-bit vectors does.
std::uint64_t NarrowTextChecksum(std::span<const std::uint8_t> text);

// The positions a file's text holds, in its order; lines that are not records are skipped, and
// so is a last line without its line end (a file cut short).
std::vector<ReadingPosition> ParsePositions(std::string_view text);
std::string FormatPositions(std::span<const ReadingPosition> positions);

std::optional<int> FindPosition(std::span<const ReadingPosition> positions, const BookKey& book);
// `book` left at `line`: first in the list, the book's older record gone, and the oldest books
// beyond kMostBooks dropped.
void RecordPosition(std::vector<ReadingPosition>& positions, const BookKey& book, int line);

}  // namespace bv::core
