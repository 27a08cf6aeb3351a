// SPDX-License-Identifier: MIT
// bookview run with a standard output that is not a terminal: --help and --version, the book's
// text for a pipe or a file, and the refusal where the book keeps its text off files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Outcome {
  int status = -1;
  std::string err;
};

// How the program's standard output is given: on a descriptor, or closed.
constexpr int kClosed = -1;

// Runs the program with its standard output on `out_fd` and its standard error in a file;
// `alone` starts it in a session of its own, with standard input on /dev/null, where it has
// no terminal to open.
Outcome Start(const std::vector<std::string>& argv, int out_fd, const std::string& err_file,
              bool alone = false) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out_fd == kClosed) {
    posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_file.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  if (alone) {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  Outcome run;
  if (posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ) == 0) {
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  }
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  run.err = Slurp(err_file);
  return run;
}

class ProgramOutput : public ::testing::Test {
 protected:
  // The run with its standard output in a file; returns the file's contents.
  std::string ToFile(const std::vector<std::string>& argv, Outcome& run) {
    const std::string out = dir_.Path() + "/out";
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    run = Start(argv, fd, dir_.Path() + "/err");
    ::close(fd);
    return Slurp(out);
  }
  std::string ErrFile() const { return dir_.Path() + "/err"; }

  bv::testing::TempDir dir_;
};

TEST_F(ProgramOutput, HelpAndVersionGoToStandardOutput) {
  const struct {
    const char* arg;
    const char* starts;
  } cases[] = {
      {"--help", "usage: bookview [N]\n"},
      {"--version", "bookview " BOOKVIEW_VERSION "\nCopyright (c) the bookview authors.\n"}};
  for (const auto& c : cases) {
    Outcome run;
    const std::string out = ToFile({E2E_BOOKVIEW, c.arg}, run);
    EXPECT_EQ(run.status, 0) << c.arg;
    EXPECT_TRUE(out.starts_with(c.starts)) << c.arg << "\n" << out;
    EXPECT_EQ(run.err, "") << c.arg;
    std::istringstream lines(out);  // narrower than an 80-column terminal, which would wrap them
    for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 80u) << line;
  }
}

// Every book is a copy of the viewer: its --version carries the licence and what is built in.
TEST_F(ProgramOutput, EveryBookTellsItsLicence) {
  Outcome run;
  const std::string out = ToFile({PRINT_ONLY_BOOKVIEW, "--version"}, run);
  EXPECT_EQ(run.status, 0);
  for (const char* part : {"the bookview authors", "MIT", "ncurses", "LGPL-2.1"}) {
    EXPECT_NE(out.find(part), std::string::npos) << part << "\n" << out;
  }
}

// An answer or a text that never arrived is an error with its reason, never a quiet success.
TEST_F(ProgramOutput, AnOutputThatTakesNothingIsAnError) {
  const int full = ::open("/dev/full", O_WRONLY);
  if (full < 0) GTEST_SKIP() << "no /dev/full here";
  struct Case {
    std::vector<std::string> argv;
    int out_fd;
    const char* err;
  };
  const Case cases[] = {
      {{E2E_BOOKVIEW, "--help"}, full, "bookview: write error: No space left on device\n"},
      {{E2E_BOOKVIEW, "--version"}, full, "bookview: write error: No space left on device\n"},
      {{E2E_BOOKVIEW}, full, "bookview: cannot write the text: No space left on device\n"},
      {{E2E_BOOKVIEW, "--help"}, kClosed, "bookview: write error: Bad file descriptor\n"},
      {{E2E_BOOKVIEW}, kClosed, "bookview: cannot write the text: Bad file descriptor\n"},
  };
  for (const Case& c : cases) {
    const Outcome run = Start(c.argv, c.out_fd, ErrFile());
    EXPECT_EQ(run.status, 1) << c.argv.back() << " " << c.out_fd;
    EXPECT_EQ(run.err, c.err) << c.argv.back() << " " << c.out_fd;
  }
  ::close(full);
}

// A terminal to draw on but none to read keys from (a session of its own, standard input not
// a terminal): said at once, not a menu flashed and a success.
TEST_F(ProgramOutput, NoTerminalToReadKeysFromIsAnError) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int screen = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(screen, 0);
  const Outcome run = Start({E2E_BOOKVIEW}, screen, ErrFile(), true);
  ::close(screen);
  ::close(master);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "bookview: no terminal to read keys from\n");
}

TEST_F(ProgramOutput, AFileGetsTheBooksPlainText) {
  // A colour number changes nothing in the text.
  for (const std::vector<std::string>& argv :
       {std::vector<std::string>{E2E_BOOKVIEW}, std::vector<std::string>{E2E_BOOKVIEW, "3"}}) {
    Outcome run;
    const std::string out = ToFile(argv, run);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(out.starts_with("\n     Chapter one of the reader\n     Line 3 of the reader.\n"))
        << out.substr(0, 200);
    EXPECT_EQ(out.find('\r'), std::string::npos);
  }
}

// A refused number is a usage error: told on standard error, with status 2, before anything
// else is done; the message stays as it always was.
TEST_F(ProgramOutput, ABadColourNumberIsAUsageError) {
  for (const char* arg : {"19", "99", "--bogus"}) {
    Outcome run;
    EXPECT_EQ(ToFile({E2E_BOOKVIEW, arg}, run), "") << arg;
    EXPECT_EQ(run.err, "\nValid colours 0..18\n") << arg;
    EXPECT_EQ(run.status, 2) << arg;
  }
}

// A book that keeps its text off files writes none into a pipe or a file, and says why.
TEST_F(ProgramOutput, ABookWithoutFileRightsSaysWhyItWritesNothing) {
  Outcome run;
  EXPECT_EQ(ToFile({PRINT_ONLY_BOOKVIEW}, run), "");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "bookview: the output is not a terminal, and this book may not be sent to files\n");
}

TEST_F(ProgramOutput, AFullDiskIsAnError) {
  const int full = ::open("/dev/full", O_WRONLY);
  if (full < 0) GTEST_SKIP() << "no /dev/full here";
  const Outcome run = Start({E2E_BOOKVIEW}, full, ErrFile());
  ::close(full);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "bookview: cannot write the text: No space left on device\n");
}

// A reader that went away (`bookview | head -1`) ends the text quietly by SIGPIPE, as cat
// does, also where the caller had the signal ignored.
TEST_F(ProgramOutput, APipeWhoseReaderLeftEndsQuietly) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  ::close(pipe_fds[0]);
  const auto old = std::signal(SIGPIPE, SIG_IGN);  // inherited by the program
  const Outcome run = Start({E2E_BOOKVIEW}, pipe_fds[1], ErrFile());
  std::signal(SIGPIPE, old);
  ::close(pipe_fds[1]);
  EXPECT_EQ(run.status, 128 + SIGPIPE);
  EXPECT_EQ(run.err, "");
}

}  // namespace
