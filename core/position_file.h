// SPDX-License-Identifier: MIT
// The positions file ($XDG_STATE_HOME/bookview/positions) for one book: where the reader left it
// last time, and where they leave it now. Neither may ever stop the viewer: a file that cannot
// be read holds nothing, one that cannot be written keeps what it had. It is replaced whole, by
// a new file renamed over it, so that a viewer ended half way, or another one reading it
// meanwhile, never sees half a file.
#pragma once

#include <optional>
#include <string>

#include "book/image.h"
#include "core/reading_positions.h"

namespace bv::core {

class PositionFile {
 public:
  PositionFile(std::string path, BookKey book) : path_(std::move(path)), book_(std::move(book)) {}

  const std::string& Path() const { return path_; }
  // The line the book was left at, if the file tells.
  std::optional<int> Load() const;
  // The book left at `line` now; the directories are made (mode 0700) where they are missing.
  void Save(int line) const;

 private:
  std::string path_;
  BookKey book_;
};

// Where the positions are kept, from the values of BOOKVIEW_RESUME, XDG_STATE_HOME and HOME
// (null for an unset one): nowhere when BOOKVIEW_RESUME is 0; under XDG_STATE_HOME when that is
// an absolute path, else under $HOME/.local/state; nowhere without either.
std::optional<std::string> PositionFilePath(const char* resume, const char* state_home,
                                            const char* home);
// The file of `book` as the process's environment has it.
std::optional<PositionFile> PositionFileFromEnvironment(const book::BookImage& book);

}  // namespace bv::core
