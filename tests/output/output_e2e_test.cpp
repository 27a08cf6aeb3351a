// SPDX-License-Identifier: MIT
// T and P in the real viewer in a pseudo-terminal: the file it writes and the job a file
// printer receives.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <string>
#include <vector>

#include "print_answers.h"
#include "tests/e2e/harness/pty_session.h"
#include "tests/support/temp_dir.h"

namespace bv::e2e {
namespace {

using namespace std::string_literals;
using bv::testing::ReadAll;
using bv::testing::TempDir;

class OutputEndToEnd : public ::testing::Test {
 protected:
  OutputEndToEnd() : old_dir_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir.Path());
  }
  ~OutputEndToEnd() override { std::filesystem::current_path(old_dir_); }

  static void Quit(PtySession& s) {
    QuitUntilEnded(s);
    EXPECT_TRUE(s.TerminalRestored());
  }

  TempDir dir;

 private:
  std::filesystem::path old_dir_;
};

// A UTF-8 locale gets Linux line ends; the PC's codes are there for the asking, and stay in
// other locales.
TEST_F(OutputEndToEnd, SendsTheBookToAFile) {
  struct Case {
    std::vector<std::string> env;
    std::string file;
  };
  const Case cases[] = {
      {{"LC_ALL=C.UTF-8"}, "\n\n   First line\n   A <bold> word\n   Last line\n"},
      {{"LC_ALL=C.UTF-8", "BOOKVIEW_FILE_CODES=pc"},
       "\r\n\r\n   First line\r\n   A <bold> word\r\n   Last line\r\n"},
      {{"LC_ALL=C"}, "\r\n\r\n   First line\r\n   A <bold> word\r\n   Last line\r\n"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove("out.txt");
    PtySession s({OUTPUT_E2E_VIEWER}, {.env = c.env});
    ASSERT_TRUE(s.WaitForText("First line"));
    s.Send("t");
    Answer(s, "<W>hole manuscript", "w");
    Answer(s, "Filename to send to:", "out.txt\r");
    Quit(s);
    EXPECT_EQ(ReadAll("out.txt"), c.file) << c.env.back();
  }
}

TEST_F(OutputEndToEnd, PrintsToAFilePrinter) {
  const std::string job = dir / "printer.out";
  bv::testing::WriteAll(job, "earlier job\n");
  PtySession s({OUTPUT_E2E_VIEWER}, {.env = {"LC_ALL=C.UTF-8", "BOOKVIEW_PRINTER=" + job}});
  ASSERT_TRUE(s.WaitForText("First line"));
  s.Send("p");
  AnswerPrintQuestions(s, "e");
  Quit(s);
  std::string expected =
      "earlier job\n\x1b"
      "C\x42" +
      std::string(72, ' ') + "1." + "\r\n\r\n\r\n\r\n\r\n\r\n" +
      "   First line\r\n   A \x1b"
      "Ebold\x1b"
      "F word\r\n   Last line\r\n";
  for (int i = 0; i < 57; ++i) expected += "\r\n";
  EXPECT_EQ(ReadAll(job), expected);
}

// A spooler that never reads and never ends: Esc ends the job, and a terminating signal ends
// the viewer with the terminal given back; either way the spooler goes too.
TEST_F(OutputEndToEnd, ASpoolerThatNeverEndsStopsNothing) {
  const std::string pid_file = dir / "pid";
  bv::testing::WriteScript(dir / "never", "echo $$ > " + pid_file + "; exec sleep 100000");
  for (const int sig : {0, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    std::filesystem::remove(pid_file);
    PtySession s({OUTPUT_E2E_VIEWER},
                 {.env = {"LC_ALL=C.UTF-8", "BOOKVIEW_PRINTER=|" + dir / "never"}});
    ASSERT_TRUE(s.WaitForText("First line"));
    s.Send("p");
    AnswerPrintQuestions(s, "e");
    ASSERT_TRUE(s.WaitForText("PRINTING (press Esc to cancel)"));
    ASSERT_TRUE(s.WaitUntil([&] { return std::filesystem::exists(pid_file); }));
    const pid_t spooler = std::stoi(ReadAll(pid_file));
    if (sig == 0) {
      s.Send("\x1b");
      ASSERT_TRUE(s.WaitUntil([&] {
        return s.Row(s.Rows()).find("PRINTING") == std::string::npos;
      })) << s.Text();
      Quit(s);
    } else {
      s.Signal(sig);
      EXPECT_TRUE(s.WaitExit(milliseconds{5000})) << s.Text();
      EXPECT_TRUE(s.TerminalRestored());
    }
    const bool spooler_gone = ::kill(spooler, 0) != 0;
    EXPECT_TRUE(spooler_gone);
    if (!spooler_gone) ::kill(spooler, SIGKILL);
  }
}

// No spooler to start, or a named pipe that nobody reads: asking must not hang the viewer.
TEST_F(OutputEndToEnd, WithoutAPrinterPrintingIsRefused) {
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::vector<std::string> env;
  } cases[] = {
      {"NoSpooler", {"LC_ALL=C.UTF-8", "BOOKVIEW_PRINTER", "PATH=" + dir.Path()}},
      {"PipeWithoutAReader", {"LC_ALL=C.UTF-8", "BOOKVIEW_PRINTER=" + fifo}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PtySession s({OUTPUT_E2E_VIEWER}, {.env = c.env});
    ASSERT_TRUE(s.WaitForText("First line"));
    s.Send("p");
    ASSERT_TRUE(s.WaitForText("Printer not ready.  Press Esc.")) << s.Text();
    s.Send("\x1b");
    // A lone Esc needs a moment to stand alone before the next key; wait until it has acted.
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
      s.WaitQuiet();
      gone = s.Row(25).find("Printer not ready") == std::string::npos;
    }
    ASSERT_TRUE(gone) << s.Text();
    Quit(s);
  }
}

}  // namespace
}  // namespace bv::e2e
