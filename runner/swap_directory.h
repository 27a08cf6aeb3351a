// SPDX-License-Identifier: MIT
// Where the swap file lives: a directory that only the user can reach, so that nobody else can
// read the copy of the viewer's memory or plant a link in place of the file.
#pragma once

#include <string>

#include "runner/environment.h"

namespace bv::runner {

// True when `dir` is a directory (not reached through a symbolic link as its last component)
// owned by this user and writable by nobody else.
bool IsPrivateDirectory(const std::string& dir);

// The first private one of: BOOKVIEW_SWAPDIR, XDG_RUNTIME_DIR, and "bookview-<uid>" under
// TMPDIR or /tmp (created with mode 0700 when missing). Empty when none is private.
std::string ChooseSwapDirectory(const Environment& env);

}  // namespace bv::runner
