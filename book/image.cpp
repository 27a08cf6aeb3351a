// SPDX-License-Identifier: MIT
#include "book/image.h"

#include <algorithm>

namespace bv::book {

// Characters beyond the new length stay in the block from the earlier entry; Entry never returns
// them, because the length byte bounds what it reads.
void BookImage::SetEntry(int i, std::string_view s) const {
  if (i < 1 || i > kMaxEntries) return;
  const std::size_t at = EntryOffset(i);
  const std::size_t length = std::min<std::size_t>(s.size(), kMaxEntryLength);
  header_[at] = static_cast<std::uint8_t>(length);
  std::copy_n(s.begin(), length, header_.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

}  // namespace bv::book
