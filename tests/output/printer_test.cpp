#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cerrno>
#include <string>

#include "output/command_line.h"
#include "output/file_printer.h"
#include "output/printer.h"
#include "tests/support/temp_dir.h"

namespace bv::output {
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

}  // namespace
}  // namespace bv::output
