// SPDX-License-Identifier: MIT
// mkbook: compiles a book source into a new viewer, or moves raw blocks in and out of one.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tools/book_compiler.h"
#include "tools/book_error.h"
#include "tools/book_model.h"
#include "tools/command_line.h"
#include "tools/diagnostics.h"
#include "tools/line_listing.h"
#include "tools/markdown/markdown_book.h"
#include "tools/output_check.h"
#include "tools/output_file.h"
#include "tools/source_precount.h"
#include "tools/source_reader.h"
#include "tools/stale_volumes.h"
#include "tools/transliterate.h"
#include "tools/view_book.h"
#include "tools/viewer_file.h"
#include "tools/volumes.h"

namespace {

namespace fs = std::filesystem;
using bv::tools::BookError;
using bv::tools::Bytes;
using bv::tools::Diagnostics;

// Runs one mode of work chosen by the command line: compile sources into viewers, show the book,
// move raw blocks in or out, list lines or write C++ data. When compiling, the sources become
// models, are joined, cut into volumes if asked, and laid out as blocks, which go into copies of
// the viewer last of all. One Diagnostics passes through these steps and is printed before any
// output is written, so that one run can tell several faults. Exceptions end the run in main
// instead.
constexpr const char* kUsage =
    "usage: mkbook SOURCE... -o OUT [--viewer VIEWER] [--volumes] [-q]\n"
    "              [--markdown] [--transliterate] [--strict] [--force]\n"
    "              [--links inline|refs|none] [--sections LEVEL]\n"
    "       mkbook --view SOURCE... [--viewer VIEWER] [the options above]\n"
    "       mkbook --blocks HEADER TEXT -o OUT [--viewer VIEWER]\n"
    "       mkbook --extract VIEWER HEADER TEXT\n"
    "       mkbook --lines VIEWER\n"
    "       mkbook --embed SOURCE OUT.cpp  (the blocks as C++ data, for the build)\n";

// Keeps a wrong command line apart from a run that failed, which gives 1.
constexpr int kUsageStatus = 2;
constexpr const char* kHelp =
    "mkbook compiles book sources, given in order, into a new bookview that carries\n"
    "the book.\n"
    "\n"
    "  -o, --output OUT the viewer to write\n"
    "  --volumes        a book too large for one viewer: OUT-1, OUT-2, ... cut at\n"
    "                   section starts\n"
    "  -q, --quiet      no summary line\n"
    "  --markdown       read every source as Markdown (else by a .md or .markdown\n"
    "                   ending)\n"
    "  --transliterate  book sources too get look-alikes for characters outside\n"
    "                   code page 437\n"
    "  --strict         a character without a code page 437 form is an error\n"
    "  --force          make the book even when most of a document has no code\n"
    "                   page 437 form\n"
    "  --links STYLE    Markdown links: refs (numbered, listed at the section's\n"
    "                   end), inline (the address after the text) or none\n"
    "  --sections LEVEL Markdown headings of LEVEL (1-6) and above start sections\n"
    "  --view           make the book in a temporary file, show it, remove it\n"
    "  --viewer VIEWER  the bookview to copy (default: the one beside mkbook)\n"
    "  --blocks         take the two raw blocks as they are\n"
    "  --extract        write a viewer's two raw blocks\n"
    "  --lines          the plain text of every line of a viewer's book\n"
    "  --help           this text;  --version  the version\n"
    "  --               the words after it are sources, even one that begins\n"
    "                   with \"-\"\n"
    "\n"
    "See mkbook(1) for the book source format.\n";

constexpr const char* kNotice =
    "Copyright (c) the bookview authors.\n"
    "MIT (Expat) licence: free to use, copy, change and pass on with this notice;\n"
    "no warranty. A book mkbook makes is a copy of bookview, whose --version tells\n"
    "what it carries.\n";

using bv::tools::CommandLine;
using bv::tools::Mode;
using bv::tools::UsageError;
using Args = CommandLine;

fs::path DefaultViewer() {
  // With an error code, read_symlink does not throw: where the link to the running program cannot
  // be read, the viewer is looked for in the current directory.
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return (ec ? fs::path(".") : self.parent_path()) / "bookview";
}

fs::path ViewerPath(const Args& args) {
  return args.viewer ? fs::path(*args.viewer) : DefaultViewer();
}

bool IsMarkdown(const std::string& source, const Args& args) {
  return args.markdown || bv::tools::markdown::IsMarkdownFile(source);
}

// A .book source with its characters outside code page 437 written as look-alikes, when the
// author asked for that.
std::string BookSourceText(std::string text, const std::string& source, const Args& args,
                           Diagnostics& d) {
  // With neither option the text goes on as it was read, a byte order mark included. --strict
  // alone is enough to take the longer way.
  if (!args.transliterate && !args.strict) return text;
  bv::tools::Transliterator t(source, args.strict, bv::tools::Transliterator::Target::kBookSource);
  text = t.ApplyToSource(bv::tools::WithoutBom(text));
  t.Report(d, args.force);
  return text;
}

struct SourceText {
  std::string file;
  std::optional<std::string> text;  // none when it could not be read
  std::string fault;                // why, told in the source's turn
};

std::vector<SourceText> ReadFiles(const std::vector<std::string>& sources) {
  std::vector<SourceText> texts;
  for (const std::string& source : sources) {
    // The entry is added before the read, so a source that fails keeps its place. ReadSources
    // reports the fault when it gets there, among the messages of the other sources.
    texts.push_back({source, std::nullopt, {}});
    try {
      texts.back().text = bv::tools::ReadSource(source);
    } catch (const BookError& e) {
      texts.back().fault = e.what();
    }
  }
  return texts;
}

// The models of the sources that could be read, in order, as one book.
bv::tools::BookModel JoinRead(std::vector<std::optional<bv::tools::BookModel>> parts,
                              Diagnostics& d) {
  std::vector<bv::tools::BookModel> models;
  for (std::optional<bv::tools::BookModel>& p : parts) {
    if (p) models.push_back(std::move(*p));
  }
  return bv::tools::JoinModels(std::move(models), d);
}

// The day the book is made, as YYYY-MM-DD; SOURCE_DATE_EPOCH gives it for a build that must
// come out the same each time.
std::string Today() {
  std::time_t now = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    char* end = nullptr;
    const long long v = std::strtoll(epoch, &end, 10);
    // The variable counts only when it is a number to its last character and not negative: 86400
    // gives 1970-01-02, while an empty value, "12x" or "-5" leaves the clock's time.
    if (end != epoch && *end == '\0' && v >= 0) now = static_cast<std::time_t>(v);
  }
  std::tm tm{};
  // UTC, so that the same moment gives the same day in every time zone.
  gmtime_r(&now, &tm);
  char day[16];
  std::strftime(day, sizeof day, "%Y-%m-%d", &tm);
  return day;
}

