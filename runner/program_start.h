// SPDX-License-Identifier: MIT
// Starting a program and waiting for its end: the argument list goes to the program as it is
// (no shell), and the outcome comes back as the old system's load error codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "signals/registry.h"

namespace bv::runner {

// Results of a load call.
inline constexpr std::uint16_t kRunOk = 0;
inline constexpr std::uint16_t kSwapFailed = 1;
inline constexpr std::uint16_t kFileNotFound = 2;
inline constexpr std::uint16_t kPathNotFound = 3;
inline constexpr std::uint16_t kAccessDenied = 5;
inline constexpr std::uint16_t kNotEnoughMemory = 8;
inline constexpr std::uint16_t kBadFormat = 11;
inline constexpr std::uint16_t kGeneralFailure = 31;

inline constexpr std::size_t kMaxCommandLine = 126;

// The load error code for the errno of a failed start.
std::uint16_t LoadErrorFor(int error);

// The command line cut to 126 characters and split on blanks.
std::vector<std::string> SplitCommandLine(std::string_view command_line);

// Ignores SIGINT and SIGQUIT for its lifetime, as a shell does while a program has the
// terminal, and puts the old dispositions back. Scopes may nest.
class ShellSignals {
 public:
  ShellSignals();

 private:
  signals::Ignoring ignoring_;
};

class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;
  // Runs `path` with `arguments` (argv[1]...) and the viewer's environment, and waits for it.
  // 0 when it was started and has ended, whatever its exit status; else a load error code.
  virtual std::uint16_t Run(const std::string& path, const std::vector<std::string>& arguments) = 0;
};

// fork and exec. While the program runs the viewer ignores SIGINT and SIGQUIT, as a shell does;
// the program starts with every signal at its default and none blocked.
class PosixProgramStarter final : public ProgramStarter {
 public:
  std::uint16_t Run(const std::string& path, const std::vector<std::string>& arguments) override;
};

}  // namespace bv::runner
