// SPDX-License-Identifier: MIT
#include "runner/swapper.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/read_write_all.h"
#include "base/unique_fd.h"

namespace bv::runner {
namespace {

std::string DirectoryOf(const std::string& file) {
  const std::string dir = std::filesystem::path(file).parent_path().string();
  return dir.empty() ? "." : dir;
}

// The whole of [data, data + size) or false.
bool WriteAll(const SwapFileCalls& calls, int fd, const std::byte* data, std::size_t size) {
  return base::MoveAll(
      size, [&](std::size_t done, std::size_t left) { return calls.write(fd, data + done, left); });
}

bool ReadAll(const SwapFileCalls& calls, int fd, std::byte* data, std::size_t size) {
  return base::MoveAll(
      size, [&](std::size_t done, std::size_t left) { return calls.read(fd, data + done, left); });
}

}  // namespace

long long FreeSpace(const std::string& directory) {
  struct statvfs vfs {};
  if (statvfs(directory.c_str(), &vfs) != 0) return -1;
  return static_cast<long long>(vfs.f_bavail) * static_cast<long long>(vfs.f_frsize);
}

Swapper::Swapper(ExpandedMemory* ems, ProgramStarter& starter, FreeSpaceProbe free_space,
                 SwapFileCalls file_calls)
    : ems_(ems),
      starter_(starter),
      free_space_(std::move(free_space)),
      file_calls_(std::move(file_calls)) {}

Swapper::~Swapper() {
  SwapRelease();
}

bool Swapper::SwapPrepare(SwapRegion& region, const std::string& swap_file) {
  if (ems_in_use_ || file_in_use_) return false;
  swap_size_ = static_cast<long long>(region.Bytes().size());
  if (swap_size_ <= 0) return false;
  region_ = &region;
  if (ems_allowed_ && ems_ != nullptr && PrepareExpandedMemory()) return true;
  if (swap_file.empty()) return false;
  return PrepareFile(swap_file);
}

bool Swapper::PrepareExpandedMemory() {
  const long long page = static_cast<long long>(kEmsPageSize);
  const int pages = static_cast<int>((swap_size_ + page - 1) / page);
  const std::optional<ExpandedMemory::Handle> handle = ems_->Allocate(pages);
  if (!handle) return false;
  ems_in_use_ = true;
  ems_handle_ = *handle;
  ems_pages_ = pages;
  if (ems_->PageFrame() != nullptr) return true;
  ems_->Deallocate(ems_handle_);
  ems_in_use_ = false;
  return false;
}

bool Swapper::PrepareFile(const std::string& swap_file) {
  if (free_space_(DirectoryOf(swap_file)) <= swap_size_) return false;
  // Always a new file of our own, never through a symbolic link and never another viewer's;
  // O_NONBLOCK keeps a planted FIFO from hanging the open.
  base::UniqueFd fd(open(swap_file.c_str(),
                         O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
  if (fd.get() < 0) return false;
  struct stat st {};
  // The lock tells other viewers' name searches that the file is in use, whatever its date. Only
  // a search testing the new file can hold it, and only for a moment.
  int locked;
  do {
    locked = flock(fd.get(), LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0 || fstat(fd.get(), &st) != 0) {
    unlink(swap_file.c_str());
    return false;
  }
  file_ = fd.Release();
  file_name_ = swap_file;
  file_id_ = {st.st_dev, st.st_ino};
  file_in_use_ = true;
  signal_unlink_.emplace(swap_file, st.st_dev, st.st_ino);
  return true;
}

std::uint16_t Swapper::SwapExec(const std::string& path, const std::string& command_line) {
  if (region_ == nullptr) return kSwapFailed;
  const std::vector<std::string> arguments = SplitCommandLine(command_line);
  if (ems_in_use_) {
    if (!WriteToExpandedMemory()) return kSwapFailed;
  } else if (file_in_use_) {
    if (!WriteToFile()) {
      const int error = errno;
      RemoveFile();  // a part of the viewer's memory is of no use to anyone
      // A file-size limit leaves the viewer whole and in memory: the program still runs, beside
      // it.
      if (error == EFBIG) return starter_.Run(path, arguments);
      return kSwapFailed;
    }
  } else {
    return kSwapFailed;
  }
  const bool from_ems = ems_in_use_;

  if (!region_->GiveBack()) return kSwapFailed;
  const std::uint16_t result = starter_.Run(path, arguments);
  if (!region_->TakeBack()) _exit(kExitCannotRemap);
  if (from_ems) {
    ReadFromExpandedMemory();
  } else {
    ReadFromFile();
  }
  return result;
}

bool Swapper::WriteToExpandedMemory() {
  const std::span<std::byte> bytes = region_->Bytes();
  std::byte* frame = ems_->PageFrame();
  ems_->SavePageMap(ems_handle_);
  std::size_t done = 0;
  for (int page = 0; done < bytes.size(); ++page) {
    if (!ems_->MapPage(ems_handle_, page)) {
      ems_->RestorePageMap(ems_handle_);
      return false;
    }
    const std::size_t step = std::min(kEmsPageSize, bytes.size() - done);
    std::memcpy(frame, bytes.data() + done, step);
    done += step;
  }
  ems_->RestorePageMap(ems_handle_);
  return true;
}

bool Swapper::WriteToFile() {
  if (lseek(file_, 0, SEEK_SET) != 0) return false;
  const std::span<std::byte> bytes = region_->Bytes();
  for (std::size_t done = 0; done < bytes.size();) {
    const std::size_t step = std::min(kFileStep, bytes.size() - done);
    if (!WriteAll(file_calls_, file_, bytes.data() + done, step)) return false;
    done += step;
  }
  return true;
}

void Swapper::ReadFromExpandedMemory() {
  const std::span<std::byte> bytes = region_->Bytes();
  const std::byte* frame = ems_->PageFrame();
  ems_->SavePageMap(ems_handle_);
  std::size_t done = 0;
  for (int page = 0; done < bytes.size(); ++page) {
    if (!ems_->MapPage(ems_handle_, page)) _exit(kExitCannotMapPage);
    const std::size_t step = std::min(kEmsPageSize, bytes.size() - done);
    std::memcpy(bytes.data() + done, frame, step);
    done += step;
  }
  ems_->RestorePageMap(ems_handle_);
}

void Swapper::ReadFromFile() {
  if (lseek(file_, 0, SEEK_SET) != 0) _exit(kExitCannotReadFile);
  const std::span<std::byte> bytes = region_->Bytes();
  for (std::size_t done = 0; done < bytes.size();) {
    const std::size_t step = std::min(kFileStep, bytes.size() - done);
    if (!ReadAll(file_calls_, file_, bytes.data() + done, step)) _exit(kExitCannotReadFile);
    done += step;
  }
}

// Only while the name still stands for our file: after a fatal signal's handler removed it, or
// anyone else did, the name may be another viewer's by now.
void Swapper::RemoveFile() {
  struct stat st {};
  if (lstat(file_name_.c_str(), &st) == 0 && st.st_dev == file_id_.device &&
      st.st_ino == file_id_.inode)
    unlink(file_name_.c_str());
  signal_unlink_.reset();
}

void Swapper::SwapRelease() {
  if (ems_in_use_) {
    ems_->Deallocate(ems_handle_);
    ems_in_use_ = false;
  } else if (file_in_use_) {
    RemoveFile();
    close(file_);  // and with it the lock
    file_ = -1;
    file_in_use_ = false;
  }
  region_ = nullptr;
}

}  // namespace bv::runner
