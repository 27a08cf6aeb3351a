// SPDX-License-Identifier: MIT
#include "search/find_in_lines.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "book/decoder.h"
#include "console/console.h"
#include "search/match.h"

namespace bv::search {
namespace {

constexpr auto npos = std::string_view::npos;

std::optional<LineHit> Decoded(const book::BookImage& book, int line, std::string_view key,
                               std::string& text) {
  book::LineText(book, line, false, text);
  const std::size_t pos = FindIgnoringCase(text, key);
  if (pos == npos) return std::nullopt;
  return LineHit{line, pos};
}

std::optional<LineHit> DecodedLines(const book::BookImage& book, int first, int last,
                                    std::string_view key, std::string& text) {
  for (int line = first; line <= last; ++line) {
    if (auto hit = Decoded(book, line, key, text)) return hit;
  }
  return std::nullopt;
}

bool RunLine(const book::BookImage& book, int line) {
  const std::size_t at = book.LineIndex(line);
  const std::uint8_t lead = at < book::kTextSize ? book.Text()[at] : book::kCR;
  return lead == book::kEscRunStart || lead == book::kNulRunStart;
}

// In an unpacked book the plain text of an ordinary line is its stored bytes up to the CR, less
// the colour switches and with each tab as eight spaces: a key that does not begin with a space
// begins on a stored byte.
bool FoundInStoredBytes(const book::BookImage& book, std::string_view key) {
  return !book.Packed() && !key.empty() && static_cast<std::uint8_t>(key[0]) > ' ';
}

enum class Stored : std::uint8_t { kMatch, kNoMatch, kMaybe };

// How the stored bytes from `at` on compare with the key: they spell it, they do not (the line
// ends or another character stands in the way), or a control byte (a colour switch, a tab) stands
// in the way, which the plain text leaves out or widens.
Stored CompareStored(const book::BookImage& book, std::size_t at, std::string_view key) {
  for (std::size_t i = 0; i < key.size(); ++i) {
    const std::uint8_t byte = book::ByteAt(book, at + i);
    if (byte == book::kCR) return Stored::kNoMatch;
    if (console::UpperCase(byte) == static_cast<std::uint8_t>(key[i])) continue;
    return byte < ' ' ? Stored::kMaybe : Stored::kNoMatch;
  }
  return Stored::kMatch;
}

// The stored bytes of lines first..last, one after the other; nullopt when they do not lie so.
struct Stretch {
  std::size_t begin, end;
};
std::optional<Stretch> StoredStretch(const book::BookImage& book, int first, int last) {
  for (int line = first; line < last; ++line) {
    if (book.LineIndex(line + 1) <= book.LineIndex(line)) return std::nullopt;
  }
  const std::size_t begin = book.LineIndex(first);
  const std::size_t last_start = book.LineIndex(last);
  if (begin >= book::kTextSize || last_start >= book::kTextSize) return std::nullopt;
  const auto text = book.Text();
  const void* cr = std::memchr(text.data() + last_start, book::kCR, book::kTextSize - last_start);
  const std::size_t end =
      cr != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(cr) - text.data())
                    : book::kTextSize;
  return Stretch{begin, end};
}

// The next place of `c` in [from, end) of the text block, `end` when there is none.
std::size_t Next(const book::BookImage& book, std::uint8_t c, std::size_t from, std::size_t end) {
  if (from >= end) return end;
  const auto* data = book.Text().data();
  const void* at = std::memchr(data + from, c, end - from);
  return at != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(at) - data)
                       : end;
}

}  // namespace

std::optional<LineHit> FindInLines(const book::BookImage& book, int first, int last,
                                   std::string_view key, std::string& text) {
  first = std::max(first, 1);
  last = std::min(last, book.LineCount());
  if (first > last || key.empty()) return std::nullopt;
  const std::optional<Stretch> stretch =
      FoundInStoredBytes(book, key) ? StoredStretch(book, first, last) : std::nullopt;
  if (!stretch) return DecodedLines(book, first, last, key, text);

  // The places where something may stand, taken in order over the whole stretch: the key's
  // first character, in capitals and small, and the two bytes a run line starts with (a run
  // line's text is not its stored bytes: it is decoded).
  struct Places {
    std::uint8_t byte;
    bool key;
    std::size_t next;
  };
  const auto upper = static_cast<std::uint8_t>(key[0]);
  const bool letter = upper >= 'A' && upper <= 'Z';
  std::array<Places, 4> places = {{{upper, true, 0},
                                   {book::kEscRunStart, false, 0},
                                   {book::kNulRunStart, false, 0},
                                   {static_cast<std::uint8_t>(upper + ('a' - 'A')), true, 0}}};
  const std::size_t kinds = letter ? 4 : 3;
  const std::size_t end = stretch->end;
  for (std::size_t k = 0; k < kinds; ++k)
    places[k].next = Next(book, places[k].byte, stretch->begin, end);

  const auto line_end = [&](int l) { return l < last ? book.LineIndex(l + 1) : end + 1; };
  int line = first;
  for (;;) {
    Places* place = &places[0];
    for (std::size_t k = 1; k < kinds; ++k) {
      if (places[k].next < place->next) place = &places[k];
    }
    const std::size_t at = place->next;
    if (at >= end) return std::nullopt;
    if (line_end(line) <= at) {  // the lines passed hold nothing: halving to the one with `at`
      int before = line + 1, after = last;
      while (before < after) {
        const int middle = before + (after - before) / 2;
        if (line_end(middle) <= at) {
          before = middle + 1;
        } else {
          after = middle;
        }
      }
      line = before;
    }
    const bool decode =
        RunLine(book, line) || (place->key && CompareStored(book, at, key) != Stored::kNoMatch);
    if (decode) {
      if (auto hit = Decoded(book, line, key, text)) return hit;
      // Looked at whole: whatever else stands in the line is passed.
      const std::size_t from = line_end(line);
      for (std::size_t k = 0; k < kinds; ++k) {
        if (places[k].next < from) places[k].next = Next(book, places[k].byte, from, end);
      }
    } else {
      place->next = Next(book, place->byte, at + 1, end);
    }
  }
}

}  // namespace bv::search
