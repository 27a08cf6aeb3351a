// SPDX-License-Identifier: MIT
#include "tools/transliterate.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <utility>

#include "book/image.h"
#include "tools/grouped_number.h"
#include "tools/source_text.h"

namespace bv::tools {
namespace {

// Turns UTF-8 text into text whose characters code page 437 can show, and tallies what had to give
// way. Apply reads one character at a time through NextCodePoint, copies what its target accepts,
// and otherwise asks LookAlike, which tries the Latin table, the modifier ranges and the sorted
// table in that order. ApplyToSource feeds it a whole source line by line. Letters, replacements
// and messages add up over the calls on one Transliterator, so the reporting methods describe the
// text given so far and belong after the last Apply. The output is still UTF-8, not code page
// bytes.
struct Pair {
  char32_t c;
  // Several entries hold UTF-8 bytes above 7Fh, not ASCII. Apply appends the text as it stands and
  // does not look it up again, so a new entry must itself be something a book line can hold.
  std::string_view ascii;
};

// Sorted by character, looked up by binary search. Latin letters with marks that code page
// 437 lacks become their base letters; the rest is punctuation and signs of today's editors.
constexpr std::array kTable = std::to_array<Pair>({
    {0x00A0, " "},
    {0x00A4, "?"},
    {0x00A6, "|"},
    {0x00A8, "\""},
    {0x00A9, "(c)"},
    {0x00AD, ""},
    {0x00AE, "(R)"},
    {0x00AF, "-"},
    {0x00B3, "^3"},
    {0x00B4, "'"},
    {0x00B8, ","},
    {0x00B9, "^1"},
    {0x00BE, "3/4"},
    {0x00C0, "A"},
    {0x00C1, "A"},
    {0x00C2, "A"},
    {0x00C3, "A"},
    {0x00C8, "E"},
    {0x00CA, "E"},
    {0x00CB, "E"},
    {0x00CC, "I"},
    {0x00CD, "I"},
    {0x00CE, "I"},
    {0x00CF, "I"},
    {0x00D0, "D"},
    {0x00D2, "O"},
    {0x00D3, "O"},
    {0x00D4, "O"},
    {0x00D5, "O"},
    {0x00D7, "x"},
    {0x00D8, "O"},
    {0x00D9, "U"},
    {0x00DA, "U"},
    {0x00DB, "U"},
    {0x00DD, "Y"},
    {0x00DE, "Th"},
    {0x00E3, "a"},
    {0x00F0, "d"},
    {0x00F5, "o"},
    {0x00F8, "o"},
    {0x00FD, "y"},
    {0x00FE, "th"},
    {0x02C6, "^"},
    {0x02DC, "-"},
    {0x0391, "A"},
    {0x0392, "B"},
    {0x0394, "Delta"},
    {0x0395, "E"},
    {0x0396, "Z"},
    {0x0397, "H"},
    {0x0399, "I"},
    {0x039A, "K"},
    {0x039B, "Lambda"},
    {0x039C, "M"},
    {0x039D, "N"},
    {0x039E, "Xi"},
    {0x039F, "O"},
    {0x03A0, "Pi"},
    {0x03A1, "P"},
    {0x03A4, "T"},
    {0x03A5, "Y"},
    {0x03A7, "X"},
    {0x03A8, "Psi"},
    {0x03B2, "\xC3\x9F"},
    {0x03B3, "gamma"},
    {0x03B6, "zeta"},
    {0x03B7, "eta"},
    {0x03B8, "theta"},
    {0x03B9, "iota"},
    {0x03BA, "kappa"},
    {0x03BB, "lambda"},
    {0x03BC, "\xC2\xB5"},
    {0x03BD, "nu"},
    {0x03BE, "xi"},
    {0x03BF, "o"},
    {0x03C1, "rho"},
    {0x03C2, "\xCF\x83"},
    {0x03C5, "upsilon"},
    {0x03C7, "chi"},
    {0x03C8, "psi"},
    {0x03C9, "omega"},
    {0x03D5, "\xCF\x86"},
    {0x2000, " "},
    {0x2001, " "},
    {0x2002, " "},
    {0x2003, " "},
    {0x2004, " "},
    {0x2005, " "},
    {0x2006, " "},
    {0x2007, " "},
    {0x2008, " "},
    {0x2009, " "},
    {0x200A, " "},
    {0x200B, ""},
    {0x200C, ""},
    {0x200D, ""},
    {0x2010, "-"},
    {0x2011, "-"},
    {0x2012, "-"},
    {0x2013, "-"},
    {0x2014, "--"},
    {0x2015, "--"},
    {0x2018, "'"},
    {0x2019, "'"},
    {0x201A, ","},
    {0x201B, "'"},
    {0x201C, "\""},
    {0x201D, "\""},
    {0x201E, "\""},
    {0x201F, "\""},
    {0x2022, "*"},
    {0x2023, ">"},
    {0x2026, "..."},
    {0x202F, " "},
    {0x2032, "'"},
    {0x2033, "\""},
    {0x2039, "<"},
    {0x203A, ">"},
    {0x2043, "-"},
    {0x2044, "/"},
    {0x205F, " "},
    {0x2060, ""},
    {0x2070, "^0"},
    {0x2071, "^i"},
    {0x2074, "^4"},
    {0x2075, "^5"},
    {0x2076, "^6"},
    {0x2077, "^7"},
    {0x2078, "^8"},
    {0x2079, "^9"},
    {0x207A, "^+"},
    {0x207B, "^-"},
    {0x207C, "^="},
    {0x207D, "^("},
    {0x207E, "^)"},
    {0x2080, "_0"},
    {0x2081, "_1"},
    {0x2082, "_2"},
    {0x2083, "_3"},
    {0x2084, "_4"},
    {0x2085, "_5"},
    {0x2086, "_6"},
    {0x2087, "_7"},
    {0x2088, "_8"},
    {0x2089, "_9"},
    {0x208A, "_+"},
    {0x208B, "_-"},
    {0x208C, "_="},
    {0x208D, "_("},
    {0x208E, "_)"},
    {0x20AC, "EUR"},
    {0x2122, "(TM)"},
    {0x2139, "[info]"},
    {0x2190, "<-"},
    {0x21D0, "<="},
    {0x21D2, "=>"},
    {0x21D4, "<=>"},
    {0x2212, "-"},
    {0x2217, "*"},
    {0x2260, "!="},
    {0x231B, "[hourglass]"},
    {0x23F1, "[stopwatch]"},
    {0x23F3, "[hourglass]"},
    {0x25CB, "o"},
    {0x25CF, "*"},
    {0x25E6, "o"},
    {0x2611, "\xE2\x88\x9A"},
    {0x2612, "x"},
    {0x267B, "[recycle]"},
    {0x26A0, "[warning]"},
    {0x26A1, "[zap]"},
    {0x26D4, "[no entry]"},
    {0x2705, "\xE2\x88\x9A"},
    {0x270F, "[pencil]"},
    {0x2713, "\xE2\x88\x9A"},
    {0x2714, "\xE2\x88\x9A"},
    {0x2715, "x"},
    {0x2716, "x"},
    {0x2717, "x"},
    {0x2718, "x"},
    {0x2728, "[sparkles]"},
    {0x274C, "x"},
    {0x274E, "x"},
    {0x2753, "[?]"},
    {0x2757, "[!]"},
    {0x2764, "[heart]"},
    {0x27A1, "\xE2\x86\x92"},
    {0x2B05, "<-"},
    {0x2B06, "\xE2\x86\x91"},
    {0x2B07, "\xE2\x86\x93"},
    {0x2B50, "[star]"},
    {0x3000, " "},
    {0xFEFF, ""},
    {0x1F195, "[new]"},
    {0x1F310, "[globe]"},
    {0x1F381, "[gift]"},
    {0x1F389, "[party]"},
    {0x1F3A8, "[art]"},
    {0x1F3AF, "[target]"},
    {0x1F3C1, "[finish]"},
    {0x1F3C6, "[trophy]"},
    {0x1F3E0, "[house]"},
    {0x1F41B, "[bug]"},
    {0x1F440, "[eyes]"},
    {0x1F448, "[point left]"},
    {0x1F449, "[point right]"},
    {0x1F44B, "[wave]"},
    {0x1F44D, "[thumbs up]"},
    {0x1F44E, "[thumbs down]"},
    {0x1F44F, "[clap]"},
    {0x1F48E, "[gem]"},
    {0x1F4A1, "[idea]"},
    {0x1F4A5, "[boom]"},
    {0x1F4AA, "[strong]"},
    {0x1F4AC, "[speech]"},
    {0x1F4AF, "[100]"},
    {0x1F4B0, "[money]"},
    {0x1F4BB, "[laptop]"},
    {0x1F4C1, "[folder]"},
    {0x1F4C2, "[open folder]"},
    {0x1F4C4, "[page]"},
    {0x1F4C5, "[calendar]"},
    {0x1F4C8, "[chart up]"},
    {0x1F4C9, "[chart down]"},
    {0x1F4CA, "[bar chart]"},
    {0x1F4CC, "[pin]"},
    {0x1F4D6, "[book]"},
    {0x1F4DA, "[books]"},
    {0x1F4DD, "[memo]"},
    {0x1F4E2, "[loudspeaker]"},
    {0x1F4E3, "[megaphone]"},
    {0x1F4E6, "[package]"},
    {0x1F4E7, "[e-mail]"},
    {0x1F4F1, "[phone]"},
    {0x1F50D, "[search]"},
    {0x1F511, "[key]"},
    {0x1F512, "[lock]"},
    {0x1F513, "[unlock]"},
    {0x1F514, "[bell]"},
    {0x1F517, "[link]"},
    {0x1F525, "[fire]"},
    {0x1F527, "[wrench]"},
    {0x1F528, "[hammer]"},
    {0x1F534, "[red]"},
    {0x1F535, "[blue]"},
    {0x1F5A5, "[computer]"},
    {0x1F5D1, "[wastebasket]"},
    {0x1F5F8, "\xE2\x88\x9A"},
    {0x1F600, "[grin]"},
    {0x1F604, "[smile]"},
    {0x1F609, "[wink]"},
    {0x1F622, "[cry]"},
    {0x1F642, "[smile]"},
    {0x1F64F, "[thanks]"},
    {0x1F680, "[rocket]"},
    {0x1F6A7, "[construction]"},
    {0x1F6A8, "[alert]"},
    {0x1F6AB, "[forbidden]"},
    {0x1F6E0, "[tools]"},
    {0x1F7E1, "[yellow]"},
    {0x1F7E2, "[green]"},
    {0x1F914, "[thinking]"},
    {0x1F947, "[1st]"},
    {0x1F948, "[2nd]"},
    {0x1F949, "[3rd]"},
    {0x1F9EA, "[test tube]"},
    {0x1F9F9, "[broom]"},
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
  // FitsBookLine asks only once b is known to be 1 to 1Fh, so the narrowing for IsColourSwitch
  // keeps the value; a negative "no form" answer would wrap round to some other byte.
  return b == book::kNulRunStart || b == book::kLiteralMark || b == book::kEscRunStart ||
         b == 0x07 || b == 0x08 || b == 0x0A || b == book::kTabByte || b == book::kFormFeedByte ||
         b == book::kCR || book::IsColourSwitch(static_cast<std::uint8_t>(b));
}

std::string CodePoint(char32_t c) {
  // Four digits are the minimum, so A4h is shown as U+00A4 while U+1F600 keeps its five; even
  // eight digits would fit.
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

// Characters that only change how the one before them is drawn (emoji variation selectors,
// skin tones, tags): nothing on a text screen.
bool IsInvisibleModifier(char32_t c) {
  return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
         (c >= 0xE0000 && c <= 0xE007F);
}

// Signs, arrows, pictographs and punctuation are no letters of a word: a document full of
// emoji is still readable, one in another script is not.
bool IsLetter(char32_t c) {
  // isalnum is defined only for values an unsigned char can hold (and EOF), so the range check has
  // to come first.
  if (c < 0x80) return std::isalnum(static_cast<int>(c)) != 0;
  // From 80h up the test works by exclusion: whatever lies outside these ranges counts as a
  // letter, U+FFFD included. Widening a range therefore shifts the share that MostlyWithoutForm
  // judges.
  return !(c >= 0x2000 && c <= 0x2BFF) && !(c >= 0x3000 && c <= 0x303F) &&
         !(c >= 0xFE00 && c <= 0xFE0F) && !(c >= 0x1F000 && c <= 0x1FAFF) && c != 0xFEFF;
}

}  // namespace

std::optional<std::string_view> LookAlike(char32_t c) {
  // The table has exactly one entry for each of the 128 code points, so the offset is the index:
  // U+0161 gives 61h, entry 97, "s".
  if (c >= 0x100 && c < 0x180) return kLatinExtendedA[c - 0x100];
  // An empty view means "known, drawn as nothing", unlike nullopt, which makes Apply write "?". A
  // thumbs-up followed by a skin tone thus becomes just "[thumbs up]".
  if (IsInvisibleModifier(c)) return std::string_view();
  // This finds the first entry not below `c`, which need not be `c` itself: U+2016 stops at
  // U+2018, and the comparison below turns that into nullopt. An entry added out of order could
  // make its neighbours impossible to find.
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
  // Negative means no form at all, and 0 is refused along with it. From 1 to 1Fh the glyph exists,
  // but only the bytes without a meaning for the viewer or a printer pass.
  return b >= 0x20 || (b > 0 && !IsUnsafeLowByte(b));
}

// `i` must be inside the text on entry. It moves by at least one byte on every path, which is what
// ends the loop in Apply.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  // The high bits of the lead byte tell how many bytes follow. A stray continuation byte (80h to
  // BFh) or a lead of F8h and above matches none of the patterns and gets 0, which the next test
  // treats as malformed.
  const int extra = (lead & 0xE0) == 0xC0   ? 1
                    : (lead & 0xF0) == 0xE0 ? 2
                    : (lead & 0xF8) == 0xF0 ? 3
                                            : 0;
  // A sequence cut off by the end of the text is caught here, before the loop could read past it:
  // E2h 80h at the very end reads as two malformed bytes, one call each.
  if (extra == 0 || i + static_cast<std::size_t>(extra) >= text.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask keeps the payload bits of the lead: five, four or three of them for 1, 2 or 3
  // following bytes. E2h 80h 93h starts as 2, becomes 80h, then 2013h, an en dash.
  char32_t c = lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
    if ((b & 0xC0) != 0x80) {
      // Only the lead is skipped, so the byte that broke the sequence is read afresh: E2h 41h 42h
      // gives U+FFFD, then "A" and "B".
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (b & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  return c;
}

std::string_view WithoutBom(std::string_view text) {
  // The result still points into the caller's text, and columns counted from it begin after the
  // three bytes of the mark.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return text;
}

// `line` stays the same for the whole call, so `text` should not run past one line end if the
// messages are to name the right place. A joiner at the end of one call has no effect on the next.
std::string Transliterator::Apply(std::string_view text, int line, int column) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  bool joined = false;
  while (i < text.size()) {
    const std::size_t at = i;
    const char32_t c = NextCodePoint(text, i);
    // A U+FFFD properly written in the text takes three bytes; only the one-byte step tells a
    // malformed byte from it.
    const bool malformed = c == 0xFFFD && i - at == 1;
    // Pictographs joined by a zero-width joiner are one picture (a family, an astronaut): its
    // first one stands for it, where each would otherwise be a look-alike or a "?" of its own.
    const bool after_joiner = std::exchange(joined, c == 0x200D);
    // The lower bound lets an ordinary space or punctuation mark after a joiner through, since
    // those are not letters either. A swallowed pictograph appears in no count and no message.
    if (after_joiner && !malformed && c >= 0x2000 && !IsLetter(c)) continue;
    // Counted before the test for a fit, so that plain letters make up the total against which the
    // unknown ones are weighed.
    if (malformed || IsLetter(c)) ++letters_;
    // Control characters are the reader's business (a tab, a line end), not a look-alike's.
    if (!malformed && (c < 0x20 || (target_ == Target::kBookSource ? Cp437FromUnicode(c) >= 0
                                                                   : FitsBookLine(c)))) {
      out.append(text.substr(at, i - at));
      continue;
    }
    // `at` counts from 0 and `column` from 1, so the fifth byte of a line that starts at column 1
    // is reported as column 5.
    const int where = column + static_cast<int>(at);
    // Strict mode leaves the remark out of the message, but the "?" goes into the output in both
    // modes.
    const std::string shown = strict_ ? "" : "; written as \"?\"";
    if (malformed) {
      ++unknown_letters_;
      char byte[8];
      // The cast keeps a signed char from being sign-extended: E9h prints as "E9h", not as eight
      // digits.
      std::snprintf(byte, sizeof byte, "%02Xh", static_cast<unsigned char>(text[at]));
      problems_.push_back({file_, line, where,
                           "the text is not UTF-8 here (byte " + std::string(byte) + ")" + shown});
      out += '?';
      continue;
    }
    const std::optional<std::string_view> alike = LookAlike(c);
    if (!alike) {
      // A pictograph without an entry gets its "?" and its message but does not count here, so
      // emoji alone never make a text mostly without form.
      if (IsLetter(c)) ++unknown_letters_;
      problems_.push_back({file_, line, where,
                           "character " + CodePoint(c) + " has no form in code page 437" + shown});
      out += '?';
      continue;
    }
    // Characters whose look-alike is empty count too, though they leave nothing in the output.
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
    // Without a final line end, find gives npos and the minimum falls back to the last byte.
    // "ab\ncd" is cut after 3 bytes, then after 2. The loop condition keeps size() - 1 from
    // wrapping on an empty view.
    const std::size_t end = std::min(source.find('\n'), source.size() - 1) + 1;
    // The line end goes along with its line and is copied as a control character, so the output
    // has as many lines as the source.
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
  // In strict mode each replacement already has a message of its own in problems_, so a count
  // would report it twice.
  if (replaced_ == 0 || strict_) return {};
  return Diagnostic{file_, 0, 0, CountMessage(replaced_)}.Text();
}

bool Transliterator::MostlyWithoutForm() const {
  // Multiplying avoids the rounding of a division: 25 of 100 letters is not enough, 26 is. Needing
  // at least one unknown letter also means letters_ is not 0 when Report divides by it.
  return unknown_letters_ > 0 && unknown_letters_ * 4 > letters_;
}

void Transliterator::Report(Diagnostics& diagnostics, bool force) const {
  if (MostlyWithoutForm() && !force) {
    // Adding half the divisor rounds to the nearest percent: 2 of 3 letters gives 201 / 3 = 67.
    const int percent = (unknown_letters_ * 100 + letters_ / 2) / letters_;
    diagnostics.Error(file_, 0,
                      Grouped(unknown_letters_) + " of its " + Grouped(letters_) + " letters (" +
                          std::to_string(percent) +
                          " %) have no form in code page 437, the viewer's character set, and "
                          "would each be shown as \"?\" (--force makes the book all the same)");
    // The single error replaces the list, which could otherwise hold a message for nearly every
    // character.
    return;
  }
  for (const Diagnostic& p : problems_) {
    // `force` only gets past the check above; with strict, the problems are still errors.
    strict_ ? diagnostics.Error(p) : diagnostics.Warning(p);
  }
  if (replaced_ > 0 && !strict_) diagnostics.Warning({file_, 0, 0, CountMessage(replaced_)});
}

}  // namespace bv::tools
