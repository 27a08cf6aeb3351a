// SPDX-License-Identifier: MIT
// The file the T command writes: created empty, written through a 1024-byte buffer in the
// chosen character codes, closed on every way out. The name is opened without waiting and
// written without blocking, the waiter standing in while a pipe takes nothing. Every failure is
// reported, the last flush at close included.
#pragma once

#include <string>

#include "output/file_codes.h"
#include "printer/fd_writer.h"
#include "printer/job_wait.h"

namespace bv::output {

// True when something, even a file we may not read, already stands under that name.
bool FileExists(const std::string& name);

class TextFile {
 public:
  explicit TextFile(FileCodes codes = FileCodes::kPc) : codes_(codes) {}
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  // Without waiting: this may run while the input being over unwinds the command.
  ~TextFile() { out_.Abandon(); }

  // Creates the file empty (an existing one is cut to nothing). Never through a symbolic link
  // to a name that does not exist, and never waiting for a named pipe's reader.
  bool Create(const std::string& name, printer::JobWaiter wait = printer::PollOnly);
  // False once a write failed or the job was stopped.
  bool Put(char c);
  bool PutLineEnd();
  // The reader stopped the job while the file took nothing.
  bool Stopped() const { return out_.Stopped(); }
  // False when the buffered text could not reach the disk, or the job was stopped.
  bool Close();
  // Closes (if still open) and removes what was written. Only an ordinary file this job made
  // or cut is removed: sending to a device must never delete the device.
  void Discard();

 private:
  bool Going() const { return !out_.Failed() && !out_.Stopped(); }

  FileCodes codes_;
  printer::FdWriter out_;
  std::string name_;
  bool regular_ = false;
};

}  // namespace bv::output
