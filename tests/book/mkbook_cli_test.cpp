// mkbook as other tools call it: the program itself, run on files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Spit(const fs::path& p, const std::string& s) {
  std::ofstream(p, std::ios::binary) << s;
}

// The block markers, kept reversed here as well so that no test program holds them.
std::string Marker(std::string reversed) {
  std::reverse(reversed.begin(), reversed.end());
  return reversed;
}

struct Result {
  int status = -1;
  std::string out, err;
};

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
    const std::string cmd = shell + MKBOOK + " " + args + " >" + Path("out.txt").string() + " 2>" +
                            Path("err.txt").string();
    Result r;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(Path("out.txt"));
    r.err = Slurp(Path("err.txt"));
    return r;
  }

  // Runs a viewer-like program and returns what it prints.
  std::string RunProbe(const fs::path& exe) const {
    const std::string cmd = exe.string() + " >" + Path("probe.txt").string();
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return Slurp(Path("probe.txt"));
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
  EXPECT_EQ(made.err, "");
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
  EXPECT_EQ(Slurp(Path("again")), Slurp(Path("viewer")));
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
       Path("adir").string() + ": cannot write"},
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

// --help and --version answer on standard output and succeed, as other tools' do.
TEST_F(MkbookCli, HelpAndVersionGoToStandardOutput) {
  const struct {
    const char* args;
    const char* starts;
  } cases[] = {{"--help", "usage: mkbook SOURCE -o OUT"},
               {"--version", "mkbook " MKBOOK_VERSION "\n"}};
  for (const auto& c : cases) {
    const Result r = Mkbook(c.args);
    EXPECT_EQ(r.status, 0) << c.args;
    EXPECT_TRUE(r.out.starts_with(c.starts)) << c.args << "\n" << r.out;
    EXPECT_EQ(r.err, "") << c.args;
  }
}

}  // namespace
