// Finds the file a program link names, as the old system would have: letters compared without
// regard to case, "\" taken as "/", the current directory first and then the PATH directories
// (split on ":"), with ".com" and ".exe" tried for a name without a ".".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bv::launch {

// The path of an existing entry whose components match `name` without regard to case, relative
// to `base` (the current directory when empty) unless `name` is absolute. Directories count
// only when `allow_directory` is set. An exact match wins over other spellings.
std::optional<std::string> FindCaseless(std::string_view name, std::string_view base = {},
                                        bool allow_directory = false);

// The program to start for `name`: the name itself when it names a file (kept relative), else
// the first hit along the current directory and `path_list`, made absolute. Empty when nothing
// is found.
std::optional<std::string> FindProgram(std::string_view name, std::string_view path_list);

}  // namespace bv::launch
