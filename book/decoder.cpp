#include "book/decoder.h"

#include <algorithm>

#include "book/fragment_table.h"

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
void AppendCapped(std::string& out, std::string_view s) {
  const std::size_t room = kMaxLineText - out.size();
  out.append(s.substr(0, std::min(s.size(), room)));
}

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
  for (std::uint8_t c = ByteAt(book, pos); c != kCR && !Full(out); c = ByteAt(book, ++pos)) {
    if (c == kTabByte) {
      AppendCapped(out, 8, ' ');
    } else if (IsFragmentCode(c) && book.Packed() && !flags.literal) {
      AppendCapped(out, Fragment(c));
    } else if (keep_controls || !IsColourSwitch(c)) {
      AppendCapped(out, 1, static_cast<char>(c));
    }
  }
  return flags;
}

std::string LineText(const BookImage& book, int line, bool keep_controls) {
  std::string out;
  LineText(book, line, keep_controls, out);
  return out;
}

}  // namespace bv::book
