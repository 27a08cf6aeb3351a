// SPDX-License-Identifier: MIT
#include "runner/program_lookup.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace bv::runner {
namespace {

// Resolves a name to an existing path one component at a time: FindCaseless splits the name at its
// slashes, and MatchComponent finds the real spelling of each part in the directory reached so
// far. FindProgram hands a name with a directory straight to it, and otherwise asks it for each
// candidate name in the PATH directories. A part without a match ends that search; no other
// spelling of an earlier part is tried.
struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

std::string Join(const std::string& dir, const std::string& leaf) {
  if (dir.empty()) return leaf;
  if (dir.back() == '/') return dir + leaf;
  return dir + "/" + leaf;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of `dir` spelled like `leaf` but for case; the exact spelling first, then the
// smallest other spelling so that the choice does not depend on the directory's order.
std::optional<std::string> MatchComponent(const std::string& dir, const std::string& leaf) {
  if (Exists(Join(dir, leaf))) return leaf;
  std::unique_ptr<DIR, DirCloser> d(opendir(dir.empty() ? "." : dir.c_str()));
  if (!d) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* e = readdir(d.get())) {
    if (strcasecmp(e->d_name, leaf.c_str()) != 0) continue;
    // Byte order decides: for "readme" with "README" and "Readme" present, "README" wins, as 'E'
    // sorts before 'e'.
    if (!best || *best > e->d_name) best = e->d_name;
  }
  return best;
}

std::vector<std::string> SplitOn(std::string_view s, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // With <= a trailing separator yields a last empty part: "a/" gives "a" and "". At the end of
  // the text, start becomes size + 1 and the loop stops.
  while (start <= s.size()) {
    const std::size_t end = std::min(s.find(sep, start), s.size());
    parts.emplace_back(s.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string SlashesForward(std::string_view name) {
  std::string s(name);
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

}  // namespace

std::optional<std::string> FindCaseless(std::string_view name, std::string_view base,
                                        bool allow_directory) {
  const std::string wanted = SlashesForward(name);
  if (wanted.empty()) return std::nullopt;
  const bool absolute = wanted.front() == '/';
  // An empty base stays empty, so Join returns the first part alone and the result is relative.
  std::string found = absolute ? "/" : std::string(base);
  const std::vector<std::string> parts = SplitOn(wanted, '/');
  for (const std::string& part : parts) {
    if (part.empty()) continue;  // leading, doubled or trailing slash
    if (part == "." || part == "..") {
      found = Join(found, part);
      continue;
    }
    const std::optional<std::string> match = MatchComponent(found, part);
    if (!match) return std::nullopt;
    found = Join(found, *match);
  }
  if (found.empty() || found == base) return std::nullopt;
  if (!allow_directory && IsDirectory(found)) return std::nullopt;
  return found;
}

std::optional<std::string> FindProgram(std::string_view name, std::string_view path_list) {
  if (name.empty()) return std::nullopt;
  // A bare name never comes from the current directory: a book read from a downloads folder
  // would otherwise run whatever was planted next to it.
  if (HasDirectory(name)) return FindCaseless(name);

  std::vector<std::string> tries{std::string(name)};
  // A "." anywhere rules the suffixes out: "edit" is also tried as "edit.com" and "edit.exe",
  // "edit.v2" only as itself.
  if (name.find('.') == std::string_view::npos) {
    tries.push_back(std::string(name) + ".com");
    tries.push_back(std::string(name) + ".exe");
  }
  std::vector<std::string> dirs;
  // An empty entry would reach FindCaseless as an empty base, which means the current directory,
  // so it is dropped.
  for (std::string& dir : SplitOn(path_list, ':'))
    if (!dir.empty()) dirs.push_back(std::move(dir));

  // Names are the outer loop: "edit" in the last directory wins over "edit.com" in the first.
  for (const std::string& candidate : tries) {
    for (const std::string& dir : dirs) {
      if (std::optional<std::string> hit = FindCaseless(candidate, dir)) {
        std::error_code ec;
        // If the absolute path cannot be formed, the hit is returned as found.
        const std::filesystem::path full = std::filesystem::absolute(*hit, ec);
        return ec ? *hit : full.lexically_normal().string();
      }
    }
  }
  return std::nullopt;
}

bool HasDirectory(std::string_view name) {
  return SlashesForward(name).find('/') != std::string::npos;
}

}  // namespace bv::runner
