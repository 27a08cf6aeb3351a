/*
 * Holds one block of private anonymous pages whose address outlives the pages themselves. GiveBack
 * unmaps them but keeps address and size, and TakeBack maps zeroed pages at that address, so old
 * pointers into the block work again. The contents are lost in between, so the caller must save
 * the bytes before GiveBack and restore them after TakeBack.
 */
#include <sys/mman.h>
#include <unistd.h>
#include <algorithm>

#include "launch/swap_region.h"

namespace bv::launch {
namespace {

std::size_t PageSize() {
  return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace

PageArena::PageArena(std::size_t size) : size_(size) {
  const std::size_t page = PageSize();
  // Rounds up to whole pages, at least one because mmap refuses length 0: with 4096-byte pages,
  // 5000 becomes 8192.
  mapped_size_ = (std::max<std::size_t>(size, 1) + page - 1) / page * page;
  void* p = mmap(nullptr, mapped_size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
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

bool PageArena::GiveBack() {
  if (base_ == nullptr || !mapped_) return false;
  if (munmap(base_, mapped_size_) != 0) return false;
  mapped_ = false;
  return true;
}

bool PageArena::TakeBack() {
  if (base_ == nullptr) return false;
  if (mapped_) return true;
  // With NOREPLACE the call fails if something else has since been mapped in this range, instead
  // of overwriting it.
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

}  // namespace bv::launch
