// SPDX-License-Identifier: MIT
#include "tools/transliterate.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "book/image.h"
#include "tools/source_text.h"

namespace bv::tools {
namespace {

struct Pair {
  char32_t c;
  std::string_view ascii;
};

// Sorted by character, looked up by binary search. Latin letters with marks that code page
// 437 lacks become their base letters; the rest is punctuation and signs of today's editors.
constexpr std::array kTable = std::to_array<Pair>({
    {0x00A0, " "},    {0x00A4, "?"},   {0x00A6, "|"},   {0x00A8, "\""}, {0x00A9, "(c)"},
    {0x00AD, ""},     {0x00AE, "(R)"}, {0x00AF, "-"},   {0x00B3, "3"},  {0x00B4, "'"},
    {0x00B8, ","},    {0x00B9, "1"},   {0x00BE, "3/4"}, {0x00C0, "A"},  {0x00C1, "A"},
    {0x00C2, "A"},    {0x00C3, "A"},   {0x00C8, "E"},   {0x00CA, "E"},  {0x00CB, "E"},
    {0x00CC, "I"},    {0x00CD, "I"},   {0x00CE, "I"},   {0x00CF, "I"},  {0x00D0, "D"},
    {0x00D2, "O"},    {0x00D3, "O"},   {0x00D4, "O"},   {0x00D5, "O"},  {0x00D7, "x"},
    {0x00D8, "O"},    {0x00D9, "U"},   {0x00DA, "U"},   {0x00DB, "U"},  {0x00DD, "Y"},
    {0x00DE, "Th"},   {0x00E3, "a"},   {0x00F0, "d"},   {0x00F5, "o"},  {0x00F8, "o"},
    {0x00FD, "y"},    {0x00FE, "th"},  {0x02C6, "^"},   {0x02DC, "-"},  {0x2000, " "},
    {0x2001, " "},    {0x2002, " "},   {0x2003, " "},   {0x2004, " "},  {0x2005, " "},
    {0x2006, " "},    {0x2007, " "},   {0x2008, " "},   {0x2009, " "},  {0x200A, " "},
    {0x200B, ""},     {0x200C, ""},    {0x200D, ""},    {0x2010, "-"},  {0x2011, "-"},
    {0x2012, "-"},    {0x2013, "-"},   {0x2014, "--"},  {0x2015, "--"}, {0x2018, "'"},
    {0x2019, "'"},    {0x201A, ","},   {0x201B, "'"},   {0x201C, "\""}, {0x201D, "\""},
    {0x201E, "\""},   {0x201F, "\""},  {0x2022, "*"},   {0x2023, ">"},  {0x2026, "..."},
    {0x202F, " "},    {0x2032, "'"},   {0x2033, "\""},  {0x2039, "<"},  {0x203A, ">"},
    {0x2043, "-"},    {0x2044, "/"},   {0x205F, " "},   {0x2060, ""},   {0x20AC, "EUR"},
    {0x2122, "(TM)"}, {0x2190, "<-"},  {0x21D0, "<="},  {0x21D2, "=>"}, {0x21D4, "<=>"},
    {0x2212, "-"},    {0x2217, "*"},   {0x2260, "!="},  {0x25CB, "o"},  {0x25CF, "*"},
    {0x25E6, "o"},    {0x2713, "v"},   {0x2714, "v"},   {0x2717, "x"},  {0x2718, "x"},
    {0x3000, " "},    {0xFEFF, ""},
});

// U+0100 to U+017F: the base letters of Latin Extended-A, one or two letters each.
constexpr std::array<std::string_view, 128> kLatinExtendedA = {
    "A", "a", "A",  "a",  "A", "a", "C", "c", "C", "c", "C", "c", "C", "c", "D", "d",
    "D", "d", "E",  "e",  "E", "e", "E", "e", "E", "e", "E", "e", "G", "g", "G", "g",
    "G", "g", "G",  "g",  "H", "h", "H", "h", "I", "i", "I", "i", "I", "i", "I", "i",
    "I", "i", "IJ", "ij", "J", "j", "K", "k", "k", "L", "l", "L", "l", "L", "l", "L",
    "l", "L", "l",  "N",  "n", "N", "n", "N", "n", "n", "N", "n", "O", "o", "O", "o",
    "O", "o", "OE", "oe", "R", "r", "R", "r", "R", "r", "S", "s", "S", "s", "S", "s",
    "S", "s", "T",  "t",  "T", "t", "T", "t", "U", "u", "U", "u", "U", "u", "U", "u",
    "U", "u", "U",  "u",  "W", "w", "Y", "y", "Y", "Z", "z", "Z", "z", "Z", "z", "s",
};

// Bytes below 20h whose glyph a line cannot carry: the marks the viewer acts on (run lines,
// the literal mark, colour switches, tab, page break, line end) and those printers obey.
bool IsUnsafeLowByte(int b) {
  return b == book::kNulRunStart || b == book::kLiteralMark || b == book::kEscRunStart ||
         b == 0x07 || b == 0x08 || b == 0x0A || b == book::kTabByte || b == book::kFormFeedByte ||
         b == book::kCR || book::IsColourSwitch(static_cast<std::uint8_t>(b));
}

std::string CodePoint(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

}  // namespace

std::optional<std::string_view> LookAlike(char32_t c) {
  if (c >= 0x100 && c < 0x180) return kLatinExtendedA[c - 0x100];
  const auto it = std::lower_bound(kTable.begin(), kTable.end(), c,
                                   [](const Pair& p, char32_t v) { return p.c < v; });
  if (it != kTable.end() && it->c == c) return it->ascii;
  return std::nullopt;
}

bool FitsBookLine(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return true;
  // Code page 437 has it (FFh), but a blank is what the search and the wrapping expect.
  if (c == 0x00A0) return false;
  const int b = Cp437FromUnicode(c);
  return b >= 0x20 || (b > 0 && !IsUnsafeLowByte(b));
}

char32_t NextCodePoint(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  const int extra = (lead & 0xE0) == 0xC0   ? 1
                    : (lead & 0xF0) == 0xE0 ? 2
                    : (lead & 0xF8) == 0xF0 ? 3
                                            : 0;
  if (extra == 0 || i + static_cast<std::size_t>(extra) >= text.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t c = lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (b & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  return c;
}

std::string_view WithoutBom(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return text;
}

std::string Transliterator::Apply(std::string_view text, int line, int column) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t at = i;
    const char32_t c = NextCodePoint(text, i);
    // Control characters are the reader's business (a tab, a line end), not a look-alike's.
    if (c < 0x20 || (target_ == Target::kBookSource ? Cp437FromUnicode(c) >= 0 : FitsBookLine(c))) {
      out.append(text.substr(at, i - at));
      continue;
    }
    const std::optional<std::string_view> alike = LookAlike(c);
    const int where = column + static_cast<int>(at);
    if (!alike) {
      problems_.push_back(
          {file_, line, where,
           "character " + CodePoint(c) + " has no form in code page 437; written as \"?\""});
      out += '?';
      continue;
    }
    ++replaced_;
    if (strict_) {
      problems_.push_back({file_, line, where,
                           "character " + CodePoint(c) +
                               " has no form in code page 437 (its look-alike is \"" +
                               std::string(*alike) + "\")"});
    }
    out.append(*alike);
  }
  return out;
}

std::string Transliterator::ApplyToSource(std::string_view source) {
  std::string out;
  out.reserve(source.size());
  int line = 1;
  while (!source.empty()) {
    const std::size_t end = std::min(source.find('\n'), source.size() - 1) + 1;
    out += Apply(source.substr(0, end), line++, 1);
    source.remove_prefix(end);
  }
  return out;
}

namespace {

std::string CountMessage(int replaced) {
  return std::to_string(replaced) + (replaced == 1 ? " character" : " characters") +
         " outside code page 437 written as look-alikes (such as \"--\" for a dash)";
}

}  // namespace

std::vector<std::string> Transliterator::problems() const {
  std::vector<std::string> texts;
  for (const Diagnostic& p : problems_) texts.push_back(p.Text());
  return texts;
}

std::string Transliterator::CountWarning() const {
  if (replaced_ == 0 || strict_) return {};
  return Diagnostic{file_, 0, 0, CountMessage(replaced_)}.Text();
}

void Transliterator::Report(Diagnostics& diagnostics) const {
  for (const Diagnostic& p : problems_) {
    strict_ ? diagnostics.Error(p) : diagnostics.Warning(p);
  }
  if (replaced_ > 0 && !strict_) diagnostics.Warning({file_, 0, 0, CountMessage(replaced_)});
}

}  // namespace bv::tools
