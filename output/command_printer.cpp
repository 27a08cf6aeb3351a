/*
 * Runs a spooler command for each print job and feeds it through a pipe. BeginJob finds the
 * program, starts it with the pipe's read end as standard input and hands the write end to the
 * buffered writer, which takes the job's bytes. EndJob flushes and closes that end, then waits for
 * the child, so jobs never overlap.
 */
#include "output/command_printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

#include "output/command_line.h"

extern char** environ;

namespace bv::output {

namespace {

// Owns what posix_spawn needs for one start and frees it on every way out.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attr_);
    posix_spawn_file_actions_destroy(&actions_);
  }

  // The job on standard input; the spooler's own messages must not land on the viewer's
  // screen, so its output goes to /dev/null.
  bool Prepare(int job_fd) {
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    // The actions run in this order in the child, so standard output must be open before standard
    // error is copied from it. Signal masks and ignored signals pass through exec; the attributes
    // undo both for SIGPIPE, and the empty mask unblocks the rest.
    return posix_spawn_file_actions_adddup2(&actions_, job_fd, STDIN_FILENO) == 0 &&
           posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) ==
               0 &&
           posix_spawn_file_actions_adddup2(&actions_, STDOUT_FILENO, STDERR_FILENO) == 0 &&
           posix_spawnattr_setsigmask(&attr_, &none) == 0 &&
           posix_spawnattr_setsigdefault(&attr_, &defaults) == 0 &&
           posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
  }

  const posix_spawn_file_actions_t* Actions() const { return &actions_; }
  const posix_spawnattr_t* Attr() const { return &attr_; }

 private:
  posix_spawn_file_actions_t actions_{};
  posix_spawnattr_t attr_{};
};

}  // namespace

CommandPrinter::CommandPrinter(std::string_view command, std::string_view path)
    : argv_(SplitBlanks(command)), path_(path) {}

bool CommandPrinter::Ready() {
  return !argv_.empty() && FindOnPath(argv_.front(), path_).has_value();
}

bool CommandPrinter::BeginJob() {
  EndJob();
  if (argv_.empty()) return false;
  const auto program = FindOnPath(argv_.front(), path_);
  if (!program) return false;

  int ends[2];
  // Close-on-exec keeps the write end out of the child, which would otherwise never see the end of
  // its own input. The copy made on standard input doesn't carry the flag.
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  const int read_end = ends[0], write_end = ends[1];

  std::vector<char*> argv;
  // These pointers lead into argv_, which must stay unchanged until posix_spawn returns.
  for (auto& word : argv_) argv.push_back(word.data());
  argv.push_back(nullptr);

  SpawnSetup setup;
  pid_t child = -1;
  const bool started =
      setup.Prepare(read_end) && ::posix_spawn(&child, program->c_str(), setup.Actions(),
                                               setup.Attr(), argv.data(), environ) == 0;
  ::close(read_end);
  if (!started) {
    ::close(write_end);
    return false;
  }
  child_ = child;
  pipe_.Open(write_end);
  return true;
}

void CommandPrinter::EndJob() {
  pipe_.Close();  // end of input tells the spooler the job is complete
  if (child_ < 0) return;
  // A signal may interrupt the wait; giving up then would leave the child unreaped.
  while (::waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
  }
  child_ = -1;
}

}  // namespace bv::output
