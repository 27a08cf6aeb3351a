// SPDX-License-Identifier: MIT
#include "printer/command_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "printer/command_line.h"

namespace bv::printer {

// Runs a spooler program for each job and feeds it through a pipe. BeginJob starts the program and
// hands the write end to pipe_, whose waits for room come back to WaitForRoom. EndJob closes the
// pipe, waits for the program and combines three results into one verdict, while AbandonJob drops
// everything without a verdict. The kept read end and the epoll set live only as long as the job.
CommandPrinter::CommandPrinter(std::string_view command, std::string_view path)
    : argv_(SplitBlanks(command)), path_(path) {}

CommandPrinter::~CommandPrinter() {
  wait_ = PollOnly;
  EndJob();
}

bool CommandPrinter::Ready() {
  return !argv_.empty() && FindOnPath(argv_.front(), path_).has_value();
}

bool CommandPrinter::BeginJob(JobWaiter wait) {
  AbandonJob();
  if (argv_.empty()) return false;
  const auto program = FindOnPath(argv_.front(), path_);
  if (!program) return false;

  int ends[2];
  // O_CLOEXEC keeps the write end out of the started program; a copy held there would keep end of
  // input from ever arriving.
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  base::UniqueFd read_end(ends[0]);
  base::UniqueFd write_end(ends[1]);
  if (!spooler_.Start(*program, argv_, read_end.get())) return false;
  wait_ = std::move(wait);
  if (WatchSpooler(write_end.get())) unread_ = std::move(read_end);
  pipe_.Open(write_end.Release(), [this](int fd, short events, auto timeout) {
    return WaitForRoom(fd, events, timeout);
  });
  return true;
}

// Without a pidfd or epoll the read end is not kept: the pipe then breaks as the spooler dies.
bool CommandPrinter::WatchSpooler(int write_end) {
  watch_ = base::UniqueFd(::epoll_create1(EPOLL_CLOEXEC));
  if (watch_.get() < 0 || spooler_.EndFd() < 0) return false;
  epoll_event room{}, end{};
  room.events = EPOLLOUT;
  room.data.fd = write_end;
  end.events = EPOLLIN;
  end.data.fd = spooler_.EndFd();
  return ::epoll_ctl(watch_.get(), EPOLL_CTL_ADD, write_end, &room) == 0 &&
         ::epoll_ctl(watch_.get(), EPOLL_CTL_ADD, spooler_.EndFd(), &end) == 0;
}

Wake CommandPrinter::WaitForRoom(int fd, short events,
                                 std::optional<std::chrono::milliseconds> timeout) {
  if (unread_.get() < 0) return wait_(fd, events, timeout);
  // An epoll descriptor can itself be polled: it turns readable when the pipe has room or the
  // spooler has ended, so one wait covers both.
  const Wake wake = SpoolerGone() ? Wake::kReady : wait_(watch_.get(), POLLIN, timeout);
  // Nobody will read the rest: with our read end gone the next write fails as it should.
  if (SpoolerGone()) unread_ = base::UniqueFd();
  return wake;
}

// The zero timeout makes this a check, not a wait. A negative descriptor is ignored by poll, so
// the answer is then false.
bool CommandPrinter::SpoolerGone() const {
  pollfd end{spooler_.EndFd(), POLLIN, 0};
  return ::poll(&end, 1, 0) > 0;
}

bool CommandPrinter::AllRead() const {
  int left = 0;
  return unread_.get() < 0 || (::ioctl(unread_.get(), FIONREAD, &left) == 0 && left == 0);
}

JobEnd CommandPrinter::EndJob() {
  if (!pipe_.IsOpen() && !spooler_.Running()) return JobEnd::kDelivered;
  // End of input tells the spooler the job is complete.
  const bool sent = pipe_.Finish();
  if (pipe_.Stopped()) {
    AbandonJob();
    return JobEnd::kStopped;
  }
  bool stopped = false;
  const bool content = spooler_.Finish(wait_, stopped);
  // Counted after the spooler has ended, since before that it might still be reading, and before
  // the read end is closed. With 300 bytes left in the pipe the job fails even if the spooler
  // ended content.
  const bool read = AllRead();
  unread_ = base::UniqueFd();
  watch_ = base::UniqueFd();
  if (stopped) return JobEnd::kStopped;
  return sent && content && read ? JobEnd::kDelivered : JobEnd::kFailed;
}

void CommandPrinter::AbandonJob() noexcept {
  pipe_.Abandon();
  spooler_.End();
  unread_ = base::UniqueFd();
  watch_ = base::UniqueFd();
}

}  // namespace bv::printer
