// SPDX-License-Identifier: MIT
// Running a program of ours through the shell, as a user would type it, with what it writes
// caught in files of a scratch directory.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace bv::testing {

struct ShellResult {
  int status = -1;  // the exit status; -1 when a signal ended it
  std::string out, err;
};

inline std::string ReadWhole(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline ShellResult RunCaught(const std::string& command, const std::filesystem::path& dir) {
  const std::filesystem::path out = dir / "out.txt";
  const std::filesystem::path err = dir / "err.txt";
  const std::string line = command + " >" + out.string() + " 2>" + err.string();
  const int raw = std::system(line.c_str());
  return ShellResult{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadWhole(out), ReadWhole(err)};
}

// The "NAME: " that opens each of mkbook's summary lines in `err`, one after another.
inline std::string SummaryNames(const std::string& err) {
  std::string names;
  for (std::size_t at = 0; at < err.size();) {
    const std::size_t end = err.find('\n', at);
    names += err.substr(at, err.find(": ", at) + 2 - at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return names;
}

}  // namespace bv::testing
