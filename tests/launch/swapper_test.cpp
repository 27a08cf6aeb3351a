// SPDX-License-Identifier: MIT
#include "runner/swapper.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "base/unique_fd.h"
#include "tests/launch/dated_file.h"
#include "tests/launch/fakes.h"
#include "tests/support/saved_signals.h"
#include "tests/support/temp_dir.h"

namespace bv::runner {
namespace {

using testing::FakeExpandedMemory;
using testing::FakeRegion;
using testing::FakeStarter;
using testing::HandlerOf;
using testing::PlentyOfSpace;
using testing::SavedSignals;
using testing::SetHandler;
using testing::TempDir;

// Drives a Swapper through its whole cycle: SwapPrepare reserves expanded memory or a file,
// SwapExec writes the region out, gives it back, runs the program and reads the region in again,
// and SwapRelease drops the reservation. Most tests use a fake region, driver and starter. Their
// checks sit in the starter's on_run, which is called at the moment the region should be away.
// Tests in which the process has to end run in a child process. The usual size is two pages and
// 100 bytes, so that the last page is only partly filled.
constexpr std::size_t kTwoPagesAndSome = 2 * kEmsPageSize + 100;

class SwapperTest : public ::testing::Test {
 protected:
  std::string SwapFile() const { return dir_ / "lxswap1.$$$"; }
  bool SwapFileExists() const { return std::filesystem::exists(SwapFile()); }

