#include "launch/book_arena.h"

#include <algorithm>
#include <new>

namespace bv::launch {

BookArena::BookArena(std::span<const std::uint8_t, book::kHeaderSize> header,
                     std::span<const std::uint8_t, book::kTextSize> text)
    : arena_(book::kHeaderSize + book::kTextSize) {
  if (!arena_.Valid()) throw std::bad_alloc();
  auto* base = reinterpret_cast<std::uint8_t*>(arena_.Bytes().data());
  std::copy(header.begin(), header.end(), base);
  std::copy(text.begin(), text.end(), base + book::kHeaderSize);
}

book::BookImage BookArena::Image() {
  auto* base = reinterpret_cast<std::uint8_t*>(arena_.Bytes().data());
  return book::BookImage(
      std::span<std::uint8_t, book::kHeaderSize>(base, book::kHeaderSize),
      std::span<const std::uint8_t, book::kTextSize>(base + book::kHeaderSize, book::kTextSize));
}

}  // namespace bv::launch
