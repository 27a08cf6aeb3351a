// The key reader.
#include "console/console.h"

namespace bv::console {

Key Console::GetKey() {
  const std::uint8_t first = ReadKey();
  if (first != 0) return Plain(first);
  return Extended(ReadKey());
}

void Console::NormalCursor() {
  if (colour_) {
    SetCursorShape(6, 7);
  } else {
    SetCursorShape(12, 13);
  }
}

}  // namespace bv::console