  TempDir dir_;
  FakeExpandedMemory ems_;
  FakeStarter starter_;
};

TEST_F(SwapperTest, ReservesTheFewestPagesAndBringsTheRegionBack) {
  // Page counts round up: two pages and 100 bytes need 3, one byte over a page needs 2, a single
  // byte needs 1.
  for (const auto& [size, pages] : {std::pair<std::size_t, int>{kTwoPagesAndSome, 3},
                                    {kEmsPageSize, 1},
                                    {kEmsPageSize + 1, 2},
                                    {1, 1}}) {
    // A fresh driver for each size, since its lists and counts are compared whole.
    FakeExpandedMemory ems;
    Swapper swapper(&ems, starter_, PlentyOfSpace);
    FakeRegion region(size);
    ASSERT_TRUE(swapper.SwapPrepare(region, SwapFile()));
    EXPECT_TRUE(swapper.EmsInUse());
    EXPECT_EQ(ems.allocations, std::vector<int>{pages});
    // The starter outlives the region of this round, so on_run is set anew each time and never
    // refers to a region that is gone.
    starter_.on_run = [&](auto&, auto&) {
      EXPECT_TRUE(region.given_back);
      return kRunOk;
    };
    EXPECT_EQ(swapper.SwapExec("prog", "a b"), kRunOk);
    EXPECT_TRUE(region.Intact());
    // Each pass maps every page once, out and back in.
    std::vector<int> passes;
    // For three pages the list is 0 1 2 0 1 2.
    for (int pass = 0; pass < 2; ++pass)
      for (int p = 0; p < pages; ++p) passes.push_back(p);
    EXPECT_EQ(ems.mapped, passes);
    swapper.SwapRelease();
    EXPECT_EQ(ems.deallocations, 1);
    EXPECT_FALSE(SwapFileExists());
  }
}

TEST_F(SwapperTest, LastPageHoldsTheRest) {
  Swapper swapper(&ems_, starter_, PlentyOfSpace);
  FakeRegion region(kTwoPagesAndSome);
  ASSERT_TRUE(swapper.SwapPrepare(region, SwapFile()));
  const std::vector<std::byte> before(region.Bytes().begin(), region.Bytes().end());
  ASSERT_EQ(swapper.SwapExec("prog", ""), kRunOk);
  EXPECT_TRUE(std::equal(before.begin() + 2 * kEmsPageSize, before.end(), ems_.Page(2).begin()));
  // The last page takes bytes 0 to 99; byte 100 is still zero, so nothing beyond the region was
  // copied.
  EXPECT_EQ(ems_.Page(2)[100], std::byte{0});
}

TEST_F(SwapperTest, FallsBackToThePrivateFileWhenExpandedMemoryIsRefused) {
  // Way 0 refuses the allocation, way 1 grants the pages but has no frame to map them into, way 2
  // forbids expanded memory through SetEmsAllowed. All three must end with the file.
  for (int way = 0; way < 3; ++way) {
    FakeExpandedMemory ems;
    ems.refuse_allocation = way == 0;
    ems.no_frame = way == 1;
    Swapper swapper(&ems, starter_, PlentyOfSpace);
    swapper.SetEmsAllowed(way != 2);
    FakeRegion region(kTwoPagesAndSome);
    ASSERT_TRUE(swapper.SwapPrepare(region, SwapFile())) << way;
    EXPECT_TRUE(swapper.FileInUse());
    EXPECT_FALSE(swapper.EmsInUse());
    EXPECT_EQ(ems.PagesHeld(), 0) << "pages without a frame are given back";
    struct stat st {};
    ASSERT_EQ(lstat(SwapFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The size is looked at during the run, when the region has been written out and the file is
    // not yet released.
    starter_.on_run = [&](auto&, auto&) {
      EXPECT_EQ(std::filesystem::file_size(SwapFile()), kTwoPagesAndSome);
      return kRunOk;
    };
    EXPECT_EQ(swapper.SwapExec("prog", ""), kRunOk);
    EXPECT_TRUE(region.Intact());
    swapper.SwapRelease();
    EXPECT_FALSE(SwapFileExists());
  }
}

// The file moves in steps of 32768 bytes; a short transfer is carried on where it stopped.
TEST_F(SwapperTest, TheFileMovesInSteps) {
  // The calls list holds the sizes asked for, not the sizes moved. With at most 20000 bytes a
  // call, the first request for 32768 moves 20000, the second asks for the 12768 left of that
  // step, and the third for the last 100.
  struct Case {
    const char* name;
    std::size_t most_per_call;
    std::vector<std::size_t> calls;
  } cases[] = {
      {"WholeSteps", kFileStep, {kFileStep, 100}},
      {"ShortTransfers", 20000, {kFileStep, kFileStep - 20000, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::size_t> writes, reads;
    SwapFileCalls calls{
        .write =
            [&](int fd, const void* data, std::size_t size) {
              writes.push_back(size);
              return ::write(fd, data, std::min(size, c.most_per_call));
            },
        .read =
            [&](int fd, void* data, std::size_t size) {
              reads.push_back(size);
              return ::read(fd, data, std::min(size, c.most_per_call));
            },
    };
    Swapper swapper(nullptr, starter_, PlentyOfSpace, calls);
    FakeRegion region(kTwoPagesAndSome);
    ASSERT_TRUE(swapper.SwapPrepare(region, SwapFile()));
    starter_.on_run = [&](auto&, auto&) {
      // The whole region is out before the program starts, and nothing is read until it has ended.
      EXPECT_EQ(writes, c.calls);
      EXPECT_TRUE(reads.empty());
      return kRunOk;
    };
    EXPECT_EQ(swapper.SwapExec("prog", ""), kRunOk);
    EXPECT_EQ(reads, c.calls);
    EXPECT_TRUE(region.Intact());
  }
}

TEST_F(SwapperTest, WantsMoreFreeSpaceThanTheRegion) {
  FakeRegion region(kTwoPagesAndSome);
  const long long size = static_cast<long long>(kTwoPagesAndSome);
  std::string probed;
  // Free space equal to the region is refused and one byte more is enough; a negative answer
  // counts as no room.
  for (const auto& [free, ok] :
       {std::pair<long long, bool>{size, false}, {size + 1, true}, {-1, false}}) {
    // The swapper goes at the end of each round and takes its file along, so the next round finds
    // the name free.
    Swapper swapper(nullptr, starter_, [&, free = free](const std::string& d) {
      probed = d;
      return free;
    });
    EXPECT_EQ(swapper.SwapPrepare(region, SwapFile()), ok) << free;
    // The probe is asked about the directory, not about the file, which does not exist yet.
    EXPECT_EQ(probed, dir_.Path());
    EXPECT_EQ(SwapFileExists(), ok);
  }
}

TEST_F(SwapperTest, RefusesASecondReservationAnEmptyRegionAndNoName) {
  Swapper swapper(&ems_, starter_, PlentyOfSpace);
  FakeRegion region(100), empty(0);
  EXPECT_FALSE(swapper.SwapPrepare(empty, SwapFile()));
  ASSERT_TRUE(swapper.SwapPrepare(region, SwapFile()));
  // A reservation still held blocks a second one; after SwapRelease the same swapper can prepare
  // again.
  EXPECT_FALSE(swapper.SwapPrepare(region, SwapFile()));
  swapper.SwapRelease();
  EXPECT_TRUE(swapper.SwapPrepare(region, SwapFile()));
  swapper.SwapRelease();

  Swapper without_ems(nullptr, starter_, PlentyOfSpace);
  // With no expanded memory the file is the only way left, and that needs a name.
  EXPECT_FALSE(without_ems.SwapPrepare(region, ""));
  EXPECT_EQ(without_ems.SwapExec("prog", ""), kSwapFailed);  // nothing reserved
  EXPECT_TRUE(starter_.paths.empty());
}

TEST_F(SwapperTest, NeverWritesThroughAPlantedLink) {
  const std::string target = dir_.File("victim", "keep");
  // The link occupies the swap file's name. Preparing must fail, and the file it points to must
  // keep its contents.
  ASSERT_EQ(symlink(target.c_str(), SwapFile().c_str()), 0);
  Swapper swapper(nullptr, starter_, PlentyOfSpace);
  FakeRegion region(100);
  EXPECT_FALSE(swapper.SwapPrepare(region, SwapFile()));
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
}

TEST_F(SwapperTest, RunsNothingWhenTheRegionCannotBeWrittenOrGivenBack) {
  {
    Swapper swapper(&ems_, starter_, PlentyOfSpace);
    FakeRegion region(kTwoPagesAndSome);
    // Map calls count from 1, so this one fails on the second page on the way out, while the
    // region is still in memory.
    ems_.fail_map_call = 2;
    ASSERT_TRUE(swapper.SwapPrepare(region, SwapFile()));
    EXPECT_EQ(swapper.SwapExec("prog", ""), kSwapFailed);
    EXPECT_TRUE(region.Intact());
  }
  {
    Swapper swapper(nullptr, starter_, PlentyOfSpace);
    FakeRegion region(kTwoPagesAndSome);
    // Here the write succeeds and the region then refuses to go. It must still be whole and the
    // program must not start.
    region.fail_give_back = true;
    ASSERT_TRUE(swapper.SwapPrepare(region, SwapFile()));
    EXPECT_EQ(swapper.SwapExec("prog", ""), kSwapFailed);
    EXPECT_TRUE(region.Intact());
  }
  // Both swappers share this starter, so one check covers both failures.
  EXPECT_TRUE(starter_.paths.empty());
}

TEST_F(SwapperTest, PassesTheLoadErrorOnAfterReadingTheRegionBack) {
  Swapper swapper(nullptr, starter_, PlentyOfSpace);
  FakeRegion region(kTwoPagesAndSome);
  ASSERT_TRUE(swapper.SwapPrepare(region, SwapFile()));
  // The program fails to load while the region is away; the region has to come back before the
  // error is handed on.
  starter_.on_run = [](auto&, auto&) { return kNotEnoughMemory; };
  // An argument string of 130 characters reaches the program cut to 126.
  EXPECT_EQ(swapper.SwapExec("prog", std::string(130, 'x')), kNotEnoughMemory);
  EXPECT_TRUE(region.Intact());
  EXPECT_EQ(starter_.arguments.back(), std::vector<std::string>{std::string(126, 'x')});
}

TEST_F(SwapperTest, NoReservationOutlivesTheSwapper) {
  FakeRegion region(100);
  {
    // Neither SwapExec nor SwapRelease is called, so the destructor alone has to remove the file,
    // and below to give the pages back.
    Swapper swapper(nullptr, starter_, PlentyOfSpace);
    ASSERT_TRUE(swapper.SwapPrepare(region, SwapFile()));
    EXPECT_TRUE(SwapFileExists());
  }
  EXPECT_FALSE(SwapFileExists());
  {
    Swapper swapper(&ems_, starter_, PlentyOfSpace);
    ASSERT_TRUE(swapper.SwapPrepare(region, SwapFile()));
  }
  EXPECT_EQ(ems_.deallocations, 1);
}

TEST_F(SwapperTest, CreatesAFileOfItsOwnAndHoldsItLockedForTheRun) {
  const std::string other = dir_.File("lxswap1.$$$", "another viewer's memory");
  Swapper swapper(nullptr, starter_, PlentyOfSpace);
  FakeRegion region(kTwoPagesAndSome);
  // A file already under the name is not taken over, even though nobody holds a lock on it.
  EXPECT_FALSE(swapper.SwapPrepare(region, SwapFile()));
  EXPECT_EQ(testing::ReadAll(other), "another viewer's memory");

  std::filesystem::remove(other);
  ASSERT_TRUE(swapper.SwapPrepare(region, SwapFile()));
  starter_.on_run = [&](auto&, auto&) {
    // A second open has a lock state of its own, so flock sees the swapper's lock although both
    // are in one process. EWOULDBLOCK tells a held lock from other failures.
    const base::UniqueFd fd(open(SwapFile().c_str(), O_RDONLY | O_CLOEXEC));
    EXPECT_NE(flock(fd.get(), LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(errno, EWOULDBLOCK);
    return kRunOk;
  };
  EXPECT_EQ(swapper.SwapExec("prog", ""), kRunOk);
  EXPECT_TRUE(region.Intact());
}

// Once the name no longer stands for the swapper's file, the file under it is someone else's.
TEST_F(SwapperTest, ReleaseLeavesAnotherFileUnderTheSameNameAlone) {
  Swapper swapper(nullptr, starter_, PlentyOfSpace);
  FakeRegion region(kTwoPagesAndSome);
  ASSERT_TRUE(swapper.SwapPrepare(region, SwapFile()));
  starter_.on_run = [&](auto&, auto&) {
    // Removing the name leaves the data reachable through the swapper's open descriptor. The file
    // made next has the same name but is a different file, so a release that went by name alone
    // would delete it.
    std::filesystem::remove(SwapFile());
    dir_.File("lxswap1.$$$", "a later viewer's memory");
    return kRunOk;
  };
  EXPECT_EQ(swapper.SwapExec("prog", ""), kRunOk);
  EXPECT_TRUE(region.Intact()) << "read back through its own descriptor";
  swapper.SwapRelease();
  EXPECT_EQ(testing::ReadAll(SwapFile()), "a later viewer's memory");
}

// The handler that was there before: it records the signal and lets the viewer go on.
volatile std::sig_atomic_t signals_seen = 0;
// Does no more than write a volatile sig_atomic_t, which is allowed inside a signal handler.
extern "C" void CountSignal(int) {
  signals_seen = signals_seen + 1;
}

TEST_F(SwapperTest, ASignalDuringTheRunRemovesTheFileAndGoesOnToTheHandlerBefore) {
  const SavedSignals saved({SIGTERM, SIGUSR2});
  // Both dispositions are set before the swapper is used, since it has to find them there to pass
  // SIGTERM on and to leave SIGUSR2 ignored.
  SetHandler(SIGTERM, CountSignal);
  SetHandler(SIGUSR2, SIG_IGN);
  signals_seen = 0;
  Swapper swapper(nullptr, starter_, PlentyOfSpace);
  FakeRegion region(kTwoPagesAndSome);
  ASSERT_TRUE(swapper.SwapPrepare(region, SwapFile()));
  starter_.on_run = [&](auto&, auto&) {
    EXPECT_EQ(HandlerOf(SIGUSR2), SIG_IGN) << "an ignored signal stays ignored";
    // raise returns only after the handler has run, so the count and the missing file can be
    // checked at once.
    raise(SIGTERM);
    EXPECT_EQ(signals_seen, 1);
    EXPECT_FALSE(SwapFileExists());
    return kRunOk;
  };
  EXPECT_EQ(swapper.SwapExec("prog", ""), kRunOk);
  EXPECT_TRUE(region.Intact()) << "read back through its own descriptor";
  swapper.SwapRelease();
  // After the release the earlier handler is in place again.
  EXPECT_EQ(HandlerOf(SIGTERM), CountSignal);
}

using SwapperDeathTest = SwapperTest;

TEST_F(SwapperDeathTest, ASignalThatEndsTheViewerDuringTheRunLeavesNoSwapFile) {
  // The child dies inside on_run, so no destructor runs there and the file has to be removed while
  // the signal is handled. KilledBySignal also asks that the signal still ends the process; exit
  // codes 1 and 2 mark a failed preparation and a run that survived.
  for (const int sig : {SIGTERM, SIGHUP, SIGUSR1, SIGRTMIN + 1}) {
    EXPECT_EXIT(
        {
          SetHandler(sig, SIG_DFL);
          Swapper swapper(nullptr, starter_, PlentyOfSpace);
          FakeRegion region(kTwoPagesAndSome);
          if (!swapper.SwapPrepare(region, SwapFile())) _exit(1);
          starter_.on_run = [&](auto&, auto&) {
            raise(sig);
            return kRunOk;
          };
          swapper.SwapExec("prog", "");
          _exit(2);
        },
        ::testing::KilledBySignal(sig), "")
        << strsignal(sig);
    EXPECT_FALSE(SwapFileExists()) << strsignal(sig);
  }
}

// With SIGXFSZ ignored the write fails instead of ending the viewer; the viewer is still whole
// in memory, so the program runs beside it.
TEST_F(SwapperDeathTest, AFileSizeLimitRunsTheProgramWithoutSwapping) {
  // Runs in a child process, because a lowered hard limit could not be raised again by an ordinary
  // user and would hold for all later tests.
  const auto run_under_a_limit = [&] {
    SetHandler(SIGXFSZ, SIG_IGN);
    // 4096 bytes are far less than the region, so the write in SwapExec hits the limit, while
    // preparing has to succeed.
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    Swapper swapper(nullptr, starter_, PlentyOfSpace);
    FakeRegion region(kTwoPagesAndSome);
    const bool prepared = swapper.SwapPrepare(region, SwapFile());
    // Both flags start with the value that fails the check, so a run that never happens cannot
    // pass.
    bool file_during_run = true;
    bool given_back = true;
    starter_.on_run = [&](auto&, auto&) {
      file_during_run = SwapFileExists();
      given_back = region.given_back;
      return kRunOk;
    };
    const std::uint16_t result = swapper.SwapExec("prog", "");
    swapper.SwapRelease();
    const bool ok = prepared && result == kRunOk && starter_.paths.size() == 1 &&
                    !file_during_run && !given_back && region.Intact() && !SwapFileExists();
    std::fprintf(stderr, "prepared %d result %d runs %zu file %d given back %d\n", prepared, result,
                 starter_.paths.size(), file_during_run, given_back);
    // _exit skips destructors, so the file must be gone through SwapExec and SwapRelease alone.
    _exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(run_under_a_limit(), ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(SwapFileExists());
}

// Each way of losing the region has an exit code of its own: 255 when the memory cannot be taken
// back, 254 when the file is too short, 253 when a page cannot be mapped. A SwapExec that returned
// would fail the test.
TEST_F(SwapperDeathTest, EndsTheProcessWhenTheViewerCannotComeBack) {
  EXPECT_EXIT(
      {
        Swapper swapper(nullptr, starter_, PlentyOfSpace);
        FakeRegion region(100);
        region.fail_take_back = true;
        swapper.SwapPrepare(region, SwapFile());
        swapper.SwapExec("prog", "");
      },
      ::testing::ExitedWithCode(255), "");
  // The next child needs the name free, since SwapPrepare refuses one that exists.
  std::filesystem::remove(SwapFile());  // the viewer that could not come back left it there
  EXPECT_EXIT(
      {
        Swapper swapper(nullptr, starter_, PlentyOfSpace);
        FakeRegion region(kTwoPagesAndSome);
        swapper.SwapPrepare(region, SwapFile());
        starter_.on_run = [&](auto&, auto&) {
          std::filesystem::resize_file(SwapFile(), 20000);  // the program cut the file short
          return kRunOk;
        };
        swapper.SwapExec("prog", "");
      },
      ::testing::ExitedWithCode(254), "");
  std::filesystem::remove(SwapFile());
  EXPECT_EXIT(
      {
        Swapper swapper(&ems_, starter_, PlentyOfSpace);
        FakeRegion region(kTwoPagesAndSome);
        ems_.fail_map_call = 5;  // the second page on the way back
        swapper.SwapPrepare(region, SwapFile());
        swapper.SwapExec("prog", "");
      },
      ::testing::ExitedWithCode(253), "");
}

// The real region and a real program: the pages really go while the program runs.
TEST_F(SwapperTest, GivesThePagesOfARealArenaBackDuringTheRun) {
  PageArena arena(kTwoPagesAndSome);
  ASSERT_TRUE(arena.Valid());
  // The pattern repeats every 253 bytes, which does not divide the page size, so pages brought
  // back in the wrong order would show.
  for (std::size_t i = 0; i < arena.Bytes().size(); ++i) arena.Bytes()[i] = std::byte(i % 253);
  std::unique_ptr<ExpandedMemory> ems = MakeEmulatedExpandedMemory(3);
  // The same arena goes through expanded memory first and then through the file, so the second
  // round also relies on the first having restored it.
  for (ExpandedMemory* driver : {ems.get(), static_cast<ExpandedMemory*>(nullptr)}) {
    Swapper swapper(driver, starter_, PlentyOfSpace);
    ASSERT_TRUE(swapper.SwapPrepare(arena, SwapFile()));
    EXPECT_EQ(swapper.EmsInUse(), driver != nullptr);
    std::byte* base = arena.Bytes().data();
    starter_.on_run = [&](auto&, auto&) {
      const long page = sysconf(_SC_PAGESIZE);
      unsigned char vec = 0;
      // mincore reports ENOMEM for an address range that is not mapped. One page is asked about,
      // so a single byte of result is enough.
      EXPECT_EQ(mincore(base, static_cast<std::size_t>(page), &vec), -1);  // not mapped
      EXPECT_EQ(errno, ENOMEM);
      return kRunOk;
    };
    // Has to stop the test on failure, as the loop below reads memory that might not be there.
    ASSERT_EQ(swapper.SwapExec("prog", ""), kRunOk);
    // The arena must return to the same address, or pointers into it would no longer hold.
    EXPECT_EQ(arena.Bytes().data(), base);
    bool same = true;
    for (std::size_t i = 0; i < arena.Bytes().size(); ++i)
      same = same && arena.Bytes()[i] == std::byte(i % 253);
    EXPECT_TRUE(same);
    swapper.SwapRelease();
  }
}

}  // namespace
}  // namespace bv::runner
