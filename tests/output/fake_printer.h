// SPDX-License-Identifier: MIT
// A printer for the tests: every byte of every job kept, readiness and the end of a job as the
// test sets them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "printer/printer.h"

namespace bv::testing {

// Keeps every byte of every job.
class FakePrinter final : public printer::Printer {
 public:
  bool ready = true;
  bool can_begin = true;
  std::string bytes;
  int jobs = 0;
  bool in_job = false;
  std::function<void()> on_write;  // sees the screen as each piece is sent

  printer::JobEnd end = printer::JobEnd::kDelivered;  // how each job ends in the ordinary way
  int abandoned = 0;

  bool Ready() override { return ready; }
  bool BeginJob(printer::JobWaiter) override {
    if (!can_begin) return false;
    stopped = false;
    ++jobs;
    in_job = true;
    return true;
  }
  void Write(std::string_view b) override {
    EXPECT_TRUE(in_job) << "bytes sent outside a job";
    bytes.append(b);
    if (on_write) on_write();
  }
  bool stop_at_flush = false;  // the reader presses Esc while a flush waits for the printer
  bool stopped = false;

  void Flush() override { stopped = stopped || stop_at_flush; }
  bool Stopped() const override { return stopped; }
  printer::JobEnd EndJob() override {
    in_job = false;
    return end;
  }
  void AbandonJob() noexcept override {
    if (in_job) ++abandoned;
    in_job = false;
  }
};

}  // namespace bv::testing
