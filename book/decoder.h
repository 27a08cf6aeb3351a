// SPDX-License-Identifier: MIT
// Turns a stored line into what the viewer works with: the screen view (OpenLine, the items
// with their widths, ReadRun) and the plain text (LineText).
//
// Positions are 0-based offsets into the text block.
//
// Malformed images. The decoder never reads outside the two blocks, whatever they hold:
// - a position at or past the end of the text block reads as CR (ByteAt), so a line whose CR
//   is missing ends where the block ends, and a LineIndex entry past the block (or a line
//   number outside 1..16800) gives an empty line;
// - a NulEscape cut short by the line's CR (00h 00h CR) is the value 0 and leaves the CR in
//   place, so decoding never runs past the end of its line into the next one;
// - the header counts arrive clamped by the views of image.h (LineCount at most 16800), and
//   every table index is checked there.
// Nothing else is checked: such a book shows what its bytes say, cut at those limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "book/image.h"

namespace bv::book {

enum class LineKind : std::uint8_t { kOrdinary, kEscRun, kNulRun };

struct LineFlags {
  bool literal = false;
  LineKind kind = LineKind::kOrdinary;
  bool IsRunLine() const { return kind != LineKind::kOrdinary; }
};

// Run state shared by ReadRun and its caller; it carries over from one run to the next.
struct RunState {
  std::uint8_t attr = 0x07;
  std::uint8_t ch = ' ';
  std::uint8_t count = 0;
  std::uint8_t consumed = 0;  // bytes the last ReadRun took
};

// The byte at pos, CR when pos lies outside the text block.
std::uint8_t ByteAt(const BookImage& book, std::size_t pos);

struct OpenedLine {
  LineFlags flags;
  std::size_t pos = 0;  // where the visible part begins
};

// Screen view of line i (1 <= i <= LineCount): literal mark, kind, prefixes skipped.
OpenedLine OpenLine(const BookImage& book, int line);

// Reads one run of a run line at pos. Returns false, with the run state's count unused, when
// the line ends before the run is complete (a CR where a field is expected).
bool ReadRun(const BookImage& book, std::size_t& pos, LineKind kind, std::uint8_t page_attr,
             RunState& run);

enum class ItemKind : std::uint8_t {
  kEnd,           // the CR that ends the line
  kColourSwitch,  // width 0
  kTab,           // width 8
  kHiddenMark,    // "~", width 0
  kFormFeed,      // drawn as one blank
  kFragment,      // width = fragment length
  kCharacter,     // width 1
};

struct Item {
  ItemKind kind = ItemKind::kEnd;
  std::uint8_t byte = kCR;  // the stored byte
  std::string_view text;    // the fragment's characters (kFragment only)
  int width = 0;            // screen columns
};

// The item of an ordinary line at pos; pos moves past it (not past the ending CR).
Item NextItem(const BookImage& book, std::size_t& pos, const LineFlags& flags);

// Plain text of line i, at most 255 characters; empty above LineCount. `out` is cleared and
// refilled, so a caller that reuses it decodes without allocating. Returns the line's flags
// (run line or not) for callers that need them.
LineFlags LineText(const BookImage& book, int line, bool keep_controls, std::string& out);
std::string LineText(const BookImage& book, int line, bool keep_controls);

}  // namespace bv::book
