// SPDX-License-Identifier: MIT
#include "printer/file_printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <cerrno>

#include "base/unique_fd.h"

namespace bv::printer {

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

bool IsUsbPrinter(std::string_view path) {
  return StartsWith(path, "/dev/usb/lp");
}
bool IsPortPrinter(std::string_view path) {
  return StartsWith(path, "/dev/lp") || IsUsbPrinter(path);
}

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

bool LpStatusReady(int status, bool usb) {
  const int busy_line = usb ? 0 : LP_PBUSY;  // set when the printer is not busy
  const int mask = busy_line | LP_POUTPA | LP_PSELECD | LP_PERRORP;
  // LP_PERRORP is low while there is an error, LP_POUTPA high while the paper is out.
  return (status & mask) == (busy_line | LP_PSELECD | LP_PERRORP);
}

bool FilePrinter::Ready() {
  // Non-blocking, so that a device or a pipe without a reader answers at once.
  const base::UniqueFd fd(
      ::open(path_.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    // A file that printing will create is ready while its directory takes new files.
    return errno == ENOENT && !IsPortPrinter(path_) &&
           ::access(DirectoryOf(path_).c_str(), W_OK | X_OK) == 0;
  }
  if (!IsPortPrinter(path_)) return true;
  int status = 0;
  return ::ioctl(fd.get(), LPGETSTATUS, &status) == 0 && LpStatusReady(status, IsUsbPrinter(path_));
}

bool FilePrinter::BeginJob(JobWaiter wait) {
  AbandonJob();
  // Only an ordinary file is made when missing: an absent printer device stays absent.
  const int create = IsPortPrinter(path_) ? 0 : O_CREAT;
  // Opened without waiting, as when readiness was asked: a pipe whose reader has gone since
  // must refuse the job, not hang the viewer. The job itself is written without blocking too,
  // the waiter standing in while the destination takes nothing.
  const int fd =
      ::open(path_.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | create, 0666);
  if (fd < 0) return false;
  out_.Open(fd, std::move(wait));
  return true;
}

JobEnd FilePrinter::EndJob() {
  if (!out_.IsOpen()) return JobEnd::kDelivered;
  const bool delivered = out_.Finish();
  if (out_.Stopped()) return JobEnd::kStopped;
  return delivered ? JobEnd::kDelivered : JobEnd::kFailed;
}

}  // namespace bv::printer
