// SPDX-License-Identifier: MIT
#include "tools/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "base/read_write_all.h"
#include "base/unique_fd.h"
#include "tools/book_error.h"
#include "tools/temporary_files.h"

namespace bv::tools {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kPermissionBits = 0777;

[[noreturn]] void Fail(const fs::path& path, const char* what, int error) {
  throw BookError(path.string() + ": " + what + ": " + std::strerror(error));
}

mode_t Umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Where the bytes for `path` go: the file a symbolic link leads to, through any number of
// links, or `path` itself. A link that leads nowhere is refused, as cp refuses it: following
// it would create a file where the link's maker chose.
fs::path Target(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  std::error_code ec;
  fs::path target = fs::canonical(path, ec);
  if (ec == std::errc::no_such_file_or_directory) {
    throw BookError(path.string() + ": not writing through a dangling symbolic link");
  }
  if (ec) throw BookError(path.string() + ": cannot write: " + ec.message());
  return target;
}

// What stands at a target now: nothing, or a regular file the user may write.
struct Existing {
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
};

std::optional<Existing> CheckTarget(const fs::path& shown, const fs::path& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::nullopt;
    Fail(shown, "cannot write", errno);
  }
  if (!S_ISREG(st.st_mode)) throw BookError(shown.string() + " is not a regular file");
  // With the effective IDs, as the open that cp would make: root may write a 0444 file.
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    Fail(shown, "cannot write", errno);
  }
  return Existing{st.st_mode & kPermissionBits, st.st_uid, st.st_gid};
}

fs::path DirectoryOf(const fs::path& target) {
  return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

TemporaryName MakeTemporary(const fs::path& shown, const fs::path& directory, int& fd) {
  try {
    return MakeTemporaryFile(directory.string(), fd);
  } catch (const std::system_error& e) {
    Fail(shown, "cannot create", e.code().value());
  }
}

}  // namespace

fs::perms ProgramMode(const fs::path& viewer) {
  struct stat st {};
  const mode_t bits = ::stat(viewer.c_str(), &st) == 0 ? st.st_mode & kPermissionBits : 0755;
  return static_cast<fs::perms>(bits & ~Umask());
}

fs::perms DataMode() {
  return static_cast<fs::perms>(0666 & ~Umask());
}

// One output: its bytes under a temporary name beside the target, and, while a set is put in
// place, a second name for the file that stood there before.
class OutputSet::Staged {
 public:
  Staged(const fs::path& path, std::span<const std::uint8_t> bytes, fs::perms new_mode)
      : shown_(path),
        target_(Target(path)),
        existing_(CheckTarget(shown_, target_)),
        temp_(MakeTemporary(shown_, DirectoryOf(target_), fd_)) {
    base::UniqueFd out(fd_);
    // An existing output keeps its owner where we may give it (root may), and its mode.
    if (existing_ && ::fchown(out.get(), existing_->owner, existing_->group) != 0) {
      // Not ours to give: the new file is the user's, as a copy the user made would be.
    }
    const mode_t mode = existing_ ? existing_->mode : static_cast<mode_t>(new_mode);
    if (::fchmod(out.get(), mode & kPermissionBits) != 0) Fail(shown_, "cannot write", errno);
    if (!base::WriteAll(out.get(), bytes.data(), bytes.size()) || !out.Close()) {
      Fail(shown_, "cannot write", errno);
    }
  }

  // Keeps the file at the target under a hidden name of its own (a hard link), so that it can
  // come back. Where the file system has no hard links, the checks already made must do.
  void KeepOld() {
    if (!existing_) return;
    int fd = -1;
    TemporaryName name = MakeTemporary(shown_, DirectoryOf(target_), fd);
    ::close(fd);
    ::unlink(name.path().c_str());
    if (::link(target_.c_str(), name.path().c_str()) == 0) old_.emplace(name.path());
    name.Keep();
  }

  void PutInPlace() {
    if (::rename(temp_.path().c_str(), target_.c_str()) != 0) Fail(shown_, "cannot write", errno);
    temp_.Keep();
    placed_ = true;
  }

  // Undoes PutInPlace: the old file back, or no file where there was none.
  void TakeBack() noexcept {
    if (!placed_) return;
    if (old_) {
      if (::rename(old_->path().c_str(), target_.c_str()) == 0) old_->Keep();
    } else if (!existing_) {
      ::unlink(target_.c_str());
    }
    placed_ = false;
  }

 private:
  fs::path shown_;
  fs::path target_;
  std::optional<Existing> existing_;
  int fd_ = -1;
  TemporaryName temp_;
  std::optional<TemporaryName> old_;  // removed when the set is in place
  bool placed_ = false;
};

OutputSet::OutputSet() = default;
OutputSet::~OutputSet() = default;

void OutputSet::Add(const fs::path& path, std::span<const std::uint8_t> bytes, fs::perms new_mode) {
  staged_.emplace_back(path, bytes, new_mode);
}

void OutputSet::Commit() {
  // No signal cuts the set in half; one that comes meanwhile acts once all is in place.
  const SignalsHeld held;
  if (staged_.size() > 1) {
    for (Staged& s : staged_) s.KeepOld();
  }
  for (auto at = staged_.begin(); at != staged_.end(); ++at) {
    try {
      at->PutInPlace();
    } catch (const BookError&) {
      for (auto back = staged_.begin(); back != at; ++back) back->TakeBack();
      throw;
    }
  }
  staged_.clear();
}

void WriteFilesAtomically(const std::vector<OutputFile>& files, fs::perms new_mode) {
  OutputSet set;
  for (const OutputFile& f : files) set.Add(f.path, f.bytes, new_mode);
  set.Commit();
}

void WriteFileAtomically(const fs::path& path, std::span<const std::uint8_t> bytes,
                         fs::perms new_mode) {
  OutputSet set;
  set.Add(path, bytes, new_mode);
  set.Commit();
}

}  // namespace bv::tools
