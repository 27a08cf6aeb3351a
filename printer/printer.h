// SPDX-License-Identifier: MIT
// Where the P command sends its bytes: a device, an ordinary file, or a spooler command. The
// viewer only asks whether a job could start now, opens the job, writes and ends it; tests put
// a fake in its place.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "printer/job_wait.h"

namespace bv::printer {

// How a job ended: every byte delivered (and a spooler content), not (a write failed, the
// spooler failed), or stopped by the reader.
enum class JobEnd : std::uint8_t { kDelivered, kFailed, kStopped };

class Printer {
 public:
  virtual ~Printer() = default;

  // Stands for the printer's status: the destination could take a job now.
  virtual bool Ready() = 0;
  // Opens the destination for one job; false when that is not possible now. `wait` is asked
  // whenever the destination takes nothing for now.
  virtual bool BeginJob(JobWaiter wait) = 0;
  // A job nobody can stop: it waits in poll() alone.
  bool BeginJob() { return BeginJob(PollOnly); }
  // Bytes of the job. A failed write is remembered and the job goes on; once the reader
  // stopped the job, bytes are dropped.
  virtual void Write(std::string_view bytes) = 0;
  // Pushes what is buffered to the destination (before the reader is asked something).
  virtual void Flush() = 0;
  // The reader stopped the job while the destination took nothing.
  virtual bool Stopped() const = 0;
  // Flushes, closes and, for a spooler, waits for it to finish (until the reader stops it).
  // Harmless without a job.
  virtual JobEnd EndJob() = 0;
  // Ends the job now, nothing waited for: a spooler still running is ended and reaped. Safe
  // while an exception unwinds.
  virtual void AbandonJob() noexcept = 0;
  // Why the last job failed, in the destination's own words (a spooler's first line on its
  // standard error); empty when it gave none.
  virtual std::string FailureReason() const { return {}; }
};

// The printer that a setting names: "|command" for a spooler that reads the job on its
// standard input, otherwise a device or file path; unset or empty, "|lp -o raw". `path` is the
// search list for the spooler command.
std::unique_ptr<Printer> MakePrinter(std::optional<std::string_view> setting,
                                     std::string_view path);
// The same from BOOKVIEW_PRINTER and PATH of the process environment.
std::unique_ptr<Printer> PrinterFromEnvironment();

}  // namespace bv::printer
