// SPDX-License-Identifier: MIT
// mkbook's Markdown options as an author uses them: the file name or --markdown chooses the
// reader, --strict refuses look-alikes, --transliterate offers them to .book sources.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "book/image.h"
#include "tests/support/shell_run.h"
#include "tools/viewer_file.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as given, which matters for the UTF-8 sequences and line ends the
// tests count. The temporary stream is closed at the end of the statement, so the file is complete
// before mkbook reads it. An existing file is truncated, which lets a test write the same name
// twice.
void Spit(const fs::path& p, const std::string& s) {
  std::ofstream(p, std::ios::binary) << s;
}

using Result = bv::testing::ShellResult;

// The copies are joined with nothing between them. The tests use this for heading rules: a rule is
// as long as its heading, and the listing writes one rule byte as the four characters \xcd, so
// "One" needs three copies.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}
using bv::testing::ReadWhole;

// Gives a test its own directory, runs the real mkbook there and reads the finished book back as
// an escaped listing. Expectations can thus cover the exit status, the messages and the lines of
// the book without opening the viewer.
class MarkdownCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests apart when several run at once in separate
    // processes. The id can come round again, so whatever an earlier run left under the same name
    // is removed before the directory is made.
    dir_ = fs::temp_directory_path() /
           ("markdown_cli_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Path(const std::string& name) const { return dir_ / name; }

  // MKBOOK and BOOKVIEW are macros from the build that hold the two programs' paths. The viewer is
  // added to every run here, so callers pass just the sources, the options and the output.
  Result Mkbook(const std::string& args) const {
    return bv::testing::RunCaught(std::string(MKBOOK) + " " + args + " --viewer " + BOOKVIEW, dir_);
  }

  // Runs mkbook a second time, on the finished book, and returns its listing. The paths go into
  // the shell command unquoted, so the temporary directory's path must have no spaces or shell
  // characters. The redirection replaces lines.txt on each call.
  std::string Lines(const fs::path& viewer) const {
    const std::string cmd =
        std::string(MKBOOK) + " --lines " + viewer.string() + " >" + Path("lines.txt").string();
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot stand in a
    // function that returns a string.
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return ReadWhole(Path("lines.txt"));
  }

  fs::path dir_;
};

TEST_F(MarkdownCli, TheNameOrTheOptionChoosesMarkdown) {
  const std::string doc = "# Title\n\nSome *words*.\n";
  // The lone level-1 heading names the book and still stands in the text. Its rule has five bytes
  // for the five letters of "Title".
  const std::string kTitled =
      "\\x06Title\\x05\n" + Repeat("\\xcd", 5) + "\n\nSome \\x10words\\x11.\n";
  for (const std::string name : {"a.md", "a.markdown"}) {
    Spit(Path(name), doc);
    const Result r = Mkbook(Path(name).string() + " -o " + Path("v").string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(Path("v")), kTitled) << name;
  }
  Spit(Path("notes.txt"), doc);
  ASSERT_EQ(Mkbook(Path("notes.txt").string() + " --markdown -o " + Path("v").string()).status, 0);
  EXPECT_EQ(Lines(Path("v")), kTitled);
  // Without the option the same file is a .book source, its lines as they stand.
  ASSERT_EQ(Mkbook(Path("notes.txt").string() + " -o " + Path("v").string()).status, 0);
  // Here "#" and "*" have no meaning, so no colour bytes and no rule appear. This shows that the
  // option, and not the content, made the difference above.
  EXPECT_EQ(Lines(Path("v")), "# Title\n\nSome *words*.\n");
}

TEST_F(MarkdownCli, SeveralFilesInOrderMakeOneBook) {
  Spit(Path("1.md"), "# One\n\nfirst\n");
  Spit(Path("2.md"), "# Two\n\nsecond\n");
  const Result r =
      Mkbook(Path("1.md").string() + " " + Path("2.md").string() + " -o " + Path("v").string());
  ASSERT_EQ(r.status, 0) << r.err;
  // The second file's heading gets the two blank lines that a level-1 heading has inside one
  // document, so joining files leaves no other mark.
  EXPECT_EQ(Lines(Path("v")), "\\x06One\\x05\n" + Repeat("\\xcd", 3) +
                                  "\n\nfirst\n\n\n\\x06Two\\x05\n" + Repeat("\\xcd", 3) +
                                  "\n\nsecond\n");
}

