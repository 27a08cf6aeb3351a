// Lays a parsed book out in the two blocks: every line stored plain and packed, the smaller
// text block wins, then the header is filled in.
#include "tools/book_compiler.h"

#include <algorithm>

#include "tools/block_marker.h"
#include "tools/book_error.h"
#include "tools/book_model.h"
#include "tools/packer.h"

namespace bv::tools {
namespace {

constexpr std::uint8_t kHeaderFiller = 0x49;
constexpr std::uint8_t kTextFiller = 0x20;

std::string StoredLine(const BookLine& line, bool packed) {
  if (line.is_run_line) return line.run_bytes;
  if (!packed) return line.text.bytes;
  // A packed book reads a first byte 01h as the literal mark; a line that begins with that
  // byte gets a mark of its own in front, so that it keeps the text it has in a plain book.
  const bool leading_mark = !line.text.bytes.empty() &&
                            static_cast<std::uint8_t>(line.text.bytes[0]) == book::kLiteralMark;
  if (line.text.needs_literal || line.force_literal || leading_mark) {
    return static_cast<char>(book::kLiteralMark) + line.text.bytes;
  }
  return PackText(line.text, line.prefix);
}

std::size_t TextBytes(const std::vector<std::string>& lines) {
  std::size_t total = 0;
  for (const std::string& l : lines) total += l.size() + 1;
  return total;
}

void PutWord(book::HeaderBlock& h, std::size_t at, unsigned v) {
  h[at] = static_cast<std::uint8_t>(v & 0xFF);
  h[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void PutString(book::HeaderBlock& h, std::size_t at, const std::string& s) {
  h[at] = static_cast<std::uint8_t>(s.size());
  std::copy(s.begin(), s.end(), h.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

void FillHeader(const BookModel& book, bool packed, const std::vector<std::size_t>& offsets,
                book::HeaderBlock& h) {
  namespace off = book::offset;
  h.fill(kHeaderFiller);
  h[0] = 1;
  h[off::kLeftMargin] = static_cast<std::uint8_t>(book.margin);
  h[off::kColourScheme] = static_cast<std::uint8_t>(book.scheme);
  PutString(h, off::kTitle, book.title);
  h[off::kHeadingCount] = static_cast<std::uint8_t>(book.headings.size());
  for (std::size_t i = 0; i < book.headings.size(); ++i) {
    PutString(h, off::kMenuHeadings + 41 * i, book.headings[i]);
  }
  h[off::kMenuStyle] = static_cast<std::uint8_t>(book.menu_style);
  h[off::kEntryCount] = static_cast<std::uint8_t>(book.sections.size());
  h[off::kSectionCount] = static_cast<std::uint8_t>(book.sections.size());
  for (std::size_t i = 0; i < book.sections.size(); ++i) {
    PutString(h, off::kEntries + 41 * i, book.sections[i].entry);
    PutWord(h, off::kSectionStart + 2 * i, static_cast<unsigned>(book.sections[i].first_line));
  }
  std::fill_n(h.begin() + off::kLineCountCopy, 14, 0);
  PutWord(h, off::kLineCountCopy, static_cast<unsigned>(offsets.size()));
  PutWord(h, off::kLineCount, static_cast<unsigned>(offsets.size()));
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    PutWord(h, off::kLineIndex + 2 * i, static_cast<unsigned>(offsets[i]));
  }
  h[off::kPacked] = packed ? 1 : 0;
  h[off::kCreditCount] = static_cast<std::uint8_t>(book.credits.size());
  for (std::size_t i = 0; i < book.credits.size(); ++i) {
    PutString(h, off::kCreditLines + 59 * i, book.credits[i]);
  }
  h[off::kOutputRights] = static_cast<std::uint8_t>(book.output_rights);
  std::fill(h.begin() + off::kOutputRights + 1, h.end(), 0);
}

}  // namespace

const std::string& BookModel::FileName(int file) const {
  static const std::string unknown = "?";
  const auto at = static_cast<std::size_t>(file);
  return file >= 0 && at < files.size() ? files[at] : unknown;
}

Blocks CompileBook(std::string_view source, const std::string& file_name) {
  return CompileModel(ParseBookSource(source, file_name), file_name);
}

Blocks CompileModel(const BookModel& book, const std::string& file_name) {
  auto where = [&](const BookLine& l) {
    return (book.files.empty() ? file_name : book.FileName(l.file)) + ":" +
           std::to_string(l.source_line) + ": ";
  };

  if (book.lines.size() > static_cast<std::size_t>(book::kMaxLines)) {
    throw BookError(where(book.lines[book::kMaxLines]) + "more than 16800 lines");
  }
  std::vector<std::string> plain, packed;
  for (const BookLine& l : book.lines) {
    plain.push_back(StoredLine(l, false));
    packed.push_back(StoredLine(l, true));
  }
  const bool use_packed = TextBytes(packed) < TextBytes(plain);
  const std::vector<std::string>& lines = use_packed ? packed : plain;

  Blocks blocks;
  blocks.text.fill(kTextFiller);
  std::vector<std::size_t> offsets;
  std::size_t used = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The viewer ends a line at its first CR: the rest would be lost without a word.
    if (lines[i].find(static_cast<char>(book::kCR)) != std::string::npos) {
      throw BookError(where(book.lines[i]) +
                      "the line holds the byte 0Dh (\\x0d), which would end it there");
    }
    if (used + lines[i].size() + 1 > book::kTextSize) {
      throw BookError(where(book.lines[i]) + "the text does not fit in 64512 bytes (" +
                      std::to_string(TextBytes(lines)) + " needed)");
    }
    offsets.push_back(used);
    std::copy(lines[i].begin(), lines[i].end(),
              blocks.text.begin() + static_cast<std::ptrdiff_t>(used));
    used += lines[i].size();
    blocks.text[used++] = book::kCR;
  }
  FillHeader(book, use_packed, offsets, blocks.header);
  // The parser refuses every string and line that holds a marker; this also catches one that
  // the layout forms across fields, such as two credit lines and the length byte between.
  RefuseMarkedBlocks(blocks, file_name, file_name);
  for (const BookLine& l : book.lines) {
    if (!l.is_run_line && !l.may_be_wide && book.margin + l.columns > 80) {
      blocks.warnings.push_back(where(l) + "line is " + std::to_string(book.margin + l.columns) +
                                " columns wide with the margin; the screen shows 80");
    }
  }
  return blocks;
}

}  // namespace bv::tools
