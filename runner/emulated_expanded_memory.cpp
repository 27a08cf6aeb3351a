// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <charconv>
#include <map>
#include <string>

#include "base/unique_fd.h"
#include "runner/expanded_memory.h"

namespace bv::runner {
namespace {

// Pages live in a memory file; mapping a logical page puts the file's page into the frame, so a
// copy into the frame lands in the reserved page itself. Freed pages are punched out of the
// file and so given back to the system.
class EmulatedExpandedMemory final : public ExpandedMemory {
 public:
  EmulatedExpandedMemory(int fd, int pages, std::byte* frame)
      : fd_(fd), used_(static_cast<std::size_t>(pages), false), frame_(frame) {}
  ~EmulatedExpandedMemory() override {
    munmap(frame_, kEmsPageSize);
    close(fd_);
  }

  std::optional<Handle> Allocate(int pages) override {
    if (pages <= 0) return std::nullopt;
    std::vector<int> chosen;
    for (std::size_t i = 0; i < used_.size() && chosen.size() < static_cast<std::size_t>(pages);
         ++i)
      if (!used_[i]) chosen.push_back(static_cast<int>(i));
    if (chosen.size() < static_cast<std::size_t>(pages)) return std::nullopt;
    Handle handle = 1;
    while (handles_.contains(handle))
      if (++handle == 0) return std::nullopt;
    for (int p : chosen) used_[static_cast<std::size_t>(p)] = true;
    handles_[handle] = Reservation{std::move(chosen), -1};
    return handle;
  }

  void Deallocate(Handle handle) override {
    auto it = handles_.find(handle);
    if (it == handles_.end()) return;
    for (int p : it->second.pages) {
      used_[static_cast<std::size_t>(p)] = false;
      fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, Offset(p),
                static_cast<off_t>(kEmsPageSize));
    }
    if (mapped_handle_ == handle) UnmapFrame();
    handles_.erase(it);
  }

  std::byte* PageFrame() override { return frame_; }

  bool MapPage(Handle handle, int page) override {
    auto it = handles_.find(handle);
    if (it == handles_.end() || page < 0 ||
        static_cast<std::size_t>(page) >= it->second.pages.size())
      return false;
    if (!MapPhysical(it->second.pages[static_cast<std::size_t>(page)])) return false;
    mapped_handle_ = handle;
    return true;
  }

  void SavePageMap(Handle handle) override {
    if (auto it = handles_.find(handle); it != handles_.end()) it->second.saved = Mapped();
  }
  void RestorePageMap(Handle handle) override {
    auto it = handles_.find(handle);
    if (it == handles_.end()) return;
    if (it->second.saved < 0) {
      UnmapFrame();
    } else {
      MapPhysical(it->second.saved);
    }
  }

 private:
  struct Reservation {
    std::vector<int> pages;  // physical page of each logical page
    int saved = -1;          // physical page in the frame when the map was saved
  };

  static off_t Offset(int physical) {
    return static_cast<off_t>(physical) * static_cast<off_t>(kEmsPageSize);
  }
  int Mapped() const { return frame_physical_; }
  bool MapPhysical(int physical) {
    void* p = mmap(frame_, kEmsPageSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd_,
                   Offset(physical));
    if (p == MAP_FAILED) return false;
    frame_physical_ = physical;
    return true;
  }
  void UnmapFrame() {
    // Should even this fail, the frame keeps the old page, which nobody reads before the next
    // MapFrame maps over it again.
    (void)mmap(frame_, kEmsPageSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    frame_physical_ = -1;
    mapped_handle_ = 0;
  }

  int fd_;
  std::vector<bool> used_;
  std::byte* frame_;
  std::map<Handle, Reservation> handles_;
  int frame_physical_ = -1;
  Handle mapped_handle_ = 0;
};

}  // namespace

std::unique_ptr<ExpandedMemory> MakeEmulatedExpandedMemory(int pages) {
  if (pages <= 0) return nullptr;
  base::UniqueFd fd(memfd_create("bookview-expanded-memory", MFD_CLOEXEC));
  if (fd.get() < 0) return nullptr;
  if (ftruncate(fd.get(), static_cast<off_t>(pages) * static_cast<off_t>(kEmsPageSize)) != 0) {
    return nullptr;
  }
  void* frame = mmap(nullptr, kEmsPageSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (frame == MAP_FAILED) return nullptr;
  return std::make_unique<EmulatedExpandedMemory>(fd.Release(), pages,
                                                  static_cast<std::byte*>(frame));
}

std::unique_ptr<ExpandedMemory> OpenExpandedMemory(const Environment& env) {
  const std::optional<std::string> setting = env("BOOKVIEW_EMS_PAGES");
  if (!setting) return nullptr;
  int pages = 0;
  const char* end = setting->data() + setting->size();
  const auto [ptr, ec] = std::from_chars(setting->data(), end, pages);
  if (ec != std::errc() || ptr != end || pages < 1 || pages > 65535) return nullptr;
  return MakeEmulatedExpandedMemory(pages);
}

}  // namespace bv::runner