// Every source in order as one book; a source that cannot be read is one more error. The
// Markdown documents are read as a set, since their sections come from one heading level.
bv::tools::BookModel ReadSources(const std::vector<std::string>& sources, const Args& args,
                                 Diagnostics& d) {
  std::vector<SourceText> texts = ReadFiles(sources);
  std::vector<bv::tools::markdown::MarkdownSource> documents;
  for (SourceText& t : texts) {
    if (t.text && IsMarkdown(t.file, args)) {
      // Moving the string out leaves the optional engaged, so the loop below still takes this
      // source as one that was read. Resetting it here would report every document as a fault.
      documents.push_back({t.file, bv::tools::WithoutUnfitBlocks(std::move(*t.text), t.file, d)});
    }
  }
  // The first source decides by its name and the options, even when it could not be read.
  const bool first_is_markdown = !texts.empty() && IsMarkdown(texts.front().file, args);
  bv::tools::markdown::MarkdownOptions options;
  options.strict = args.strict;
  options.force = args.force;
  options.title_from_heading = first_is_markdown;
  options.volumes = args.volumes;
  options.section_level = args.section_level;
  options.links = args.links;
  options.made_on = Today();
  bv::tools::markdown::MarkdownReader markdown(documents, options);
  documents.clear();  // the reader has parsed them
  std::vector<std::optional<bv::tools::BookModel>> parts(texts.size());
  // Entry k is the place in `texts` of document k. Its size is also the number of the next
  // document, since the loop below meets the documents in the order in which they were collected
  // above, by the same test.
  std::vector<std::size_t> document_at;
  bool book_lines = false;  // a book source before gave lines
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (!texts[i].text) {
      d.Error(bv::tools::Diagnostic{"", 0, 0, texts[i].fault});
      continue;
    }
    if (IsMarkdown(texts[i].file, args)) {
      markdown.Read(document_at.size(), d, book_lines);
      document_at.push_back(i);
    } else {
      std::string text = BookSourceText(*texts[i].text, texts[i].file, args, d);
      // With --volumes the whole text is parsed, because PlanBooks cuts the book later.
      if (!args.volumes) text = bv::tools::WithinOneBook(std::move(text), texts[i].file, d);
      parts[i] = bv::tools::ParseBookSource(text, texts[i].file, d);
      // Once set it stays set, even across documents in between; a book source that gives settings
      // but no lines does not set it.
      book_lines = book_lines || !parts[i]->lines.empty();
    }
  }
  std::vector<bv::tools::BookModel> read = markdown.Finish(d);
  // Finish has to wait until every document is read, so its models are put back in their places
  // here. For a.book, b.md, c.book, d.md, `document_at` is {1, 3}, and the second model goes to
  // parts[3], behind c.book.
  for (std::size_t k = 0; k < read.size(); ++k) parts[document_at[k]] = std::move(read[k]);
  return JoinRead(std::move(parts), d);
}

