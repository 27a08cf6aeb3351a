// SPDX-License-Identifier: MIT
#include "tools/command_line.h"

#include <getopt.h>

#include <array>
#include <string_view>

namespace bv::tools {
namespace {

// Turns the program's words into a CommandLine, or throws a UsageError at the first thing it
// cannot accept. ParseCommandLine lets getopt_long walk the words and hands each option it
// recognises to Take, which stores it in the result, going through LinksValue, SectionsValue or
// SetMode where the value has to be checked. What a mode needs or refuses is judged by Check only
// after the last word, because options may come in any order. The codes here tie the option table
// to the switch in Take.
enum LongOnly : int {
  // Begins above the range of a single-byte character, so no long-only option can be mistaken for
  // 'o' or 'q', and Offending can tell a letter from a code by its size.
  kViewer = 256,
  kVolumes,
  kMarkdown,
  kTransliterate,
  kStrict,
  kForce,
  kView,
  kLinks,
  kSections,
  kBlocks,
  kExtract,
  kLines,
  kEmbed,
  kHelp,
  kVersion,
};

// 17 options and the all-zero entry at which getopt_long stops; a new option raises the size by
// one and needs a case in Take. With a null flag, getopt_long returns the last field, so --output
// arrives as 'o' just as -o does.
constexpr std::array<option, 18> kOptions = {{
    {"output", required_argument, nullptr, 'o'},
    {"quiet", no_argument, nullptr, 'q'},
    {"viewer", required_argument, nullptr, kViewer},
    {"volumes", no_argument, nullptr, kVolumes},
    {"markdown", no_argument, nullptr, kMarkdown},
    {"transliterate", no_argument, nullptr, kTransliterate},
    {"strict", no_argument, nullptr, kStrict},
    {"force", no_argument, nullptr, kForce},
    {"view", no_argument, nullptr, kView},
    {"links", required_argument, nullptr, kLinks},
    {"sections", required_argument, nullptr, kSections},
    {"blocks", no_argument, nullptr, kBlocks},
    {"extract", no_argument, nullptr, kExtract},
    {"lines", no_argument, nullptr, kLines},
    {"embed", no_argument, nullptr, kEmbed},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
}};

LinkStyle LinksValue(std::string_view v) {
  if (v == "refs") return LinkStyle::kRefs;
  if (v == "inline") return LinkStyle::kInline;
  if (v == "none") return LinkStyle::kNone;
  throw UsageError("--links takes inline, refs or none, not \"" + std::string(v) + "\"");
}

int SectionsValue(std::string_view v) {
  // One character exactly: "3" gives 3, while "", "0", "7" and "12" are refused. So 0 never comes
  // from the user and can mean that no level was given.
  if (v.size() == 1 && v[0] >= '1' && v[0] <= '6') return v[0] - '0';
  throw UsageError("--sections takes a heading level 1 to 6, not \"" + std::string(v) + "\"");
}

void SetMode(CommandLine& c, Mode m, const char* name) {
  // kCompile is the default and so stands for no mode chosen yet. The same mode twice passes;
  // --lines after --embed throws.
  if (c.mode != Mode::kCompile && c.mode != m) {
    throw UsageError(std::string("--") + name + " cannot go with another mode");
  }
  c.mode = m;
}

// The option getopt_long could not take, as the user typed it: a short one by its letter, a
// long one from the word just passed (getopt_long has moved the words, not `optopt`).
std::string Offending(const std::vector<char*>& argv, int at, int short_option) {
  if (short_option > 0 && short_option < 128)
    return std::string("-") + static_cast<char>(short_option);
  const std::string a = at >= 1 ? argv[static_cast<std::size_t>(at - 1)] : "?";
  // "--viewr=x" is reported as "--viewr"; without a "=" find gives npos and the whole word stays.
  return a.substr(0, a.find('='));
}

void Take(CommandLine& c, int opt, const char* value) {
  switch (opt) {
    case 'o':
      // Two outputs are a slip of the hand more often than a wish for the last one.
      if (c.out) throw UsageError("-o OUT given twice");
      c.out = value;
      return;
    case 'q':
      c.quiet = true;
      return;
    case kViewer:
      if (c.viewer) throw UsageError("--viewer VIEWER given twice");
      c.viewer = value;
      return;
    case kVolumes:
      c.volumes = true;
      return;
    case kMarkdown:
      c.markdown = true;
      return;
    case kTransliterate:
      c.transliterate = true;
      return;
    case kStrict:
      c.strict = true;
      return;
    case kForce:
      c.force = true;
      return;
    case kView:
      c.view = true;
      return;
    case kLinks:
      c.links = LinksValue(value);
      return;
    case kSections:
      c.section_level = SectionsValue(value);
      return;
    case kBlocks:
      return SetMode(c, Mode::kBlocks, "blocks");
    case kExtract:
      return SetMode(c, Mode::kExtract, "extract");
    case kLines:
      return SetMode(c, Mode::kLines, "lines");
    case kEmbed:
      return SetMode(c, Mode::kEmbed, "embed");
    case kHelp:
      return SetMode(c, Mode::kHelp, "help");
    case kVersion:
      return SetMode(c, Mode::kVersion, "version");
    default:
      throw UsageError("cannot read the command line");
  }
}

void Require(bool ok, const std::string& message) {
  if (!ok) throw UsageError(message);
}

// What each mode needs beside its operands, and what it cannot take.
void Check(const CommandLine& c) {
  const std::size_t n = c.operands.size();
  const bool book_options =
      c.volumes || c.view || c.force || c.section_level != 0 || c.links != LinkStyle::kRefs;
  switch (c.mode) {
    case Mode::kHelp:
    case Mode::kVersion:
      Require(n == 0 && !c.out, "--help and --version take nothing else");
      return;
    case Mode::kCompile:
      Require(n > 0, "no SOURCE given");
      // Together with the next test this lets through exactly one of -o and --view.
      Require(c.out || c.view, "no -o OUT given");
      Require(!c.out || !c.view, "--view makes a book of its own; leave out -o");
      Require(!c.view || !c.volumes, "--view shows one book; leave out --volumes");
      return;
    case Mode::kBlocks:
      Require(n == 2, "--blocks takes HEADER and TEXT");
      Require(c.out.has_value(), "no -o OUT given");
      break;
    case Mode::kExtract:
      Require(n == 3, "--extract takes VIEWER, HEADER and TEXT");
      break;
    case Mode::kLines:
      Require(n == 1, "--lines takes one VIEWER");
      break;
    case Mode::kEmbed:
      Require(n == 2, "--embed takes SOURCE and OUT.cpp");
      break;
  }
  // Only the modes that break out of the switch come here; making a book, help and version have
  // returned.
  Require(!book_options, "--volumes, --view, --force, --links and --sections are for making books");
  if (c.mode != Mode::kBlocks) {
    Require(!c.out && !c.viewer, "-o and --viewer are for making books");
  }
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine c;
  std::vector<std::string> words{"mkbook"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into `words`, which must not grow from here on. getopt_long reorders the
  // pointers, not the strings.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());
  // getopt_long keeps its place in the C library; 0 starts it afresh for this command line.
  optind = 0;
  opterr = 0;
  // The leading ':' makes a missing value come back as ':' instead of '?', so the two faults get
  // their own messages.
  for (int opt; (opt = getopt_long(argc, argv.data(), ":o:q", kOptions.data(), nullptr)) != -1;) {
    if (opt == '?') throw UsageError("unknown option " + Offending(argv, optind, optopt));
    if (opt == ':') {
      throw UsageError("option " + Offending(argv, optind, optopt) + " needs a value");
    }
    Take(c, opt, optarg);
  }
  // getopt_long has moved the operands behind the options in their given order: for "a.book -q
  // b.book" optind ends at 2 and the operands are a.book and b.book.
  for (int i = optind; i < argc; ++i) c.operands.emplace_back(argv[static_cast<std::size_t>(i)]);
  Check(c);
  return c;
}

}  // namespace bv::tools
