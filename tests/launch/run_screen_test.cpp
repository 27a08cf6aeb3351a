// SPDX-License-Identifier: MIT
#include "launch/run_screen.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "runner/program_start.h"
#include "tests/launch/launcher_fixture.h"
#include "tests/support/temp_dir.h"

namespace bv::testing {
namespace {

// Runs links through RunLinkedProgram on the fixture's console and checks the screen, the stored
// result and the handover of the terminal. RunTo drives each run: when no key is scripted, the
// wait for one throws InputClosed, and the screen stays as it was for the test to read. Most tests
// pick the outcome of the load call through starter_.on_run; RealProgramTest puts a
// PosixProgramStarter in its place and starts real scripts. Open has to come before the first run.
constexpr std::uint8_t kYellowOnBlack = 0x0E;

// Records the swap calls; refuses to prepare so that the run is a plain one.
class CountingHooks final : public runner::SwapHooks {
 public:
  // Counts how often a run asked to be swapped, even though the answer is no each time.
  int prepares = 0;
  bool SwapPrepare(runner::SwapRegion&, const std::string&) override {
    ++prepares;
    return false;
  }
  std::uint16_t SwapExec(const std::string&, const std::string&) override { return 1; }
  void SwapRelease() override {}
};

class RunScreenTest : public LauncherTest {
 protected:
  RunScreenTest() { book_.NumberedLines(40); }

  // Runs `link` to its first wait for a key; false when the keys ran out there.
  bool RunTo(std::string link) {
    try {
      // The link is replaced by the upper-cased program name, which is why RunTo takes its own
      // copy.
      launch::RunLinkedProgram(*ctx_, link);
      // Set only when the call returns; after InputClosed name_ keeps its earlier value.
      name_ = link;
      return true;
    } catch (const console::InputClosed&) {
      return false;
    }
  }
  // Gives a whole 80 column row, with the odd blank on the right: 27 characters get 26 blanks
  // before and 27 after. The text must not exceed 80 characters, since the subtraction is
  // unsigned.
  std::string Centred(std::string_view text) const {
    const std::size_t left = (80 - text.size()) / 2;
    std::string row(left, ' ');
    row += text;
    row.resize(80, ' ');
    return row;
  }

