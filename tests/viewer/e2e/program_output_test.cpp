// SPDX-License-Identifier: MIT
// bookview run with a standard output that is not a terminal: --help and --version, the book's
// text for a pipe or a file, and the refusal where the book keeps its text off files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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

// Runs the program with its standard output on `out_fd` and its standard error in a file.
Outcome Start(const std::vector<std::string>& argv, int out_fd, const std::string& err_file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_file.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  Outcome run;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  }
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
  } cases[] = {{"--help", "usage: bookview [N]\n"},
               {"--version", "bookview " BOOKVIEW_VERSION "\n"}};
  for (const auto& c : cases) {
    Outcome run;
    const std::string out = ToFile({E2E_BOOKVIEW, c.arg}, run);
    EXPECT_EQ(run.status, 0) << c.arg;
    EXPECT_TRUE(out.starts_with(c.starts)) << c.arg << "\n" << out;
    EXPECT_EQ(run.err, "") << c.arg;
  }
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

TEST_F(ProgramOutput, ABadColourNumberIsStillRefusedFirst) {
  Outcome run;
  EXPECT_EQ(ToFile({E2E_BOOKVIEW, "19"}, run), "\nValid colours 0..18\n");
  EXPECT_EQ(run.status, 0);
}

TEST_F(ProgramOutput, ABookWithoutFileRightsRefusesAsBefore) {
  Outcome run;
  EXPECT_EQ(ToFile({PRINT_ONLY_BOOKVIEW}, run), "");
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(run.err, "bookview: the output is not a terminal\n");
}

TEST_F(ProgramOutput, AFullDiskIsAnError) {
  const int full = ::open("/dev/full", O_WRONLY);
  if (full < 0) GTEST_SKIP() << "no /dev/full here";
  const Outcome run = Start({E2E_BOOKVIEW}, full, ErrFile());
  ::close(full);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "bookview: cannot write the text: No space left on device\n");
}

TEST_F(ProgramOutput, APipeWhoseReaderLeftIsAnError) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  ::close(pipe_fds[0]);
  const Outcome run = Start({E2E_BOOKVIEW}, pipe_fds[1], ErrFile());
  ::close(pipe_fds[1]);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "bookview: cannot write the text: Broken pipe\n");
}

}  // namespace
