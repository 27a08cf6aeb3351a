// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <future>
#include <string>

#include "output/file_codes.h"
#include "output/output_range.h"
#include "output/send_to_file.h"
#include "output_fixture.h"
#include "tests/support/file_size_limit.h"

namespace bv::output {
namespace {

using namespace std::string_literals;
using bv::testing::Padded;
using bv::testing::ReadAll;
using bv::testing::WriteAll;

// Drives the export of a book to a text file with keys queued on a scripted backend, then checks
// the bottom row, the cursor and the bytes on disk. Keys are queued before Run starts the command:
// Run gives true when the command came to its end, and false when the input ended while it still
// ran, which leaves its last screen for inspection. Reopening the book between runs gives each a
// fresh screen. File names are relative to the fixture's temporary directory. The later tests use
// real devices, pipes, capabilities and size limits to bring about failures.
constexpr std::string_view kRangeQuestion =
    " <W>hole manuscript, <S>ection only, or s<C>reen only ? (or Esc) S ";

class ChooseOutputRangeTest : public bv::testing::OutputFixture {};

TEST_F(ChooseOutputRangeTest, AsksOnABlankBottomRowWithSectionOffered) {
  book.NumberedLines(30);
  Open();
  EXPECT_FALSE(Run([](core::Context& asked) { (void)ChooseOutputRange(asked); }));
  // The question is 67 characters long and the rest of the row is padded with blanks. Columns 1,
  // 67 and 80 below are therefore its first and last character and the far end of the padding. The
  // offered S is character 66, where the cursor stands.
  EXPECT_EQ(BottomRow(), Padded(std::string(kRangeQuestion)));
  for (int col : {1, 67, 80}) EXPECT_EQ(AttrAt(col, 25), Ctx().scheme.status) << col;
  EXPECT_EQ(backend->LastFrame().cursor_col, 66);  // on the offered S
  EXPECT_EQ(backend->LastFrame().cursor_row, 25);
  EXPECT_FALSE(backend->LastFrame().cursor.Hidden());
}

TEST_F(ChooseOutputRangeTest, SetsTheRangeForEachAnswer) {
  struct Case {
    const char* name;
    bool sections;
    int line_count;
    int first_line;
    std::string keys;
    std::optional<LineRange> range;
  } cases[] = {
      {"EnterIsTheSection", true, 200, 60, "\r", LineRange{50, 119}},
      {"EnterWithoutSectionsIsTheWholeBook", false, 200, 60, "\r", LineRange{1, 200}},
      {"SectionBeforeTheFirstIsTheFirst", true, 200, 3, "s", LineRange{10, 49}},
      {"LastSection", true, 200, 150, "S", LineRange{120, 200}},
      {"Whole", true, 200, 60, "w", LineRange{1, 200}},
      {"Screen", true, 200, 100, "C", LineRange{100, 122}},
      {"ScreenNearTheEnd", true, 110, 100, "c", LineRange{100, 110}},
      {"OtherKeysAreIgnored", true, 200, 60, "xq1 W", LineRange{1, 200}},
      {"EscChoosesNothing", true, 200, 60, "\x1b", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Lines and sections add up in a book, so each case starts from an empty one.
    book = bv::testing::TestBook();
    book.NumberedLines(c.line_count);
    if (c.sections) book.Section("One", 10).Section("Two", 50).Section("Three", 120);
    auto& ctx = Open(c.first_line);
    // 7 and 9 match no expected range, so a chooser that wrote its answer into the search state
    // would show up below.
    ctx.search.range_first = 7;
    ctx.search.range_last = 9;
    backend->Extended('W').Keys(c.keys);  // an extended key that looks like an answer
    std::optional<LineRange> chosen;
    ASSERT_TRUE(Run([&](core::Context& asked) { chosen = ChooseOutputRange(asked); }));
    EXPECT_EQ(chosen, c.range);
    // The search's range is its own.
    EXPECT_EQ(ctx.search.range_first, 7);
    EXPECT_EQ(ctx.search.range_last, 9);
  }
}

using SendToFileTest = bv::testing::OutputFixture;

TEST_F(SendToFileTest, WritesTheTextLinesAsPlainText) {
  // The literal is split before "C" because a hex escape takes every hex digit after it: "\x07C"
  // would be the single byte 0x7C. Each run names a character and a count, so the line expands to
  // "-C-" and a frame top with two 0xC4 bytes. It begins with "-C-" only once expanded and must
  // therefore be kept, while the stored "-C-" line is left out.
  const std::string frame_run = "\x1b\x07-\x01\x07"s + "C\x01\x07-\x01" +  // looks screen-only
                                "\x07\xDA\x01\x07\xC4\x02\x07\xBF\x01";
  // The margin puts 5 blanks before each line, and the tab adds 8 more, which makes 13 before
  // "tab". The form feed becomes a blank, the tilde vanishes, and the line of 254 letters is cut
  // to 250.
  book.Margin(5)
      .Line("Hello")
      .Line("a \x06word\x05 b \x10i\x11 \x03u\x04")
      .Line("-C-screen only")
      .Line(frame_run)
      .Line("x\fy~z")
      .Line("[X:prog]Run it")
      .Line("\ttab")
      .Line(std::string(254, 'x'));
  OpenBook();
  // W answers the range question, and the second string is the file name with the Enter that ends
  // it.
  backend->Keys("W").Keys("out.txt\r");
  ASSERT_TRUE(Run(SendToFile));
  EXPECT_EQ(ReadAll("out.txt"),
            "\r\n\r\n"
            "     Hello\r\n"
            "     a <word> b <i> <u>\r\n"
            "     -C-\xDA\xC4\xC4\xBF\r\n"
            "     x yz\r\n"
            "     [X:prog]Run it\r\n"
            "             tab\r\n"
            "     " +
                std::string(250, 'x') + "\r\n");
  EXPECT_EQ(Ctx().output.file_name, "out.txt");
  ExpectLegend();
}

// The input ends after the first line is written, so the screen is left as it stands while
// the text goes out.
TEST_F(SendToFileTest, TellsWhereTheTextGoesWhileSending) {
  book.NumberedLines(3);
  OpenBook();
  // The directory has to exist beforehand, since the export does not create one for the name.
  std::filesystem::create_directory("sub");
  backend->Keys("W").Keys("sub/Notes-1.txt\r").Close();
  EXPECT_FALSE(Run(SendToFile));
  const std::string message = " . . . sending text to SUB/NOTES-1.TXT ";
  // The message fills 39 columns, so columns 40 to 80 must still show the legend. The name is in
  // capitals on the screen only.
  EXPECT_EQ(BottomRow(), message + legend_.substr(message.size()));
  for (int col : {1, static_cast<int>(message.size())})
    EXPECT_EQ(AttrAt(col, 25), Ctx().scheme.status) << col;
  EXPECT_TRUE(std::filesystem::exists("sub/Notes-1.txt"));  // the name as typed
}

TEST_F(SendToFileTest, SendsTheChosenRangeOnly) {
  book.Margin(0).NumberedLines(40).Section("One", 1).Section("Two", 20);
  auto& ctx = Open(25);
  // A copy, because ctx is a reference and would show any change on both sides of the comparison.
  const core::SearchState searched = ctx.search;
  backend->Keys("\r").Keys("part\r");
  ASSERT_TRUE(Run(SendToFile));
  std::string expected = "\r\n\r\n";
  for (int i = 20; i <= 40; ++i) expected += "Line " + std::to_string(i) + "\r\n";
  EXPECT_EQ(ReadAll("part"), expected);
  EXPECT_EQ(ctx.search.range_first, searched.range_first);  // the search's range is its own
  EXPECT_EQ(ctx.search.range_last, searched.range_last);
}

TEST_F(SendToFileTest, EscAtTheNameKeepsTheOldNameAndTouchesNothing) {
  book.NumberedLines(3);
  auto& ctx = OpenBook();
  ctx.output.file_name = "old.txt";
  // The name is typed in full before Esc, so text that was never accepted must not replace the
  // remembered name.
  backend->Keys("W").Keys("new.txt").Key(0x1b);
  ASSERT_TRUE(Run(SendToFile));
  EXPECT_EQ(ctx.output.file_name, "old.txt");
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
  ExpectLegend();

  backend->Key(0x1b);  // Esc at the range question
  ASSERT_TRUE(Run(SendToFile));
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST_F(SendToFileTest, TheNameLastTypedIsOfferedNextTime) {
  book.NumberedLines(3);
  OpenBook();
  backend->Keys("W").Keys("first.txt\r");
  ASSERT_TRUE(Run(SendToFile));
  backend->Keys("W");
  // No name is typed this time, so the run stops at the question with the remembered name in the
  // field.
  EXPECT_FALSE(Run(SendToFile));
  EXPECT_EQ(BottomRow().substr(0, 31), " Filename to send to: first.txt");
}

TEST_F(SendToFileTest, AnExistingFileIsOverwrittenOnlyAfterYes) {
  book.Margin(0).Line("new");
  // Esc counts as no and Enter takes the offered Y. In "x?N" the first two keys are ignored and
  // the question stays open until N.
  struct Case {
    std::string answer;
    bool overwritten;
  } cases[] = {{"n", false}, {"\x1b", false}, {"y", true}, {"\r", true}, {"x?N", false}};
  // The s suffix keeps the bytes after the NUL, which a plain C string would lose.
  const std::string old_bytes = "old\0bytes\xff"s;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    OpenBook();
    // Written anew in each round, because the "y" and Enter cases replace the contents and the
    // last case expects the old bytes again.
    WriteAll("exists.txt", old_bytes);
    backend->Keys("W").Keys("exists.txt\r");
    EXPECT_FALSE(Run(SendToFile));
    EXPECT_EQ(BottomRow().substr(0, 41), " File already exists, Overwrite? (Y/N) Y ");
    EXPECT_EQ(BottomRow().substr(41), legend_.substr(41));  // the legend's end stays
    EXPECT_EQ(backend->LastFrame().cursor_col, 40);

    // The first run stopped at the question to show it; this one goes through the same steps and
    // answers it.
    OpenBook();
    backend->Keys("W").Keys("exists.txt\r").Keys(c.answer);
    ASSERT_TRUE(Run(SendToFile));
    EXPECT_EQ(ReadAll("exists.txt"), c.overwritten ? "\r\n\r\nnew\r\n" : old_bytes);
    ExpectLegend();
  }
}

// For one scope this thread may no longer read or write past the files' modes, even as root.
class FileModesBind {
 public:
  // Only the effective bits are cleared. The permitted ones stay, and they are what lets the
  // destructor raise the effective bits again. If either call fails, lowered_ stays false and
  // nothing is restored.
  FileModesBind() {
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    // Version 3 of the interface splits the capabilities over two 32-bit words. Both capabilities
    // cleared here, numbers 1 and 2, fall in word 0, with masks 2 and 4.
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
      lowered[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
    lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~FileModesBind() {
    if (lowered_) ::syscall(SYS_capset, &header_, saved_);
  }
  // A copy would restore the saved capabilities a second time, at a moment of its own.
  FileModesBind(const FileModesBind&) = delete;
  FileModesBind& operator=(const FileModesBind&) = delete;

 private:
  // Process id 0 means the calling thread, so work handed to a thread that already runs would keep
  // its own capabilities.
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
  bool lowered_ = false;
};

TEST_F(SendToFileTest, AFileThatCannotBeReadIsStillAskedFor) {
  book.Margin(0).Line("new");
  for (const auto& [answer, overwritten] :
       {std::pair<const char*, bool>{"n", false}, {"y", true}}) {
    SCOPED_TRACE(answer);
    OpenBook();
    // Mode 0200 lets the owner write but not read, so the question has to come from the file's
    // existence and not from a successful read.
    dir.File("secret.txt", "old", 0200);
    {
      FileModesBind modes;
      // Proves the precondition first: if the file could be opened here, the rest would pass
      // without testing anything.
      const int fd = ::open("secret.txt", O_RDONLY);
      if (fd >= 0) ::close(fd);
      ASSERT_LT(fd, 0) << "the file must not be readable here";
      backend->Keys("W").Keys("secret.txt\r");
      EXPECT_FALSE(Run(SendToFile));
      EXPECT_EQ(BottomRow().substr(0, 41), " File already exists, Overwrite? (Y/N) Y ");

      OpenBook();
      backend->Keys("W").Keys("secret.txt\r").Keys(answer);
      ASSERT_TRUE(Run(SendToFile));
    }
    // The export leaves the file unreadable to its owner, so read permission is added before the
    // contents are compared.
    std::filesystem::permissions("secret.txt", std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(ReadAll("secret.txt"), overwritten ? "\r\n\r\nnew\r\n" : "old");
    ExpectLegend();
  }
}

TEST_F(SendToFileTest, EscWhileSendingLeavesNoFile) {
  book.NumberedLines(50);
  for (bool existed : {false, true}) {
    SCOPED_TRACE(existed);
    OpenBook();
    if (existed) WriteAll("gone.txt", "before");
    // The overwrite question comes only for a file that exists, so "y" is queued only then. Esc is
    // thus read while lines go out, and the file is removed even if it held something before.
    backend->Keys("W").Keys("gone.txt\r").Keys(existed ? "y" : "").Key(0x1b);
    ASSERT_TRUE(Run(SendToFile));
    EXPECT_FALSE(std::filesystem::exists("gone.txt"));
    EXPECT_TRUE(backend->ScriptDone());
    ExpectLegend();
  }
}

TEST_F(SendToFileTest, OtherKeysWhileSendingAreDropped) {
  book.Margin(0).NumberedLines(2);
  OpenBook();
  // The extended key carries the same number as Esc but is no Esc character, so it must not stop
  // the export.
  backend->Keys("W").Keys("keys.txt\r").Extended(0x1b).Keys("q");
  ASSERT_TRUE(Run(SendToFile));
  EXPECT_EQ(ReadAll("keys.txt"), "\r\n\r\nLine 1\r\nLine 2\r\n");
  EXPECT_TRUE(backend->ScriptDone());
}

TEST_F(SendToFileTest, ANameThatCannotBeCreatedIsReported) {
  book.NumberedLines(3);
  OpenBook();
  backend->Keys("W").Keys("nodir/x.txt\r");
  EXPECT_FALSE(Run(SendToFile));
  const std::string message = "  Cannot create nodir/x.txt.  Press Esc.  ";
  EXPECT_EQ(BottomRow(), message + legend_.substr(message.size()));
  EXPECT_EQ(AttrAt(3, 25), Ctx().scheme.status);

  OpenBook();
  // The x shows that the message stays until Esc: Run returns true only because Esc follows.
  backend->Keys("W").Keys("nodir/x.txt\r").Keys("x").Key(0x1b);
  ASSERT_TRUE(Run(SendToFile));
  EXPECT_FALSE(std::filesystem::exists("nodir"));
  ExpectLegend();
}

// A disk that is full takes the text into the buffer and refuses it when the buffer goes out:
// for a short text only when the file is closed.
TEST_F(SendToFileTest, AFullDiskIsAWriteErrorEvenAtTheLastFlush) {
  for (int lines : {3, 200}) {
    SCOPED_TRACE(lines);
    book = bv::testing::TestBook();
    book.NumberedLines(lines);
    OpenBook();
    // The device exists, so the overwrite question comes first and needs the "y". Writes to it
    // fail as on a full disk.
    backend->Keys("W").Keys("/dev/full\r").Keys("y");
    EXPECT_FALSE(Run(SendToFile));
    const std::string message = "  File write error.  Press Esc.  ";
    EXPECT_EQ(BottomRow(), message + legend_.substr(message.size()));
    EXPECT_EQ(AttrAt(1, 25), Ctx().scheme.status);

    OpenBook();
    backend->Keys("W").Keys("/dev/full\r").Keys("y").Key(0x1b);
    ASSERT_TRUE(Run(SendToFile));
    ExpectLegend();
    // Giving up after an error must not delete the device itself, which a run as root could do.
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
  }
}

// The same lines in the codes a Linux editor reads, and in the PC's own bytes.
TEST_F(SendToFileTest, WritesUtf8WithLinuxLineEndsOrThePcBytes) {
  book.Margin(1)
      .Line("a \x06w\x05 \x82t\x82 \x15 \x81")
      .Line("-C-screen only")
      .Line("\xC9\xCD\xBB\xB3\xDA\xC4\xBF\xB0");
  struct Case {
    FileCodes codes;
    std::string file;
  } cases[] = {
      {FileCodes::kUtf8,
       "\n\n a <w> \xC3\xA9t\xC3\xA9 \xC2\xA7 \xC3\xBC\n"
       " \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\xE2\x94\x82\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90"
       "\xE2\x96\x91\n"},
      {FileCodes::kPc,
       "\r\n\r\n a <w> \x82t\x82 \x15 \x81\r\n \xC9\xCD\xBB\xB3\xDA\xC4\xBF\xB0\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.codes));
    OpenBook().output.codes = c.codes;
    // No file exists in the first round, so its "y" is dropped while the text goes out. In the
    // second it answers the overwrite question.
    backend->Keys("W").Keys("codes.txt\r").Keys("y");
    ASSERT_TRUE(Run(SendToFile));
    EXPECT_EQ(ReadAll("codes.txt"), c.file);
    ExpectLegend();
  }
}

TEST(FileCodesTest, ThePcBytesWhenAskedForOrOutsideUtf8Locales) {
  // Outside a UTF-8 locale the PC bytes are used whatever the setting, even for "utf8". Inside
  // one, only "pc" in either case selects them: "pcx" is no match, and an empty setting counts as
  // unset.
  struct Case {
    const char* setting;
    bool utf8_locale;
    FileCodes codes;
  } cases[] = {
      {nullptr, true, FileCodes::kUtf8}, {"", true, FileCodes::kUtf8},
      {"pc", true, FileCodes::kPc},      {"PC", true, FileCodes::kPc},
      {"pcx", true, FileCodes::kUtf8},   {nullptr, false, FileCodes::kPc},
      {"utf8", false, FileCodes::kPc},
  };
  for (const Case& c : cases) {
    // A null pointer cannot be turned into a std::string, hence the substitute text.
    SCOPED_TRACE(std::string(c.setting ? c.setting : "(unset)") + (c.utf8_locale ? " utf8" : ""));
    EXPECT_EQ(ChooseFileCodes(c.setting, c.utf8_locale), c.codes);
  }
}

// Runs T in a thread of its own, so that a command stuck in a system call fails the test
// instead of hanging it: after a generous time `rescue` is called until it comes back.
template <typename Fixture>
bool RunOrRescue(Fixture& fixture, const std::function<void()>& rescue) {
  // The async policy forces a real thread. The future waits for that thread when destroyed, so a
  // stuck command has to be freed before this function can return.
  auto done = std::async(std::launch::async, [&] { return fixture.RunSendToFile(); });
  if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "T blocked in the system";
    while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) rescue();
  }
  return done.get();
}

class SendToAPipeTest : public bv::testing::OutputFixture {
 public:
  // RunOrRescue is no member of the fixture and reaches the command through this public method.
  bool RunSendToFile() { return Run(SendToFile); }
};

// Neither a dangling symbolic link nor a named pipe nobody reads is a file T can make: the
// link's target is never created, and the pipe is not waited on.
TEST_F(SendToAPipeTest, NamesThatCannotTakeTheTextAreRefusedAtOnce) {
  book.NumberedLines(3);
  ASSERT_EQ(::symlink("target.txt", "dangling"), 0);
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  for (const std::string name : {"dangling", "fifo"}) {
    SCOPED_TRACE(name);
    OpenBook();
    backend->Keys("W").Keys(name + "\r").Keys("y");
    EXPECT_FALSE(RunOrRescue(*this, [] {
      // Opening a pipe for writing waits for a reader, so a brief reader releases a command stuck
      // there. O_NONBLOCK keeps this open from waiting in turn.
      const int reader = ::open("fifo", O_RDONLY | O_NONBLOCK);
      if (reader >= 0) ::close(reader);
    }));
    const std::string message = "  Cannot create " + name + ".  Press Esc.  ";
    EXPECT_EQ(BottomRow(), message + legend_.substr(message.size()));
  }
  EXPECT_FALSE(std::filesystem::exists("target.txt"));
}

// A reader that holds a named pipe open and never reads: Esc still ends T, leaving the pipe
// in place, and so does the end of the input (a terminating signal).
TEST_F(SendToAPipeTest, APipeThatTakesNothingStillHearsEscAndTheEnd) {
  book.Margin(40).NumberedLines(200);  // far more than the pipe holds
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  // Without O_NONBLOCK this open would wait for a writer, and the draining loops below would hang
  // on an empty pipe.
  const int reader = ::open("fifo", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_GT(::fcntl(reader, F_SETPIPE_SZ, 4096), 0);
  for (const bool esc : {true, false}) {
    SCOPED_TRACE(esc);
    OpenBook();
    // Keys typed while lines go out are dropped: these outlast the lines the pipe takes, so
    // the end comes while T waits for the pipe.
    backend->Keys("W").Keys("fifo\r").Keys("y").Keys(std::string(1000, 'x'));
    // Esc ends the command, so Run gives true; closing the input gives false. The expected result
    // is therefore esc itself.
    esc ? backend->Key(0x1b) : backend->Close();
    EXPECT_EQ(RunOrRescue(*this,
                          [&] {
                            char drain[4096];
                            // Making room in the pipe lets a blocked write go on.
                            while (::read(reader, drain, sizeof drain) > 0) {
                            }
                          }),
              esc);
    if (esc) ExpectLegend();
    EXPECT_TRUE(std::filesystem::exists("fifo"));
    // Empties the pipe so that the second round starts with its full room again.
    char drain[8192];
    while (::read(reader, drain, sizeof drain) > 0) {
    }
  }
  ::close(reader);
}

TEST_F(SendToFileTest, AFileSizeLimitIsAWriteError) {
  // Each line takes at least 8 bytes with its line end, so 400 lines come to 3200 or more and pass
  // the limit of 2000.
  book.NumberedLines(400);
  OpenBook();
  backend->Keys("W").Keys("big.txt\r");
  {
    bv::testing::FileSizeLimit limit(2000);
    EXPECT_FALSE(Run(SendToFile));
  }
  const std::string message = "  File write error.  Press Esc.  ";
  EXPECT_EQ(BottomRow(), message + legend_.substr(message.size()));
  // Unlike Esc, a write error keeps the partial file.
  EXPECT_EQ(std::filesystem::file_size("big.txt"), 2000u);  // what was written stays
}

}  // namespace
}  // namespace bv::output