std::vector<bv::tools::InputFile> Inputs(const std::vector<std::string>& sources,
                                         const fs::path& viewer) {
  std::vector<bv::tools::InputFile> inputs;
  for (const std::string& s : sources) inputs.push_back({s, "source"});
  // The viewer is an input as well, so an output that names it is refused like one that names a
  // source.
  inputs.push_back({viewer, "viewer"});
  return inputs;
}

// The books to make and the files they go to: one, or with --volumes OUT-1, OUT-2, ...
struct Plan {
  // Matches `outputs` by index: blocks are compiled in this order and then written, and summed up,
  // under the path of the same index.
  std::vector<bv::tools::BookModel> books;
  std::vector<fs::path> outputs;
};

Plan PlanBooks(bv::tools::BookModel book, const Args& args, Diagnostics& d) {
  Plan plan;
  if (!args.volumes) {
    plan.books.push_back(std::move(book));
    // `out` is read without a check here and below, so the command line must have set it; --view
    // does not come this way.
    plan.outputs.push_back(*args.out);
    return plan;
  }
  const std::string base = fs::path(*args.out).filename().string();
  // Volumes are named without their directory here, while the paths below keep it: for "-o
  // dir/guide" the second is named guide-2 and written to dir/guide-2.
  plan.books = bv::tools::CutIntoVolumes(
      std::move(book), [&](int k) { return base + "-" + std::to_string(k); }, d);
  for (std::size_t k = 1; k <= plan.books.size(); ++k) {
    plan.outputs.push_back(*args.out + "-" + std::to_string(k));
  }
  return plan;
}

// Each book in its own copy of the viewer, written all together or not at all.
void WriteViewers(const std::vector<bv::tools::Blocks>& blocks,
                  const std::vector<fs::path>& outputs, const fs::path& viewer) {
  const fs::perms mode = bv::tools::ProgramMode(viewer);
  if (blocks.size() == 1) {  // the viewer's own bytes carry the one book: no copy to make
    Bytes image = bv::tools::ReadFileBytes(viewer);
    bv::tools::ReplaceBlocks(image, viewer.string(), blocks.front());
    bv::tools::WriteFileAtomically(outputs.front(), image, mode);
    return;
  }
  // One volume's image at a time: each is staged beside its target before the next is made.
  const bv::tools::ViewerTemplate image(bv::tools::ReadFileBytes(viewer), viewer.string());
  bv::tools::OutputSet set;
  Bytes bytes;
  // The outputs drive the loop, so there must be blocks for each of them. `bytes` is one buffer
  // for all volumes: Add has to be done with it before the next CopyWith.
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    image.CopyWith(blocks[i], bytes);
    set.Add(outputs[i], bytes, mode);
  }
  // Reached only when every volume has been added; an exception on the way leaves the set
  // uncommitted.
  set.Commit();
}

