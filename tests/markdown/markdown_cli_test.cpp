// mkbook's Markdown options as an author uses them: the file name or --markdown chooses the
// reader, --strict refuses look-alikes, --transliterate offers them to .book sources.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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

struct Result {
  int status = -1;
  std::string out, err;
};

class MarkdownCli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("markdown_cli_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Path(const std::string& name) const { return dir_ / name; }

  Result Mkbook(const std::string& args) const {
    const std::string cmd = std::string(MKBOOK) + " " + args + " --viewer " + BOOKVIEW + " >" +
                            Path("out.txt").string() + " 2>" + Path("err.txt").string();
    Result r;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(Path("out.txt"));
    r.err = Slurp(Path("err.txt"));
    return r;
  }

  std::string Lines(const fs::path& viewer) const {
    const std::string cmd =
        std::string(MKBOOK) + " --lines " + viewer.string() + " >" + Path("lines.txt").string();
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return Slurp(Path("lines.txt"));
  }

  fs::path dir_;
};

TEST_F(MarkdownCli, TheNameOrTheOptionChoosesMarkdown) {
  const std::string doc = "# Title\n\nSome *words*.\n";
  for (const std::string name : {"a.md", "a.markdown"}) {
    Spit(Path(name), doc);
    const Result r = Mkbook(Path(name).string() + " -o " + Path("v").string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(Path("v")), "\\x06Title\\x05\n\nSome \\x10words\\x11.\n") << name;
  }
  Spit(Path("notes.txt"), doc);
  ASSERT_EQ(Mkbook(Path("notes.txt").string() + " --markdown -o " + Path("v").string()).status, 0);
  EXPECT_EQ(Lines(Path("v")), "\\x06Title\\x05\n\nSome \\x10words\\x11.\n");
  // Without the option the same file is a .book source, its lines as they stand.
  ASSERT_EQ(Mkbook(Path("notes.txt").string() + " -o " + Path("v").string()).status, 0);
  EXPECT_EQ(Lines(Path("v")), "# Title\n\nSome *words*.\n");
}

TEST_F(MarkdownCli, SeveralFilesInOrderMakeOneBook) {
  Spit(Path("1.md"), "# One\n\nfirst\n");
  Spit(Path("2.md"), "# Two\n\nsecond\n");
  const Result r =
      Mkbook(Path("1.md").string() + " " + Path("2.md").string() + " -o " + Path("v").string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(Path("v")), "\\x06One\\x05\n\nfirst\n\n\\x06Two\\x05\n\nsecond\n");
}

TEST_F(MarkdownCli, StrictRefusesLookAlikesAndWritesNothing) {
  Spit(Path("a.md"), "It\xE2\x80\x99s \xE2\x80\x94 fine.\n");
  const Result warned = Mkbook(Path("a.md").string() + " -q -o " + Path("v").string());
  ASSERT_EQ(warned.status, 0);
  EXPECT_EQ(warned.err, "mkbook: warning: " + Path("a.md").string() +
                            ": 2 characters outside code page 437 written as look-alikes (such "
                            "as \"--\" for a dash)\n");
  EXPECT_EQ(Lines(Path("v")), "It's -- fine.\n");
  const Result strict = Mkbook(Path("a.md").string() + " --strict -o " + Path("w").string());
  EXPECT_EQ(strict.status, 1);
  EXPECT_NE(strict.err.find(Path("a.md").string() + ":1:3: character U+2019"), std::string::npos)
      << strict.err;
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
  EXPECT_EQ(Lines(Path("v")), "-- \\x06dash\\x05 ?\n");
  EXPECT_NE(made.err.find(Path("a.book").string() + ":2:14: character U+2603"), std::string::npos)
      << made.err;
  EXPECT_NE(made.err.find(": 3 characters outside code page 437"), std::string::npos) << made.err;
}

TEST_F(MarkdownCli, AByteOrderMarkIsSkipped) {
  Spit(Path("a.md"), "\xEF\xBB\xBF---\ntitle: Marked\n---\ntext\n");
  ASSERT_EQ(Mkbook(Path("a.md").string() + " -o " + Path("v").string()).status, 0);
  EXPECT_EQ(Lines(Path("v")), "text\n");
}

}  // namespace
