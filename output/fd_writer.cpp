#include "output/fd_writer.h"

#include <pthread.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <ctime>

namespace bv::output {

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

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
  SigpipeHold hold;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE) hold.Discard();
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void FdWriter::Write(std::string_view bytes) {
  if (fd_ < 0) return;
  buffer_.append(bytes);
  if (buffer_.size() >= kBufferSize) Flush();
}

void FdWriter::Flush() {
  if (fd_ >= 0 && !buffer_.empty()) WriteAll(fd_, buffer_);
  buffer_.clear();
}

void FdWriter::Close() {
  if (fd_ < 0) return;
  Flush();
  ::close(fd_);
  fd_ = -1;
}

}  // namespace bv::output
