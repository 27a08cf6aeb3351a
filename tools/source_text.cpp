// SPDX-License-Identifier: MIT
#include "tools/source_text.h"

#include <array>
#include <cstdio>
#include <stdexcept>

#include "base/cp437.h"
#include "book/image.h"

namespace bv::tools {
namespace {

using book::IsColourSwitch;

// Turns UTF-8 text with backslash marks into code page 437 bytes, each flagged as packable or not.
// ConvertText walks the text once: a backslash selects a mark, while anything else passes through
// DecodeUtf8 and Cp437FromUnicode and then through checks on the resulting byte. A TextFault
// points into the caller's text, which must therefore still exist when the fault's position is
// used.
std::string CodePoint(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

// Reads one UTF-8 character at text[i], moving i past it.
char32_t DecodeUtf8(std::string_view text, std::size_t& i) {
  // Taken before i moves, so a fault points at the lead byte and not at the broken continuation.
  const char* const at = text.data() + i;
  const auto lead = static_cast<unsigned char>(text[i]);
  int extra = 0;
  char32_t c = 0;
  if (lead < 0x80) {
    c = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    c = lead & 0x1F, extra = 1;
  } else if ((lead & 0xF0) == 0xE0) {
    c = lead & 0x0F, extra = 2;
  } else if ((lead & 0xF8) == 0xF0) {
    c = lead & 0x07, extra = 3;
  } else {
    throw TextFault("invalid UTF-8", at);
  }
  ++i;
  for (int k = 0; k < extra; ++k, ++i) {
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      throw TextFault("invalid UTF-8", at);
    }
    // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 29h = E9h.
    c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
  }
  return c;
}

// Bytes whose glyph cannot stand in a line as a character, because the byte means something.
bool IsMeaningfulControl(std::uint8_t b) {
  return b == 0x00 || IsColourSwitch(b) || b == book::kTabByte || b == book::kFormFeedByte ||
         b == book::kCR;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void MarkedText::Append(std::uint8_t byte, bool is_char) {
  bytes.push_back(static_cast<char>(byte));
  packable.push_back(is_char);
}

int Cp437FromUnicode(char32_t c) {
  if (c == U' ') return 0x20;
  // The search starts at 1, so byte 0 is never an answer, and the lowest matching byte wins.
  for (int b = 1; b < 256; ++b) {
    if (base::kCp437[static_cast<std::size_t>(b)] == c) return b;
  }
  return -1;
}

MarkedText ConvertText(std::string_view text, TextContext context) {
  MarkedText out;
  // The last emphasis switched on, which \0 needs to choose the byte that ends it; 0 when none is
  // open.
  std::uint8_t open_switch = 0;
  const bool line = context == TextContext::kLine;
  std::size_t i = 0;
  std::size_t start = 0;  // where the piece being converted began
  const auto fault = [&](const std::string& message) {
    return TextFault(message, text.data() + start);
  };
  while (i < text.size()) {
    start = i;
    if (text[i] == '\\') {
      if (i + 1 >= text.size()) throw fault("\\ at the end of the line");
      const char m = text[i + 1];
      i += 2;
      // An escaped '@' is an ordinary character, so it may be packed; unescaped at the start of a
      // line, it would keep WithinOneBook from counting that line.
      if (m == '\\' || m == '@') {
        out.Append(static_cast<std::uint8_t>(m), true);
      } else if (m == 'x') {
        const int hi = i < text.size() ? HexDigit(text[i]) : -1;
        const int lo = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        if (hi < 0 || lo < 0) throw fault("\\x needs two hex digits");
        // A raw byte skips all the checks below, so \x00 is accepted, and it never sets
        // needs_literal. Both contexts allow it.
        out.Append(static_cast<std::uint8_t>(hi * 16 + lo), false);
        i += 2;
      } else if (line && (m == '1' || m == '2' || m == '3')) {
        open_switch = m == '1'   ? book::kEmphasis1On
                      : m == '2' ? book::kEmphasis2On
                                 : book::kEmphasis3On;
        out.Append(open_switch, false);
      } else if (line && m == '0') {
        out.Append(book::EmphasisOff(open_switch), false);
        open_switch = 0;
      } else if (line && m == 't') {
        out.Append(book::kTabByte, false);
      } else if (line && m == 'f') {
        out.Append(book::kFormFeedByte, false);
      } else {
        throw fault(std::string("unknown mark \\") + m + (line ? "" : " (not allowed here)"));
      }
      continue;
    }
    const char32_t c = DecodeUtf8(text, i);
    // A real tab equals \t in a book line; in plain text it falls through to the control character
    // fault.
    if (c == U'\t' && line) {
      out.Append(book::kTabByte, false);
      continue;
    }
    if (c < 0x20 || c == 0x7F) {
      throw fault("control character " + CodePoint(c) + " in the text");
    }
    const int b = Cp437FromUnicode(c);
    if (b < 0) throw fault("character " + CodePoint(c) + " has no code page 437 form");
    const auto byte = static_cast<std::uint8_t>(b);
    // The earlier test saw the Unicode value, this one the converted byte: U+263A is no control
    // character, yet its code page 437 byte is 01h.
    if (!line && byte < 0x20) {
      throw fault("character " + CodePoint(c) + " is a control byte");
    }
    if (IsMeaningfulControl(byte)) {
      throw fault("character " + CodePoint(c) + " is a control byte in a book line; write \\x" +
                  "0123456789abcdef"[byte >> 4] + "0123456789abcdef"[byte & 15] +
                  " for the raw byte");
    }
    if (byte == book::kHiddenMarkByte) {
      out.Append(byte, false);  // hidden on the screen, no fragment holds it
      continue;
    }
    // One such character affects the whole line: StoredLine then puts the literal mark in front
    // and does not call PackText.
    if (book::IsFragmentCode(byte)) out.needs_literal = true;
    out.Append(byte, true);
  }
  return out;
}

}  // namespace bv::tools
