// The memory a swapped run writes out and gives back to the system: the viewer's own large
// memory, whole pages at a fixed address.
#pragma once

#include <cstddef>
#include <span>

namespace bv::launch {

class SwapRegion {
 public:
  virtual ~SwapRegion() = default;
  // The bytes in use (what is written out and read back).
  virtual std::span<std::byte> Bytes() = 0;
  // Gives the pages back to the system; false when that failed and nothing was given away.
  virtual bool GiveBack() = 0;
  // Maps fresh pages at the same address again; false when the address cannot be had.
  virtual bool TakeBack() = 0;
};

// Anonymous pages, page-aligned, at least `size` bytes; the first `size` are in use.
class PageArena final : public SwapRegion {
 public:
  explicit PageArena(std::size_t size);
  ~PageArena() override;
  PageArena(const PageArena&) = delete;
  PageArena& operator=(const PageArena&) = delete;

  bool Valid() const { return base_ != nullptr; }
  std::span<std::byte> Bytes() override { return {base_, size_}; }
  bool GiveBack() override;
  bool TakeBack() override;
  bool Mapped() const { return mapped_; }

 private:
  std::byte* base_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapped_size_ = 0;
  bool mapped_ = false;
};

}  // namespace bv::launch
