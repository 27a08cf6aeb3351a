#include "output/text_file.h"

#include <sys/stat.h>
#include <unistd.h>

namespace bv::output {

bool FileExists(const std::string& name) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0;
}

bool TextFile::Create(const std::string& name) {
  Close();
  file_.reset(std::fopen(name.c_str(), "wb"));
  if (!file_) return false;
  std::setvbuf(file_.get(), buffer_.data(), _IOFBF, buffer_.size());
  struct stat st {};
  regular_ = ::fstat(::fileno(file_.get()), &st) == 0 && S_ISREG(st.st_mode);
  name_ = name;
  return true;
}

bool TextFile::Close() {
  if (!file_) return true;
  const bool failed_before = std::ferror(file_.get()) != 0;
  const bool closed = std::fclose(file_.release()) == 0;
  return closed && !failed_before;
}

void TextFile::Discard() {
  const bool was_open = file_ != nullptr;
  Close();
  if (was_open && regular_) std::remove(name_.c_str());
}

}  // namespace bv::output
