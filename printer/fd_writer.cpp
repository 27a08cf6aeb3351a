// SPDX-License-Identifier: MIT
#include "printer/fd_writer.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <ctime>

namespace bv::printer {

namespace {

// Keeps SIGPIPE from ending the viewer while a write to a pipe runs.
class SigpipeHold {
 public:
  SigpipeHold() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  SigpipeHold(const SigpipeHold&) = delete;
  SigpipeHold& operator=(const SigpipeHold&) = delete;
  ~SigpipeHold() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

  // Takes the SIGPIPE that a broken pipe raised, unless one was held back before we came.
  void Discard() {
    if (sigismember(&old_, SIGPIPE)) return;
    const timespec zero{};
    while (sigtimedwait(&pipe_, nullptr, &zero) == SIGPIPE) {
    }
  }

 private:
  sigset_t pipe_{};
  sigset_t old_{};
};

bool WouldBlock(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

}  // namespace

long WriteSome(int fd, std::string_view bytes) {
  SigpipeHold hold;
  for (;;) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    if (errno == EPIPE) {
      hold.Discard();
      errno = EPIPE;
    }
    return -1;
  }
}

void FdWriter::Open(int fd, JobWaiter wait) {
  Abandon();
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  fd_ = fd;
  wait_ = std::move(wait);
  failed_ = false;
  stopped_ = false;
}

void FdWriter::Write(std::string_view bytes) {
  if (fd_ < 0 || stopped_) return;
  buffer_.append(bytes);
  if (buffer_.size() >= kBufferSize) Flush();
}

void FdWriter::Flush() {
  // What was sent leaves the buffer before each wait: the waiter may throw (the input is over),
  // and what is abandoned then must not be sent twice.
  while (fd_ >= 0 && !stopped_ && !buffer_.empty()) {
    const long sent = WriteSome(fd_, buffer_);
    if (sent > 0) {
      buffer_.erase(0, static_cast<std::size_t>(sent));
    } else if (sent < 0 && WouldBlock(errno)) {
      if (wait_(fd_, POLLOUT, std::nullopt) == Wake::kStop) stopped_ = true;
    } else {
      failed_ = true;  // the rest is lost; the job goes on with the next bytes
      break;
    }
  }
  buffer_.clear();
}

bool FdWriter::Finish() {
  if (fd_ < 0) return !failed_ && !stopped_;
  Flush();
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!closed) failed_ = true;
  return !failed_ && !stopped_;
}

void FdWriter::Abandon() noexcept {
  if (fd_ < 0) return;
  if (!stopped_ && !buffer_.empty()) {
    const long sent = WriteSome(fd_, buffer_);
    if (sent < static_cast<long>(buffer_.size())) failed_ = true;
  }
  Close();
}

void FdWriter::Close() noexcept {
  ::close(fd_);
  fd_ = -1;
  buffer_.clear();
}

}  // namespace bv::printer
