// SPDX-License-Identifier: MIT
// mkbook's command line: options in any order among the sources, "--opt=value" or
// "--opt value", "--" before a source whose name begins with "-".
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bv::tools {

// A command line mkbook cannot read; the message names what was wrong ("unknown option
// --markdwon", "no -o OUT given").
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class Mode { kCompile, kBlocks, kExtract, kLines, kEmbed, kHelp, kVersion };

// How a Markdown link's address reaches the reader.
enum class LinkStyle { kRefs, kInline, kNone };

struct CommandLine {
  Mode mode = Mode::kCompile;
  std::vector<std::string> operands;  // sources, or the files the mode names
  std::optional<std::string> out;
  std::optional<std::string> viewer;
  bool quiet = false;          // no summary line
  bool volumes = false;        // OUT-1, OUT-2, ... when the book needs more than one
  bool markdown = false;       // read the sources as Markdown whatever their names
  bool transliterate = false;  // look-alikes for a .book source's characters outside 437
  bool strict = false;         // a character that needs a look-alike is an error
  bool force = false;          // make a book even of a document mostly outside code page 437
  bool view = false;           // run the book in this terminal from a temporary file
  LinkStyle links = LinkStyle::kRefs;
  int section_level = 0;  // 1 to 6; 0: chosen from the documents
};

// Reads `args` (without the program name). Throws UsageError.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace bv::tools
