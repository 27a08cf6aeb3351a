// SPDX-License-Identifier: MIT
#include "tests/fuzz/book_image_fuzz.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "book/decoder.h"

namespace bv::fuzz {
namespace {

using namespace bv::book;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
  }
}

constexpr std::size_t kEveryOffset = 512;
// A whole image may point thousands of lines at one CR-less stretch, each decoded to the
// block's end; past this many decoded bytes the remaining lines are left to other inputs, so
// every run stays within the time limit and the fuzzer keeps exploring.
constexpr std::size_t kDecodeBudget = 16 * kTextSize;

void PutWord(std::uint8_t* header, std::size_t at, std::size_t value) {
  header[at] = static_cast<std::uint8_t>(value & 0xFF);
  header[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// Returns how many bytes of the text block the line's body spans.
std::size_t DecodeLine(const BookImage& book, int line, std::string& text) {
  const OpenedLine opened = OpenLine(book, line);
  std::size_t pos = opened.pos;
  if (opened.flags.IsRunLine()) {
    RunState run;
    std::size_t before = pos;
    while (ReadRun(book, pos, opened.flags.kind, 0x07, run)) {
      Check(pos > before && pos - before == run.consumed, "a run consumed nothing or miscounted");
      before = pos;
    }
  } else {
    for (;;) {
      const std::size_t before = pos;
      const Item item = NextItem(book, pos, opened.flags);
      if (item.kind == ItemKind::kEnd) break;
      Check(pos == before + 1, "an item did not move one byte");
      Check(item.width >= 0 && item.width <= 8, "item width out of range");
    }
  }
  Check(ByteAt(book, pos) == kCR, "decoding stopped short of the line's end");
  for (const bool keep : {false, true}) {
    LineText(book, line, keep, text);
    Check(text.size() <= static_cast<std::size_t>(kMaxLineText), "plain text past 255");
  }
  return pos - opened.pos + 1;
}

}  // namespace

void BuildImage(const std::uint8_t* data, std::size_t size, std::uint8_t* header,
                std::uint8_t* text) {
  if (size >= kHeaderSize + kTextSize) {
    std::copy_n(data, kHeaderSize, header);
    std::copy_n(data + kHeaderSize, kTextSize, text);
    return;
  }
  std::fill_n(text, kTextSize, kCR);
  std::fill_n(header, kHeaderSize, 0);
  if (size == 0) return;
  for (std::size_t i = 0; i < kHeaderSize; ++i) header[i] = data[i % size];
  size = std::min(size, kTextSize);
  std::copy_n(data, size, text + kTextSize - size);
  // Lines start at each of the first offsets (every alignment of the bytes there, each line
  // running on to the block's end) and after every CR; that keeps the work per input linear
  // in its size beyond the first few hundred bytes.
  const std::size_t start = kTextSize - size;
  std::size_t lines = 0;
  for (std::size_t at = 0; at < size && lines + 1 < kMaxLines; ++at) {
    if (at < kEveryOffset || data[at - 1] == kCR) {
      ++lines;
      PutWord(header, offset::kLineCount + 2 * lines, start + at);
    }
  }
  PutWord(header, offset::kLineCount, lines + 1);
  PutWord(header, offset::kLineCount + 2 * (lines + 1), 0xFFFF);  // past the block
}

void DecodeImage(const std::uint8_t* data, std::size_t size) {
  const auto header = std::make_unique<std::uint8_t[]>(kHeaderSize);
  const auto text = std::make_unique<std::uint8_t[]>(kTextSize);
  BuildImage(data, size, header.get(), text.get());
  const BookImage book(std::span<std::uint8_t, kHeaderSize>(header.get(), kHeaderSize),
                       std::span<const std::uint8_t, kTextSize>(text.get(), kTextSize));

  std::size_t sink = book.Title().size();
  for (int i = 1; i <= book.HeadingCount(); ++i) sink += book.Heading(i).size();
  for (int i = 1; i <= book.EntryCount(); ++i) sink += book.Entry(i).size();
  for (int i = 1; i <= book.CreditCount(); ++i) sink += book.CreditLine(i).size();
  for (int i = 1; i <= book.SectionCount(); ++i) sink += book.SectionStart(i);
  Check(sink < kHeaderSize * 256, "views");

  std::string line_text;
  line_text.reserve(kMaxLineText);
  std::size_t decoded = 0;
  for (int line = 0; line <= book.LineCount() + 1 && decoded < kDecodeBudget; ++line) {
    decoded += DecodeLine(book, line, line_text);
  }
}

}  // namespace bv::fuzz
