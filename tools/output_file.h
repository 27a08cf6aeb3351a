// SPDX-License-Identifier: MIT
// How mkbook puts its outputs in place, as carefully as cp writes over a file: an existing
// output that is not a regular file (a device, a FIFO, a directory) is refused, a symbolic link
// is followed and its target replaced, a file the user may not write is refused, and an output
// that already exists keeps its mode. Each file is written under a short temporary name in its
// target's directory and renamed over the target, so a failure leaves no partial file; the
// temporary file is removed on every error and when a signal ends mkbook.
#pragma once

#include <cstdint>
#include <filesystem>
#include <list>
#include <span>
#include <vector>

namespace bv::tools {

// The mode of a new viewer: the rwx bits of the viewer it is copied from, less the umask;
// never setuid, setgid or sticky.
std::filesystem::perms ProgramMode(const std::filesystem::path& viewer);
// The mode of a new data file (raw blocks, C++ source): 0666 less the umask.
std::filesystem::perms DataMode();

// A set of outputs written all together or not at all: every target is checked and every file
// written under its temporary name before the first one is renamed into place, and files that
// stood at the targets are put back when a later rename fails. Until Commit, and when it
// fails, nothing at the targets has changed.
class OutputSet {
 public:
  OutputSet();
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;
  ~OutputSet();  // removes whatever was not committed

  // Checks `path` and writes `bytes` to a temporary file beside its target, of `new_mode` when
  // the target does not exist yet. Throws BookError naming `path`.
  void Add(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
           std::filesystem::perms new_mode);
  // Renames every file into place, or throws BookError with every target as it was.
  void Commit();

 private:
  class Staged;
  std::list<Staged> staged_;  // a list: a staged file never moves
};

struct OutputFile {
  std::filesystem::path path;
  std::vector<std::uint8_t> bytes;
};

// The files of an OutputSet, written in one go.
void WriteFilesAtomically(const std::vector<OutputFile>& files, std::filesystem::perms new_mode);
void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         std::filesystem::perms new_mode);

}  // namespace bv::tools
