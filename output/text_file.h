// The file the T command writes: created empty, written through a 1024-byte buffer, closed on
// every way out. Every failure is reported, the last flush at close included.
#pragma once

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace bv::output {

// True when something, even a file we may not read, already stands under that name.
bool FileExists(const std::string& name);

class TextFile {
 public:
  static constexpr std::size_t kBufferSize = 1024;

  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile() { Close(); }

  // Creates the file empty (an existing one is cut to nothing).
  bool Create(const std::string& name);
  bool Put(char c) { return std::fputc(static_cast<unsigned char>(c), file_.get()) != EOF; }
  bool PutLineEnd() { return Put('\r') && Put('\n'); }
  // False when the buffered text could not reach the disk.
  bool Close();
  // Closes and removes what was written. Only an ordinary file is removed: sending to a
  // device must never delete the device.
  void Discard();

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::array<char, kBufferSize> buffer_{};  // outlives the stream that uses it
  std::unique_ptr<std::FILE, Closer> file_;
  std::string name_;
  bool regular_ = false;
};

}  // namespace bv::output
