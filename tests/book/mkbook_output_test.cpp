// SPDX-License-Identifier: MIT
// How mkbook puts its outputs in place: what it refuses to write over, links, modes, several
// files at once, a file-size limit, and the volumes an earlier run left.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tests/support/shell_run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using bv::testing::ReadWhole;
using bv::testing::ShellResult;

constexpr const char* kSource = "@title Outputs\n@section One\nA line of the book.\n";

class MkbookOutput : public ::testing::Test {
 protected:
  void SetUp() override { source_ = dir_.File("book.src", kSource); }

  // `shell` goes before the command, as in "umask 077; ".
  ShellResult Mkbook(const std::string& args, const std::string& shell = "") const {
    return bv::testing::RunCaught(shell + MKBOOK + " " + args, dir_.Path());
  }
  // The book source made into a viewer at `out`.
  ShellResult MakeBook(const std::string& out, const std::string& shell = "") const {
    return Mkbook(source_ + " -q -o " + out + " --viewer " + PROBE, shell);
  }
  // Every name in the scratch directory but the two that catch mkbook's output, in order.
  std::string Names(const std::string& sub = "") const {
    std::set<std::string> sorted;
    for (const auto& e : fs::directory_iterator(dir_.Path() + "/" + sub)) {
      const std::string name = e.path().filename().string();
      if (name != "out.txt" && name != "err.txt") sorted.insert(name);
    }
    std::string names;
    for (const std::string& name : sorted) names += name + " ";
    return names;
  }
  static unsigned Mode(const std::string& path) {
    return static_cast<unsigned>(fs::status(path).permissions()) & 07777;
  }

  bv::testing::TempDir dir_;
  std::string source_;
};

// Devices, FIFOs and directories are never replaced by a file, also through a link.
TEST_F(MkbookOutput, AnOutputThatIsNotARegularFileIsRefused) {
  const std::string fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string folder = dir_.Dir("folder");
  fs::create_symlink(fifo, dir_ / "to-fifo");
  const std::string extract = std::string("--extract ") + PROBE + " ";
  const struct {
    std::string args, shown;
  } cases[] = {
      {source_ + " -o " + fifo + " --viewer " + PROBE, fifo},
      {source_ + " -o " + folder + " --viewer " + PROBE, folder},
      {source_ + " -o " + (dir_ / "to-fifo") + " --viewer " + PROBE, dir_ / "to-fifo"},
      {"--embed " + source_ + " " + fifo, fifo},
      {extract + (dir_ / "h") + " " + fifo, fifo},
  };
  for (const auto& c : cases) {
    const ShellResult r = Mkbook(c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(r.err, "mkbook: " + c.shown + " is not a regular file\n") << c.args;
    EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(Names(), "book.src fifo folder to-fifo ") << c.args;  // no h, no temporary file
  }
}

// A link is followed and its target replaced in the target's own directory; the link stays.
TEST_F(MkbookOutput, ALinkIsFollowedToItsTarget) {
  dir_.File("books/real", "an old book");
  fs::create_symlink("books/real", dir_ / "link");
  const ShellResult r = MakeBook(dir_ / "link");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(dir_ / "link"));
  EXPECT_EQ(ReadWhole(dir_ / "books/real"), ReadWhole(dir_ / "link"));
  EXPECT_EQ(Mkbook("--lines " + (dir_ / "books/real")).out, "A line of the book.\n");
  EXPECT_EQ(Names("books"), "real ");

  fs::create_symlink("books/gone", dir_ / "dangling");
  const ShellResult dangling = MakeBook(dir_ / "dangling");
  EXPECT_EQ(dangling.status, 1);
  EXPECT_EQ(dangling.err,
            "mkbook: " + (dir_ / "dangling") + ": not writing through a dangling symbolic link\n");
  EXPECT_FALSE(fs::exists(dir_ / "books/gone"));
}

// A file the user may not write is refused as cp refuses it; root may, as with cp, and the
// file keeps its mode.
TEST_F(MkbookOutput, AFileTheUserMayNotWriteIsRefusedAsCpWould) {
  const std::string locked = dir_.File("locked", "an old book", 0444);
  const ShellResult r = MakeBook(locked);
  if (::geteuid() == 0) {
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Mode(locked), 0444u);
    EXPECT_NE(ReadWhole(locked), "an old book");
  } else {
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "mkbook: " + locked + ": cannot write: Permission denied\n");
    EXPECT_EQ(ReadWhole(locked), "an old book");
  }
  EXPECT_EQ(Names(), "book.src locked ");
}

// The temporary name is short whatever the output's: a name of 250 characters works.
TEST_F(MkbookOutput, ALongOutputNameIsNoProblem) {
  const std::string out = dir_ / std::string(250, 'n');
  const ShellResult r = MakeBook(out);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_regular_file(out));
  EXPECT_EQ(Names(), "book.src " + std::string(250, 'n') + " ");
}

