// SPDX-License-Identifier: MIT
// A write-only descriptor with a small buffer, shared by the printer destinations and the T
// command's file. The descriptor is written without blocking: while it takes nothing the job's
// waiter is asked, so the reader can stop a job whose destination never reads.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "printer/job_wait.h"

namespace bv::printer {

// Writes what fd takes of `bytes` in one call, retrying after signals: the count, or -1 with
// errno. A reader that has gone away gives EPIPE, never SIGPIPE: the signal is held back for
// the call and a pending one is taken.
long WriteSome(int fd, std::string_view bytes);

class FdWriter {
 public:
  static constexpr std::size_t kBufferSize = 1024;

  FdWriter() = default;
  FdWriter(const FdWriter&) = delete;
  FdWriter& operator=(const FdWriter&) = delete;
  ~FdWriter() { Abandon(); }

  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  // Takes over fd (abandoning the one held before) and makes it non-blocking.
  void Open(int fd, JobWaiter wait);
  void SetWaiter(JobWaiter wait) { wait_ = std::move(wait); }
  // Buffered; dropped once the job stopped.
  void Write(std::string_view bytes);
  // Sends what is buffered, waiting while the destination takes nothing.
  void Flush();
  // Not every byte reached the destination (a full disk, a reader gone, a size limit).
  bool Failed() const { return failed_; }
  // The waiter said stop while the destination took nothing.
  bool Stopped() const { return stopped_; }
  // Flushes and closes; true when every byte was delivered and the job was not stopped.
  bool Finish();
  // Closes after offering what is buffered once, without waiting. Harmless when closed.
  void Abandon() noexcept;

 private:
  void Close() noexcept;

  int fd_ = -1;
  std::string buffer_;
  JobWaiter wait_;
  bool failed_ = false;
  bool stopped_ = false;
};

}  // namespace bv::printer
