// SPDX-License-Identifier: MIT
// The memory a swapped run writes out and gives back to the system: the viewer's own large
// memory, whole pages at a fixed address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace bv::runner {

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

// Pages of the process's own, page-aligned, at least `size` bytes; the first `size` are in
// use. Once given back they are mapped back as fresh anonymous pages.
class PageArena final : public SwapRegion {
 public:
  PageArena() = default;
  // Anonymous pages.
  explicit PageArena(std::size_t size);
  // `size` bytes of the file from `offset` (a multiple of the page size), mapped privately:
  // writes stay in this process, and pages never touched are never read.
  PageArena(int fd, std::uint64_t offset, std::size_t size);
  ~PageArena() override;
  PageArena(PageArena&& other) noexcept;
  PageArena& operator=(PageArena&& other) noexcept;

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

}  // namespace bv::runner