// The book in a temporary viewer, shown in this terminal: an author's look at the result.
int View(const bv::tools::Blocks& blocks, const fs::path& viewer) {
  Bytes image = bv::tools::ReadFileBytes(viewer);
  bv::tools::ReplaceBlocks(image, viewer.string(), blocks);
  // What ViewBook returns becomes the exit status of mkbook.
  return bv::tools::ViewBook(image);
}

int CompileToViewers(const Args& args) {
  Diagnostics d;
  const fs::path viewer = ViewerPath(args);
  if (args.view) {
    const bv::tools::BookModel book = ReadSources(args.operands, args, d);
    // The layout runs even after errors in the sources, so that its own messages come out in the
    // same run. HasErrors then keeps the book from being shown.
    const bv::tools::Blocks blocks = bv::tools::CompileModel(book, d);
    d.Print(std::cerr, "mkbook: ");
    return d.HasErrors() ? 1 : View(blocks, viewer);
  }
  Plan plan = PlanBooks(ReadSources(args.operands, args, d), args, d);
  // This has to follow PlanBooks, since with --volumes the number of output names depends on how
  // the book was cut. A clash is one more error in `d` and stops the run before anything is
  // written.
  bv::tools::RefuseOutputsThatAreInputs(plan.outputs, Inputs(args.operands, viewer), d);
  std::vector<bv::tools::Blocks> blocks;
  // Volumes that could not be cut would only repeat the overflow already reported.
  if (!args.volumes || !d.HasErrors()) {
    for (bv::tools::BookModel& book : plan.books) {
      blocks.push_back(bv::tools::CompileModel(book, d));
      book = {};  // its blocks are all that is needed of it now
    }
  }
  d.Print(std::cerr, "mkbook: ");
  // After an error `blocks` may be empty while `outputs` is not, so WriteViewers must not be
  // reached: it would index past the end of `blocks`.
  if (d.HasErrors()) return 1;
  WriteViewers(blocks, plan.outputs, viewer);
  if (args.volumes) {
    // Old volumes go only after the new ones are written, so a failed write removes nothing. `d`
    // has been printed by now, hence a second Diagnostics; what it holds is told but does not
    // change the exit status.
    Diagnostics stale;
    bv::tools::RemoveStaleVolumes(*args.out, blocks.size(), stale);
    stale.Print(std::cerr, "mkbook: ");
  }
  if (args.quiet) return 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    std::cerr << bv::tools::SummaryLine(plan.outputs[i].string(), blocks[i]) << "\n";
  }
  return 0;
}

// For the modes that move raw blocks and so have no Diagnostics of their own. The reason is
// already printed when this gives true, and the caller has only to return 1.
bool OutputIsAnInput(const std::vector<fs::path>& outputs,
                     const std::vector<bv::tools::InputFile>& inputs) {
  Diagnostics d;
  bv::tools::RefuseOutputsThatAreInputs(outputs, inputs, d);
  d.Print(std::cerr, "mkbook: ");
  return d.HasErrors();
}

int Embed(const std::string& source, const std::string& out, const Args& args) {
  Diagnostics d;
  // The source is read as for a viewer, with the same options, so a Markdown document can be
  // embedded too.
  const bv::tools::BookModel book = ReadSources({source}, args, d);
  // No viewer is copied in this mode, so the source is the one input to compare with.
  bv::tools::RefuseOutputsThatAreInputs({out}, {{source, "source"}}, d);
  const bv::tools::Blocks blocks = bv::tools::CompileModel(book, d);
  d.Print(std::cerr, "mkbook: ");
  if (d.HasErrors()) return 1;
  const std::string code = bv::tools::EmbeddingSource(blocks);
  bv::tools::WriteFileAtomically(out, Bytes(code.begin(), code.end()), bv::tools::DataMode());
  return 0;
}

