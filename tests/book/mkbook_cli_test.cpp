// SPDX-License-Identifier: MIT
// mkbook as other tools call it: the program itself, run on files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tests/support/shell_run.h"

namespace {

namespace fs = std::filesystem;

void Spit(const fs::path& p, const std::string& s) {
  std::ofstream(p, std::ios::binary) << s;
}

// The block markers, kept reversed here as well so that no test program holds them.
std::string Marker(std::string reversed) {
  std::reverse(reversed.begin(), reversed.end());
  return reversed;
}

using Result = bv::testing::ShellResult;
using bv::testing::ReadWhole;

class MkbookCli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("mkbook_cli_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Path(const std::string& name) const { return dir_ / name; }

  // `shell` goes before the command, as in "ulimit -f 1; ".
  Result Mkbook(const std::string& args, const std::string& shell = "") const {
    return bv::testing::RunCaught(shell + MKBOOK + " " + args, dir_);
  }

  // Runs a viewer-like program and returns what it prints.
  std::string RunProbe(const fs::path& exe) const {
    const std::string cmd = exe.string() + " >" + Path("probe.txt").string();
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return ReadWhole(Path("probe.txt"));
  }

  fs::path dir_;
};

const char* kSource =
    "@title Round trip\n"
    "@section One\n"
    "Plain \\1colour\\0 and a back\\\\slash, caf\xC3\xA9.\n"
    "@frame\n"
    "boxed\n"
    "@end\n"
    "@link date | The date\n";

const char* kLines =
    "Plain \\x06colour\\x05 and a back\\x5cslash, caf\\x82.\n"
    "     \\xda\\xc4\\xc4\\xc4\\xc4\\xc4\\xc4\\xc4\\xbf\n"
    "     \\xb3 boxed \\xb3\n"
    "     \\xc0\\xc4\\xc4\\xc4\\xc4\\xc4\\xc4\\xc4\\xd9\n"
    "[X:date]The date\n";

TEST_F(MkbookCli, SourceToViewerAndBack) {
  Spit(Path("book.src"), kSource);
  const Result made =
      Mkbook(Path("book.src").string() + " -o " + Path("viewer").string() + " --viewer " + PROBE);
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err, Path("viewer").string() +
                          ": 5 lines, 1 section, 95 of 64,512 text bytes (0 %), packed\n");
  EXPECT_EQ(fs::status(Path("viewer")).permissions(), fs::status(PROBE).permissions());

  // The patched program really reads the new book at run time.
  EXPECT_EQ(RunProbe(Path("viewer")), std::string("Round trip\n") + kLines);
  const Result lines = Mkbook("--lines " + Path("viewer").string());
  ASSERT_EQ(lines.status, 0) << lines.err;
  EXPECT_EQ(lines.out, kLines);

  // Blocks out, blocks in: the same book again.
  ASSERT_EQ(Mkbook("--extract " + Path("viewer").string() + " " + Path("h").string() + " " +
                   Path("t").string())
                .status,
            0);
  EXPECT_EQ(fs::file_size(Path("h")), 36960u);
  EXPECT_EQ(fs::file_size(Path("t")), 64512u);
  ASSERT_EQ(Mkbook("--blocks " + Path("h").string() + " " + Path("t").string() + " -o " +
                   Path("again").string() + " --viewer " + PROBE)
                .status,
            0);
  EXPECT_EQ(ReadWhole(Path("again")), ReadWhole(Path("viewer")));
}

TEST_F(MkbookCli, DefaultViewerIsBookviewBesideMkbook) {
  Spit(Path("book.src"), kSource);
  ASSERT_EQ(Mkbook(Path("book.src").string() + " -o " + Path("viewer").string()).status, 0);
  EXPECT_EQ(fs::file_size(Path("viewer")), fs::file_size(BOOKVIEW));
  EXPECT_EQ(Mkbook("--lines " + Path("viewer").string()).out, kLines);
  EXPECT_NE(Mkbook(std::string("--lines ") + BOOKVIEW).out, kLines);  // bookview is untouched
}

