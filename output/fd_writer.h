// A write-only descriptor with a small buffer, shared by the printer destinations.
#pragma once

#include <string>
#include <string_view>

namespace bv::output {

// Writes all of `bytes` to fd, retrying after signals. A reader that has gone away gives
// false, never SIGPIPE: the signal is held back for the call and a pending one is taken.
bool WriteAll(int fd, std::string_view bytes);

class FdWriter {
 public:
  static constexpr std::size_t kBufferSize = 1024;

  FdWriter() = default;
  FdWriter(const FdWriter&) = delete;
  FdWriter& operator=(const FdWriter&) = delete;
  ~FdWriter() { Close(); }

  bool IsOpen() const { return fd_ >= 0; }
  // Takes over fd (closing the one held before).
  void Open(int fd) {
    Close();
    fd_ = fd;
  }
  void Write(std::string_view bytes);
  void Flush();
  void Close();

 private:
  int fd_ = -1;
  std::string buffer_;
};

}  // namespace bv::output
