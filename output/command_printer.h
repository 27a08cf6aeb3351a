// A spooler command as the printer: each job starts the command with the job on its standard
// input, and waits for it when the job ends.
#pragma once

#include <sys/types.h>
#include <string>
#include <string_view>
#include <vector>

#include "output/fd_writer.h"
#include "output/printer.h"

namespace bv::output {

class CommandPrinter final : public Printer {
 public:
  CommandPrinter(std::string_view command, std::string_view path);
  ~CommandPrinter() override { EndJob(); }

  // Ready while the command can be found on the search list.
  bool Ready() override;
  bool BeginJob() override;
  void Write(std::string_view bytes) override { pipe_.Write(bytes); }
  void Flush() override { pipe_.Flush(); }
  void EndJob() override;

 private:
  std::vector<std::string> argv_;
  std::string path_;
  FdWriter pipe_;
  pid_t child_ = -1;
};

}  // namespace bv::output