bv::tools::Blocks ReadBlocks(const std::string& header_file, const std::string& text_file) {
  const Bytes header = bv::tools::ReadFileBytes(header_file);
  const Bytes text = bv::tools::ReadFileBytes(text_file);
  // The size must match exactly: the copies below go by the length of the file, and a longer one
  // would run past the end of its block. The message gives both sizes.
  auto check = [](const Bytes& b, std::size_t size, const std::string& name, const char* what) {
    if (b.size() != size) {
      throw BookError(name + ": a " + what + " block must be " + std::to_string(size) +
                      " bytes, not " + std::to_string(b.size()));
    }
  };
  check(header, bv::book::kHeaderSize, header_file, "header");
  check(text, bv::book::kTextSize, text_file, "text");
  bv::tools::Blocks blocks;
  std::copy(header.begin(), header.end(), blocks.header.begin());
  std::copy(text.begin(), text.end(), blocks.text.begin());
  bv::tools::RefuseMarkedBlocks(blocks, header_file, text_file);
  return blocks;
}

// The size is deduced from the block, so the header and the text can share this.
template <std::size_t N>
Bytes BlockBytes(const std::array<std::uint8_t, N>& block) {
  return Bytes(block.begin(), block.end());
}

// Operands are indexed without a check, so ParseCommandLine must let through only as many as the
// mode needs. A new mode needs its own case here that returns.
int Run(const Args& args) {
  const auto& pos = args.operands;
  switch (args.mode) {
    case Mode::kCompile:
      return CompileToViewers(args);
    case Mode::kLines: {
      bv::tools::Blocks blocks = bv::tools::ExtractBlocks(bv::tools::ReadFileBytes(pos[0]), pos[0]);
      bv::tools::ListLines(std::cout, bv::book::BookImage(blocks.header, blocks.text));
      // Flushed before the stream is tested, so that a write that fails late, as on a full disk,
      // still gives status 1.
      std::cout.flush();
      return std::cout ? 0 : 1;
    }
    case Mode::kExtract: {
      // Checked before the viewer is read or either file written, so extracting onto the viewer
      // itself is refused and leaves it whole.
      if (OutputIsAnInput({pos[1], pos[2]}, {{pos[0], "viewer"}})) return 1;
      const bv::tools::Blocks blocks =
          bv::tools::ExtractBlocks(bv::tools::ReadFileBytes(pos[0]), pos[0]);
      // Both blocks go in one call, because a header and a text from different books would not
      // belong together.
      bv::tools::WriteFilesAtomically(
          {{pos[1], BlockBytes(blocks.header)}, {pos[2], BlockBytes(blocks.text)}},
          bv::tools::DataMode());
      return 0;
    }
    case Mode::kBlocks:
      if (OutputIsAnInput(
              {*args.out},
              {{pos[0], "header block"}, {pos[1], "text block"}, {ViewerPath(args), "viewer"}})) {
        return 1;
      }
      // ReadBlocks runs first, as an argument, so a block of the wrong size throws before any
      // viewer is written. One set of blocks takes the short way through WriteViewers.
      WriteViewers({ReadBlocks(pos[0], pos[1])}, {*args.out}, ViewerPath(args));
      return 0;
    case Mode::kEmbed:
      return Embed(pos[0], pos[1], args);
    case Mode::kHelp:
      std::cout << kUsage << "\n" << kHelp << std::flush;
      return std::cout ? 0 : 1;
    case Mode::kVersion:
      std::cout << "mkbook " << MKBOOK_VERSION << "\n" << kNotice << std::flush;
      return std::cout ? 0 : 1;
  }
  // Reached only with a mode that has no case above.
  return 1;
}

}  // namespace

// Parsing has a try block of its own, so that only a usage error prints the usage text and gives
// status 2. Whatever Run throws as a standard exception is told in one message and ends in the
// status 1 at the bottom.
int main(int argc, char** argv) {
  Args args;
  try {
    args = bv::tools::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& e) {
    std::cerr << "mkbook: " << e.what() << "\n" << kUsage;
    return kUsageStatus;
  }
  try {
    return Run(args);
  } catch (const BookError& e) {
    std::cerr << "mkbook: " << e.what() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "mkbook: " << e.what() << "\n";
  }
  return 1;
}
