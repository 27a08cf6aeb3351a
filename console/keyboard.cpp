// SPDX-License-Identifier: MIT
// The key reader.
#include "console/console.h"

namespace bv::console {

Key Console::GetKey() {
  const std::uint8_t first = ReadKey();
  if (first != 0) return Plain(first);
  return Extended(ReadKey());
}

}  // namespace bv::console
