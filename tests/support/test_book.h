// SPDX-License-Identifier: MIT
// Builds small book images in memory for tests: raw lines in, a BookImage out.
#pragma once

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "book/image.h"

namespace bv::testing {

// Keeps a header block and a text block and fills them in place, through chained setters that
// return the book itself. The counts live in the header bytes: each append reads its count back,
// stores it one higher and derives the new slot's position from it, so a raw write to a count
// moves where the next item goes. Image() can be called at any point and builds from what the
// blocks then hold.
class TestBook {
 public:
  TestBook() {
    // The filler is not zero, so a count left unset would read as 0x49, that is 73 items; hence
    // the explicit zeros below.
    header_.fill(0x49);
    text_.fill(0x20);
    Set(0, 1);
    Margin(5).Scheme(0).Title("Test book").MenuStyle(1).Rights(3).Packed(false);
    Set(book::offset::kHeadingCount, 0);
    Set(book::offset::kEntryCount, 0);
    Set(book::offset::kSectionCount, 0);
    Set(book::offset::kCreditCount, 0);
    SetWord(book::offset::kLineCount, 0);
  }

  TestBook& Margin(int n) { return Set(book::offset::kLeftMargin, n); }
  TestBook& Scheme(int n) { return Set(book::offset::kColourScheme, n); }
  TestBook& MenuStyle(int n) { return Set(book::offset::kMenuStyle, n); }
  TestBook& Rights(int n) { return Set(book::offset::kOutputRights, n); }
  TestBook& Packed(bool on) { return Set(book::offset::kPacked, on ? 1 : 0); }
  TestBook& Title(std::string_view s) { return SetString(book::offset::kTitle, s); }

  TestBook& Heading(std::string_view s) {
    const int n = header_[book::offset::kHeadingCount] + 1;
    Set(book::offset::kHeadingCount, n);
    // Slots are 41 bytes apart, a length byte and room for 40 characters; heading 1 sits right at
    // kMenuHeadings.
    return SetString(book::offset::kMenuHeadings + 41 * static_cast<std::size_t>(n - 1), s);
  }
  // A contents entry and its section, starting at `line`.
  TestBook& Section(std::string_view entry, int line) { return Entry(entry).SectionStart(line); }
  TestBook& Entry(std::string_view s) {
    const int n = header_[book::offset::kEntryCount] + 1;
    Set(book::offset::kEntryCount, n);
    // Numbering starts at 1, so entry 1 lands at 160 and entry 2 at 201.
    return SetString(119 + 41 * static_cast<std::size_t>(n), s);
  }
  TestBook& SectionStart(int line) {
    const int n = header_[book::offset::kSectionCount] + 1;
    Set(book::offset::kSectionCount, n);
    // The words follow the one-byte count directly: section 1 at kSectionCount + 1, section 2 at +
    // 3.
    return SetWord(book::offset::kSectionCount - 1 + 2 * static_cast<std::size_t>(n), line);
  }
  TestBook& Credit(std::string_view s) {
    const int n = header_[book::offset::kCreditCount] + 1;
    Set(book::offset::kCreditCount, n);
    // Credit 1 lands at 36355 and credit 2 at 36414.
    return SetString(36296 + 59 * static_cast<std::size_t>(n), s);
  }

  // Appends one stored line (its bytes without the CR).
  TestBook& Line(std::string_view bytes) {
    // The extra byte is for the CR. Checking before anything is written leaves the book unchanged
    // when this throws.
    if (used_ + bytes.size() + 1 > text_.size()) throw std::length_error("test book text full");
    const int n = LineCount() + 1;
    SetWord(book::offset::kLineCount + 2 * static_cast<std::size_t>(n), static_cast<int>(used_));
    std::copy(bytes.begin(), bytes.end(), text_.begin() + static_cast<std::ptrdiff_t>(used_));
    used_ += bytes.size();
    text_[used_++] = book::kCR;
    SetWord(book::offset::kLineCount, n);
    return SetWord(book::offset::kLineCountCopy, n);
  }
  // Appends `count` lines "Line 1", "Line 2", ... numbered from the line they become.
  TestBook& NumberedLines(int count, std::string_view prefix = "Line ") {
    for (int i = 0; i < count; ++i) Line(std::string(prefix) + std::to_string(LineCount() + 1));
    return *this;
  }

  // Raw access for malformed images.
  TestBook& Set(std::size_t at, int value) {
    header_.at(at) = static_cast<std::uint8_t>(value);
    return *this;
  }
  TestBook& SetWord(std::size_t at, int value) {
    // Low byte first: 0x1234 is stored as 34h, 12h.
    header_.at(at) = static_cast<std::uint8_t>(value & 0xFF);
    header_.at(at + 1) = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    return *this;
  }
  TestBook& SetString(std::size_t at, std::string_view s) {
    // A length byte comes first and there is no terminator; bytes after the string keep what they
    // held.
    header_.at(at) = static_cast<std::uint8_t>(s.size());
    std::copy(s.begin(), s.end(), header_.begin() + static_cast<std::ptrdiff_t>(at + 1));
    return *this;
  }

  int LineCount() const {
    return header_[book::offset::kLineCount] | (header_[book::offset::kLineCount + 1] << 8);
  }
  book::HeaderBlock& HeaderBytes() { return header_; }
  book::TextBlock& TextBytes() { return text_; }
  book::BookImage Image() { return book::BookImage(header_, text_); }

 private:
  book::HeaderBlock header_{};
  book::TextBlock text_{};
  // Bytes of text_ taken so far, and so the offset of the next line. Only Line() moves it; raw
  // edits do not.
  std::size_t used_ = 0;
};

}  // namespace bv::testing
