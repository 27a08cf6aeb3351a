// SPDX-License-Identifier: MIT
// Markdown that nobody here wrote, made into viewers by the mkbook program: every word of the
// document is there in order, the text fits the page and the sections start at their headings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "book/decoder.h"
#include "tools/markdown/markdown_book.h"
#include "tools/transliterate.h"
#include "tools/viewer_file.h"

namespace bv::tools {
namespace {

namespace fs = std::filesystem;

// Closes the stream when a scope is left early. Capture takes the stream back with release()
// before its own pclose, so on the normal path this deleter has nothing to close.
struct PipeCloser {
  void operator()(FILE* f) const { pclose(f); }
};

// Standard output of a shell command, and whether it ended with status 0.
bool Capture(const std::string& command, std::string& out) {
  std::unique_ptr<FILE, PipeCloser> pipe(popen(command.c_str(), "r"));
  // A command the shell cannot find still yields a stream; it shows up only as a nonzero status
  // from pclose.
  if (!pipe) return false;
  char buf[4096];
  // Appends to `out` without clearing it: the volumes test relies on this to gather several
  // listings in one string.
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe.get())) > 0;) out.append(buf, n);
  return pclose(pipe.release()) == 0;
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Letters and digits, lower case, in runs: what "every word" compares.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    // isalnum is undefined for negative values, hence the cast. Bytes from 80h up end a word, so
    // an accented letter splits it: "na\xC3\xAFve" gives "na" and "ve".
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x80 && std::isalnum(u)) {
      word += static_cast<char>(std::tolower(u));
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// `mkbook --lines` writes some bytes as \xNN; they are no letters of a word.
std::string Unescaped(const std::string& listing) {
  std::string out;
  for (std::size_t i = 0; i < listing.size(); ++i) {
    // The bound makes sure all four characters of the escape are there. Three are skipped here and
    // the fourth by the loop, so hex digits such as the "e9" of \xe9 never count as letters.
    if (listing[i] == '\\' && i + 3 < listing.size() && listing[i + 1] == 'x') {
      out += ' ';
      i += 3;
    } else {
      out += listing[i];
    }
  }
  return out;
}

class RealDocument : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    // Process id and parameter hash keep documents and test processes running side by side out of
    // each other's files.
    dir_ = fs::temp_directory_path() / ("real_md_" + std::to_string(::getpid()) + "_" +
                                        std::to_string(std::hash<std::string>{}(GetParam())));
    fs::create_directories(dir_);
    const std::string source = GetParam();
    if (!fs::exists(source)) GTEST_SKIP() << source << " is not installed";
    doc_ = dir_ / "doc.md";
    // Either command writes through the shell's redirection, so Capture itself collects nothing
    // and only the exit status counts.
    const std::string copy = source.ends_with(".gz") ? "gzip -dc " : "cat ";
    std::string ignored;
    ASSERT_TRUE(Capture(copy + source + " >" + doc_.string(), ignored));
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_, doc_;
};

TEST_P(RealDocument, KeepsEveryWordInOrder) {
  const fs::path viewer = dir_ / "viewer";
  std::string out;
  ASSERT_TRUE(Capture(std::string(MKBOOK) + " " + doc_.string() + " -o " + viewer.string() +
                          " --viewer " + BOOKVIEW + " 2>/dev/null",
                      out));
  std::string listing, reference;
  ASSERT_TRUE(Capture(std::string(MKBOOK) + " --lines " + viewer.string(), listing));
  ASSERT_TRUE(
      Capture(std::string(CMARK_GFM) + " -e table --to plaintext " + doc_.string(), reference));
  // The reference gets the same look-alikes: an "Œuvre" left as it is would yield the word "uvre",
  // not "oeuvre".
  Transliterator t("reference", false);
  const std::vector<std::string> expected = Words(t.Apply(reference, 1, 1));
  std::string book_letters;
  // The words are joined without gaps, so "exam" at the end of one line and "ple" on the next are
  // found as "example".
  for (const std::string& w : Words(Unescaped(listing))) book_letters += w;
  // A nearly empty reference would let the loop below pass without comparing much.
  ASSERT_GT(expected.size(), 500U);
  // Each word where the last one ended or a little later: the book adds bullets, numbers and
  // link addresses, and a word cut at the page's edge reads on in the next line.
  std::size_t at = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // The search starts at `at`, so the unsigned difference cannot wrap. With `at` 10 and a
    // four-letter word found at 13, the gap is 3 and `at` becomes 17; a repeated word must
    // therefore occur again.
    const std::size_t found = book_letters.find(expected[i], at);
    ASSERT_TRUE(found != std::string::npos && found - at <= 400)
        << "word " << i << " \"" << expected[i] << "\" after \""
        << book_letters.substr(at > 40 ? at - 40 : 0, 40) << "\"";
    at = found + expected[i].size();
  }
}

