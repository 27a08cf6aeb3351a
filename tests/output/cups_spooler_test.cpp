// SPDX-License-Identifier: MIT
// P with the default printer setting ("|lp -o raw") through a real CUPS scheduler of our own:
// its own directory and socket, a queue whose device is a file, made the default. Skipped where
// cupsd or the CUPS clients are not installed.
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "base/unique_fd.h"
#include "print_answers.h"
#include "tests/e2e/harness/pty_session.h"
#include "tests/support/temp_dir.h"

namespace bv::e2e {
namespace {

namespace fs = std::filesystem;
using bv::testing::ReadAll;
using bv::testing::TempDir;
using bv::testing::WriteAll;

constexpr const char* kQueue = "bookview-test";

std::optional<fs::path> FindProgram(const std::string& name) {
  for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}) {
    const fs::path p = fs::path(dir) / name;
    if (::access(p.c_str(), X_OK) == 0) return p;
  }
  return std::nullopt;
}

// The laser stream of tests/output/e2e.book, whole, page length 66, no pause, line drawing kept.
std::string ExpectedLaserJob() {
  std::string job = "\x1b&l66P" + std::string(72, ' ') + "1." + "\r\n\r\n\r\n\r\n\r\n\r\n" +
                    "   First line\r\n   A \x1b(s5Bbold\x1b(s0B word\r\n   Last line\r\n";
  for (int i = 0; i < 57; ++i) job += "\r\n";
  return job;
}

