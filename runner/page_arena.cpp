// SPDX-License-Identifier: MIT
#include <sys/mman.h>
#include <unistd.h>
#include <algorithm>
#include <utility>

#include "runner/swap_region.h"

namespace bv::runner {
namespace {

// Keeps one private mapping whose address can outlive its pages: construction maps it, GiveBack
// unmaps it but keeps base_, and TakeBack maps zero-filled pages at that same address. mapped_
// tells the two states apart, so the destructor unmaps only what is still there. The old contents
// do not return with the pages; the caller has to write them in again.
std::size_t PageSize() {
  return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

std::size_t WholePages(std::size_t size) {
  const std::size_t page = PageSize();
  // A size of 0 counts as 1, since mmap refuses an empty length: with 4096-byte pages, 0 gives
  // 4096 and 4097 gives 8192.
  return (std::max<std::size_t>(size, 1) + page - 1) / page * page;
}

}  // namespace

PageArena::PageArena(std::size_t size) : PageArena(-1, 0, size) {}

PageArena::PageArena(int fd, std::uint64_t offset, std::size_t size)
    : size_(size), mapped_size_(WholePages(size)) {
  const int flags = fd < 0 ? MAP_PRIVATE | MAP_ANONYMOUS : MAP_PRIVATE;
  void* p =
      mmap(nullptr, mapped_size_, PROT_READ | PROT_WRITE, flags, fd, static_cast<off_t>(offset));
  if (p == MAP_FAILED) {
    size_ = mapped_size_ = 0;
    return;
  }
  base_ = static_cast<std::byte*>(p);
  mapped_ = true;
}

PageArena::~PageArena() {
  if (base_ != nullptr && mapped_) munmap(base_, mapped_size_);
}

PageArena::PageArena(PageArena&& other) noexcept
    : base_(std::exchange(other.base_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_size_(std::exchange(other.mapped_size_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

PageArena& PageArena::operator=(PageArena&& other) noexcept {
  // The old mapping moves into `other`, whose destructor then unmaps it.
  std::swap(base_, other.base_);
  std::swap(size_, other.size_);
  std::swap(mapped_size_, other.mapped_size_);
  std::swap(mapped_, other.mapped_);
  return *this;
}

bool PageArena::GiveBack() {
  if (base_ == nullptr || !mapped_) return false;
  if (munmap(base_, mapped_size_) != 0) return false;
  mapped_ = false;
  return true;
}

bool PageArena::TakeBack() {
  if (base_ == nullptr) return false;
  if (mapped_) return true;
  // MAP_FIXED_NOREPLACE makes the call fail, not overwrite, when something else was mapped there
  // meanwhile.
  void* p = mmap(base_, mapped_size_, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  if (p == MAP_FAILED) return false;
  if (p != base_) {  // an old kernel that took the address as a hint only
    munmap(p, mapped_size_);
    return false;
  }
  mapped_ = true;
  return true;
}

}  // namespace bv::runner
