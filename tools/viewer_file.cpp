// SPDX-License-Identifier: MIT
#include "tools/viewer_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <list>
#include <utility>

#include "base/read_write_all.h"
#include "base/unique_fd.h"
#include "tools/book_error.h"

namespace bv::tools {
namespace {

namespace fs = std::filesystem;

std::size_t CountOf(const Bytes& file, const std::string& marker) {
  std::size_t count = 0;
  for (auto at = file.begin();; ++at) {
    at = std::search(at, file.end(), marker.begin(), marker.end());
    if (at == file.end()) return count;
    ++count;
  }
}

std::size_t FindMarker(const Bytes& file, const std::string& marker, const std::string& name,
                       std::size_t block_size) {
  const auto first = std::search(file.begin(), file.end(), marker.begin(), marker.end());
  if (first == file.end()) throw BookError(name + ": carries no book (no block marker found)");
  if (CountOf(file, marker) > 1) throw BookError(name + ": holds a block marker twice");
  const auto at = static_cast<std::size_t>(first - file.begin()) + kMarkerSize;
  if (at + block_size > file.size()) throw BookError(name + ": a book block is cut short");
  return at;
}

std::string SystemError(const fs::path& path, const char* what) {
  return path.string() + ": " + what + ": " + std::strerror(errno);
}

// Removes the file it was given when it goes, unless released: a member of its own, so that
// it also acts when the constructor of its owner throws.
class RemovedFile {
 public:
  RemovedFile() = default;
  RemovedFile(const RemovedFile&) = delete;
  RemovedFile& operator=(const RemovedFile&) = delete;
  ~RemovedFile() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove(path_, ignored);
  }
  void Set(const fs::path& path) { path_ = path; }
  void Release() { path_.clear(); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A new file written under a temporary name beside its path; Commit renames it into place.
// Until then, and whenever a step fails, the temporary file is removed again.
class StagedFile {
 public:
  StagedFile(const fs::path& path, const Bytes& bytes, fs::perms mode) : path_(path) {
    // A name of its own, never an existing file: two outputs may share a directory or a path.
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
      fs::path temp = path;
      temp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
      fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd >= 0) {
        temp_.Set(temp);
      } else if (errno != EEXIST || attempt == 99) {
        throw BookError(SystemError(path, "cannot create"));
      }
    }
    console::UniqueFd out(fd);
    if (!base::WriteAll(out.get(), bytes.data(), bytes.size()) || !out.Close()) {
      throw BookError(SystemError(path, "cannot write"));
    }
    std::error_code ec;
    fs::permissions(temp_.path(), mode, ec);
    if (ec) throw BookError(path.string() + ": cannot write: " + ec.message());
  }

  void Commit() {
    std::error_code ec;
    fs::rename(temp_.path(), path_, ec);
    if (ec) throw BookError(path_.string() + ": cannot write: " + ec.message());
    temp_.Release();
  }

 private:
  fs::path path_;
  RemovedFile temp_;
};

}  // namespace

Bytes ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BookError(SystemError(path, "cannot open"));
  std::error_code ec;
  if (fs::is_directory(path, ec)) throw BookError(path.string() + ": cannot read: Is a directory");
  try {
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw BookError(SystemError(path, "cannot read"));
    return bytes;
  } catch (const std::ios_base::failure&) {
    throw BookError(SystemError(path, "cannot read"));
  }
}

void WriteFileAtomically(const fs::path& path, const Bytes& bytes, fs::perms mode) {
  StagedFile(path, bytes, mode).Commit();
}

void WriteFilesAtomically(const std::vector<OutputFile>& files, fs::perms mode) {
  std::list<StagedFile> staged;  // a list: a StagedFile cannot move
  for (const OutputFile& f : files) staged.emplace_back(f.path, f.bytes, mode);
  std::size_t committed = 0;
  try {
    for (StagedFile& f : staged) {
      f.Commit();
      ++committed;
    }
  } catch (const BookError&) {
    for (std::size_t i = 0; i < committed; ++i) {
      std::error_code ignored;
      fs::remove(files[i].path, ignored);
    }
    throw;
  }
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

void ReplaceBlocks(Bytes& viewer, const std::string& name, const Blocks& blocks) {
  const std::size_t h = FindMarker(viewer, HeaderMarker(), name, book::kHeaderSize);
  const std::size_t t = FindMarker(viewer, TextMarker(), name, book::kTextSize);
  std::copy(blocks.header.begin(), blocks.header.end(),
            viewer.begin() + static_cast<std::ptrdiff_t>(h));
  std::copy(blocks.text.begin(), blocks.text.end(),
            viewer.begin() + static_cast<std::ptrdiff_t>(t));
  // Blocks free of markers may still form one with the bytes around them, such as a header
  // block that begins with the last 15 bytes of its own marker.
  if (CountOf(viewer, HeaderMarker()) != 1 || CountOf(viewer, TextMarker()) != 1) {
    throw BookError(name +
                    ": the new book blocks would form a second block marker with the bytes "
                    "around them in this viewer");
  }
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
