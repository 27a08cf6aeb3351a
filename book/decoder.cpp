// SPDX-License-Identifier: MIT
#include "book/decoder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "book/fragment_table.h"
#include "book/plain_run.h"

namespace bv::book {
namespace {

// Reads one field of a run: a single byte, or a NulEscape 00h 00h d. An escape whose digit
// would be the line's CR stops before it (value 0), so a run never swallows the end of its
// line. Returns false, consuming nothing, when the field's place holds the CR.
bool ReadField(const BookImage& book, std::size_t& pos, std::uint8_t& value, RunState& run) {
  const std::uint8_t first = ByteAt(book, pos);
  if (first == kCR) return false;
  if (first != NulEscape::kLead || ByteAt(book, pos + 1) != NulEscape::kLead) {
    value = first;
    pos += 1;
    run.consumed += 1;
    return true;
  }
  const std::uint8_t digit = ByteAt(book, pos + 2);
  if (digit == kCR) {
    value = 0;
    pos += 2;
    run.consumed += 2;
    return true;
  }
  value = NulEscape::Value(digit);
  pos += 3;
  run.consumed += 3;
  return true;
}

bool StartsWith(const BookImage& book, std::size_t pos, std::string_view s) {
  for (std::size_t k = 0; k < s.size(); ++k) {
    if (ByteAt(book, pos + k) != static_cast<std::uint8_t>(s[k])) return false;
  }
  return true;
}

// Appends up to `n` copies of c, never growing `out` past the longest plain text.
void AppendCapped(std::string& out, std::size_t n, char c) {
  const std::size_t room = kMaxLineText - out.size();
  out.append(std::min(n, room), c);
}

// How LineText treats a byte of an ordinary line.
enum class PlainClass : std::uint8_t { kCharacter, kEnd, kTab, kColourSwitch, kFragment };
constexpr std::array<PlainClass, 256> kPlainClasses = [] {
  std::array<PlainClass, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == kCR) {
      classes[byte] = PlainClass::kEnd;
    } else if (byte == kTabByte) {
      classes[byte] = PlainClass::kTab;
    } else if (IsColourSwitch(byte)) {
      classes[byte] = PlainClass::kColourSwitch;
    } else if (IsFragmentCode(byte)) {
      classes[byte] = PlainClass::kFragment;
    }
  }
  return classes;
}();

bool Full(const std::string& out) {
  return out.size() >= kMaxLineText;
}

}  // namespace

std::uint8_t ByteAt(const BookImage& book, std::size_t pos) {
  return pos < kTextSize ? book.Text()[pos] : kCR;
}

OpenedLine OpenLine(const BookImage& book, int line) {
  OpenedLine opened;
  std::size_t pos = book.LineIndex(line);
  if (book.Packed() && ByteAt(book, pos) == kLiteralMark) {
    opened.flags.literal = true;
    ++pos;
  }
  const std::uint8_t first = ByteAt(book, pos);
  if (first == kEscRunStart || first == kNulRunStart) {
    opened.flags.kind = first == kEscRunStart ? LineKind::kEscRun : LineKind::kNulRun;
    opened.pos = pos + 1;
    return opened;
  }
  if (StartsWith(book, pos, kScreenOnlyMark)) {
    pos += kScreenOnlyMark.size();
  } else if (StartsWith(book, pos, kLinkPrefix)) {
    while (ByteAt(book, pos) != kCR && ByteAt(book, pos) != ']') ++pos;
    if (ByteAt(book, pos) == ']') ++pos;
  }
  opened.pos = pos;
  return opened;
}

bool ReadRun(const BookImage& book, std::size_t& pos, LineKind kind, std::uint8_t page_attr,
             RunState& run) {
  run.consumed = 0;
  if (ByteAt(book, pos) == kCR) return false;
  if (kind == LineKind::kEscRun) {
    if (!ReadField(book, pos, run.attr, run)) return false;
  } else {
    run.attr = page_attr;
  }
  return ReadField(book, pos, run.ch, run) && ReadField(book, pos, run.count, run);
}

Item NextItem(const BookImage& book, std::size_t& pos, const LineFlags& flags) {
  Item item;
  item.byte = ByteAt(book, pos);
  const std::uint8_t c = item.byte;
  if (c == kCR) return item;
  ++pos;
  if (IsColourSwitch(c)) {
    item.kind = ItemKind::kColourSwitch;
  } else if (c == kTabByte) {
    item.kind = ItemKind::kTab;
    item.width = 8;
  } else if (c == kHiddenMarkByte) {
    item.kind = ItemKind::kHiddenMark;
  } else if (c == kFormFeedByte) {
    item.kind = ItemKind::kFormFeed;
    item.width = 1;
  } else if (IsFragmentCode(c) && book.Packed() && !flags.literal) {
    item.kind = ItemKind::kFragment;
    item.text = Fragment(c);
    item.width = static_cast<int>(item.text.size());
  } else {
    item.kind = ItemKind::kCharacter;
    item.width = 1;
  }
  return item;
}

LineFlags LineText(const BookImage& book, int line, bool keep_controls, std::string& out) {
  out.clear();
  LineFlags flags;
  if (line < 1 || line > book.LineCount()) return flags;
  std::size_t pos = book.LineIndex(line);

  const std::uint8_t first = ByteAt(book, pos);
  if (first == kEscRunStart || first == kNulRunStart) {
    flags.kind = first == kEscRunStart ? LineKind::kEscRun : LineKind::kNulRun;
    ++pos;
    RunState run;
    while (!Full(out) && ReadRun(book, pos, flags.kind, run.attr, run)) {
      AppendCapped(out, run.count, static_cast<char>(run.ch < 0x20 ? ' ' : run.ch));
    }
    return flags;
  }

  if (book.Packed() && first == kLiteralMark) {
    flags.literal = true;
    ++pos;
  }
  // The search decodes every line of the book this way, so the loop works on a buffer of the
  // longest text, sizes the string once, copies stretches of printable bytes whole and takes
  // any other byte in one table look-up.
  char buffer[kMaxLineText];
  std::size_t used = 0;
  const bool expand = book.Packed() && !flags.literal;
  const auto text = book.Text();
  for (; used < kMaxLineText && pos < kTextSize; ++pos) {
    const std::size_t plain =
        PlainRunLength(text.subspan(pos, std::min(kTextSize - pos, kMaxLineText - used)));
    std::memcpy(buffer + used, text.data() + pos, plain);
    used += plain;
    pos += plain;
    if (used == kMaxLineText || pos == kTextSize) break;
    const std::uint8_t c = text[pos];
    const PlainClass kind = kPlainClasses[c];
    if (kind == PlainClass::kEnd) {
      break;
    } else if (kind == PlainClass::kTab) {
      const std::size_t n = std::min<std::size_t>(8, kMaxLineText - used);
      std::fill_n(buffer + used, n, ' ');
      used += n;
    } else if (kind == PlainClass::kFragment && expand) {
      const std::string_view fragment = Fragment(c);
      const std::size_t n = std::min(fragment.size(), kMaxLineText - used);
      std::copy_n(fragment.data(), n, buffer + used);
      used += n;
    } else if (kind == PlainClass::kCharacter || kind == PlainClass::kFragment || keep_controls) {
      buffer[used++] = static_cast<char>(c);
    }
  }
  out.assign(buffer, used);
  return flags;
}

std::string LineText(const BookImage& book, int line, bool keep_controls) {
  std::string out;
  LineText(book, line, keep_controls, out);
  return out;
}

}  // namespace bv::book