TEST_F(MkbookCli, ErrorsLeaveNoOutput) {
  const std::string head_marker = Marker("~~daeh-weivkoob~");
  Spit(Path("bad.src"), "@title ok\nfine\n@scheme 99\n");
  Spit(Path("marked.src"), "@title ok\nthe line " + Marker("~~txet-weivkoob~") + "\n");
  Spit(Path("short"), std::string(100, 'h'));
  Spit(Path("h"), std::string(36960, 'h'));
  Spit(Path("t"), std::string(64512, ' '));
  std::string marked(36960, 'h');
  marked.replace(100, 16, head_marker);
  Spit(Path("marked_h"), marked);
  Spit(Path("marked_t"),
       std::string(64000, ' ') + Marker("~~txet-weivkoob~") + std::string(64512 - 64016, ' '));
  // Begins with the last 15 bytes of the header marker, which the viewer holds just before it.
  Spit(Path("joins_h"), head_marker.substr(1) + std::string(36960 - 15, 'h'));
  Spit(Path("nobook"), "not a viewer");
  fs::create_directory(Path("adir"));
  struct Case {
    std::string args, message;
    int status = 1;  // 2 for a wrong usage
  };
  const std::string out = " -o " + Path("out").string();
  const std::string viewer = std::string(" --viewer ") + PROBE;
  const std::string blocks = "--blocks " + Path("h").string() + " " + Path("t").string();
  const std::string extract = std::string("--extract ") + PROBE + " ";
  const Case cases[] = {
      {Path("bad.src").string() + out + viewer, Path("bad.src").string() + ":3: "},
      {Path("missing.src").string() + out + viewer, Path("missing.src").string() + ": cannot open"},
      {Path("bad.src").string() + out, "bad.src:3:"},
      {Path("marked.src").string() + out + viewer,
       Path("marked.src").string() + ":2: the line holds \"" + Marker("~~txet-weivkoob~") +
           "\", a block marker"},
      {"--blocks " + Path("short").string() + " " + Path("t").string() + out + viewer,
       Path("short").string() + ": a header block must be 36960 bytes, not 100"},
      {"--blocks " + Path("h").string() + " " + Path("short").string() + out + viewer,
       Path("short").string() + ": a text block must be 64512 bytes, not 100"},
      {"--blocks " + Path("marked_h").string() + " " + Path("t").string() + out + viewer,
       Path("marked_h").string() + ": the header block holds the block marker \"" + head_marker +
           "\" at byte 100"},
      {"--blocks " + Path("h").string() + " " + Path("marked_t").string() + out + viewer,
       Path("marked_t").string() + ": the text block holds the block marker"},
      {"--blocks " + Path("joins_h").string() + " " + Path("t").string() + out + viewer,
       std::string(PROBE) + ": the new book blocks would form a second block marker"},
      {blocks + out + " --viewer " + Path("nobook").string(),
       Path("nobook").string() + ": carries no book"},
      {blocks + out + " --viewer " + Path("gone").string(),
       Path("gone").string() + ": cannot open"},
      {"--extract " + Path("nobook").string() + " " + Path("out").string() + " " +
           Path("out2").string(),
       "carries no book"},
      // The header could be written, the text cannot: the header must go again.
      {extract + Path("out").string() + " " + Path("no/such/dir/t").string(),
       Path("no/such/dir/t").string() + ": cannot create"},
      {extract + Path("no/such/dir/h").string() + " " + Path("out").string(),
       Path("no/such/dir/h").string() + ": cannot create"},
      {extract + Path("out").string() + " " + Path("adir").string(),
       Path("adir").string() + " is not a regular file"},
      {"--lines " + Path("gone").string(), "cannot open"},
      {"--lines " + dir_.string(), dir_.string() + ": cannot read"},
      {Path("bad.src").string() + " -o " + Path("no/such/dir/out").string() + viewer, "bad.src:3:"},
      {blocks + " -o " + Path("no/such/dir/out").string() + viewer,
       "no/such/dir/out: cannot create"},
      {"--lines", "usage:", 2},
      {"", "usage:", 2},
      {Path("bad.src").string(), "usage:", 2},
      {"--help extra", "usage:", 2},
      {"--version -o " + Path("out").string(), "usage:", 2},
  };
  for (const Case& c : cases) {
    const Result r = Mkbook(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_FALSE(fs::exists(Path("out"))) << c.args;
    EXPECT_FALSE(fs::exists(Path("out2"))) << c.args;
    fs::remove(Path("out"));  // so that each case shows only its own fault
    fs::remove(Path("out2"));
  }
  // Nothing else was left in the directory either (no temporary files).
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++files;
  EXPECT_EQ(files, 12u);  // the ten inputs, out.txt and err.txt
  EXPECT_TRUE(fs::is_empty(Path("adir")));
}

// Writes that fail part way, here at the file size limit, leave neither the file nor a
// temporary one behind.
TEST_F(MkbookCli, FailedWritesLeaveNoFile) {
  Spit(Path("book.src"), kSource);
  // Writes past the limit fail with EFBIG rather than kill mkbook.
  const std::string limit = "trap '' XFSZ; ulimit -f 1; ";
  const std::string cases[] = {
      Path("book.src").string() + " -o " + Path("out").string() + " --viewer " + PROBE,
      std::string("--extract ") + PROBE + " " + Path("out").string() + " " + Path("out2").string(),
      "--embed " + Path("book.src").string() + " " + Path("out").string(),
  };
  for (const std::string& args : cases) {
    const Result r = Mkbook(args, limit);
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_NE(r.err.find(Path("out").string() + ": cannot write"), std::string::npos)
        << args << "\n"
        << r.err;
  }
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++files;
  EXPECT_EQ(files, 3u);  // book.src, out.txt and err.txt
}

// Lines that begin with a raw byte the viewer reads as a line kind there, in a book that is
// packed: a hand-written run line, and a line whose first character is 01h.
TEST_F(MkbookCli, RawLineStartsListAsWritten) {
  Spit(Path("book.src"),
       "The reader starts the program and reads the book on the screen, and the contents\n"
       "of the book are shown in the colours of the scheme that the reader has chosen.\n"
       "\\x1bin\\x05\n"
       "\\x01the reader has chosen\n");
  ASSERT_EQ(
      Mkbook(Path("book.src").string() + " -o " + Path("viewer").string() + " --viewer " + PROBE)
          .status,
      0);
  const Result lines = Mkbook("--lines " + Path("viewer").string());
  ASSERT_EQ(lines.status, 0) << lines.err;
  EXPECT_TRUE(lines.out.ends_with("\nnnnnn\n\\x01the reader has chosen\n")) << lines.out;
}

// The marker must appear exactly once in the viewer, or no copy could be patched safely.
TEST_F(MkbookCli, BookviewCarriesTheDefaultBook) {
  const Result r = Mkbook(std::string("--lines ") + BOOKVIEW);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("mkbook"), std::string::npos);
  EXPECT_NE(r.out.find("[X"), std::string::npos);
}

