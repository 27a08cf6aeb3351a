// SPDX-License-Identifier: MIT
// Typed views over the two blocks a book consists of: the header block (writable in memory,
// since the viewer changes a few fields while it runs) and the read-only text block.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace bv::book {

inline constexpr std::size_t kHeaderSize = 36960;
inline constexpr std::size_t kTextSize = 64512;

using HeaderBlock = std::array<std::uint8_t, kHeaderSize>;
using TextBlock = std::array<std::uint8_t, kTextSize>;

// Capacities of the image.
inline constexpr int kMaxTitle = 30;
inline constexpr int kMaxHeadings = 3;
inline constexpr int kMaxHeadingLength = 40;
inline constexpr int kMaxEntries = 56;
inline constexpr int kMaxEntryLength = 40;
inline constexpr int kMaxLines = 16800;
inline constexpr int kMaxSections = 140;
inline constexpr int kMaxCredits = 10;
inline constexpr int kMaxCreditLength = 58;
inline constexpr int kMaxLineText = 255;

// Byte offsets of the header fields.
namespace offset {
inline constexpr std::size_t kLeftMargin = 1;
inline constexpr std::size_t kColourScheme = 2;
inline constexpr std::size_t kTitle = 3;
inline constexpr std::size_t kHeadingCount = 34;
inline constexpr std::size_t kMenuHeadings = 35;  // heading i at 35 + 41 * (i - 1)
inline constexpr std::size_t kMenuStyle = 158;
inline constexpr std::size_t kEntryCount = 159;
inline constexpr std::size_t kEntries = 160;  // entry i at 119 + 41 * i
inline constexpr std::size_t kLineCountCopy = 2456;
inline constexpr std::size_t kLineCount = 2470;
inline constexpr std::size_t kLineIndex = 2472;  // line i at 2470 + 2 * i
inline constexpr std::size_t kSectionCount = 36072;
inline constexpr std::size_t kSectionStart = 36073;  // section i at 36071 + 2 * i
inline constexpr std::size_t kPacked = 36353;
inline constexpr std::size_t kCreditCount = 36354;
inline constexpr std::size_t kCreditLines = 36355;  // credit i at 36296 + 59 * i
inline constexpr std::size_t kOutputRights = 36945;
}  // namespace offset

// Control bytes and marks of stored lines.
inline constexpr std::uint8_t kCR = 0x0D;
inline constexpr std::uint8_t kLiteralMark = 0x01;
inline constexpr std::uint8_t kEscRunStart = 0x1B;
inline constexpr std::uint8_t kNulRunStart = 0x00;
inline constexpr std::uint8_t kEmphasis3On = 0x03;
inline constexpr std::uint8_t kEmphasis1On = 0x06;
inline constexpr std::uint8_t kEmphasis2On = 0x10;
inline constexpr std::uint8_t kEmphasis3Off = 0x04;
inline constexpr std::uint8_t kEmphasis1Off = 0x05;
inline constexpr std::uint8_t kEmphasis2Off = 0x11;
inline constexpr std::uint8_t kTabByte = 0x09;
inline constexpr std::uint8_t kFormFeedByte = 0x0C;
inline constexpr std::uint8_t kHiddenMarkByte = 0x7E;  // "~"
inline constexpr std::uint8_t kFirstFragmentCode = 0x7F;
inline constexpr std::uint8_t kLastFragmentCode = 0xFE;
inline constexpr std::string_view kScreenOnlyMark = "-C-";
inline constexpr std::string_view kLinkPrefix = "[X";

// A NulEscape is 00h 00h d; d picks the value.
struct NulEscape {
  static constexpr std::uint8_t kLead = 0x00;
  static constexpr std::uint8_t Digit(std::uint8_t value) {
    switch (value) {
      case 9:
        return 0x31;
      case 10:
        return 0x32;
      case 13:
        return 0x33;
      case 26:
        return 0x34;
      case 27:
        return 0x35;
      default:
        return 0x30;  // any other digit stands for 0
    }
  }
  static constexpr std::uint8_t Value(std::uint8_t digit) {
    switch (digit) {
      case 0x31:
        return 9;
      case 0x32:
        return 10;
      case 0x33:
        return 13;
      case 0x34:
        return 26;
      case 0x35:
        return 27;
      default:
        return 0;
    }
  }
  // Values that a run field must always write as an escape (0 only when a 00h follows).
  static constexpr bool Needed(std::uint8_t value) {
    return value == 9 || value == 10 || value == 13 || value == 26 || value == 27;
  }
};

inline constexpr bool IsColourSwitch(std::uint8_t c) {
  return c == kEmphasis3On || c == kEmphasis1On || c == kEmphasis2On || c == kEmphasis3Off ||
         c == kEmphasis1Off || c == kEmphasis2Off;
}

