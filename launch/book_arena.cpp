// SPDX-License-Identifier: MIT
#include "launch/book_arena.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "base/unique_fd.h"
#include "runner/program_file.h"

namespace bv::launch {
namespace {

// The two blocks sit side by side in the program, a marker apart; blocks further apart
// than this would map more of the file than they are worth.
constexpr std::size_t kMostBetweenBlocks = 4096;

// A few bytes at both ends of a block, to be sure that the offsets were worked out right
// before the file's copy stands in for the loaded one.
bool SameEnds(const std::uint8_t* mapped, std::span<const std::uint8_t> loaded) {
  constexpr std::size_t kEnd = 64;
  return std::memcmp(mapped, loaded.data(), kEnd) == 0 &&
         std::memcmp(mapped + loaded.size() - kEnd, loaded.data() + loaded.size() - kEnd, kEnd) ==
             0;
}

// The loaded copy of the blocks is never read once the arena stands in for it, but the
// kernel maps in file pages around every page that is touched, so its pages would stay in
// the resident set beside the arena's. Unchanged file pages come back from the file should
// anyone touch them again, so giving the whole pages up is safe.
void DropLoadedPages(const std::uint8_t* first, const std::uint8_t* end, std::uintptr_t page) {
  const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(first) + page - 1) / page * page;
  const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(end) / page * page;
  if (from < to) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

}  // namespace

BookArena::BookArena(std::span<const std::uint8_t, book::kHeaderSize> header,
                     std::span<const std::uint8_t, book::kTextSize> text) {
  if (MapFromProgramFile(header, text)) return;
  arena_ = runner::PageArena(book::kHeaderSize + book::kTextSize);
  if (!arena_.Valid()) throw std::bad_alloc();
  auto* base = reinterpret_cast<std::uint8_t*>(arena_.Bytes().data());
  std::copy(header.begin(), header.end(), base);
  std::copy(text.begin(), text.end(), base + book::kHeaderSize);
}

bool BookArena::MapFromProgramFile(std::span<const std::uint8_t, book::kHeaderSize> header,
                                   std::span<const std::uint8_t, book::kTextSize> text) {
  const auto header_offset = runner::ProgramFileOffset(header.data(), header.size());
  const auto text_offset = runner::ProgramFileOffset(text.data(), text.size());
  if (!header_offset || !text_offset) return false;
  const std::uint64_t first = std::min(*header_offset, *text_offset);
  const std::uint64_t end = std::max(*header_offset + header.size(), *text_offset + text.size());
  if (end - first > header.size() + text.size() + kMostBetweenBlocks) return false;

  const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  const std::uint64_t start = first / page * page;
  const base::UniqueFd fd(open(runner::kProgramFile, O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return false;
  runner::PageArena mapped(fd.get(), start, static_cast<std::size_t>(end - start));
  if (!mapped.Valid()) return false;
  const auto* base = reinterpret_cast<const std::uint8_t*>(mapped.Bytes().data());
  const auto header_at = static_cast<std::size_t>(*header_offset - start);
  const auto text_at = static_cast<std::size_t>(*text_offset - start);
  if (!SameEnds(base + header_at, header) || !SameEnds(base + text_at, text)) return false;
  DropLoadedPages(std::min(header.data(), text.data()),
                  std::max(header.data() + header.size(), text.data() + text.size()), page);
  arena_ = std::move(mapped);
  header_at_ = header_at;
  text_at_ = text_at;
  return true;
}

book::BookImage BookArena::Image() {
  auto* base = reinterpret_cast<std::uint8_t*>(arena_.Bytes().data());
  return book::BookImage(
      std::span<std::uint8_t, book::kHeaderSize>(base + header_at_, book::kHeaderSize),
      std::span<const std::uint8_t, book::kTextSize>(base + text_at_, book::kTextSize));
}

}  // namespace bv::launch
