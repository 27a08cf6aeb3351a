// SPDX-License-Identifier: MIT
// Lays a parsed book out in the two blocks: every line stored plain and packed, the smaller
// text block wins, then the header is filled in.
#include "tools/book_compiler.h"

#include <algorithm>

#include "tools/block_marker.h"
#include "tools/book_error.h"
#include "tools/book_model.h"
#include "tools/grouped_number.h"
#include "tools/header_fit.h"
#include "tools/stored_line.h"

namespace bv::tools {
namespace {

// Stands in the header wherever FillHeader writes nothing else, such as the tail of a short
// string's slot, so that equal books give equal bytes.
constexpr std::uint8_t kHeaderFiller = 0x49;
constexpr std::uint8_t kTextFiller = 0x20;

// Each line costs one byte more than its length, for the CR that FillText puts after it: "ab" and
// an empty line take 3 + 1 = 4 bytes.
std::size_t TextBytes(const std::vector<std::string>& lines) {
  std::size_t total = 0;
  for (const std::string& l : lines) total += l.size() + 1;
  return total;
}

// Low byte first: 0x1234 is stored as 34 12. Bits above the sixteenth are lost, so the value must
// not exceed 65535.
void PutWord(book::HeaderBlock& h, std::size_t at, unsigned v) {
  h[at] = static_cast<std::uint8_t>(v & 0xFF);
  h[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// A length byte, then the characters, with no terminator. Nothing is checked here: a string longer
// than its slot would run into the next field, which is why CapacityCheck has to pass first.
void PutString(book::HeaderBlock& h, std::size_t at, const std::string& s) {
  h[at] = static_cast<std::uint8_t>(s.size());
  std::copy(s.begin(), s.end(), h.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

// The header strings as the viewer shows them, where they differ from the model's.
struct Shown {
  std::string title;
  // One for each section, in the same order; FillHeader indexes both with the same number.
  std::vector<std::string> entries;
};

// Needs a book that passed CapacityCheck and the complete offsets from FillText. The filler goes
// in first and the fields are written over it, so the fill cannot move further down.
void FillHeader(const BookModel& book, const Shown& shown, bool packed,
                const std::vector<std::size_t>& offsets, book::HeaderBlock& h) {
  namespace off = book::offset;
  h.fill(kHeaderFiller);
  h[0] = 1;
  h[off::kLeftMargin] = static_cast<std::uint8_t>(book.margin);
  h[off::kColourScheme] = static_cast<std::uint8_t>(book.scheme);
  PutString(h, off::kTitle, shown.title);
  h[off::kHeadingCount] = static_cast<std::uint8_t>(book.headings.size());
  for (std::size_t i = 0; i < book.headings.size(); ++i) {
    // Slots lie 41 bytes apart, which is room for the length byte and 40 characters.
    PutString(h, off::kMenuHeadings + 41 * i, book.headings[i]);
  }
  h[off::kMenuStyle] = static_cast<std::uint8_t>(book.menu_style);
  h[off::kEntryCount] = static_cast<std::uint8_t>(book.sections.size());
  h[off::kSectionCount] = static_cast<std::uint8_t>(book.sections.size());
  for (std::size_t i = 0; i < book.sections.size(); ++i) {
    PutString(h, off::kEntries + 41 * i, shown.entries[i]);
    PutWord(h, off::kSectionStart + 2 * i, static_cast<unsigned>(book.sections[i].first_line));
  }
  // The 14 bytes are cleared before the line count goes into the first two of them; the other way
  // round the count would be wiped.
  std::fill_n(h.begin() + off::kLineCountCopy, 14, 0);
  PutWord(h, off::kLineCountCopy, static_cast<unsigned>(offsets.size()));
  PutWord(h, off::kLineCount, static_cast<unsigned>(offsets.size()));
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    // The index holds byte offsets into the text block, not line numbers: the lines "ab" and "c"
    // get 0 and 3.
    PutWord(h, off::kLineIndex + 2 * i, static_cast<unsigned>(offsets[i]));
  }
  h[off::kPacked] = packed ? 1 : 0;
  h[off::kCreditCount] = static_cast<std::uint8_t>(book.credits.size());
  for (std::size_t i = 0; i < book.credits.size(); ++i) {
    PutString(h, off::kCreditLines + 59 * i, book.credits[i]);
  }
  h[off::kOutputRights] = static_cast<std::uint8_t>(book.output_rights);
  // Clears everything after the output rights to the end of the block, so a field stored beyond
  // them would have to be written after this.
  std::fill(h.begin() + off::kOutputRights + 1, h.end(), 0);
}

// The capacities of the header's tables and strings: a book that breaks one cannot be laid
// out at all, since its fields would run into the ones after them.
class CapacityCheck {
 public:
  CapacityCheck(const BookModel& book, Diagnostics& diagnostics)
      : book_(book), diagnostics_(diagnostics) {}

  // Runs through every check without stopping at the first fault, so that one run reports them
  // all; Error() records that the result is false.
  bool Passes() {
    Count(
        book_.lines.size(), static_cast<std::size_t>(book::kMaxLines), "lines",
        [&](std::size_t i) { return std::pair(book_.lines[i].file, book_.lines[i].source_line); });
    Count(book_.sections.size(), static_cast<std::size_t>(book::kMaxEntries), "sections",
          [&](std::size_t i) {
            return std::pair(book_.sections[i].file, book_.sections[i].source_line);
          });
    Length(book_.title, book::kMaxTitle, book_.title_file, book_.title_line, "title");
    if (book_.headings.size() > static_cast<std::size_t>(book::kMaxHeadings))
      Error(0, 0, "more than 3 menu headings");
    for (const std::string& h : book_.headings) {
      Length(h, book::kMaxHeadingLength, 0, 0, "heading");
    }
    // Starts count from 1 and must rise strictly. Beginning at 0 makes the first section obey the
    // same test: starts 1 and 21 pass, a second 21 does not.
    int previous_start = 0;
    for (const Section& s : book_.sections) {
      Length(s.entry, book::kMaxEntryLength, s.file, s.source_line, "section name");
      // The viewer finds a section's end by the next one's start.
      if (s.first_line <= previous_start || s.first_line > static_cast<int>(book_.lines.size())) {
        Error(s.file, s.source_line,
              "section starts at line " + std::to_string(s.first_line) +
                  ", not after the section before it within the book");
      }
      previous_start = s.first_line;
    }
    if (book_.credits.size() > static_cast<std::size_t>(book::kMaxCredits))
      Error(0, 0, "more than 10 credit lines");
    for (const std::string& c : book_.credits) {
      Length(c, book::kMaxCreditLength, 0, 0, "credit line");
    }
    return passes_;
  }

 private:
  template <typename WhereOf>
  void Count(std::size_t count, std::size_t limit, const char* what, WhereOf where_of) {
    // Past this return the count is above the limit, so index `limit` exists and is the first item
    // that does not fit; where_of can look it up without a range check.
    if (count <= limit) return;
    const auto [file, line] = where_of(limit);
    Error(file, line,
          "the book has " + std::to_string(count) + " " + what + ", " +
              std::to_string(count - limit) + " more than the " + std::to_string(limit) +
              " a book holds; this is the first one over (--volumes makes several books)");
  }

  void Length(const std::string& s, int max, int file, int line, const char* what) {
    if (s.size() > static_cast<std::size_t>(max)) {
      Error(file, line,
            std::string(what) + " is longer than " + std::to_string(max) + " characters");
    }
  }

  void Error(int file, int line, const std::string& message) {
    diagnostics_.Error(book_.FileName(file), line, message);
    passes_ = false;
  }

  const BookModel& book_;
  Diagnostics& diagnostics_;
  bool passes_ = true;
};

void WarnOfWideLines(const BookModel& book, Diagnostics& diagnostics) {
  for (const BookLine& l : book.lines) {
    // A margin of 5 with 75 columns just fills the screen, and 76 columns make 81 and a warning.
    // The line is stored whole either way.
    if (l.is_run_line || l.may_be_wide || book.margin + l.columns <= 80) continue;
    diagnostics.Warning(book.FileName(l.file), l.source_line,
                        "line is " + std::to_string(book.margin + l.columns) +
                            " columns wide with the margin; the screen shows 80");
  }
}

// Lays the chosen lines into the text block; false, with the faults reported, when they
// cannot stand there.
bool FillText(const BookModel& book, const std::vector<std::string>& lines,
              Diagnostics& diagnostics, Blocks& blocks, std::vector<std::size_t>& offsets) {
  bool fits = true;
  // `lines` must match book.lines index for index, since a fault in a stored line is reported at
  // the source place of the book line with the same number.
  auto error = [&](std::size_t i, const std::string& message) {
    diagnostics.Error(book.FileName(book.lines[i].file), book.lines[i].source_line, message);
    fits = false;
  };
  const std::size_t needed = TextBytes(lines);
  std::size_t used = 0;
  blocks.text.fill(kTextFiller);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The viewer ends a line at its first CR: the rest would be lost without a word.
    if (lines[i].find(static_cast<char>(book::kCR)) != std::string::npos) {
      error(i, "the line holds the byte 0Dh (\\x0d), which would end it there");
    }
    // The 1 is the CR, so a line may end exactly at the block's last byte but not without its CR.
    if (used + lines[i].size() + 1 > book::kTextSize) {
      if (used <= book::kTextSize) {
        error(i, "the text needs " + std::to_string(needed) + " bytes, " +
                     std::to_string(needed - book::kTextSize) +
                     " more than the 64512 a book "
                     "holds; this line is the first that does not fit (--volumes makes several "
                     "books)");
      }
      // One more than the block size marks the overflow: even an empty line then fails the test
      // above, and the inner test keeps it from being reported again.
      used = book::kTextSize + 1;  // reported once; the lines after it are only checked
      continue;
    }
    offsets.push_back(used);
    std::copy(lines[i].begin(), lines[i].end(),
              blocks.text.begin() + static_cast<std::ptrdiff_t>(used));
    used += lines[i].size();
    blocks.text[used++] = book::kCR;
  }
  // Brings the overflow mark back down to the block size.
  blocks.text_bytes = std::min(used, book::kTextSize);
  return fits;
}

std::string Counted(std::size_t n, const char* one, const char* many) {
  return Grouped(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// Faults go into `diagnostics` and nothing is thrown for them here, so the caller must ask
// HasErrors() before using the blocks: after a fault in the layout they come back without a filled
// header or counts.
Blocks CompileModel(const BookModel& book, Diagnostics& diagnostics) {
  Blocks blocks;
  WarnOfWideLines(book, diagnostics);
  const bool header_fits = CapacityCheck(book, diagnostics).Passes();
  Shown shown;
  if (header_fits) {
    // The entries are fitted first because FittedTitle takes the fitted ones.
    shown.entries = FittedEntries(book, diagnostics);
    shown.title = FittedTitle(book, shown.entries, diagnostics);
  }

  // The lines as stored, worked out here unless the model holds them already (a volume).
  std::vector<std::string> own_plain, own_packed;
  // Both lists must match the number of lines; if either does not, both are worked out again.
  const bool stored = book.stored_plain.size() == book.lines.size() &&
                      book.stored_packed.size() == book.lines.size();
  if (!stored) {
    for (const BookLine& l : book.lines) {
      own_plain.push_back(StoredLine(l, false));
      own_packed.push_back(StoredLine(l, true));
    }
  }
  const std::vector<std::string>& plain = stored ? book.stored_plain : own_plain;
  const std::vector<std::string>& packed = stored ? book.stored_packed : own_packed;
  // On a tie the text stays plain.
  const bool use_packed = TextBytes(packed) < TextBytes(plain);
  std::vector<std::size_t> offsets;
  // Runs even when the header does not fit, so that faults in the text are reported in the same
  // run.
  const bool text_fits = FillText(book, use_packed ? packed : plain, diagnostics, blocks, offsets);
  if (!header_fits || !text_fits) return blocks;

  FillHeader(book, shown, use_packed, offsets, blocks.header);
  blocks.line_count = book.lines.size();
  blocks.section_count = book.sections.size();
  blocks.packed = use_packed;
  // The parser refuses every string and line that holds a marker; this also catches one that
  // the layout forms across fields, such as two credit lines and the length byte between.
  try {
    // Has to wait until the header is filled, since it searches the finished bytes of both blocks.
    RefuseMarkedBlocks(blocks, book.FileName(0), book.FileName(0));
  } catch (const BookError& e) {
    // The message already begins with the file name, so the diagnostic's own place is left empty.
    diagnostics.Error(Diagnostic{"", 0, 0, e.what()});
  }
  return blocks;
}

Blocks CompileBook(std::string_view source, const std::string& file_name) {
  Diagnostics diagnostics;
  const BookModel book = ParseBookSource(source, file_name, diagnostics);
  // The model is laid out even after parse errors, so the exception below carries the faults of
  // both stages. Warnings reach the caller only when there is no error.
  Blocks blocks = CompileModel(book, diagnostics);
  if (diagnostics.HasErrors()) throw BookError(diagnostics.ErrorText());
  for (const Diagnostic& w : diagnostics.Warnings()) blocks.warnings.push_back(w.Text());
  return blocks;
}

std::string SummaryLine(const std::string& out, const Blocks& blocks) {
  // Adding half the divisor rounds to the nearest whole percent: 1000 bytes of 64512 are 1.55 %
  // and show as 2.
  const auto percent = (blocks.text_bytes * 100 + book::kTextSize / 2) / book::kTextSize;
  return out + ": " + Counted(blocks.line_count, "line", "lines") + ", " +
         Counted(blocks.section_count, "section", "sections") + ", " + Grouped(blocks.text_bytes) +
         " of " + Grouped(book::kTextSize) + " text bytes (" + std::to_string(percent) + " %), " +
         (blocks.packed ? "packed" : "plain");
}

}  // namespace bv::tools
