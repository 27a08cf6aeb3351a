// SPDX-License-Identifier: MIT
// Finds the file a program link names, as the old system would have: letters compared without
// regard to case, "\" taken as "/". A name with a directory in it is taken as given; a bare name
// is looked for along PATH only (split on ":"), with ".com" and ".exe" tried for a name without
// a ".".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bv::runner {

// The path of an existing entry whose components match `name` without regard to case, relative
// to `base` (the current directory when empty) unless `name` is absolute. Directories count
// only when `allow_directory` is set. An exact match wins over other spellings.
std::optional<std::string> FindCaseless(std::string_view name, std::string_view base = {},
                                        bool allow_directory = false);

// The program to start for `name`: for a name with a directory, the file it names (kept
// relative); for a bare name, the first hit along `path_list`, made absolute. Empty when nothing
// is found.
std::optional<std::string> FindProgram(std::string_view name, std::string_view path_list);

// Whether `name` holds a "/" or a "\", and so names its directory itself.
bool HasDirectory(std::string_view name);

}  // namespace bv::runner