TEST_F(MarkdownCli, StrictRefusesLookAlikesAndWritesNothing) {
  Spit(Path("a.md"), "It\xE2\x80\x99s \xE2\x80\x94 fine.\n");
  const Result warned = Mkbook(Path("a.md").string() + " -q -o " + Path("v").string());
  ASSERT_EQ(warned.status, 0);
  // The whole of stderr is compared, which shows that -q leaves warnings in place. The look-alike
  // warning has no line number because it counts over the whole file.
  EXPECT_EQ(warned.err,
            "mkbook: " + Path("a.md").string() +
                ": warning: 2 characters outside code page 437 written as look-alikes (such "
                "as \"--\" for a dash)\nmkbook: " +
                Path("a.md").string() +
                ":1: warning: no title given: the book is called \"a\" after its file (a "
                "level-1 heading or \"title:\" names it)\n");
  EXPECT_EQ(Lines(Path("v")), "It's -- fine.\n");
  // Written to a new name, since "v" already exists from the run above. Only so does the missing
  // file at the end show that the strict run wrote nothing.
  const Result strict = Mkbook(Path("a.md").string() + " --strict -o " + Path("w").string());
  EXPECT_EQ(strict.status, 1);
  EXPECT_NE(strict.err.find(Path("a.md").string() + ":1:3: character U+2019"), std::string::npos)
      << strict.err;
  // Columns count bytes, not characters: "It" takes 1 and 2, the three-byte apostrophe 3 to 5, "s"
  // 6 and the blank 7, so the dash is at 8.
  EXPECT_NE(strict.err.find(Path("a.md").string() + ":1:8: character U+2014"), std::string::npos)
      << strict.err;
  EXPECT_FALSE(fs::exists(Path("w")));
}

TEST_F(MarkdownCli, TransliterateOffersTheLookAlikesToBookSources) {
  Spit(Path("a.book"),
       "@title Caf\xC3\xA9 \xE2\x80\x9Cnoir\xE2\x80\x9D\n\xE2\x80\x94 \\1dash\\0 \xE2\x98\x83\n");
  const Result refused = Mkbook(Path("a.book").string() + " -o " + Path("v").string());
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("U+201C has no code page 437 form"), std::string::npos) << refused.err;
  const Result made = Mkbook(Path("a.book").string() + " --transliterate -o " + Path("v").string());
  ASSERT_EQ(made.status, 0) << made.err;
  // The title is not among the lines, so the listing starts with the dash. The snowman has no
  // look-alike and becomes "?".
  EXPECT_EQ(Lines(Path("v")), "-- \\x06dash\\x05 ?\n");
  // Column 14 is again in bytes of the source: dash 1 to 3, blank 4, "\1" 5 and 6, "dash" 7 to 10,
  // "\0" 11 and 12, blank 13.
  EXPECT_NE(made.err.find(Path("a.book").string() + ":2:14: warning: character U+2603"),
            std::string::npos)
      << made.err;
  // The three are the two quotes of the title and the dash. The é is in code page 437 and needs no
  // look-alike, and the snowman is warned of by itself.
  EXPECT_NE(made.err.find(": 3 characters outside code page 437"), std::string::npos) << made.err;
}

// A document mostly in a script the screen cannot show is refused in one line, not thousands;
// --force makes it all the same.
TEST_F(MarkdownCli, ADocumentMostlyWithoutFormIsRefusedUnlessForced) {
  // Three syllables in nine bytes. Two copies on each of 30 lines make 180 letters without a form;
  // with the three of "FAQ" that is 180 of 183, or 98 %. Blanks and question marks are not counted
  // as letters.
  const std::string hangul = "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4";
  std::string doc = "# FAQ\n\n";
  for (int i = 0; i < 30; ++i) doc.append(hangul).append(" ").append(hangul).append("?\n\n");
  Spit(Path("ko.md"), doc);
  const Result refused = Mkbook(Path("ko.md").string() + " -o " + Path("v").string());
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "mkbook: " + Path("ko.md").string() +
                             ": 180 of its 183 letters (98 %) have no form in code page 437, the "
                             "viewer's character set, and would each be shown as \"?\" (--force "
                             "makes the book all the same)\n");
  EXPECT_FALSE(fs::exists(Path("v")));
  const Result forced = Mkbook(Path("ko.md").string() + " --force -q -o " + Path("v").string());
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_TRUE(fs::exists(Path("v")));
  // Ten warnings of the kind, then one line for the other 170.
  EXPECT_NE(forced.err.find("warning: 170 more warnings like the one of line 3: character U+D55C"),
            std::string::npos)
      << forced.err;
}

