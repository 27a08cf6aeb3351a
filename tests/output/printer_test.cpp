// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <future>
#include <string>
#include <utility>

#include "printer/command_line.h"
#include "printer/file_printer.h"
#include "printer/printer.h"
#include "tests/support/temp_dir.h"

namespace bv::printer {
namespace {

using bv::testing::ReadAll;
using bv::testing::TempDir;
using bv::testing::WriteAll;
using bv::testing::WriteScript;

// Runs one whole job.
void Print(Printer& printer, const std::string& bytes) {
  ASSERT_TRUE(printer.BeginJob());
  printer.Write(bytes);
  printer.EndJob();
}

bool NoChildLeft() {
  return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

TEST(LpStatus, ReadyOnlyWhenSelectedWithPaperAndWithoutError) {
  struct Case {
    int status;
    bool usb;
    bool ready;
  } cases[] = {
      {0x98, false, true},   // not busy, selected, no error
      {0xDF, false, true},   // acknowledge and the low bits are not looked at
      {0x18, false, false},  // busy
      {0xB8, false, false},  // paper out
      {0x88, false, false},  // not selected
      {0x90, false, false},  // error
      {0x18, true, true},    // a USB printer has no busy line
      {0x38, true, false},   // paper out
      {0x10, true, false},   // error
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LpStatusReady(c.status, c.usb), c.ready) << std::hex << c.status << " usb " << c.usb;
  }
}

TEST(CommandLine, SplitsOnBlanksOnly) {
  using Words = std::vector<std::string>;
  EXPECT_EQ(SplitBlanks("lp -o raw"), (Words{"lp", "-o", "raw"}));
  EXPECT_EQ(SplitBlanks("  tee\t'a b'  "), (Words{"tee", "'a", "b'"}));
  EXPECT_EQ(SplitBlanks("cat>x;rm"), (Words{"cat>x;rm"}));
  EXPECT_TRUE(SplitBlanks(" \t ").empty());
}

TEST(CommandLine, FindsExecutablesAlongThePath) {
  TempDir a, b;
  WriteAll(a / "tool", "not executable");
  WriteScript(b / "tool", "exit 0");
  const std::string path = a.Path() + ":" + b.Path();
  EXPECT_EQ(FindOnPath("tool", path), b / "tool");
  EXPECT_EQ(FindOnPath(b / "tool", ""), b / "tool");
  EXPECT_EQ(FindOnPath("missing", path), std::nullopt);
  EXPECT_EQ(FindOnPath(a / "tool", path), std::nullopt);
  EXPECT_EQ(FindOnPath("", path), std::nullopt);
  EXPECT_EQ(FindOnPath(".", a.Path()), std::nullopt);  // a directory is no program
}

TEST(FilePrinterTest, AppendsEachJobToTheFile) {
  TempDir dir;
  WriteAll(dir / "printer", "earlier\n");
  auto printer = MakePrinter(dir / "printer", "");
  EXPECT_TRUE(printer->Ready());
  Print(*printer, "first\r\n");
  Print(*printer, std::string(3000, 'x'));  // more than the buffer holds
  EXPECT_EQ(ReadAll(dir / "printer"), "earlier\nfirst\r\n" + std::string(3000, 'x'));
}

TEST(FilePrinterTest, ANewFileIsCreatedByTheFirstJob) {
  TempDir dir;
  auto printer = MakePrinter(dir / "new", "");
  EXPECT_TRUE(printer->Ready());
  EXPECT_FALSE(std::filesystem::exists(dir / "new"));  // asking creates nothing
  Print(*printer, std::string("\x1b"
                              "E",
                              2));
  EXPECT_EQ(ReadAll(dir / "new"),
            "\x1b"
            "E");
}

TEST(FilePrinterTest, NotReadyWhereNothingCanBeOpened) {
  TempDir dir;
  for (const std::string& path :
       {dir / "missing/printer", dir.Path(), std::string("/dev/lp-no-such-port")}) {
    auto printer = MakePrinter(path, "");
    EXPECT_FALSE(printer->Ready()) << path;
    EXPECT_FALSE(printer->BeginJob()) << path;
    printer->Write("dropped");
    printer->EndJob();
  }
}

// A descriptor of the test's, closed on every way out.
class OwnFd {
 public:
  explicit OwnFd(int fd) : fd_(fd) {}
  ~OwnFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  OwnFd(const OwnFd&) = delete;
  OwnFd& operator=(const OwnFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// A named pipe that nobody reads is no printer, and asking must not wait for a reader. Should
// the open block after all, a reader comes after a generous time, so the test ends and fails.
TEST(FilePrinterTest, APipeWithoutAReaderIsNotReadyAtOnce) {
  TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto printer = MakePrinter(fifo, "");
  auto answer = std::async(std::launch::async, [&] {
    return std::pair{printer->Ready(), printer->BeginJob()};
  });
  if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "blocked waiting for a reader";
    while (answer.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
      OwnFd(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
  }
  EXPECT_EQ(answer.get(), std::pair(false, false));
}

// With a reader the pipe is a printer, and the job is written whole however slowly it is read.
TEST(FilePrinterTest, APipeWithAReaderTakesTheWholeJob) {
  TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  OwnFd reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
  ASSERT_GE(reader.get(), 0);
  ASSERT_EQ(::fcntl(reader.get(), F_SETFL, 0), 0);
  auto printer = MakePrinter(fifo, "");
  EXPECT_TRUE(printer->Ready());
  ASSERT_TRUE(printer->BeginJob());
  auto received = std::async(std::launch::async, [&] {
    std::string bytes;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(reader.get(), chunk, sizeof chunk)) > 0) bytes.append(chunk, n);
    return bytes;
  });
  const std::string job(200000, 'p');  // far more than the pipe holds
  printer->Write(job);
  printer->EndJob();
  const std::string got = received.get();
  EXPECT_EQ(got.size(), job.size());
  EXPECT_TRUE(got == job);
}

TEST(CommandPrinterTest, TheJobGoesToTheCommandsInput) {
  TempDir dir;
  auto printer = MakePrinter("|tee " + dir / "job", "/usr/bin:/bin");
  EXPECT_TRUE(printer->Ready());
  const std::string job = std::string("\x1b&l66P", 6) + std::string(70000, 'a') + "\f";
  Print(*printer, job);
  EXPECT_EQ(ReadAll(dir / "job"), job);
  EXPECT_TRUE(NoChildLeft());
}

TEST(CommandPrinterTest, NoShellSeesTheCommand) {
  TempDir dir;
  auto printer = MakePrinter("|tee " + dir / "$x>c", "/usr/bin:/bin");
  Print(*printer, "text");
  EXPECT_EQ(ReadAll(dir / "$x>c"), "text");
  EXPECT_FALSE(std::filesystem::exists(dir / "c"));
}

// Standard output and error of the test sent to a file for one scope: where a spooler's
// messages would otherwise land on the viewer's screen.
class CapturedOutput {
 public:
  explicit CapturedOutput(const std::string& file)
      : out_(::dup(STDOUT_FILENO)), err_(::dup(STDERR_FILENO)) {
    std::fflush(nullptr);
    OwnFd capture(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    ::dup2(capture.get(), STDOUT_FILENO);
    ::dup2(capture.get(), STDERR_FILENO);
  }
  ~CapturedOutput() {
    std::fflush(nullptr);
    ::dup2(out_.get(), STDOUT_FILENO);
    ::dup2(err_.get(), STDERR_FILENO);
  }
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

 private:
  OwnFd out_, err_;
};

TEST(CommandPrinterTest, TheSpoolersMessagesStayOffTheScreen) {
  TempDir dir;
  WriteScript(dir / "noisy", "cat > " + dir / "job" + "; echo queued; echo warning >&2");
  auto printer = MakePrinter("|" + dir / "noisy", "/usr/bin:/bin");
  {
    CapturedOutput screen(dir / "screen");
    Print(*printer, "text");
  }
  EXPECT_EQ(ReadAll(dir / "job"), "text");
  EXPECT_EQ(ReadAll(dir / "screen"), "");
}

// The viewer ignores SIGXFSZ (a full file is an error it reports) and SIGPIPE; a spooler is a
// program of its own and starts with every signal at its default and none blocked.
TEST(CommandPrinterTest, ASpoolerStartsWithEverySignalAtItsDefault) {
  TempDir dir;
  WriteScript(dir / "spooler",
              "cat > /dev/null; while read -r l; do case $l in SigBlk*|SigIgn*) echo \"$l\";; "
              "esac; done < /proc/$$/status > " +
                  dir / "signals");
  auto printer = MakePrinter("|" + dir / "spooler", "/usr/bin:/bin");
  struct sigaction ignore = {};
  struct sigaction old_xfsz = {};
  struct sigaction old_usr1 = {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &old_xfsz);
  ::sigaction(SIGUSR1, &ignore, &old_usr1);
  Print(*printer, "text");
  ::sigaction(SIGXFSZ, &old_xfsz, nullptr);
  ::sigaction(SIGUSR1, &old_usr1, nullptr);
  const std::string report = ReadAll(dir / "signals");
  ASSERT_EQ(report.substr(0, 33), "SigBlk:\t0000000000000000\nSigIgn:\t") << report;
  // The two numbers below SIGRTMIN that the C library keeps for its threads are set aside by
  // posix_spawn itself; every C program's start-up takes them over again.
  const unsigned long long kLibraryOwn = (1ULL << 31) | (1ULL << 32);
  EXPECT_EQ(std::stoull(report.substr(33), nullptr, 16) & ~kLibraryOwn, 0u) << report;
}

TEST(CommandPrinterTest, ASpoolerThatStopsReadingDoesNotEndTheViewer) {
  auto printer = MakePrinter("|true", "/usr/bin:/bin");
  ASSERT_TRUE(printer->BeginJob());
  for (int i = 0; i < 100; ++i) printer->Write(std::string(4096, 'x'));  // beyond a pipe's room
  printer->EndJob();
  EXPECT_TRUE(NoChildLeft());
}

TEST(CommandPrinterTest, ASpoolerIsReapedWhenThePrinterGoesAway) {
  TempDir dir;
  {
    auto printer = MakePrinter("|tee " + dir / "job", "/usr/bin:/bin");
    ASSERT_TRUE(printer->BeginJob());
    printer->Write("unfinished");
  }
  EXPECT_EQ(ReadAll(dir / "job"), "unfinished");
  EXPECT_TRUE(NoChildLeft());
}

TEST(CommandPrinterTest, AMissingCommandIsNotReady) {
  for (const char* setting : {"|no-such-spooler -x", "|", "|   "}) {
    auto printer = MakePrinter(setting, "/usr/bin:/bin");
    EXPECT_FALSE(printer->Ready()) << setting;
    EXPECT_FALSE(printer->BeginJob()) << setting;
  }
}

TEST(DefaultPrinter, IsTheRawLpSpoolerWhereOneExists) {
  TempDir bin, out;
  WriteScript(bin / "lp", "echo \"$@\" > " + out / "args" + "; cat > " + out / "job");
  for (const std::optional<std::string_view>& setting :
       {std::optional<std::string_view>(), std::optional<std::string_view>("")}) {
    auto printer = MakePrinter(setting, bin.Path() + ":/usr/bin:/bin");
    EXPECT_TRUE(printer->Ready());
    Print(*printer, "page");
    EXPECT_EQ(ReadAll(out / "args"), "-o raw\n");
    EXPECT_EQ(ReadAll(out / "job"), "page");
  }
}

TEST(DefaultPrinter, WithoutLpThereIsNoPrinter) {
  TempDir empty;
  auto printer = MakePrinter(std::nullopt, empty.Path());
  EXPECT_FALSE(printer->Ready());
  EXPECT_FALSE(printer->BeginJob());
}

// A job is delivered only when every byte reached the destination and the spooler, having read
// them all, ended content.
TEST(PrinterJobEnd, TellsWhetherTheWholeJobArrived) {
  TempDir dir;
  WriteScript(dir / "reads-then-fails", "cat > /dev/null; exit 3");
  WriteScript(dir / "reads-half", "head -c 10 > /dev/null");
  struct Case {
    std::string setting;
    JobEnd end;
  } cases[] = {
      {"/dev/full", JobEnd::kFailed},
      {"|false", JobEnd::kFailed},
      {"|true", JobEnd::kFailed},
      {"|" + dir / "reads-then-fails", JobEnd::kFailed},
      {"|" + dir / "reads-half", JobEnd::kFailed},
      {"|tee " + dir / "job", JobEnd::kDelivered},
      {dir / "printer", JobEnd::kDelivered},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    auto printer = MakePrinter(c.setting, "/usr/bin:/bin");
    ASSERT_TRUE(printer->BeginJob());
    printer->Write("twenty bytes of text");
    EXPECT_EQ(printer->EndJob(), c.end);
    EXPECT_TRUE(NoChildLeft());
  }
}

// A destination that takes nothing asks the job's waiter, which may stop the job: nothing more
// is sent then, and a spooler still running is ended.
TEST(PrinterJobEnd, TheWaiterCanStopAJobThatTakesNothing) {
  TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  OwnFd reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
  ASSERT_GE(reader.get(), 0);
  for (const std::string& setting : {fifo, std::string("|sleep 100000")}) {
    SCOPED_TRACE(setting);
    int waits = 0;
    auto printer = MakePrinter(setting, "/usr/bin:/bin");
    ASSERT_TRUE(printer->BeginJob([&](int, short, auto) {
      ++waits;
      return Wake::kStop;
    }));
    for (int i = 0; i < 100 && !printer->Stopped(); ++i) printer->Write(std::string(4096, 'x'));
    EXPECT_TRUE(printer->Stopped());
    EXPECT_EQ(printer->EndJob(), JobEnd::kStopped);
    EXPECT_EQ(waits, 1);
    EXPECT_TRUE(NoChildLeft());
  }
}

}  // namespace
}  // namespace bv::printer
