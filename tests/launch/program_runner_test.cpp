// SPDX-License-Identifier: MIT
#include "runner/program_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "runner/swapper.h"
#include "tests/launch/fakes.h"
#include "tests/support/temp_dir.h"

namespace bv::runner {
namespace {

using testing::FakeRegion;
using testing::FakeStarter;
using testing::InDirectory;
using testing::TempDir;

// Records the calls the runner makes through the hooks.
class RecordingHooks final : public SwapHooks {
 public:
  // False makes the runner fall back to a plain run through the starter.
  bool prepare_result = true;
  std::uint16_t exec_result = kRunOk;
  // Kept in call order, so a test can check that a release follows the exec and that none follows
  // a refused prepare.
  std::vector<std::string> calls;
  std::string swap_file, path, command_line;

  bool SwapPrepare(SwapRegion&, const std::string& file) override {
    calls.push_back("prepare");
    swap_file = file;
    return prepare_result;
  }
  std::uint16_t SwapExec(const std::string& p, const std::string& line) override {
    calls.push_back("exec");
    path = p;
    command_line = line;
    return exec_result;
  }
  void SwapRelease() override { calls.push_back("release"); }
};

// Wires RunProgram to fakes, so no process is started and no memory is swapped. The environment is
// a map that is read at each lookup, which lets a test change env_ after construction. services_
// holds pointers to the other members and a lambda that captures this, so a copy of it must not
// outlive the fixture.
class ProgramRunnerTest : public ::testing::Test {
 protected:
  ProgramRunnerTest() {
    // The runner names a swap file only in a private directory; with 0777 it would pass an empty
    // name.
    chmod(swap_dir_.Path().c_str(), 0700);
    services_.env = [this](const std::string& name) -> std::optional<std::string> {
      auto it = env_.find(name);
      if (it == env_.end()) return std::nullopt;
      return it->second;
    };
    services_.today = [] { return CivilDate{2026, 6, 15}; };
    services_.starter = &starter_;
    services_.swap = &hooks_;
    services_.region = &region_;
    env_["BOOKVIEW_SWAPDIR"] = swap_dir_.Path();
    env_["PATH"] = bin_.Path();
  }
  // The run writes the digit it settled on back into digit_, so a second call in the same test
  // starts from there.
  std::uint16_t Run(const std::string& name, const std::string& args, bool no_swap = false) {
    return RunProgram(services_, RunRequest{name, args, no_swap}, digit_);
  }