TEST_F(MkbookOutput, ModesFollowTheViewerTheUmaskAndAnExistingOutput) {
  const std::string viewer = dir_ / "viewer";
  fs::copy_file(PROBE, viewer);
  ::chmod(viewer.c_str(), 04777);
  const std::string book = source_ + " -q --viewer " + viewer + " -o ";
  const std::string blocks = std::string("--extract ") + PROBE + " " + (dir_ / "h") + " ";
  const struct {
    const char* name;
    std::string umask, args, out;
    unsigned mode;
  } cases[] = {
      {"a setuid viewer gives no setuid book", "022", book + (dir_ / "a"), dir_ / "a", 0755},
      {"the umask counts", "077", book + (dir_ / "b"), dir_ / "b", 0700},
      {"blocks", "022", blocks + (dir_ / "t"), dir_ / "t", 0644},
      {"blocks under umask 077", "077", blocks + (dir_ / "u"), dir_ / "u", 0600},
      {"an existing output keeps its mode", "077", book + (dir_ / "kept"),
       dir_.File("kept", "", 0654), 0654},
  };
  for (const auto& c : cases) {
    const ShellResult r = Mkbook(c.args, "umask " + c.umask + "; ");
    ASSERT_EQ(r.status, 0) << c.name << "\n" << r.err;
    EXPECT_EQ(Mode(c.out), c.mode) << c.name;
  }
}

// A book source too large for one viewer: 30 sections of 150 lines, two volumes' worth.
std::string TwoVolumeSource() {
  std::string big = "@title Large\n";
  for (int s = 1; s <= 30; ++s) {
    big += "@section Part " + std::to_string(s) + "\n";
    for (int l = 1; l <= 150; ++l) big += "a line of words " + std::to_string(s * 1000 + l) + "\n";
  }
  return big;
}

// With one output that cannot be written, none is: earlier files stay as they were.
TEST_F(MkbookOutput, SeveralOutputsAllOrNothing) {
  const std::string source = dir_.File("big.src", TwoVolumeSource());
  const std::string earlier = dir_.File("vol-1", "an earlier book");
  dir_.Dir("vol-2");
  const ShellResult volumes =
      Mkbook(source + " --volumes -o " + (dir_ / "vol") + " --viewer " + PROBE);
  EXPECT_EQ(volumes.status, 1);
  EXPECT_EQ(volumes.err, "mkbook: " + (dir_ / "vol-2") + " is not a regular file\n");
  EXPECT_EQ(ReadWhole(earlier), "an earlier book");

  const std::string header = dir_.File("h", "an earlier header");
  const ShellResult extract =
      Mkbook(std::string("--extract ") + PROBE + " " + header + " " + (dir_ / "vol-2"));
  EXPECT_EQ(extract.status, 1);
  EXPECT_EQ(ReadWhole(header), "an earlier header");
  EXPECT_EQ(Names(), "big.src book.src h vol-1 vol-2 ");
}

// A write past a file-size limit is an error with its reason, not a silent end by SIGXFSZ,
// and leaves no temporary file.
TEST_F(MkbookOutput, AFileSizeLimitIsAnError) {
  const ShellResult r = MakeBook(dir_ / "out", "ulimit -f 100; ");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "mkbook: " + (dir_ / "out") + ": cannot write: File too large\n");
  EXPECT_EQ(Names(), "book.src ");
}

// Volumes that an earlier, longer run left are removed once the new set is in place; a file of
// that name that is no book is left and named.
TEST_F(MkbookOutput, VolumesOfAnEarlierRunGo) {
  const std::string source = dir_.File("big.src", TwoVolumeSource());
  const std::string run = source + " -q --volumes -o " + (dir_ / "vol") + " --viewer " + PROBE;
  ASSERT_EQ(Mkbook(run).status, 0);
  int n = 0;
  while (fs::exists(dir_ / ("vol-" + std::to_string(n + 1)))) ++n;
  ASSERT_GE(n, 2);
  const auto volume = [&](int k) { return dir_ / ("vol-" + std::to_string(k)); };
  fs::copy_file(volume(1), volume(n + 1));
  fs::copy_file(volume(1), volume(n + 2));
  dir_.File("vol-" + std::to_string(n + 3), "notes");
  const ShellResult again = Mkbook(run);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_FALSE(fs::exists(volume(n + 1)));
  EXPECT_FALSE(fs::exists(volume(n + 2)));
  EXPECT_EQ(ReadWhole(volume(n + 3)), "notes");
  EXPECT_EQ(again.err, "mkbook: " + volume(n + 3) + ": warning: follows the " + std::to_string(n) +
                           " volumes written but holds no book; left as it is\n");
}

}  // namespace
