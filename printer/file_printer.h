// SPDX-License-Identifier: MIT
// A path as the printer: a parallel-port or USB printer device, or an ordinary file that each
// job appends to.
#pragma once

#include <string>
#include <string_view>

#include "printer/fd_writer.h"
#include "printer/printer.h"

namespace bv::printer {

// What the printer port's status byte (as the lp driver reports it) says about readiness:
// selected, paper in, no error, and for a parallel port also not busy. A USB printer reports
// no busy line.
bool LpStatusReady(int status, bool usb);

class FilePrinter final : public Printer {
 public:
  explicit FilePrinter(std::string_view path) : path_(path) {}
  // A job still open is finished, as patiently as it takes: nobody is left to stop it.
  ~FilePrinter() override {
    out_.SetWaiter(PollOnly);
    EndJob();
  }

  bool Ready() override;
  bool BeginJob(JobWaiter wait) override;
  void Write(std::string_view bytes) override { out_.Write(bytes); }
  void Flush() override { out_.Flush(); }
  bool Stopped() const override { return out_.Stopped(); }
  JobEnd EndJob() override;
  void AbandonJob() noexcept override { out_.Abandon(); }

 private:
  std::string path_;
  FdWriter out_;
};

}  // namespace bv::printer