TEST_F(MarkdownCli, AByteOrderMarkIsSkipped) {
  // The mark stands before the opening "---". If it were kept as text, the front matter would not
  // be at the start of the document, and its lines would turn up in the listing.
  Spit(Path("a.md"), "\xEF\xBB\xBF---\ntitle: Marked\n---\ntext\n");
  ASSERT_EQ(Mkbook(Path("a.md").string() + " -o " + Path("v").string()).status, 0);
  EXPECT_EQ(Lines(Path("v")), "text\n");
}

// Faults of the front matter, of the text and of a book source beside it, all in one run and
// in the order of the sources.
TEST_F(MarkdownCli, EveryErrorOfTheDocumentsInOneRun) {
  // The title is one character over the 30 of the title row. Being a single word it has no earlier
  // place to cut, so 27 letters and "..." remain. A "]" is refused in a command because it would
  // close the "[X:...]" of the link line.
  Spit(Path("a.md"), "---\ntitle: " + std::string(31, 't') +
                         "\nscheme: 99\n---\n# Head\n\nSee [x](<run:>) and [y](<run:a]b>).\n");
  Spit(Path("b.book"), "ok\n@frame\n");
  Spit(Path("c.md"), "fine\n\n---\nmargin: 3\n---\n\n\xE2\x80\x9Cquoted\xE2\x80\x9D\n");
  const std::string a = Path("a.md").string(), b = Path("b.book").string();
  const std::string c = Path("c.md").string();
  const Result r = Mkbook(a + " " + b + " " + c + " --strict -o " + Path("v").string());
  EXPECT_EQ(r.status, 1);
  // Comparing the whole text fixes the order: by source, then by line, with the warning in its
  // place among the errors. The shortened title stays a warning even with --strict.
  EXPECT_EQ(r.err, "mkbook: " + a + ":2: warning: title shortened to \"" + std::string(27, 't') +
                       "...\", since the title row holds 30 characters\n" + "mkbook: " + a +
                       ":3: scheme must be a number from 0 to 18, not \"99\"\n" + "mkbook: " + a +
                       ":7: a run: link needs a program\n" + "mkbook: " + a +
                       ":7: a link command cannot hold \"]\"\n" + "mkbook: " + b +
                       ":2: @frame without @end\n" + "mkbook: " + c +
                       ":7:1: character U+201C has no form in code page 437 (its look-alike is "
                       "\"\"\")\n" +
                       "mkbook: " + c +
                       ":7:10: character U+201D has no form in code page 437 (its look-alike is "
                       "\"\"\")\n");
  EXPECT_FALSE(fs::exists(Path("v")));
}

