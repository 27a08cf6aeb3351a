// SPDX-License-Identifier: MIT
// P to real destinations: jobs that do not arrive, and destinations that take nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "output/print_text.h"
#include "output_fixture.h"
#include "printer/printer.h"
#include "tests/support/file_size_limit.h"

namespace bv::output {
namespace {

using bv::testing::ReadAll;
using bv::testing::WriteScript;

// Epson, the whole book, page length 66, no pausing, no plain line drawing.
constexpr std::string_view kPrintKeys = "EW\r\r\r";

bool NoChildLeft() {
  return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

class PrintDestinationTest : public bv::testing::OutputFixture {
 protected:
  void Use(std::string_view setting) {
    real_ = printer::MakePrinter(setting, "/usr/bin:/bin");
    Ctx().printer = real_.get();
  }
  // Runs P in a thread of its own, so that a command stuck in a system call fails the test
  // instead of hanging it: after a generous time `rescue` is called until it comes back.
  bool RunOrRescue(const std::function<void()>& rescue) {
    auto done = std::async(std::launch::async, [&] { return Run(PrintText); });
    if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "P blocked in the system";
      while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) rescue();
    }
    return done.get();
  }

  std::unique_ptr<printer::Printer> real_;
};

// What was sent stays sent; the reader hears once, after the job, that not all of it arrived.
TEST_F(PrintDestinationTest, AJobThatDoesNotArriveEndsWithPrinterError) {
  struct Case {
    std::string setting;
    bool arrives;
  } cases[] = {
      {"/dev/full", false},           // a full disk
      {"|false", false},              // a spooler that fails
      {"|true", false},               // one that ends without reading
      {"|tee printed.bin", true},     // one that reads it all
      {(dir / "printer.bin"), true},  // a file
  };
  book.NumberedLines(20);
  const std::string message = "  Printer error.  Press Esc.  ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    OpenBook();
    Use(c.setting);
    backend->Keys(kPrintKeys);
    EXPECT_EQ(Run(PrintText), c.arrives);
    if (c.arrives) {
      ExpectLegend();
    } else {
      EXPECT_EQ(BottomRow(), message + legend_.substr(message.size()));
      OpenBook();
      Use(c.setting);
      backend->Keys(kPrintKeys).Key(0x1b);
      ASSERT_TRUE(Run(PrintText));
      ExpectLegend();
    }
    EXPECT_TRUE(NoChildLeft());
  }
  EXPECT_EQ(ReadAll("printed.bin").size(), ReadAll(dir / "printer.bin").size());
}

// A spooler that refuses the job says why on its standard error: its first line follows the
// message, as far as the bottom row holds it, cut at a word's end.
TEST_F(PrintDestinationTest, APrinterErrorGivesTheSpoolersReason) {
  struct Case {
    std::string said, shown;
  } cases[] = {
      {R"(lp: Destination "x" is not accepting jobs.\nsecond line)",
       "  Printer error: lp: Destination \"x\" is not accepting jobs.  Press Esc.  "},
      {"lp: the reason is far longer than the bottom row can hold, and it goes on and on",
       "  Printer error: lp: the reason is far longer than the bottom...  Press Esc.  "},
      {R"(lp: Destination "laser" is not accepting jobs. And it will not for a while.)",
       "  Printer error: lp: Destination \"laser\" is not accepting jobs....  Press Esc.  "},
      {"lp: " + std::string(100, 'x'),
       "  Printer error: lp: " + std::string(42, 'x') + "...  Press Esc.  "},
      {"lp: caf\xc3\xa9 ferm\xc3\xa9", "  Printer error: lp: caf? ferm?.  Press Esc.  "},
  };
  book.NumberedLines(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    WriteScript(dir / "refusing", "cat > /dev/null; printf '" + c.said + "\\n' >&2; exit 1");
    OpenBook();
    Use("|" + dir / "refusing");
    backend->Keys(kPrintKeys);
    EXPECT_FALSE(Run(PrintText));
    EXPECT_EQ(BottomRow(), c.shown + legend_.substr(c.shown.size()));
    EXPECT_TRUE(NoChildLeft());
  }
}

// A file printer on a disk that fills up (here: a file-size limit) keeps what it took.
TEST_F(PrintDestinationTest, AFilePrinterCutShortIsAPrinterError) {
  book.NumberedLines(200);
  OpenBook();
  Use((dir / "printer.bin"));
  backend->Keys(kPrintKeys);
  {
    bv::testing::FileSizeLimit limit(1000);
    EXPECT_FALSE(Run(PrintText));
  }
  const std::string message = "  Printer error.  Press Esc.  ";
  EXPECT_EQ(BottomRow(), message + legend_.substr(message.size()));
  EXPECT_EQ(std::filesystem::file_size(dir / "printer.bin"), 1000u);
}

// A spooler that never reads nor ends: Esc after the last line ends it (each line takes one of
// the keys before, as keys typed while printing are dropped), and so does the end of the input.
TEST_F(PrintDestinationTest, ASpoolerThatNeverEndsHearsEscAndTheEnd) {
  book.NumberedLines(3);
  WriteScript(dir / "never", "echo $$ > " + dir / "pid" + "; exec sleep 100000");
  for (const bool esc : {true, false}) {
    SCOPED_TRACE(esc);
    OpenBook();
    Use("|" + dir / "never");
    backend->Keys(kPrintKeys).Keys("xyz");
    esc ? backend->Key(0x1b) : backend->Close();
    EXPECT_EQ(RunOrRescue([&] { ::kill(std::stoi(ReadAll(dir / "pid")), SIGKILL); }), esc);
    if (esc) ExpectLegend();
    EXPECT_TRUE(NoChildLeft());
  }
}

// A named pipe whose reader never reads: Esc ends the job while the pipe takes nothing.
TEST_F(PrintDestinationTest, APipeThatTakesNothingHearsEscAndTheEnd) {
  book.Margin(40).NumberedLines(200);  // far more than the pipe holds
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_GT(::fcntl(reader, F_SETPIPE_SZ, 4096), 0);
  auto drain = [&] {
    char bytes[8192];
    while (::read(reader, bytes, sizeof bytes) > 0) {
    }
  };
  for (const bool esc : {true, false}) {
    SCOPED_TRACE(esc);
    OpenBook();
    Use(fifo);
    // Keys typed while printing are dropped: these outlast the lines the pipe takes.
    backend->Keys(kPrintKeys).Keys(std::string(1000, 'x'));
    esc ? backend->Key(0x1b) : backend->Close();
    EXPECT_EQ(RunOrRescue(drain), esc);
    if (esc) ExpectLegend();
    drain();
  }
  ::close(reader);
}

}  // namespace
}  // namespace bv::output
