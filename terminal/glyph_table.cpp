// SPDX-License-Identifier: MIT
#include "terminal/glyph_table.h"

#include "base/cp437.h"
#include "terminal/terminal_glyphs.h"

namespace bv::terminal {
namespace {

// Builds, for each of the 256 character codes, the bytes to send and whether they go by the
// line-drawing set. For UTF-8 the table and its plain flags are constants that the constructor
// copies. Otherwise the constructor fills the table from the terminal's acsc pairs and the ASCII
// look-alikes, and derives the flags last, with the same PlainOf. Utf8 writes one to three bytes,
// so it holds for characters up to U+FFFF, as the room in a Glyph does.
constexpr int Utf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xc0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3f));
    return 2;
  }
  out[0] = static_cast<char>(0xe0 | (c >> 12));
  out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3f));
  out[2] = static_cast<char>(0x80 | (c & 0x3f));
  return 3;
}

// The UTF-8 forms are the same for every terminal: worked out by the compiler.
constexpr std::array<Glyph, 256> Utf8Glyphs() {
  std::array<Glyph, 256> glyphs{};
  for (int ch = 0; ch < 256; ++ch) {
    Glyph& glyph = glyphs[static_cast<std::size_t>(ch)];
    // Code 0 is sent as a space, never as a NUL byte. It is then not plain, for the byte 20h
    // differs from the code.
    glyph.length = static_cast<std::uint8_t>(
        Utf8(ch == 0 ? U' ' : base::Cp437ToUnicode(static_cast<std::uint8_t>(ch)), glyph.bytes));
  }
  return glyphs;
}
constexpr std::array<Glyph, 256> kUtf8Glyphs = Utf8Glyphs();

// The characters sent as their own byte, outside the line-drawing set.
constexpr std::array<bool, 256> PlainOf(const std::array<Glyph, 256>& glyphs) {
  std::array<bool, 256> plain{};
  for (int ch = 0; ch < 256; ++ch) {
    const Glyph& glyph = glyphs[static_cast<std::size_t>(ch)];
    plain[static_cast<std::size_t>(ch)] = glyph.length == 1 &&
                                          static_cast<unsigned char>(glyph.bytes[0]) == ch &&
                                          !glyph.line_drawing;
  }
  return plain;
}
constexpr std::array<bool, 256> kUtf8Plain = PlainOf(kUtf8Glyphs);

}  // namespace

GlyphTable::GlyphTable(bool utf8, const TerminalCaps& caps) {
  if (utf8) {
    glyphs_ = kUtf8Glyphs;
    plain_ = kUtf8Plain;
    return;
  }
  // Maps an acsc letter to the byte that draws it. Without smacs it stays all zero, and every
  // character falls back to its ASCII look-alike.
  std::array<char, 128> line_drawing{};
  if (!caps.smacs.empty()) {
    // The bound on i + 1 leaves out an odd last byte, which has no partner.
    for (std::size_t i = 0; i + 1 < caps.acsc.size(); i += 2) {
      const auto letter = static_cast<unsigned char>(caps.acsc[i]);
      if (letter < line_drawing.size()) line_drawing[letter] = caps.acsc[i + 1];
    }
  }
  for (int ch = 0; ch < 256; ++ch) {
    Glyph& glyph = glyphs_[static_cast<std::size_t>(ch)];
    const AsciiGlyph look_alike = AsciiGlyphOf(static_cast<std::uint8_t>(ch));
    const char drawn =
        line_drawing[static_cast<std::size_t>(static_cast<unsigned char>(look_alike.line_drawing))];
    glyph.line_drawing = look_alike.line_drawing != 0 && drawn != 0;
    glyph.bytes[0] = glyph.line_drawing ? drawn : look_alike.ascii;
    glyph.length = 1;
    uses_line_drawing_ = uses_line_drawing_ || glyph.line_drawing;
  }
  plain_ = PlainOf(glyphs_);
}

}  // namespace bv::terminal
