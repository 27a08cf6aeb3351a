// SPDX-License-Identifier: MIT
// A spooler command as the printer: each job starts the command with the job on its standard
// input, and waits for it when the job ends. A job is delivered only when the spooler read all
// of it and ended content: one that ends early, or without reading, fails the job.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/unique_fd.h"
#include "printer/fd_writer.h"
#include "printer/printer.h"
#include "printer/spooler.h"

namespace bv::printer {

class CommandPrinter final : public Printer {
 public:
  CommandPrinter(std::string_view command, std::string_view path);
  // A job still open is finished, as patiently as it takes: nobody is left to stop it.
  ~CommandPrinter() override;

  // Ready while the command can be found on the search list.
  bool Ready() override;
  bool BeginJob(JobWaiter wait) override;
  void Write(std::string_view bytes) override { pipe_.Write(bytes); }
  void Flush() override { pipe_.Flush(); }
  bool Stopped() const override { return pipe_.Stopped(); }
  JobEnd EndJob() override;
  void AbandonJob() noexcept override;
  std::string FailureReason() const override { return spooler_.FirstErrorLine(); }

 private:
  bool WatchSpooler(int write_end);
  Wake WaitForRoom(int fd, short events, std::optional<std::chrono::milliseconds> timeout);
  bool SpoolerGone() const;
  bool AllRead() const;

  std::vector<std::string> argv_;
  std::string path_;
  FdWriter pipe_;
  Spooler spooler_;
  JobWaiter wait_;
  // Our own copy of the pipe's read end: after the spooler's end it tells whether it left bytes
  // unread. It also keeps the pipe from breaking when the spooler dies, so the wait for room
  // watches the spooler's end too (one epoll set of both).
  base::UniqueFd unread_;
  base::UniqueFd watch_;
};

}  // namespace bv::printer
