// SPDX-License-Identifier: MIT
// Two viewers of one user running linked programs at the same time share the swap directory:
// each must come back with its own memory.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "runner/program_runner.h"
#include "runner/swapper.h"
#include "tests/launch/dated_file.h"
#include "tests/launch/fakes.h"
#include "tests/support/temp_dir.h"

namespace bv::runner {
namespace {

using testing::Dated;
using testing::FakeRegion;
using testing::FakeStarter;
using testing::PlentyOfSpace;
using testing::TempDir;

constexpr std::size_t kRegionSize = 2 * kEmsPageSize + 100;

int SwapFilesIn(const std::string& dir) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    n += entry.path().filename().string().starts_with("lxswap") ? 1 : 0;
  return n;
}

class SharedSwapDirectoryTest : public ::testing::Test {
 protected:
  SharedSwapDirectoryTest() {
    chmod(swap_dir_.Path().c_str(), 0700);
    bin_.File("prog", "", 0755);
  }
  LaunchServices Services(Swapper& swapper, SwapRegion& region, ProgramStarter& starter) const {
    LaunchServices services;
    const std::map<std::string, std::string> env{{"BOOKVIEW_SWAPDIR", swap_dir_.Path()},
                                                 {"PATH", bin_.Path()}};
    services.env = [env](const std::string& name) -> std::optional<std::string> {
      auto it = env.find(name);
      if (it == env.end()) return std::nullopt;
      return it->second;
    };
    services.today = [] { return CivilDate{2026, 6, 15}; };
    services.starter = &starter;
    services.swap = &swapper;
    services.region = &region;
    return services;
  }

  TempDir swap_dir_, bin_;
};

// Eight names are held by files whose dates never count as stale, so the first viewer takes the
// ninth; a second viewer that runs a program meanwhile finds no name free and runs it beside
// itself.
TEST_F(SharedSwapDirectoryTest, ASecondViewerNeverTakesTheFileOfOneInARun) {
  const CivilDate never_stale[] = {{2025, 12, 31}, {2025, 11, 30}, {2025, 12, 30}};
  for (char d = '1'; d <= '8'; ++d) {
    const std::string file = swap_dir_.File(std::string("lxswap") + d + ".$$$", "planted");
    Dated(file, never_stale[(d - '1') % 3]);
  }
  FakeStarter first_starter, second_starter;
  Swapper first(nullptr, first_starter, PlentyOfSpace),
      second(nullptr, second_starter, PlentyOfSpace);
  FakeRegion first_region(kRegionSize, 1), second_region(kRegionSize, 2);
  LaunchServices first_services = Services(first, first_region, first_starter);
  LaunchServices second_services = Services(second, second_region, second_starter);

  bool second_swapped = true;
  second_starter.on_run = [&](auto&, auto&) {
    second_swapped = second_region.given_back;
    return kRunOk;
  };
  first_starter.on_run = [&](auto&, auto&) {
    EXPECT_TRUE(first.FileInUse());
    char digit = '1';
    EXPECT_EQ(RunProgram(second_services, {"PROG", "", false}, digit), kRunOk);
    return kRunOk;
  };
  char digit = '1';
  EXPECT_EQ(RunProgram(first_services, {"PROG", "", false}, digit), kRunOk);
  EXPECT_EQ(digit, '9');
  EXPECT_TRUE(first_region.Intact());
  EXPECT_TRUE(second_region.Intact());
  EXPECT_EQ(second_starter.paths.size(), 1u);
  EXPECT_FALSE(second_swapped);
  for (char d = '1'; d <= '8'; ++d)
    EXPECT_EQ(testing::ReadAll(swap_dir_ / (std::string("lxswap") + d + ".$$$")), "planted");
  EXPECT_EQ(SwapFilesIn(swap_dir_.Path()), 8);
}

// A pipe between the test and its two viewers; each side closes the ends it does not use, and
// a closed write end is the signal to go on.
class Pipe {
 public:
  Pipe() {
    if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  int Read() const { return fds_[0]; }
  int Write() const { return fds_[1]; }
  void CloseRead() { Close(fds_[0]); }
  void CloseWrite() { Close(fds_[1]); }

 private:
  static void Close(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  int fds_[2];
};

void Signal(const Pipe& pipe) {
  [[maybe_unused]] const ssize_t n = write(pipe.Write(), "x", 1);
}

// Waits until the other end is closed.
void AwaitClose(const Pipe& pipe) {
  char c;
  while (read(pipe.Read(), &c, 1) > 0) {
  }
}

// `count` signals, or false when the children went away or hung before sending them all.
bool AwaitSignals(const Pipe& pipe, int count) {
  for (int got = 0; got < count; ++got) {
    pollfd p{pipe.Read(), POLLIN, 0};
    char c;
    if (poll(&p, 1, 30000) != 1 || read(pipe.Read(), &c, 1) != 1) return false;
  }
  return true;
}

// Both viewers look for a name before either creates its file, the worst order a race can take.
TEST_F(SharedSwapDirectoryTest, ARacingPairNeverSharesAFile) {
  Pipe looked, create, running, finish;
  pid_t children[2];
  for (int i = 0; i < 2; ++i) {
    children[i] = fork();
    ASSERT_GE(children[i], 0);
    if (children[i] != 0) continue;
    looked.CloseRead();
    create.CloseWrite();
    running.CloseRead();
    finish.CloseWrite();
    int probes = 0;
    // The free-space test lies between the name search and the creation of the file.
    auto probe = [&](const std::string&) {
      if (probes++ == 0) {
        Signal(looked);
        AwaitClose(create);
      }
      return PlentyOfSpace("");
    };
    FakeStarter starter;
    Swapper swapper(nullptr, starter, probe);
    FakeRegion region(kRegionSize, static_cast<unsigned>(i + 1));
    bool swapped = false;
    starter.on_run = [&](auto&, auto&) {
      swapped = region.given_back;
      Signal(running);
      AwaitClose(finish);
      return kRunOk;
    };
    char digit = '1';
    LaunchServices services = Services(swapper, region, starter);
    const std::uint16_t result = RunProgram(services, {"PROG", "", false}, digit);
    _exit(result == kRunOk && swapped && region.Intact() ? 0 : 1);
  }
  looked.CloseWrite();
  create.CloseRead();
  running.CloseWrite();
  finish.CloseRead();

  EXPECT_TRUE(AwaitSignals(looked, 2));
  create.CloseWrite();
  EXPECT_TRUE(AwaitSignals(running, 2));
  EXPECT_EQ(SwapFilesIn(swap_dir_.Path()), 2) << "both programs run, each viewer with its file";
  finish.CloseWrite();
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a viewer lost its memory";
  }
  EXPECT_EQ(SwapFilesIn(swap_dir_.Path()), 0);
}

}  // namespace
}  // namespace bv::runner
