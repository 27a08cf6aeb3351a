// mkbook: compiles a book source into a new viewer, or moves raw blocks in and out of one.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tools/book_compiler.h"
#include "tools/book_error.h"
#include "tools/line_listing.h"
#include "tools/markdown/markdown_book.h"
#include "tools/transliterate.h"
#include "tools/viewer_file.h"

namespace {

namespace fs = std::filesystem;
using bv::tools::BookError;
using bv::tools::Bytes;

constexpr const char* kUsage =
    "usage: mkbook SOURCE -o OUT [--viewer VIEWER] [--transliterate] [--strict]\n"
    "       mkbook DOC.md... -o OUT [--viewer VIEWER] [--markdown] [--strict]\n"
    "       mkbook --blocks HEADER TEXT -o OUT [--viewer VIEWER]\n"
    "       mkbook --extract VIEWER HEADER TEXT\n"
    "       mkbook --lines VIEWER\n"
    "       mkbook --embed SOURCE OUT.cpp   (the viewer's build: the blocks as C++ data)\n";

struct UsageError {};

struct Args {
  std::vector<std::string> positional;
  std::optional<std::string> out;
  std::optional<std::string> viewer;
  bool markdown = false;       // read the sources as Markdown whatever their names
  bool transliterate = false;  // look-alikes for a .book source's characters outside 437
  bool strict = false;         // a character that needs a look-alike is an error
};

Args ParseArgs(const std::vector<std::string>& argv) {
  Args args;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    if (a == "-o" || a == "--viewer") {
      if (i + 1 >= argv.size()) throw UsageError{};
      (a == "-o" ? args.out : args.viewer) = argv[++i];
    } else if (a == "--markdown" || a == "--transliterate" || a == "--strict") {
      (a == "--markdown" ? args.markdown
       : a == "--strict" ? args.strict
                         : args.transliterate) = true;
    } else {
      args.positional.push_back(a);
    }
  }
  return args;
}

std::string Text(const Bytes& b) {
  return std::string(b.begin(), b.end());
}

fs::path DefaultViewer() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return (ec ? fs::path(".") : self.parent_path()) / "bookview";
}

void WriteViewer(const bv::tools::Blocks& blocks, const Args& args) {
  const fs::path viewer = args.viewer ? fs::path(*args.viewer) : DefaultViewer();
  Bytes image = bv::tools::ReadFileBytes(viewer);
  bv::tools::ReplaceBlocks(image, viewer.string(), blocks);
  std::error_code ec;
  const fs::perms mode = fs::status(viewer, ec).permissions();
  bv::tools::WriteFileAtomically(*args.out, image, ec ? fs::perms(0755) : mode);
}

std::string BookSource(const std::string& source_file, const Args& args) {
  std::string text = Text(bv::tools::ReadFileBytes(source_file));
  if (!args.transliterate && !args.strict) return text;
  bv::tools::Transliterator t(source_file, args.strict,
                              bv::tools::Transliterator::Target::kBookSource);
  text = t.ApplyToSource(bv::tools::WithoutBom(text));
  if (args.strict && !t.problems().empty()) {
    std::string message;
    for (const std::string& p : t.problems()) message += (message.empty() ? "" : "\n") + p;
    throw BookError(message);
  }
  for (const std::string& p : t.problems()) std::cerr << "mkbook: warning: " << p << "\n";
  if (!t.CountWarning().empty()) std::cerr << "mkbook: warning: " << t.CountWarning() << "\n";
  return text;
}

bv::tools::Blocks Compile(const std::vector<std::string>& sources, const Args& args) {
  const bool markdown = args.markdown || bv::tools::IsMarkdownFile(sources.front());
  if (!markdown && sources.size() != 1) throw UsageError{};
  bv::tools::Blocks blocks;
  if (markdown) {
    std::vector<bv::tools::MarkdownSource> docs;
    for (const std::string& f : sources) docs.push_back({f, Text(bv::tools::ReadFileBytes(f))});
    blocks = bv::tools::CompileMarkdown(docs, args.strict);
  } else {
    blocks = bv::tools::CompileBook(BookSource(sources.front(), args), sources.front());
  }
  for (const std::string& w : blocks.warnings) std::cerr << "mkbook: warning: " << w << "\n";
  return blocks;
}

bv::tools::Blocks ReadBlocks(const std::string& header_file, const std::string& text_file) {
  const Bytes header = bv::tools::ReadFileBytes(header_file);
  const Bytes text = bv::tools::ReadFileBytes(text_file);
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

template <std::size_t N>
Bytes BlockBytes(const std::array<std::uint8_t, N>& block) {
  return Bytes(block.begin(), block.end());
}

int Run(const std::vector<std::string>& argv) {
  const Args args = ParseArgs(argv);
  const auto& pos = args.positional;
  if (pos.empty()) throw UsageError{};
  const std::string& mode = pos[0];
  if (mode == "--lines" && pos.size() == 2 && !args.out && !args.viewer) {
    bv::tools::Blocks blocks = bv::tools::ExtractBlocks(bv::tools::ReadFileBytes(pos[1]), pos[1]);
    bv::tools::ListLines(std::cout, bv::book::BookImage(blocks.header, blocks.text));
    std::cout.flush();
    return std::cout ? 0 : 1;
  }
  if (mode == "--extract" && pos.size() == 4 && !args.out && !args.viewer) {
    const bv::tools::Blocks blocks =
        bv::tools::ExtractBlocks(bv::tools::ReadFileBytes(pos[1]), pos[1]);
    using P = fs::perms;
    bv::tools::WriteFilesAtomically(
        {{pos[2], BlockBytes(blocks.header)}, {pos[3], BlockBytes(blocks.text)}},
        P::owner_read | P::owner_write | P::group_read | P::others_read);
    return 0;
  }
  if (mode == "--blocks" && pos.size() == 3 && args.out) {
    WriteViewer(ReadBlocks(pos[1], pos[2]), args);
    return 0;
  }
  if (mode == "--embed" && pos.size() == 3 && !args.out && !args.viewer) {
    const bv::tools::Blocks blocks = Compile({pos[1]}, args);
    const std::string source = bv::tools::EmbeddingSource(blocks);
    bv::tools::WriteFileAtomically(pos[2], Bytes(source.begin(), source.end()),
                                   fs::perms::owner_read | fs::perms::owner_write |
                                       fs::perms::group_read | fs::perms::others_read);
    return 0;
  }
  const bool all_sources = std::none_of(pos.begin(), pos.end(),
                                        [](const std::string& p) { return p.starts_with("--"); });
  if (all_sources && args.out) {
    WriteViewer(Compile(pos, args), args);
    return 0;
  }
  throw UsageError{};
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError&) {
    std::cerr << kUsage;
  } catch (const BookError& e) {
    std::cerr << "mkbook: " << e.what() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "mkbook: " << e.what() << "\n";
  }
  return 1;
}
