// SPDX-License-Identifier: MIT
// Link texts of any bytes: the parse stays inside the text and gives a name without small
// letters that is never longer than the text after "[X:".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "launch/program_link.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bv::launch::ProgramLinkParts parts = bv::launch::ParseProgramLink(text);
  for (char c : parts.name)
    if (c >= 'a' && c <= 'z') std::abort();
  if (parts.name.size() + parts.arguments.size() > 252) std::abort();
  return 0;
}
