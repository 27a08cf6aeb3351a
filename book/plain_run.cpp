// SPDX-License-Identifier: MIT
#include "book/plain_run.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bv::book {
namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// Eight bytes at a time: true when one of them is below kFirstPlain or above kLastPlain.
// The two tests are the usual ones for "a byte less than n" and "a byte greater than n",
// exact as a yes or no for any n up to 127 (which byte it was is found one by one).
bool HasOther(std::uint64_t word) {
  const std::uint64_t below = (word - kOnes * kFirstPlain) & ~word;
  const std::uint64_t above = (word + kOnes * (127 - kLastPlain)) | word;
  return ((below | above) & kHighBits) != 0;
}

bool IsPlain(std::uint8_t byte) {
  return byte >= kFirstPlain && byte <= kLastPlain;
}

}  // namespace

std::size_t PlainRunLength(std::span<const std::uint8_t> bytes) {
  std::size_t n = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time, and the first other one found among them at once.
  const __m128i first = _mm_set1_epi8(static_cast<char>(kFirstPlain));
  const __m128i span = _mm_set1_epi8(static_cast<char>(kLastPlain - kFirstPlain));
  for (__m128i block; n + sizeof block <= bytes.size(); n += sizeof block) {
    std::memcpy(&block, bytes.data() + n, sizeof block);
    const __m128i offset = _mm_sub_epi8(block, first);
    const auto plain =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(offset, span), span)));
    if (plain != 0xffff) return n + static_cast<std::size_t>(std::countr_one(plain));
  }
#endif
  for (std::uint64_t word; n + sizeof word <= bytes.size(); n += sizeof word) {
    std::memcpy(&word, bytes.data() + n, sizeof word);
    if (HasOther(word)) break;
  }
  while (n < bytes.size() && IsPlain(bytes[n])) ++n;
  return n;
}

}  // namespace bv::book
