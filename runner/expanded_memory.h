// SPDX-License-Identifier: MIT
// Expanded memory: a pool of 16384-byte logical pages, reserved under a handle and seen one at
// a time through a page frame. The interface is what the swapper asks of a driver; the
// emulation keeps the pages in an anonymous memory file outside the swapped region.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "runner/environment.h"

namespace bv::runner {

inline constexpr std::size_t kEmsPageSize = 16384;

class ExpandedMemory {
 public:
  using Handle = std::uint16_t;
  virtual ~ExpandedMemory() = default;

  virtual std::optional<Handle> Allocate(int pages) = 0;
  virtual void Deallocate(Handle handle) = 0;
  // Physical page 0 of the frame; nullptr when there is no frame.
  virtual std::byte* PageFrame() = 0;
  // Shows logical page `page` of `handle` in the frame.
  virtual bool MapPage(Handle handle, int page) = 0;
  virtual void SavePageMap(Handle handle) = 0;
  virtual void RestorePageMap(Handle handle) = 0;
};

// The emulated driver with `pages` pages; null when it cannot be set up.
std::unique_ptr<ExpandedMemory> MakeEmulatedExpandedMemory(int pages);

// The driver the setting BOOKVIEW_EMS_PAGES asks for; null (no driver) when it is unset or not
// a page count from 1 to 65535.
std::unique_ptr<ExpandedMemory> OpenExpandedMemory(const Environment& env);

}  // namespace bv::runner