// Every line narrower than an 80-column terminal, which would wrap it.
void ExpectLinesFitATerminal(const std::string& text) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 80u) << line;
}

// --help and --version answer on standard output and succeed, as other tools' do; their lines
// fit an 80-column terminal.
TEST_F(MkbookCli, HelpAndVersionGoToStandardOutput) {
  const struct {
    const char* args;
    const char* starts;
  } cases[] = {{"--help", "usage: mkbook SOURCE... -o OUT"},
               {"--version", "mkbook " MKBOOK_VERSION "\nCopyright (c) the bookview authors.\n"}};
  for (const auto& c : cases) {
    const Result r = Mkbook(c.args);
    EXPECT_EQ(r.status, 0) << c.args;
    EXPECT_TRUE(r.out.starts_with(c.starts)) << c.args << "\n" << r.out;
    EXPECT_EQ(r.err, "") << c.args;
    ExpectLinesFitATerminal(r.out);
  }
}

}  // namespace

namespace {

std::size_t FilesIn(const fs::path& dir) {
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
  return files;
}

// An output that is one of the inputs, under its own name or through a link, is refused before
// anything is written: the source keeps its text.
TEST_F(MkbookCli, RefusesToWriteOverItsInputs) {
  Spit(Path("src.book"), kSource);
  Spit(Path("other.book"), "more\n");
  fs::copy_file(PROBE, Path("viewer"));
  fs::create_symlink(Path("src.book"), Path("link"));
  fs::create_hard_link(Path("src.book"), Path("hard"));
  fs::create_symlink(Path("src.book"), Path("vol-1"));
  const std::string src = Path("src.book").string();
  const std::string viewer = std::string(" --viewer ") + PROBE;
  struct Case {
    std::string args, message;
  };
  const Case cases[] = {
      {src + " -o " + src + viewer, src + ": is the source " + src + ";"},
      {src + " -o " + Path("link").string() + viewer, "link: is the source " + src + ";"},
      {src + " -o " + Path("hard").string() + viewer, "hard: is the source " + src + ";"},
      {Path("other.book").string() + " " + src + " -o " + src + viewer,
       src + ": is the source " + src + ";"},
      {src + " -o " + Path("viewer").string() + " --viewer " + Path("viewer").string(),
       "viewer: is the viewer " + Path("viewer").string() + ";"},
      {src + " --volumes -o " + Path("vol").string() + viewer, "vol-1: is the source " + src + ";"},
      {"--embed " + src + " " + Path("link").string(), "link: is the source " + src + ";"},
      {"--blocks " + src + " " + Path("other.book").string() + " -o " + Path("hard").string() +
           viewer,
       "hard: is the header block " + src + ";"},
      {"--extract " + Path("viewer").string() + " " + Path("h").string() + " " +
           Path("viewer").string(),
       "viewer: is the viewer " + Path("viewer").string() + ";"},
  };
  const std::string viewer_bytes = ReadWhole(Path("viewer"));
  for (const Case& c : cases) {
    const Result r = Mkbook(c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(ReadWhole(Path("src.book")), kSource) << c.args;
    EXPECT_EQ(ReadWhole(Path("viewer")), viewer_bytes) << c.args;
  }
  EXPECT_EQ(FilesIn(dir_), 8u);  // the inputs, out.txt and err.txt: no temporary file
}

TEST_F(MkbookCli, SeveralSourcesMakeOneBookAndASummary) {
  Spit(Path("a.book"), "@title Two parts\n@section One\nfirst\n");
  Spit(Path("b.book"), "@section Two\nsecond\nthird\n");
  const std::string args = Path("a.book").string() + " " + Path("b.book").string() + " -o " +
                           Path("viewer").string() + " --viewer " + PROBE;
  const Result made = Mkbook(args);
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err, Path("viewer").string() +
                          ": 3 lines, 2 sections, 14 of 64,512 text bytes (0 %), packed\n");
  EXPECT_EQ(Mkbook("--lines " + Path("viewer").string()).out, "first\nsecond\nthird\n");
  EXPECT_EQ(RunProbe(Path("viewer")), "Two parts\nfirst\nsecond\nthird\n");

  const Result quiet = Mkbook(args + " -q");
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
}

// Faults in every source, and a source that cannot be read, are all told in one run.
TEST_F(MkbookCli, EveryErrorOfEverySourceInOneRun) {
  Spit(Path("a.book"), "@scheme 99\nfine\nbad \\q\n[Xoops\n");
  Spit(Path("b.book"), "ok\n@frame\n");
  const std::string a = Path("a.book").string(), b = Path("b.book").string();
  const std::string gone = Path("gone.book").string();
  const Result r =
      Mkbook(a + " " + gone + " " + b + " -o " + Path("out").string() + " --viewer " + PROBE);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "mkbook: " + a +
                ":4: warning: the line starts with \"[X\", so the viewer takes it for a program "
                "link; write @link for a link, or put a blank in front\n"
                "mkbook: " +
                a +
                ":1: scheme must be a number from 0 to 18, not \"99\"\n"
                "mkbook: " +
                a +
                ":3:5: unknown mark \\q\n"
                "mkbook: " +
                gone +
                ": cannot open: No such file or directory\n"
                "mkbook: " +
                b + ":2: @frame without @end\n");
  EXPECT_FALSE(fs::exists(Path("out")));
}