// Documents and book sources in any order make one book: each keeps its lines and sections,
// the first one's front matter sets the book, and the summary line counts the whole.
TEST_F(MarkdownCli, DocumentsAndBookSourcesMixInOneBookWithASummary) {
  Spit(Path("1.md"), "---\ntitle: Mixed\n---\n# One\n\nfirst\n");
  // "@section" adds a menu entry but no line of text, which is why "second" follows "first"
  // directly in the listing while the summary counts three sections.
  Spit(Path("2.book"), "@section Two\nsecond\n");
  Spit(Path("3.md"), "# Three\n\nthird ~\n");
  const std::string args = Path("1.md").string() + " " + Path("2.book").string() + " " +
                           Path("3.md").string() + " -o " + Path("v").string();
  const Result r = Mkbook(args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "mkbook: " + Path("3.md").string() +
                ":3:7: warning: \"~\" is written as \"\xE2\x89\x88\" (F7h), since the viewer hides "
                "the tilde; so is every later one\n" +
                Path("v").string() +
                ": 11 lines, 3 sections, 47 of 64,512 text bytes (0 %), packed\n");
  const std::string three = "\\x06Three\\x05\n" + Repeat("\\xcd", 5) + "\n\nthird \\xf7\n";
  EXPECT_EQ(Lines(Path("v")),
            "\\x06One\\x05\n" + Repeat("\\xcd", 3) + "\n\nfirst\nsecond\n\n\n" + three);
  // A document after a book source starts after a blank line, as after another document.
  ASSERT_EQ(
      Mkbook(Path("2.book").string() + " " + Path("3.md").string() + " -q -o " + Path("w").string())
          .status,
      0);
  EXPECT_EQ(Lines(Path("w")), "second\n\n\n" + three);
  const Result quiet = Mkbook(args + " -q");
  EXPECT_EQ(quiet.status, 0);
  // With -q the summary line is gone and the warning about the tilde stays.
  EXPECT_EQ(quiet.err,
            "mkbook: " + Path("3.md").string() +
                ":3:7: warning: \"~\" is written as \"\xE2\x89\x88\" (F7h), since the viewer "
                "hides the tilde; so is every later one\n");
  // A document after a book source leaves the book its settings, with a word if it has its own.
  const Result later = Mkbook(Path("2.book").string() + " " + Path("1.md").string() + " -q -o " +
                              Path("w").string());
  ASSERT_EQ(later.status, 0) << later.err;
  // The semicolon right after "title" ends the list of settings, so the match also shows that no
  // other setting is named.
  EXPECT_NE(later.err.find(Path("1.md").string() + ": warning: sets its own title;"),
            std::string::npos)
      << later.err;
  // So does a second document with front matter of its own, whose faults are told as well.
  Spit(Path("4.md"), "---\ntitle: Fourth\nscheme: 3\nmargin: 99\n---\nfourth\n");
  const Result second =
      Mkbook(Path("1.md").string() + " " + Path("4.md").string() + " -q -o " + Path("w").string());
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find(Path("4.md").string() + ":4: margin must be"), std::string::npos)
      << second.err;
  Spit(Path("4.md"), "---\ntitle: Fourth\nscheme: 3\n---\nfourth\n");
  const Result unused =
      Mkbook(Path("1.md").string() + " " + Path("4.md").string() + " -q -o " + Path("w").string());
  ASSERT_EQ(unused.status, 0) << unused.err;
  EXPECT_NE(unused.err.find(Path("4.md").string() + ": warning: sets its own title, scheme;"),
            std::string::npos)
      << unused.err;
}

