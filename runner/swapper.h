// SPDX-License-Identifier: MIT
// The memory swapper: for one program run the viewer's large memory goes to expanded memory or
// to a private swap file, its pages go back to the system, and it comes back afterwards.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "runner/expanded_memory.h"
#include "runner/fatal_signal_unlink.h"
#include "runner/program_start.h"
#include "runner/swap_hooks.h"
#include "runner/swap_region.h"

namespace bv::runner {

inline constexpr std::size_t kFileStep = 32768;

// Exit codes when the viewer cannot come back after a swapped run.
inline constexpr int kExitCannotRemap = 255;
inline constexpr int kExitCannotReadFile = 254;
inline constexpr int kExitCannotMapPage = 253;

// Bytes free for this user on the file system that holds `directory`; -1 when unknown.
long long FreeSpace(const std::string& directory);

// The calls that move the region to and from the swap file. A test puts its own in their place
// to see the steps the region moves in, or to cut a transfer short.
struct SwapFileCalls {
  std::function<ssize_t(int fd, const void* data, std::size_t size)> write = ::write;
  std::function<ssize_t(int fd, void* data, std::size_t size)> read = ::read;
};

class Swapper final : public SwapHooks {
 public:
  using FreeSpaceProbe = std::function<long long(const std::string& directory)>;

  // `ems` may be null (no driver). The swapper owns its reservation and gives it back when it
  // goes, so none outlives the viewer.
  Swapper(ExpandedMemory* ems, ProgramStarter& starter, FreeSpaceProbe free_space = FreeSpace,
          SwapFileCalls file_calls = {});
  ~Swapper() override;
  Swapper(const Swapper&) = delete;
  Swapper& operator=(const Swapper&) = delete;

  bool SwapPrepare(SwapRegion& region, const std::string& swap_file) override;
  std::uint16_t SwapExec(const std::string& path, const std::string& command_line) override;
  void SwapRelease() override;

  void SetEmsAllowed(bool allowed) { ems_allowed_ = allowed; }
  bool EmsInUse() const { return ems_in_use_; }
  bool FileInUse() const { return file_in_use_; }
  long long SwapSize() const { return swap_size_; }
  int EmsPagesReserved() const { return ems_in_use_ ? ems_pages_ : 0; }

 private:
  bool PrepareExpandedMemory();
  bool PrepareFile(const std::string& swap_file);
  bool WriteToExpandedMemory();
  bool WriteToFile();
  void ReadFromExpandedMemory();
  void ReadFromFile();
  void RemoveFile();

  ExpandedMemory* ems_;
  ProgramStarter& starter_;
  FreeSpaceProbe free_space_;
  SwapFileCalls file_calls_;
  bool ems_allowed_ = true;
  bool ems_in_use_ = false;
  bool file_in_use_ = false;
  SwapRegion* region_ = nullptr;
  long long swap_size_ = 0;
  ExpandedMemory::Handle ems_handle_ = 0;
  int ems_pages_ = 0;
  int file_ = -1;  // locked for as long as the file is in use
  std::string file_name_;
  struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
  } file_id_;
  std::optional<FatalSignalUnlink> signal_unlink_;
};

}  // namespace bv::runner
