// SPDX-License-Identifier: MIT
#include "runner/expanded_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace bv::runner {
namespace {

// Tests when expanded memory opens, through an environment that answers for one variable alone,
// and then how a pool of four pages is shared out, mapped and freed.
Environment Pages(const std::optional<std::string>& value) {
  return [value](const std::string& name) -> std::optional<std::string> {
    return name == "BOOKVIEW_EMS_PAGES" ? value : std::nullopt;
  };
}

TEST(OpenExpandedMemory, IsPresentOnlyWithAPageCount) {
  EXPECT_EQ(OpenExpandedMemory(Pages(std::nullopt)), nullptr);
  // The whole value must be a number: "12x" ends in a letter, and " 4" starts with a blank that
  // strtol would skip.
  for (const char* bad : {"", "0", "-3", "12x", "abc", "65536", " 4"})
    EXPECT_EQ(OpenExpandedMemory(Pages(bad)), nullptr) << bad;
  EXPECT_NE(OpenExpandedMemory(Pages("4")), nullptr);
}

TEST(EmulatedExpandedMemory, KeepsEachLogicalPageBehindTheFrame) {
  std::unique_ptr<ExpandedMemory> ems = MakeEmulatedExpandedMemory(4);
  ASSERT_NE(ems, nullptr);
  std::byte* frame = ems->PageFrame();
  ASSERT_NE(frame, nullptr);
  const std::optional<ExpandedMemory::Handle> a = ems->Allocate(2);
  const std::optional<ExpandedMemory::Handle> b = ems->Allocate(2);
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_EQ(ems->Allocate(1), std::nullopt);  // the pool is used up

  const std::pair<ExpandedMemory::Handle, int> pages[] = {{*a, 0}, {*a, 1}, {*b, 0}, {*b, 1}};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(ems->MapPage(pages[i].first, pages[i].second));
    std::memset(frame, 'A' + i, kEmsPageSize);
  }
  // Read back only after all four writes, so a page lost when another took its place in the frame
  // shows: page 0 of a must again hold 'A' after 'D'.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(ems->MapPage(pages[i].first, pages[i].second));
    EXPECT_EQ(frame[0], std::byte('A' + i));
    EXPECT_EQ(frame[kEmsPageSize - 1], std::byte('A' + i));
  }
  // Pages count from 0 within a handle, so 2 is one past the end of a.
  EXPECT_FALSE(ems->MapPage(*a, 2));
  EXPECT_FALSE(ems->MapPage(99, 0));

  ems->Deallocate(*a);
  EXPECT_FALSE(ems->MapPage(*a, 0));
  // b still holds two of the four.
  EXPECT_NE(ems->Allocate(2), std::nullopt);  // the freed pages can be had again
}

}  // namespace
}  // namespace bv::runner
