// SPDX-License-Identifier: MIT
#include "core/reading_positions.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace bv::core {

namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr int kMostLine = 1 << 20;  // far beyond any book; a larger number is no record

bool Plain(unsigned char c) {
  return c > 0x20 && c < 0x7f && c != '%';
}

std::string Escaped(std::string_view title) {
  std::string out;
  for (const char ch : title) {
    const auto c = static_cast<unsigned char>(ch);
    if (Plain(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 0x0f];
    }
  }
  return out;
}

std::optional<std::string> Unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      if (!Plain(static_cast<unsigned char>(text[i]))) return std::nullopt;
      out += text[i];
      continue;
    }
    unsigned value = 0;
    if (i + 2 >= text.size()) return std::nullopt;
    const auto [end, error] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
    if (error != std::errc() || end != text.data() + i + 3) return std::nullopt;
    out += static_cast<char>(value);
    i += 2;
  }
  return out;
}

// "<checksum> <line> <title>", nothing for anything else.
std::optional<ReadingPosition> ParseRecord(std::string_view record) {
  const std::size_t first = record.find(' ');
  const std::size_t second = first == std::string_view::npos ? first : record.find(' ', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  ReadingPosition p;
  const std::string_view checksum = record.substr(0, first);
  const std::string_view line = record.substr(first + 1, second - first - 1);
  const auto c =
      std::from_chars(checksum.data(), checksum.data() + checksum.size(), p.book.checksum, 16);
  const auto l = std::from_chars(line.data(), line.data() + line.size(), p.line);
  if (checksum.size() != 16 || c.ec != std::errc() || c.ptr != checksum.data() + checksum.size() ||
      l.ec != std::errc() || l.ptr != line.data() + line.size() || p.line < 1 ||
      p.line > kMostLine) {
    return std::nullopt;
  }
  auto title = Unescaped(record.substr(second + 1));
  if (!title) return std::nullopt;
  p.book.title = std::move(*title);
  return p;
}

}  // namespace

namespace {

// Eight lanes of 64 bits, each with a sum of its words and a sum of those sums (four to a
// 256-bit vector, two vectors: the text block is read at every start). A word changed changes
// its lane's first sum, always; two words of a lane that trade places change the second. The last
// few bytes go through a multiplication of their own, and a final mixing spreads every bit of the
// sums over the result. Written for vectors of any width the processor has: where it has no
// 256-bit ones, each vector is two of 128 bits, and the sums are the same.
[[gnu::always_inline]] inline std::uint64_t Checksum(std::span<const std::uint8_t> text) {
  using Quad = std::uint64_t __attribute__((vector_size(32)));
  Quad a{}, b{};    // the sums
  Quad aa{}, bb{};  // the sums of the sums
  std::size_t i = 0;
#pragma GCC unroll 4
  for (; i + 2 * sizeof(Quad) <= text.size(); i += 2 * sizeof(Quad)) {
    Quad first, second;
    std::memcpy(&first, text.data() + i, sizeof first);
    std::memcpy(&second, text.data() + i + sizeof(Quad), sizeof second);
    a += first;
    b += second;
    aa += a;
    bb += b;
  }
  constexpr std::uint64_t kPrime = 0x100000001b3;
  std::uint64_t h = 0xcbf29ce484222325;
  for (; i < text.size(); ++i) h = (h ^ text[i]) * kPrime;
  for (const Quad* q : {&a, &b, &aa, &bb}) {
    for (int lane = 0; lane < 4; lane += 2) {
      h = ((h ^ (*q)[lane]) * kPrime ^ (*q)[lane + 1]) * kPrime;
    }
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccd;
  h ^= h >> 33;
  return h;
}

#if defined(__x86_64__)
// Half the instructions where the processor has 256-bit vectors, which x86-64 does not promise.
[[gnu::target("avx2")]] std::uint64_t WideChecksum(std::span<const std::uint8_t> text) {
  return Checksum(text);
}
#endif

}  // namespace

std::uint64_t TextChecksum(std::span<const std::uint8_t> text) {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) return WideChecksum(text);
#endif
  return Checksum(text);
}

std::uint64_t NarrowTextChecksum(std::span<const std::uint8_t> text) {
  return Checksum(text);
}

std::vector<ReadingPosition> ParsePositions(std::string_view text) {
  std::vector<ReadingPosition> positions;
  for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;
       text.remove_prefix(end + 1)) {
    if (auto p = ParseRecord(text.substr(0, end))) positions.push_back(std::move(*p));
  }
  return positions;
}

std::string FormatPositions(std::span<const ReadingPosition> positions) {
  std::string out;
  for (const ReadingPosition& p : positions) {
    char checksum[16];
    for (int i = 0; i < 16; ++i) checksum[i] = kHexDigits[(p.book.checksum >> (60 - 4 * i)) & 0xf];
    out.append(checksum, sizeof checksum);
    out += ' ';
    out += std::to_string(p.line);
    out += ' ';
    out += Escaped(p.book.title);
    out += '\n';
  }
  return out;
}

std::optional<int> FindPosition(std::span<const ReadingPosition> positions, const BookKey& book) {
  const auto at = std::find_if(positions.begin(), positions.end(),
                               [&](const ReadingPosition& p) { return p.book == book; });
  if (at == positions.end()) return std::nullopt;
  return at->line;
}

void RecordPosition(std::vector<ReadingPosition>& positions, const BookKey& book, int line) {
  std::erase_if(positions, [&](const ReadingPosition& p) { return p.book == book; });
  positions.insert(positions.begin(), ReadingPosition{book, line});
  if (positions.size() > kMostBooks) positions.resize(kMostBooks);
}

}  // namespace bv::core