// A document three times too large for a book: refused as one, with where it overflows, and
// cut into volumes that each carry their share, every line once and in order.
TEST_F(MkbookCli, VolumesCarryADocumentTooLargeForOneBook) {
  std::string source = "@title Large\n", expected;
  for (int s = 1; s <= 30; ++s) {
    source += "@section Part " + std::to_string(s) + "\n";
    for (int l = 1; l <= 150; ++l) {
      std::string line;
      for (int w = 1; w <= 8; ++w)
        line += "w" + std::to_string(s * 100 + l) + "x" + std::to_string(w) + " ";
      source += line + "\n";
      expected += line + "\n";
    }
  }
  ASSERT_GT(source.size(), 3 * 64512u);
  Spit(Path("big.book"), source);
  const std::string out = Path("big").string();
  const Result refused = Mkbook(Path("big.book").string() + " -o " + out + " --viewer " + PROBE);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("big.book:"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find(" more than the 64512 a book holds"), std::string::npos);
  EXPECT_FALSE(fs::exists(Path("big")));

  const Result made =
      Mkbook(Path("big.book").string() + " --volumes -o " + out + " --viewer " + PROBE);
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_FALSE(fs::exists(Path("big")));
  int n = 0;
  while (fs::exists(out + "-" + std::to_string(n + 1))) ++n;
  ASSERT_GE(n, 3);
  std::string lines, summaries;
  for (int k = 1; k <= n; ++k) {
    const std::string volume = out + "-" + std::to_string(k);
    std::string listed = Mkbook("--lines " + volume).out;
    const std::size_t last = listed.rfind('\n', listed.size() - 2) + 1;
    std::string neighbours = "Volume " + std::to_string(k) + " of " + std::to_string(n);
    if (k > 1) neighbours += "; before it: big-" + std::to_string(k - 1);
    if (k < n) neighbours += "; after it: big-" + std::to_string(k + 1);
    EXPECT_EQ(listed.substr(last), neighbours + "\n");
    lines += listed.substr(0, last);
    summaries += volume + ": ";
  }
  EXPECT_EQ(lines, expected);
  // One summary line for each volume, in order.
  EXPECT_EQ(bv::testing::SummaryNames(made.err), summaries) << made.err;
}

