// SPDX-License-Identifier: MIT
// Characters that code page 437 lacks, written as the look-alikes a typist would use, so that
// text from today's editors (curly quotes, dashes, non-breaking spaces) makes a book.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/diagnostics.h"

namespace bv::tools {

// The look-alike of `c` (plain ASCII, possibly empty for an invisible character), or nothing
// when the table has none. Only for characters without a code page 437 form that a book line
// can hold.
std::optional<std::string_view> LookAlike(char32_t c);

// Whether a book line can hold `c` as it is: it has a code page 437 form that is not a
// control byte of a line, nor one that printers take as a command.
bool FitsBookLine(char32_t c);

// Replaces, in UTF-8 text, every character that a book line cannot hold: by its look-alike,
// or by "?" when there is none. Counts the replacements and keeps a message
// ("FILE:LINE:COLUMN: ...") for every character without a look-alike; with `strict`, every
// replacement is such a message, meant as an error.
class Transliterator {
 public:
  // A book source keeps the characters whose code page 437 form is a control byte: its parser
  // tells the author how to write the byte meant. Text for a book line replaces them too.
  enum class Target { kBookLine, kBookSource };

  Transliterator(std::string file, bool strict, Target target = Target::kBookLine)
      : file_(std::move(file)), strict_(strict), target_(target) {}

  // `line` and `column` (1-based, column in bytes) are where `text` starts in the source.
  std::string Apply(std::string_view text, int line, int column);

  // Replaces line by line, for a whole source whose lines keep their numbers.
  std::string ApplyToSource(std::string_view source);

  int replaced() const { return replaced_; }
  // One message for each character without a look-alike (every replaced one when strict).
  std::vector<std::string> problems() const;
  // The one warning that counts the look-alikes, or empty when there were none (or strict).
  std::string CountWarning() const;
  // More than a quarter of the letters have no form and no look-alike: a reader would see
  // mostly "?".
  bool MostlyWithoutForm() const;
  // The problems (errors when strict, else warnings) and the count warning; or, when the text
  // is mostly without form and not `force`d, one error that says so.
  void Report(Diagnostics& diagnostics, bool force = false) const;

 private:
  std::string file_;
  bool strict_;
  Target target_;
  int replaced_ = 0;
  int letters_ = 0;          // letters and digits seen, in any script
  int unknown_letters_ = 0;  // of them, the ones written as "?"
  std::vector<Diagnostic> problems_;
};

// Reads one UTF-8 character at text[i], moving i past it; a malformed byte reads as U+FFFD
// and moves one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& i);

// Appends `c` as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// Skips a leading byte-order mark.
std::string_view WithoutBom(std::string_view text);

}  // namespace bv::tools
