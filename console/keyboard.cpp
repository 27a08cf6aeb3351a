// The key reader.
#include "console/console.h"

namespace bv::console {

std::uint8_t Console::GetKey() {
  const std::uint8_t first = ReadKey();
  if (first != 0) {
    extended_key_ = false;
    return first;
  }
  extended_key_ = true;
  return ReadKey();
}

void Console::NormalCursor() {
  if (colour_) {
    SetCursorShape(6, 7);
  } else {
    SetCursorShape(12, 13);
  }
}

}  // namespace bv::console