TEST_P(RealDocument, OrdinaryLinesFitThePage) {
  Diagnostics diagnostics;
  const BookModel book =
      markdown::ReadMarkdownBook({{doc_.string(), Slurp(doc_)}}, {}, diagnostics);
  ASSERT_FALSE(diagnostics.HasErrors()) << diagnostics.ErrorText();
  int ordinary = 0;
  for (const BookLine& l : book.lines) {
    // Lines with either flag are exempt from the width limit and do not count as ordinary.
    if (l.is_run_line || l.may_be_wide) continue;
    ++ordinary;
    // The margin counts towards the width: with a margin of 5, a line of 75 columns passes and one
    // of 76 fails.
    EXPECT_LE(book.margin + l.columns, 80) << "line from " << l.source_line;
  }
  EXPECT_GT(ordinary, 100);
}

TEST_P(RealDocument, SectionsStartAtTheirHeadings) {
  const fs::path viewer = dir_ / "viewer";
  std::string out;
  ASSERT_TRUE(Capture(std::string(MKBOOK) + " " + doc_.string() + " -o " + viewer.string() +
                          " --viewer " + BOOKVIEW + " 2>/dev/null",
                      out));
  Blocks blocks = ExtractBlocks(ReadFileBytes(viewer), viewer.string());
  const book::BookImage image(blocks.header, blocks.text);
  ASSERT_GE(image.SectionCount(), 5);
  // Equal counts let one index serve for both the entry and its section in the loop below.
  EXPECT_EQ(image.EntryCount(), image.SectionCount());
  for (int i = 1; i <= image.SectionCount(); ++i) {
    std::string entry(image.Entry(i));
    // A trailing "..." is taken as the mark of a shortened entry; what precedes it must still
    // begin the section's line.
    if (entry.ends_with("...")) entry.resize(entry.size() - 3);
    const std::string line = book::LineText(image, image.SectionStart(i), false);
    // rfind from position 0 can match only there, which makes it a prefix test.
    EXPECT_EQ(line.rfind(entry, 0), 0U)
        << "entry " << i << " \"" << image.Entry(i) << "\" at \"" << line << "\"";
    if (i > 1) {
      EXPECT_GT(image.SectionStart(i), image.SectionStart(i - 1));
    }
  }
}

// A changelog of 116 releases, too long for one book: cut into volumes, each with a menu of at
// most 56 entries, every word of it once and in order across them.
TEST(RealDocumentVolumes, ALongChangelogKeepsEveryWordAcrossItsVolumes) {
  const std::string source = "/usr/share/doc/iso-codes/CHANGELOG-PRE-4.0.md.gz";
  if (!fs::exists(source)) GTEST_SKIP() << source << " is not installed";
  const fs::path dir = fs::temp_directory_path() / ("real_volumes_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path doc = dir / "changelog.md";
  std::string ignored;
  ASSERT_TRUE(Capture("gzip -dc " + source + " >" + doc.string(), ignored));
  ASSERT_TRUE(Capture(std::string(MKBOOK) + " " + doc.string() + " --volumes -q -o " +
                          (dir / "c").string() + " --viewer " + BOOKVIEW + " 2>/dev/null",
                      ignored));
  std::string listing;
  int volumes = 0, entries = 0;
  // Volumes are numbered from 1 without gaps; the first missing number ends the loop.
  for (int k = 1; fs::exists(dir / ("c-" + std::to_string(k))); ++k, ++volumes) {
    const fs::path volume = dir / ("c-" + std::to_string(k));
    Blocks blocks = ExtractBlocks(ReadFileBytes(volume), volume.string());
    const book::BookImage image(blocks.header, blocks.text);
    EXPECT_LE(image.EntryCount(), 56);
    entries += image.EntryCount();
    // Each listing is added after the previous ones, so the words of all volumes stand in reading
    // order.
    ASSERT_TRUE(Capture(std::string(MKBOOK) + " --lines " + volume.string(), listing));
  }
  // Two menus of 56 hold 112 entries, too few for 116 releases.
  EXPECT_GE(volumes, 3);
  EXPECT_GE(entries, 116);
  std::string reference;
  ASSERT_TRUE(
      Capture(std::string(CMARK_GFM) + " -e table --to plaintext " + doc.string(), reference));
  Transliterator t("reference", false);
  const std::vector<std::string> expected = Words(t.Apply(reference, 1, 1));
  std::string book_letters;
  for (const std::string& w : Words(Unescaped(listing))) book_letters += w;
  // One position runs through all volumes, so whatever opens the next volume counts towards the
  // 400 letters allowed between words.
  std::size_t at = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::size_t found = book_letters.find(expected[i], at);
    ASSERT_TRUE(found != std::string::npos && found - at <= 400)
        << "word " << i << " \"" << expected[i] << "\"";
    at = found + expected[i].size();
  }
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, RealDocument,
    ::testing::Values("/usr/src/googletest/googletest/README.md",
                      "/usr/share/doc/libbenchmark-dev/benchmark/user_guide.md.gz"),
    [](const auto& param_info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so the path itself
      // cannot serve. Names must also be unique: a second .gz document needs a further case here.
      return param_info.param.ends_with(".gz") ? std::string("BenchmarkUserGuide")
                                               : std::string("GoogletestReadme");
    });

}  // namespace
}  // namespace bv::tools