// --view runs the book it makes (here the probe, which prints what it carries) from a
// temporary file, which is gone afterwards; the book's exit status is mkbook's.
TEST_F(MkbookCli, ViewRunsTheBookFromATemporaryFileAndRemovesIt) {
  Spit(Path("book.src"), kSource);
  fs::create_directory(Path("tmp"));
  const Result r = Mkbook("--view " + Path("book.src").string() + " --viewer " + PROBE,
                          "TMPDIR=" + Path("tmp").string() + " ");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string("Round trip\n") + kLines);
  EXPECT_EQ(r.err, "");  // no summary line: nothing was written to keep
  EXPECT_TRUE(fs::is_empty(Path("tmp")));
  // A book with errors is not run.
  Spit(Path("bad.src"), "@scheme 99\n");
  const Result bad = Mkbook("--view " + Path("bad.src").string() + " --viewer " + PROBE,
                            "TMPDIR=" + Path("tmp").string() + " ");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "");
  EXPECT_TRUE(fs::is_empty(Path("tmp")));
}

// A command line mkbook cannot read says what was wrong, then how to use it, and writes nothing.
TEST_F(MkbookCli, UsageErrorsNameTheFaultAndExitWithTwo) {
  Spit(Path("a.book"), "x\n");
  const std::string a = Path("a.book").string();
  const std::string out = " -o " + Path("out").string();
  const struct {
    std::string args, message;
  } cases[] = {
      {a + " -o", "option -o needs a value"},
      {a + " --viewer", "option --viewer needs a value"},
      {a, "no -o OUT given"},
      {"-o " + Path("out").string(), "no SOURCE given"},
      {"--markdwon" + out + " " + a, "unknown option --markdwon"},
      {"--markdwon=yes" + out + " " + a, "unknown option --markdwon"},
      {a + " -z" + out, "unknown option -z"},
      {"--lines " + a + " --volumes",
       "--volumes, --view, --force, --links and --sections are for making books"},
      {"--embed " + a + " " + Path("a.cpp").string() + " --volumes",
       "--volumes, --view, --force, --links and --sections are for making books"},
      {a + " --lines" + out, "-o and --viewer are for making books"},
      {"--lines", "--lines takes one VIEWER"},
      {"--lines " + a + " --extract", "--extract cannot go with another mode"},
      {a + " --links=all" + out, "--links takes inline, refs or none, not \"all\""},
      {a + " --sections 7" + out, "--sections takes a heading level 1 to 6, not \"7\""},
      {a + " --view" + out, "--view makes a book of its own; leave out -o"},
      {a + out + " -o " + Path("other").string(), "-o OUT given twice"},
      {a + out + " --viewer=v --viewer w", "--viewer VIEWER given twice"},
  };
  for (const auto& c : cases) {
    const Result r = Mkbook(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_TRUE(r.err.starts_with("mkbook: " + c.message + "\nusage: mkbook SOURCE... -o OUT"))
        << c.args << "\n"
        << r.err;
  }
  EXPECT_EQ(FilesIn(dir_), 3u);  // a.book, out.txt and err.txt
}

// Options in any order, "--opt=value" as well as "--opt value", and "--" before a source whose
// name begins with "-".
TEST_F(MkbookCli, OptionsAsGnuProgramsTakeThem) {
  Spit(Path("-dash.book"), "@title Dash\nx\n");
  const Result r =
      Mkbook("-q --output=" + Path("v").string() + " --viewer=" + PROBE + " -- " + "-dash.book",
             "cd " + dir_.string() + " && ");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(RunProbe(Path("v")), "Dash\nx\n");
}

}  // namespace