TEST_F(MarkdownCli, RefusesToWriteOverADocument) {
  const std::string doc = "# Kept\n\ntext\n";
  Spit(Path("a.md"), doc);
  Spit(Path("b.book"), "more\n");
  // Both links lead to a.md under other names, so the output has to be recognised by the file it
  // reaches and not by its spelling. "vol-1" is the name --volumes gives the first volume of
  // "vol".
  fs::create_symlink(Path("a.md"), Path("link"));
  fs::create_symlink(Path("a.md"), Path("vol-1"));
  const std::string a = Path("a.md").string();
  struct Case {
    std::string args, message;
  };
  const Case cases[] = {
      {a + " -o " + a, a + ": is the source " + a + ";"},
      {a + " -o " + Path("link").string(), "link: is the source " + a + ";"},
      {Path("b.book").string() + " " + a + " -o " + a, a + ": is the source " + a + ";"},
      {a + " --volumes -o " + Path("vol").string(), "vol-1: is the source " + a + ";"},
  };
  for (const Case& c : cases) {
    const Result r = Mkbook(c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    // An error message alone would not be enough: the document must be unchanged, so the refusal
    // has to come before the output is opened for writing.
    EXPECT_EQ(ReadWhole(Path("a.md")), doc) << c.args;
  }
}

// A document three times too large for a book: refused with the line where it overflows,
// and cut at its headings into volumes that hold every word once, in order.
// A changelog of more releases than a book has entries: each volume its own menu of at most
// 56 releases, every word once and in order.
TEST_F(MarkdownCli, VolumesShareOutMoreSectionsThanOneBookHolds) {
  // 150 releases, each with its own "Fixes", make 300 headings. Even the releases alone need at
  // least three menus of 56. The numbers run downwards, so the order of the words is that of the
  // document and not a sorted one.
  std::string doc = "# Changelog\n\n";
  std::vector<std::string> words;
  for (int r = 150; r >= 1; --r) {
    doc += "## Release " + std::to_string(r) + "\n\n### Fixes\n\n";
    for (int f = 1; f <= 3; ++f) {
      words.push_back("fix" + std::to_string(r) + "x" + std::to_string(f));
      doc += "- " + words.back() + "\n";
    }
    doc += "\n";
  }
  Spit(Path("changes.md"), doc);
  const Result made =
      Mkbook(Path("changes.md").string() + " --volumes -q -o " + Path("c").string());
  ASSERT_EQ(made.status, 0) << made.err;
  std::vector<std::string> found;
  int releases = 0;
  // Volumes are numbered from 1 without gaps, so the first missing name ends the loop.
  for (int k = 1; fs::exists(Path("c-" + std::to_string(k))); ++k) {
    const fs::path volume = Path("c-" + std::to_string(k));
    bv::tools::Blocks blocks =
        bv::tools::ExtractBlocks(bv::tools::ReadFileBytes(volume), volume.string());
    const bv::book::BookImage image(blocks.header, blocks.text);
    EXPECT_LE(image.EntryCount(), 56) << volume;
    for (int e = 1; e <= image.EntryCount(); ++e) {
      releases += std::string(image.Entry(e)).starts_with("Release ") ? 1 : 0;
    }
    std::istringstream in(Lines(volume));
    for (std::string word; in >> word;) {
      // The list bullets come through as separate words and the headings begin with an escaped
      // colour byte, so the lower-case prefix picks out the numbered words alone.
      if (word.starts_with("fix")) found.push_back(word);
    }
  }
  EXPECT_EQ(releases, 150);
  EXPECT_EQ(found, words);
}

TEST_F(MarkdownCli, VolumesCarryADocumentTooLargeForOneBook) {
  std::string doc = "---\ntitle: Large\n---\n";
  std::vector<std::string> words;
  for (int s = 1; s <= 30; ++s) {
    doc += "## Part " + std::to_string(s) + "\n\n";
    for (int l = 1; l <= 100; ++l) {
      for (int w = 1; w <= 8; ++w) {
        // The line number stays below 1000, so s * 1000 + l differs for each paragraph: part 1
        // runs from w1001 to w1100, part 30 from w30001 to w30100. A lost, doubled or moved word
        // therefore shows in the comparison.
        words.push_back("w" + std::to_string(s * 1000 + l) + "x" + std::to_string(w));
        doc += words.back() + (w < 8 ? " " : "\n\n");
      }
    }
  }
  // Guards the test's own premise: 24,000 words of seven or eight letters come to more than
  // 200,000 bytes, over three times what one book holds.
  ASSERT_GT(doc.size(), 3 * 64512u);
  Spit(Path("big.md"), doc);
  const std::string out = Path("big").string();
  const Result refused = Mkbook(Path("big.md").string() + " -o " + out);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find(Path("big.md").string() + ":"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find(" more than the 64512 a book holds"), std::string::npos);
  EXPECT_FALSE(fs::exists(Path("big")));

  const Result made = Mkbook(Path("big.md").string() + " --volumes -o " + out);
  ASSERT_EQ(made.status, 0) << made.err;
  int n = 0;
  while (fs::exists(out + "-" + std::to_string(n + 1))) ++n;
  ASSERT_GE(n, 3);
  std::vector<std::string> found;
  std::string summaries;
  for (int k = 1; k <= n; ++k) {
    const std::string volume = out + "-" + std::to_string(k);
    const std::string listed = Lines(volume);
    // The listing ends with a newline, so the search starts one character before it and finds the
    // end of the line above; adding one gives the start of the last line. With a single line, npos
    // + 1 wraps to 0, which is right too.
    const std::size_t last = listed.rfind('\n', listed.size() - 2) + 1;
    std::string neighbours = "Volume " + std::to_string(k) + " of " + std::to_string(n);
    // The first volume has nothing before it and the last nothing after it. Of three, volume 1
    // reads "Volume 1 of 3; after it: big-2". The neighbours are given by file name, without the
    // directory.
    if (k > 1) neighbours += "; before it: big-" + std::to_string(k - 1);
    if (k < n) neighbours += "; after it: big-" + std::to_string(k + 1);
    EXPECT_EQ(listed.substr(last), neighbours + "\n");
    // rfind with position 0 tests only the start of the text. It holds for volume 1 as well,
    // because the title comes from the front matter and no text stands before "Part 1".
    EXPECT_EQ(listed.rfind("\\x06Part ", 0), 0U) << "volume " << k << " starts at a heading";
    std::istringstream in(listed.substr(0, last));
    for (std::string word; in >> word;) {
      if (word.starts_with("w")) found.push_back(word);
    }
    summaries += volume + ": ";
  }
  EXPECT_EQ(found, words);
  EXPECT_EQ(bv::testing::SummaryNames(made.err), summaries) << made.err;
}

}  // namespace