  std::string name_;
};

TEST_F(RunScreenTest, GivesTheTerminalBackForTheRunAndShowsThePause) {
  Open();
  // Starts as true so that the check below also fails when the starter is never called.
  bool held_during_run = true;
  starter_.on_run = [&](auto&, auto&) {
    held_during_run = backend_.Acquired();
    return runner::kRunOk;
  };
  EXPECT_FALSE(RunTo("[X:prog a  b]Label"));
  EXPECT_FALSE(held_during_run);
  EXPECT_TRUE(backend_.Acquired());
  EXPECT_EQ(starter_.arguments.back(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Row(1).substr(0, 15), "Executing PROG ");
  EXPECT_EQ(Row(24), Centred("Press any key to return to text viewer"));
  // The text has 38 characters after 21 blanks, so columns 22 and 59 are its first and last.
  EXPECT_EQ(Attr(22, 24), kYellowOnBlack);
  EXPECT_EQ(Attr(59, 24), kYellowOnBlack);
  ExpectScreen(con_, "tests/launch/golden/pause.txt");
}

TEST_F(RunScreenTest, TakesTheScreenOverAgainAfterTheKey) {
  Open();
  // One key ends the pause, and ScriptDone below shows that it was used up.
  backend_.Keys(" ");
  ASSERT_TRUE(RunTo("[X:prog]"));
  EXPECT_EQ(name_, "PROG");
  EXPECT_EQ(backend_.Releases(), 1);
  EXPECT_EQ(backend_.Acquires(), 1);
  EXPECT_TRUE(backend_.ScriptDone());
  EXPECT_EQ(ctx_->launch.run_result, 0);
}

TEST_F(RunScreenTest, NoPauseReturnsAtOnceAndNoSwapNeverPrepares) {
  CountingHooks hooks;
  FakeRegion region(100);
  services_.swap = &hooks;
  services_.region = &region;
  Open();
  // No key is scripted, so a true result proves that the run did not wait for one.
  ASSERT_TRUE(RunTo("[X -P -S:prog]"));
  EXPECT_TRUE(ctx_->launch.no_pause);
  EXPECT_TRUE(ctx_->launch.no_swap);
  EXPECT_EQ(hooks.prepares, 0);
  // Without -S the hooks are asked once; they refuse, and the program still runs plainly as the
  // second path.
  ASSERT_TRUE(RunTo("[X-p:prog]"));
  EXPECT_EQ(hooks.prepares, 1);
  EXPECT_EQ(starter_.paths.size(), 2u);
}

struct FailureCase {
  std::string link;
  std::uint16_t result;
  std::string golden;
};

class RunFailureTest : public RunScreenTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RunFailureTest, ShowsItsScreen) {
  const FailureCase& c = GetParam();
  Open();
  starter_.on_run = [&](auto&, auto&) { return c.result; };
  EXPECT_FALSE(RunTo(c.link));
  // The wait for a key was cut short by an exception, so the result must be stored before the
  // pause begins.
  EXPECT_EQ(ctx_->launch.run_result, c.result);
  ExpectScreen(con_, "tests/launch/golden/" + c.golden + ".txt");
}

INSTANTIATE_TEST_SUITE_P(
    Screens, RunFailureTest,
    ::testing::Values(FailureCase{"[X:nowhere]", runner::kFileNotFound, "not_found"},
                      FailureCase{"[X:big]", runner::kNotEnoughMemory, "not_enough_memory"},
                      FailureCase{"[X:odd]", runner::kAccessDenied, "cannot_execute"},
                      FailureCase{"[X:swapper]", runner::kSwapFailed, "swap_failed"}));

TEST_F(RunScreenTest, BadLinksEndOnTheNotFoundScreen) {
  // 255 characters of a link are read and "[X:" takes three of them, which leaves 252. The name
  // alone fills row 10, so only its first 80 characters are compared.
  const std::string long_name(252, 'A');
  const std::pair<std::string, std::string> cases[] = {
      {"[X: prog x]", Centred(" not found.  Press any key.")},
      {"[X no colon]", Centred(" not found.  Press any key.")},
      {"[X:", Centred(" not found.  Press any key.")},
      {"[X:" + std::string(300, 'a') + "]", long_name.substr(0, 80)},
  };
  for (const auto& [link, row10] : cases) {
    Open();
    starter_.on_run = [](auto&, auto&) { return runner::kFileNotFound; };
    EXPECT_FALSE(RunTo(link));
    EXPECT_EQ(Row(10), row10) << link.substr(0, 20);
  }
  EXPECT_EQ(starter_.paths.size(), 1u);  // only the long name went on to the load call
}

// Real programs that cannot run, or that die: the viewer lives on.
class RealProgramTest : public RunScreenTest,
                        public ::testing::WithParamInterface<std::pair<std::string, std::string>> {
};

TEST_P(RealProgramTest, EndsOnItsScreen) {
  TempDir dir;
  // The lookup finds this file whatever its mode, and the start then fails for want of execute
  // permission, so the screen says "Cannot execute" and not "not found".
  dir.File("Plain.sh", "#!/bin/sh\nexit 0\n", 0644);
  dir.File("killed.sh", "#!/bin/sh\nkill -KILL $$\n", 0755);
  dir.Dir("folder");
  InDirectory here(dir.Path());
  Open();
  // Found along PATH: the current directory is never searched for a bare name.
  services_.env = [&](const std::string& name) -> std::optional<std::string> {
    if (name == "PATH") return dir.Path();
    return std::nullopt;
  };
  runner::PosixProgramStarter real;
  // real and dir are locals that services_ now refers to, so no run may follow once this body
  // ends.
  services_.starter = &real;
  EXPECT_FALSE(RunTo(GetParam().first));
  // An empty second parameter gives 80 blanks, which is how the killed program shows that no error
  // was put on this row.
  EXPECT_EQ(Row(10), Centred(GetParam().second));
}

INSTANTIATE_TEST_SUITE_P(FailOrDie, RealProgramTest,
                         ::testing::Values(
                             std::pair<std::string, std::string>{
                                 "[X:plain.sh]", "Cannot execute PLAIN.SH   Press any key."},
                             std::pair<std::string, std::string>{
                                 "[X:folder]", "FOLDER not found.  Press any key."},
                             // killed: the ordinary pause, nothing on row 10
                             std::pair<std::string, std::string>{"[X:killed.sh]", ""}));

}  // namespace
}  // namespace bv::testing
