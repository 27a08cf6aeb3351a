// SPDX-License-Identifier: MIT
// A spooler command as the printer setting gives it: words split on blanks, the program looked
// up along a search list. No shell ever sees the setting.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bv::printer {

// Words separated by runs of blanks and tabs.
std::vector<std::string> SplitBlanks(std::string_view text);
// The executable file `name` stands for: as given when it holds a "/", otherwise the first
// match in the ":"-separated `path` (an empty entry is the current directory).
std::optional<std::string> FindOnPath(std::string_view name, std::string_view path);

}  // namespace bv::printer