// The switch that ends the colour `on` starts (03h..04h, 06h..05h, 10h..11h).
constexpr std::uint8_t EmphasisOff(std::uint8_t on) {
  return on == kEmphasis1On ? kEmphasis1Off : on == kEmphasis2On ? kEmphasis2Off : kEmphasis3Off;
}
inline constexpr bool IsFragmentCode(std::uint8_t c) {
  return c >= kFirstFragmentCode && c <= kLastFragmentCode;
}

// The views never read outside the two blocks, whatever the blocks hold:
// - counts are clamped to the capacities of the image (a LineCount of 40000 reads as 16800);
// - strings are clamped to their declared widths (a length byte of 200 in a String[40] gives
//   40 characters);
// - an index outside a table's capacity reads as an empty string, or as line offset
//   kTextSize (a line that reads as empty, see decoder.h) and section start 0.
// A malformed header can therefore show odd text but never reach past its block.
class BookImage {
 public:
  BookImage(std::span<std::uint8_t, kHeaderSize> header,
            std::span<const std::uint8_t, kTextSize> text)
      : header_(header), text_(text) {}

  std::span<std::uint8_t, kHeaderSize> Header() const { return header_; }
  std::span<const std::uint8_t, kTextSize> Text() const { return text_; }

  std::uint8_t LeftMargin() const { return header_[offset::kLeftMargin]; }
  std::uint8_t ColourScheme() const { return header_[offset::kColourScheme]; }
  void SetColourScheme(std::uint8_t s) const { header_[offset::kColourScheme] = s; }
  std::string_view Title() const { return String(offset::kTitle, kMaxTitle); }
  int HeadingCount() const { return Count(offset::kHeadingCount, kMaxHeadings); }
  std::string_view Heading(int i) const {  // 1-based
    if (i < 1 || i > kMaxHeadings) return {};
    return String(offset::kMenuHeadings + 41 * static_cast<std::size_t>(i - 1), kMaxHeadingLength);
  }
  std::uint8_t MenuStyle() const { return header_[offset::kMenuStyle]; }
  void SetMenuStyle(std::uint8_t s) const { header_[offset::kMenuStyle] = s; }
  int EntryCount() const { return Count(offset::kEntryCount, kMaxEntries); }
  std::string_view Entry(int i) const {  // 1-based
    if (i < 1 || i > kMaxEntries) return {};
    return String(EntryOffset(i), kMaxEntryLength);
  }
  // Replaces entry i in memory (start-up padding, the three-column cut); longer text is cut,
  // an index outside 1..56 is ignored.
  void SetEntry(int i, std::string_view s) const;
  int LineCount() const {
    return static_cast<int>(std::min<unsigned>(Word(offset::kLineCount), kMaxLines));
  }
  // 0-based offset of line i (1-based) in the text block, as stored: it may lie past the
  // block, which the decoder reads as an empty line.
  std::size_t LineIndex(int i) const {
    if (i < 1 || i > kMaxLines) return kTextSize;
    return Word(offset::kLineCount + 2 * static_cast<std::size_t>(i));
  }
  int SectionCount() const { return Count(offset::kSectionCount, kMaxSections); }
  std::uint16_t SectionStart(int i) const {  // 1-based
    if (i < 1 || i > kMaxSections) return 0;
    return Word(offset::kSectionCount - 1 + 2 * static_cast<std::size_t>(i));
  }
  bool Packed() const { return header_[offset::kPacked] != 0; }
  int CreditCount() const { return Count(offset::kCreditCount, kMaxCredits); }
  std::string_view CreditLine(int i) const {  // 1-based
    if (i < 1 || i > kMaxCredits) return {};
    return String(offset::kCreditLines - 59 + 59 * static_cast<std::size_t>(i), kMaxCreditLength);
  }
  std::uint8_t OutputRights() const { return header_[offset::kOutputRights]; }
  bool MayPrint() const { return OutputRights() == 1 || OutputRights() == 3; }
  bool MaySendToFile() const { return OutputRights() == 2 || OutputRights() == 3; }

 private:
  static std::size_t EntryOffset(int i) { return 119 + 41 * static_cast<std::size_t>(i); }
  int Count(std::size_t at, int cap) const { return std::min<int>(header_[at], cap); }
  std::uint16_t Word(std::size_t at) const {
    return static_cast<std::uint16_t>(header_[at] | (header_[at + 1] << 8));
  }
  std::string_view String(std::size_t at, int width) const {
    const std::size_t length = std::min<std::size_t>(header_[at], static_cast<std::size_t>(width));
    return {reinterpret_cast<const char*>(header_.data() + at + 1), length};
  }

  std::span<std::uint8_t, kHeaderSize> header_;
  std::span<const std::uint8_t, kTextSize> text_;
};

}  // namespace bv::book