class CupsSpooler : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"cupsd", "lpadmin", "lp", "lpstat", "cupsdisable", "cupsenable"}) {
      if (!FindProgram(name)) GTEST_SKIP() << name << " is not installed";
    }
    // The scheduler runs the filter as its own user, who must reach the directory.
    fs::permissions(dir_.Path(), fs::perms(0755));
    for (const char* sub : {"spool", "cache", "state", "log", "tmp", "bin/filter"}) {
      fs::create_directories(dir_ / sub);
    }
    // The scheduler writes nothing to a file device for a raw job unless a filter passes the job
    // on; Debian's cups-daemon alone has none, so ours stands in for it. Everything else the
    // scheduler runs is its own.
    for (const char* sub : {"backend", "daemon", "notifier"}) {
      fs::create_symlink(fs::path("/usr/lib/cups") / sub, fs::path(dir_ / "bin") / sub);
    }
    fs::copy_file(fs::path(CUPS_FIXTURES) / "passthrough", dir_ / "bin/filter/passthrough");
    fs::permissions(dir_ / "bin/filter/passthrough", fs::perms(0755));
    WriteAll(dir_ / "cupsd.conf", "Listen " + Socket() +
                                      "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                      "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                      "<Policy default>\n  <Limit All>\n    Order allow,deny\n"
                                      "    Allow all\n  </Limit>\n</Policy>\n");
    WriteAll(dir_ / "cups-files.conf",
             "FileDevice Yes\nServerRoot " + dir_.Path() + "\nServerBin " + dir_ / "bin" +
                 "\nRequestRoot " + dir_ / "spool" + "\nCacheDir " + dir_ / "cache" +
                 "\nStateDir " + dir_ / "state" + "\nTempDir " + dir_ / "tmp" + "\nErrorLog " +
                 dir_ / "log/error_log" + "\nAccessLog " + dir_ / "log/access_log" + "\nPageLog " +
                 dir_ / "log/page_log\n" + RunAs());
    ::setenv("CUPS_SERVER", Socket().c_str(), 1);
    // Either would name a queue in place of the server's default.
    ::unsetenv("LPDEST");
    ::unsetenv("PRINTER");
    // Without -f the scheduler returns once it listens.
    ASSERT_EQ(Shell(FindProgram("cupsd")->string() + " -c " + dir_ / "cupsd.conf" + " -s " +
                    dir_ / "cups-files.conf"),
              0);
    started_ = true;
    ASSERT_EQ(Shell("lpadmin -p " + std::string(kQueue) + " -E -v file://" + Job() + " -P " +
                    CUPS_FIXTURES + "/raw-queue.ppd 2>/dev/null"),
              0);
    ASSERT_EQ(Shell("lpadmin -d " + std::string(kQueue)), 0);
  }

  void TearDown() override {
    if (started_) StopScheduler();
  }

  // Not started by root, the scheduler runs everything as the user who started it, and that
  // user's group may manage its queues.
  static std::string RunAs() {
    if (::geteuid() == 0) return "";
    const passwd* user = ::getpwuid(::geteuid());
    const group* grp = ::getgrgid(::getegid());
    if (user == nullptr || grp == nullptr) return "";
    return "User " + std::string(user->pw_name) + "\nGroup " + grp->gr_name + "\nSystemGroup " +
           grp->gr_name + "\n";
  }

  std::string Socket() const { return dir_ / "cups.sock"; }
  std::string Job() const { return dir_ / "job.out"; }

  static int Shell(const std::string& command) {
    const std::string line = "PATH=/usr/sbin:/usr/bin:/sbin:/bin; " + command;
    const int raw = std::system(line.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  // The viewer with the printer setting unset, so that it prints through lp.
  static PtySession Viewer() {
    return PtySession({OUTPUT_E2E_VIEWER}, {.env = {"LC_ALL=C.UTF-8", "BOOKVIEW_PRINTER"}});
  }

  // P, laser, the whole book and the offered answers; back on the page with the legend.
  static void PrintWholeBookOnALaser(PtySession& s) {
    ASSERT_TRUE(s.WaitForText("First line"));
    s.Send("p");
    AnswerPrintQuestions(s, "h");
    ASSERT_TRUE(s.WaitUntil([&] { return s.Row(25).find("PRINTING") == std::string::npos; }));
  }

  static void Quit(PtySession& s) { QuitUntilEnded(s); }

  // Waits until the scheduler has written the job and closed the device file.
  bool WaitForJob(milliseconds deadline = milliseconds{20000}) const {
    base::UniqueFd watch(::inotify_init1(IN_CLOEXEC));
    if (watch.get() < 0 ||
        ::inotify_add_watch(watch.get(), dir_.Path().c_str(), IN_CLOSE_WRITE) < 0) {
      return false;
    }
    auto done = [&] { return fs::exists(Job()) && QueuedJobs() == 0; };
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
      const auto left =
          std::chrono::duration_cast<milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{watch.get(), POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) > 0) {
        char events[4096];
        [[maybe_unused]] const auto n = ::read(watch.get(), events, sizeof events);
      }
    }
    return true;
  }

  static int QueuedJobs() {
    return Shell("lpstat -o " + std::string(kQueue) + " | grep -q .") == 0 ? 1 : 0;
  }

  TempDir dir_;

 private:
  // The scheduler put itself in the background; it is the process started with our
  // configuration file.
  void StopScheduler() const {
    const std::string config = dir_ / "cupsd.conf";
    for (const auto& entry : fs::directory_iterator("/proc")) {
      const std::string name = entry.path().filename();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream in(entry.path() / "cmdline", std::ios::binary);
      const std::string cmdline((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
      if (cmdline.find("cupsd") == std::string::npos || cmdline.find(config) == std::string::npos) {
        continue;
      }
      // Waits for its end, so that the directory is not taken away under it.
      const base::UniqueFd process(static_cast<int>(::syscall(SYS_pidfd_open, std::stoi(name), 0)));
      ::kill(std::stoi(name), SIGTERM);
      if (process.get() >= 0) {
        pollfd p{process.get(), POLLIN, 0};
        ::poll(&p, 1, 10000);
      }
    }
  }

  bool started_ = false;
};

TEST_F(CupsSpooler, TheDefaultQueueGetsTheLaserStream) {
  PtySession s = Viewer();
  PrintWholeBookOnALaser(s);
  EXPECT_EQ(s.Row(25).find("Printer"), std::string::npos) << s.Text();
  Quit(s);
  ASSERT_TRUE(WaitForJob()) << ReadAll(dir_ / "log/error_log");
  EXPECT_EQ(ReadAll(Job()), ExpectedLaserJob());
}

// A stopped queue still takes the job: the reader sees printing end as usual, and the job
// waits in the queue until the queue is started again.
TEST_F(CupsSpooler, AStoppedQueueHoldsTheJobUntilStarted) {
  ASSERT_EQ(Shell("cupsdisable " + std::string(kQueue)), 0);
  PtySession s = Viewer();
  PrintWholeBookOnALaser(s);
  EXPECT_EQ(s.Row(25).find("Printer"), std::string::npos) << s.Text();
  EXPECT_TRUE(s.WaitForText("First line"));
  Quit(s);
  EXPECT_EQ(QueuedJobs(), 1);
  EXPECT_FALSE(fs::exists(Job()));
  ASSERT_EQ(Shell("cupsenable " + std::string(kQueue)), 0);
  ASSERT_TRUE(WaitForJob()) << ReadAll(dir_ / "log/error_log");
  EXPECT_EQ(ReadAll(Job()), ExpectedLaserJob());
}

}  // namespace
}  // namespace bv::e2e
