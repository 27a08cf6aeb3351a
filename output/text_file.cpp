// SPDX-License-Identifier: MIT
#include "output/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

namespace bv::output {

bool FileExists(const std::string& name) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0;
}

bool TextFile::Create(const std::string& name, printer::JobWaiter wait) {
  Close();
  regular_ = false;
  constexpr int kFlags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  // What exists is opened as it is; a new file is made only with O_EXCL, which refuses every
  // symbolic link, so that a dangling one cannot make its target somewhere else.
  int fd = ::open(name.c_str(), kFlags | O_TRUNC);
  if (fd < 0 && errno == ENOENT) fd = ::open(name.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
  if (fd < 0) return false;
  struct stat st {};
  regular_ = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  name_ = name;
  out_.Open(fd, std::move(wait));
  return true;
}

bool TextFile::Put(char c) {
  out_.Write(EncodeFileByte(codes_, c));
  return Going();
}

bool TextFile::PutLineEnd() {
  out_.Write(FileLineEnd(codes_));
  return Going();
}

bool TextFile::Close() {
  if (!out_.IsOpen()) return Going();
  return out_.Finish();
}

void TextFile::Discard() {
  const bool made = !name_.empty();
  out_.Abandon();
  if (made && regular_) std::remove(name_.c_str());
  name_.clear();
}

}  // namespace bv::output
