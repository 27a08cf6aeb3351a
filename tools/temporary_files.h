// SPDX-License-Identifier: MIT
// The temporary files mkbook has made and not yet put in place, removed again when a signal
// ends it (SIGINT, SIGTERM, SIGHUP): a file left half made under a hidden name helps nobody.
// SIGXFSZ is ignored, so that a write past a file-size limit fails with EFBIG, is reported and
// takes the ordinary way out, which removes the file as well.
#pragma once

#include <signal.h>

#include <string>

namespace bv::tools {

// Holds one temporary file's name for as long as it lives; the signal handler removes every
// name still held. A signal is kept off while the list changes, so the handler always reads a
// whole list.
class TemporaryName {
 public:
  TemporaryName() = default;
  explicit TemporaryName(std::string path);
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;
  // Removes the file, unless it was kept.
  ~TemporaryName();

  const std::string& path() const { return path_; }
  // The file has become an output of its own (renamed into place): nothing to remove.
  void Keep();

 private:
  std::string path_;
};

// Keeps the cleanup signals waiting for the lifetime of the guard: for the few renames that
// put a set of outputs in place, which must not be cut in half.
class SignalsHeld {
 public:
  SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
  // A signal that came meanwhile acts now.
  ~SignalsHeld();

 private:
  sigset_t before_{};
};

// Makes a new empty file with a short unique name ".mkbook-XXXXXX" in `directory`, held as
// above from the moment it exists; throws std::system_error when it cannot be made. Returns
// the open descriptor in `fd`.
TemporaryName MakeTemporaryFile(const std::string& directory, int& fd);

}  // namespace bv::tools
