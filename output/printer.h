// Where the P command sends its bytes: a device, an ordinary file, or a spooler command. The
// viewer only asks whether a job could start now, opens the job, writes and ends it; tests put
// a fake in its place.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace bv::output {

class Printer {
 public:
  virtual ~Printer() = default;

  // Stands for the printer's status: the destination could take a job now.
  virtual bool Ready() = 0;
  // Opens the destination for one job; false when that is not possible now.
  virtual bool BeginJob() = 0;
  // Bytes of the job. A failed write is dropped and the job goes on.
  virtual void Write(std::string_view bytes) = 0;
  // Pushes what is buffered to the destination (before the reader is asked something).
  virtual void Flush() = 0;
  // Flushes, closes and, for a spooler, waits for it to finish. Harmless without a job.
  virtual void EndJob() = 0;
};

// The printer that a setting names: "|command" for a spooler that reads the job on its
// standard input, otherwise a device or file path; unset or empty, "|lp -o raw". `path` is the
// search list for the spooler command.
std::unique_ptr<Printer> MakePrinter(std::optional<std::string_view> setting,
                                     std::string_view path);
// The same from BOOKVIEW_PRINTER and PATH of the process environment.
std::unique_ptr<Printer> PrinterFromEnvironment();

}  // namespace bv::output
