// SPDX-License-Identifier: MIT
// Reads and writes that move every byte asked for. The system may take or give fewer bytes than
// asked (a pipe, a full disk, a signal in between), so each call is repeated for the rest, and
// one cut short by a signal is made again.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

namespace bv::base {

// Repeats `call(done, left)`, one read or write of the `left` bytes after the first `done`,
// until all `size` have moved. False on an error, or when a call moves nothing (the end of the
// file, a device that takes no more); errno then says why. Takes the system call as a parameter
// so that callers with calls of their own (tests that cut writes short) share the loop.
template <typename Call>
bool MoveAll(std::size_t size, Call&& call) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = call(done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const void* data, std::size_t size);
bool WriteAll(int fd, std::string_view bytes);
bool ReadAll(int fd, void* data, std::size_t size);

}  // namespace bv::base