  TempDir swap_dir_, bin_;
  std::map<std::string, std::string> env_;
  FakeStarter starter_;
  RecordingHooks hooks_;
  FakeRegion region_{1000};
  LaunchServices services_;
  char digit_ = '1';
};

TEST_F(ProgramRunnerTest, SwapsThroughTheHooksWithTheExpandedName) {
  bin_.File("demo.exe", "", 0755);
  // Any value other than kRunOk will do: it shows that the result of SwapExec comes back
  // unchanged.
  hooks_.exec_result = 11;
  EXPECT_EQ(Run("DEMO", " a  b"), 11);
  EXPECT_EQ(hooks_.calls, (std::vector<std::string>{"prepare", "exec", "release"}));
  EXPECT_EQ(hooks_.swap_file, swap_dir_ / "lxswap1.$$$");
  EXPECT_EQ(hooks_.path, bin_ / "demo.exe");
  // The hooks get the line unsplit with its blanks intact; only a plain run hands over separate
  // arguments.
  EXPECT_EQ(hooks_.command_line, " a  b");
  EXPECT_TRUE(starter_.paths.empty());
}

TEST_F(ProgramRunnerTest, RunsPlainWithNoSwapOrWhenPrepareRefuses) {
  bin_.File("demo", "", 0755);
  EXPECT_EQ(Run("DEMO", "x  y", true), kRunOk);
  EXPECT_TRUE(hooks_.calls.empty());
  hooks_.prepare_result = false;
  EXPECT_EQ(Run("DEMO", "x  y"), kRunOk);
  // A refused prepare leaves nothing to undo, so neither exec nor release may follow.
  EXPECT_EQ(hooks_.calls, std::vector<std::string>{"prepare"});
  // One plain run came from no_swap and one from the refusal; index 1 below is the second.
  ASSERT_EQ(starter_.paths.size(), 2u);
  EXPECT_EQ(starter_.paths[1], bin_ / "demo");
  EXPECT_EQ(starter_.arguments[1], (std::vector<std::string>{"x", "y"}));
}

TEST_F(ProgramRunnerTest, AnEmptyNameRunsNothing) {
  EXPECT_EQ(Run("", "prog x"), kFileNotFound);
  EXPECT_TRUE(hooks_.calls.empty());
  EXPECT_TRUE(starter_.paths.empty());
}

// The lookup finds nothing, but the name still goes to the starter with its backslash turned into
// a slash, so the error reported is the one the load call gives.
TEST_F(ProgramRunnerTest, AMissingProgramGoesToTheLoadCallAsNamed) {
  starter_.on_run = [](auto&, auto&) { return kFileNotFound; };
  EXPECT_EQ(Run("SUB\\NOWHERE", "", true), kFileNotFound);
  EXPECT_EQ(starter_.paths, std::vector<std::string>{"SUB/NOWHERE"});
}

TEST_F(ProgramRunnerTest, RaisesTheDigitPastSwapFilesInUse) {
  swap_dir_.File("lxswap1.$$$");
  swap_dir_.File("lxswap2.$$$");
  bin_.File("demo", "", 0755);
  Run("DEMO", "");
  EXPECT_EQ(hooks_.swap_file, swap_dir_ / "lxswap3.$$$");
  // Digits 1 and 2 are taken, so the search stops at 3 and the caller sees that digit too.
  EXPECT_EQ(digit_, '3');
}

TEST_F(ProgramRunnerTest, NamesNoSwapFileWithoutAPrivateDirectory) {
  chmod(swap_dir_.Path().c_str(), 0777);
  env_["TMPDIR"] = swap_dir_ / "missing";  // cannot be made
  bin_.File("demo", "", 0755);
  Run("DEMO", "");
  EXPECT_EQ(hooks_.swap_file, "");
}

// A link to `date` with ./DATE planted in the current directory: the one on PATH runs, or
// nothing does.
TEST(PlantedProgramTest, ABareNameNeverRunsWhatLiesInTheCurrentDirectory) {
  TempDir t;
  // Both scripts write here, outside work and bin, so the content tells which of them ran.
  const std::string ran = t / "ran";
  t.Dir("work");
  t.Dir("bin");
  t.Dir("empty");
  testing::WriteScript(t / "work/DATE", "echo planted > '" + ran + "'");
  testing::WriteScript(t / "bin/date", "echo path > '" + ran + "'");
  PosixProgramStarter starter;
  InDirectory here(t / "work");
  struct Case {
    std::string path;
    std::uint16_t result;
    std::string ran;
  } cases[] = {
      {t / "bin", kRunOk, "path\n"}, {t / "empty", kFileNotFound, ""}, {"", kFileNotFound, ""}};
  for (const Case& c : cases) {
    // Without this the "path" line of the first case would still be there when the later cases
    // expect that nothing ran.
    std::filesystem::remove(ran);
    LaunchServices services;
    services.env = [&](const std::string& name) -> std::optional<std::string> {
      if (name == "PATH") return c.path;
      return std::nullopt;
    };
    services.starter = &starter;
    char digit = '1';
    // The last field is no_swap: these services have neither hooks nor a region to swap with.
    EXPECT_EQ(RunProgram(services, {"DATE", "", true}, digit), c.result) << c.path;
    EXPECT_EQ(testing::ReadAll(ran), c.ran) << c.path;
  }
}

// A real script, really swapped: it checks for the swap file while it runs.
class RealRunTest : public ::testing::Test {
 protected:
  RealRunTest() {
    chmod(swap_dir_.Path().c_str(), 0700);
    env_["BOOKVIEW_SWAPDIR"] = swap_dir_.Path();
    env_["PATH"] = bin_.Path();
    services_.env = [this](const std::string& name) -> std::optional<std::string> {
      auto it = env_.find(name);
      if (it == env_.end()) return std::nullopt;
      return it->second;
    };
    services_.starter = &starter_;
    services_.region = &arena_;
    // The values repeat only every 251 bytes, so data put back at a wrong offset shows up unless
    // the shift is a multiple of 251. Byte 20, for example, holds 260 % 251 = 9. ArenaIntact has
    // to use the same formula.
    for (std::size_t i = 0; i < arena_.Bytes().size(); ++i)
      arena_.Bytes()[i] = std::byte(i * 13 % 251);
    // The first argument is the swap file to look for and the second the report to write. The -s
    // test wants a file that is not empty, so a swap file merely created would count as absent.
    bin_.File("check.sh",
              "#!/bin/sh\n"
              "if [ -s \"$1\" ]; then echo present; else echo absent; fi > \"$2\"\n",
              0755);
  }
  // Returns the word the script reported. Both paths travel in one command line that is split at
  // blanks, so the temporary directory must have no blank in its name.
  std::string RunCheck(Swapper& swapper) {
    services_.swap = &swapper;
    const std::string report = swap_dir_ / "report";
    // Has to match the lxswap1 named in the arguments, or the script would look for the wrong
    // file.
    char digit = '1';
    EXPECT_EQ(
        RunProgram(services_, {"CHECK.SH", swap_dir_ / "lxswap1.$$$ " + report, false}, digit),
        kRunOk);
    std::ifstream in(report);
    std::string line;
    std::getline(in, line);
    return line;
  }
  bool ArenaIntact() {
    for (std::size_t i = 0; i < arena_.Bytes().size(); ++i)
      if (arena_.Bytes()[i] != std::byte(i * 13 % 251)) return false;
    return true;
  }

  TempDir swap_dir_, bin_;
  std::map<std::string, std::string> env_;
  PosixProgramStarter starter_;
  // Two full pages and a bit, so the last page is only partly filled and both swap paths have to
  // deal with an uneven end.
  PageArena arena_{2 * kEmsPageSize + 100};
  LaunchServices services_;
};

TEST_F(RealRunTest, ThroughTheSwapFile) {
  // With no expanded memory to use, the swapper has to write the arena to the file.
  Swapper swapper(nullptr, starter_);
  EXPECT_EQ(RunCheck(swapper), "present");
  EXPECT_FALSE(std::filesystem::exists(swap_dir_ / "lxswap1.$$$"));
  EXPECT_FALSE(swapper.FileInUse());
  EXPECT_TRUE(ArenaIntact());
}

TEST_F(RealRunTest, ThroughExpandedMemory) {
  // Two pages and 100 bytes round up to three, so the arena just fits.
  std::unique_ptr<ExpandedMemory> ems = MakeEmulatedExpandedMemory(3);
  Swapper swapper(ems.get(), starter_);
  // The arena went into expanded memory, so no swap file may exist while the program runs.
  EXPECT_EQ(RunCheck(swapper), "absent");
  EXPECT_FALSE(swapper.EmsInUse());
  EXPECT_TRUE(ArenaIntact());
  EXPECT_NE(ems->Allocate(3), std::nullopt);  // every page came back
}

}  // namespace
}  // namespace bv::runner
