// SPDX-License-Identifier: MIT
#include "printer/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

namespace bv::printer {

namespace {

// Splits a command into words and resolves its program name to a regular file with execute
// permission; the file type is checked because directories usually carry execute permission too.
bool IsExecutableFile(const std::string& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(file.c_str(), X_OK) == 0;
}

}  // namespace

std::vector<std::string> SplitBlanks(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (true) {
    at = text.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) break;
    // For the last word find_first_of gives npos, which min turns into the end of the text.
    const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
    words.emplace_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

std::optional<std::string> FindOnPath(std::string_view name, std::string_view path) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string_view::npos) {
    std::string file(name);
    if (IsExecutableFile(file)) return file;
    return std::nullopt;
  }
  std::size_t at = 0;
  // The "<=" admits an empty last entry: in "/bin:" the second round starts at 5, the size, and
  // tries the current directory.
  while (at <= path.size()) {
    const std::size_t end = std::min(path.find(':', at), path.size());
    std::string dir(path.substr(at, end - at));
    if (dir.empty()) dir = ".";
    std::string file = dir + "/" + std::string(name);
    if (IsExecutableFile(file)) return file;
    at = end + 1;
  }
  return std::nullopt;
}

}  // namespace bv::printer
