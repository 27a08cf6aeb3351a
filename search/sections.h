#pragma once

#include <string_view>

#include "viewer/context.h"

namespace bv::search {

// First and last line of the section that holds the page's first line.
int SectionFirstLine(const viewer::Context& ctx);
int SectionLastLine(const viewer::Context& ctx);
// Leading characters of a line text that the page hides as a program link prefix.
int LinkPrefixLength(std::string_view text);

}  // namespace bv::search
