// SPDX-License-Identifier: MIT
// A spooler command started for one job, its standard input the read end of the job's pipe,
// its standard error kept for the reason of a failure.
// Its end can be waited for in poll() (a pidfd), so that waiting for it never shuts the
// keyboard out; it is reaped on every way out.
#pragma once

#include <sys/types.h>
#include <chrono>
#include <string>
#include <vector>

#include "base/unique_fd.h"
#include "printer/job_wait.h"

namespace bv::printer {

class Spooler {
 public:
  // How long a spooler asked to end may take before it is killed.
  static constexpr std::chrono::milliseconds kGrace{500};

  Spooler() = default;
  Spooler(const Spooler&) = delete;
  Spooler& operator=(const Spooler&) = delete;
  ~Spooler() { End(); }

  // Starts `program` with `argv` (the program's name first) reading from job_fd.
  bool Start(const std::string& program, std::vector<std::string> argv, int job_fd);
  bool Running() const { return pid_ > 0; }
  // Readable once the spooler has ended; -1 where the kernel has no pidfd.
  int EndFd() const { return pidfd_.get(); }
  // Waits for the spooler to finish its job, asking `wait` meanwhile; true when it ended with
  // status 0. When the waiter says stop, the spooler is ended and false is the answer.
  bool Finish(const JobWaiter& wait, bool& stopped);
  // Ends it now: SIGTERM, then SIGKILL after the grace, and reaps it. Harmless when none runs.
  void End() noexcept;
  // The first line the last spooler wrote to its standard error (lp's reason for a failed
  // job), without its line end; empty when it wrote none.
  std::string FirstErrorLine() const;

 private:
  bool Reap(bool block) noexcept;  // true once it is gone; the status kept

  pid_t pid_ = -1;
  base::UniqueFd pidfd_;
  base::UniqueFd errors_;  // the spooler's standard error, kept in memory
  int status_ = 0;
};

}  // namespace bv::printer
