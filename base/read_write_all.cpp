// SPDX-License-Identifier: MIT
#include "base/read_write_all.h"

#include <unistd.h>

namespace bv::base {

// Both directions share MoveAll's loop: the lambda adds the bytes already done to the base
// pointer, so a repeated call resumes where the last one stopped. A size of 0 makes no system call
// and succeeds.
bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::byte*>(data);
  return MoveAll(
      size, [&](std::size_t done, std::size_t left) { return ::write(fd, bytes + done, left); });
}

bool WriteAll(int fd, std::string_view bytes) {
  return WriteAll(fd, bytes.data(), bytes.size());
}

bool ReadAll(int fd, void* data, std::size_t size) {
  auto* bytes = static_cast<std::byte*>(data);
  return MoveAll(
      size, [&](std::size_t done, std::size_t left) { return ::read(fd, bytes + done, left); });
}

}  // namespace bv::base
