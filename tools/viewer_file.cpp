// SPDX-License-Identifier: MIT
#include "tools/viewer_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "tools/book_error.h"
#include "tools/source_reader.h"

namespace bv::tools {
namespace {

namespace fs = std::filesystem;

// Where `marker` stands in `file` from `from` on, or npos.
std::size_t Find(const Bytes& file, const std::string& marker, std::size_t from = 0) {
  if (from >= file.size()) return std::string::npos;
  const void* at = ::memmem(file.data() + from, file.size() - from, marker.data(), marker.size());
  return at ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(at) - file.data())
            : std::string::npos;
}

std::size_t FindMarker(const Bytes& file, const std::string& marker, const std::string& name,
                       std::size_t block_size) {
  const std::size_t first = Find(file, marker);
  if (first == std::string::npos) {
    throw BookError(name + ": carries no book (no block marker found)");
  }
  if (Find(file, marker, first + 1) != std::string::npos) {
    throw BookError(name + ": holds a block marker twice");
  }
  const std::size_t at = first + kMarkerSize;
  if (at + block_size > file.size()) throw BookError(name + ": a book block is cut short");
  return at;
}

}  // namespace

Bytes ReadFileBytes(const fs::path& path) {
  return ReadWhole<Bytes>(path, std::numeric_limits<std::size_t>::max());
}

Blocks ExtractBlocks(const Bytes& viewer, const std::string& name) {
  const std::size_t h = FindMarker(viewer, HeaderMarker(), name, book::kHeaderSize);
  const std::size_t t = FindMarker(viewer, TextMarker(), name, book::kTextSize);
  Blocks blocks;
  std::copy_n(viewer.begin() + static_cast<std::ptrdiff_t>(h), book::kHeaderSize,
              blocks.header.begin());
  std::copy_n(viewer.begin() + static_cast<std::ptrdiff_t>(t), book::kTextSize,
              blocks.text.begin());
  return blocks;
}

namespace {

// Whether `marker` stands anywhere from `from` to `to` (a range clipped to the file).
bool AnyIn(const Bytes& file, const std::string& marker, std::size_t from, std::size_t to) {
  to = std::min(to, file.size());
  if (from >= to || to - from < marker.size()) return false;
  return ::memmem(file.data() + from, to - from, marker.data(), marker.size()) != nullptr;
}

// Writes the blocks at `header` and `text` of a viewer that held each marker once. A new marker
// can then only stand across a new block: blocks free of markers may still form one with the
// bytes around them, such as a header block that begins with the last 15 bytes of its marker.
void PutBlocks(Bytes& image, std::size_t header, std::size_t text, const std::string& name,
               const Blocks& blocks) {
  std::copy(blocks.header.begin(), blocks.header.end(),
            image.begin() + static_cast<std::ptrdiff_t>(header));
  std::copy(blocks.text.begin(), blocks.text.end(),
            image.begin() + static_cast<std::ptrdiff_t>(text));
  auto formed = [&](std::size_t block, std::size_t size) {
    const std::size_t from = block > kMarkerSize - 1 ? block - (kMarkerSize - 1) : 0;
    const std::size_t to = block + size + kMarkerSize - 1;
    return AnyIn(image, HeaderMarker(), from, to) || AnyIn(image, TextMarker(), from, to);
  };
  if (formed(header, book::kHeaderSize) || formed(text, book::kTextSize)) {
    throw BookError(name +
                    ": the new book blocks would form a second block marker with the bytes "
                    "around them in this viewer");
  }
}

}  // namespace

void ReplaceBlocks(Bytes& viewer, const std::string& name, const Blocks& blocks) {
  const std::size_t h = FindMarker(viewer, HeaderMarker(), name, book::kHeaderSize);
  const std::size_t t = FindMarker(viewer, TextMarker(), name, book::kTextSize);
  PutBlocks(viewer, h, t, name, blocks);
}

ViewerTemplate::ViewerTemplate(Bytes viewer, std::string name)
    : viewer_(std::move(viewer)), name_(std::move(name)) {
  header_ = FindMarker(viewer_, HeaderMarker(), name_, book::kHeaderSize);
  text_ = FindMarker(viewer_, TextMarker(), name_, book::kTextSize);
}

void ViewerTemplate::CopyWith(const Blocks& blocks, Bytes& out) const {
  out = viewer_;
  PutBlocks(out, header_, text_, name_, blocks);
}

namespace {

template <std::size_t N>
void EmitArray(std::string& out, const char* name, const std::string& marker,
               const std::array<std::uint8_t, N>& block) {
  out += "alignas(16) extern const std::uint8_t ";
  out += name;
  out += "[" + std::to_string(kMarkerSize + N) + "];\n";
  out += "alignas(16) const std::uint8_t ";
  out += name;
  out += "[" + std::to_string(kMarkerSize + N) + "] = {";
  std::size_t column = 0;
  auto put = [&](unsigned v) {
    if (column++ % 24 == 0) out += "\n   ";
    out += " " + std::to_string(v) + ",";
  };
  for (char c : marker) put(static_cast<unsigned char>(c));
  for (std::uint8_t b : block) put(b);
  out += "\n};\n";
}

}  // namespace

std::string EmbeddingSource(const Blocks& blocks) {
  std::string out =
      "// Generated by mkbook from the default book source; do not edit.\n"
      "#include <cstdint>\n\n"
      "namespace bv::data::generated {\n\n";
  EmitArray(out, "kMarkedHeader", HeaderMarker(), blocks.header);
  out += "\n";
  EmitArray(out, "kMarkedText", TextMarker(), blocks.text);
  out += "\n}  // namespace bv::data::generated\n";
  return out;
}

}  // namespace bv::tools
