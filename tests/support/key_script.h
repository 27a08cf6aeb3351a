// SPDX-License-Identifier: MIT
// What a reader does at the keyboard, written as data so that a table row can carry it:
// characters, extended keys and resizes of the terminal, queued on the headless back end in
// their order.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "console/headless.h"

namespace bv::testing {

// Plain characters, each queued as its own key.
struct Chars {
  std::string text;
};

// An extended key (a scan code), pressed `times` times.
struct Scan {
  std::uint8_t code;
  int times = 1;
};

// The terminal takes a new height; the viewer hears of it in its turn among the keys.
struct ResizeTo {
  int rows;
};

using KeyStep = std::variant<Chars, Scan, ResizeTo>;
using KeyScript = std::vector<KeyStep>;

inline void Queue(console::HeadlessBackend& backend, const KeyScript& script) {
  for (const KeyStep& step : script) {
    std::visit(
        [&backend](const auto& s) {
          using Step = std::decay_t<decltype(s)>;
          if constexpr (std::is_same_v<Step, Chars>) {
            backend.Keys(s.text);
          } else if constexpr (std::is_same_v<Step, Scan>) {
            for (int i = 0; i < s.times; ++i) backend.Extended(s.code);
          } else {
            backend.Resize(s.rows);
          }
        },
        step);
  }
}

// The terminal's height once the script has run, from `rows` at the start.
inline int RowsAfter(int rows, const KeyScript& script) {
  for (const KeyStep& step : script) {
    if (const auto* resize = std::get_if<ResizeTo>(&step)) rows = resize->rows;
  }
  return rows;
}

}  // namespace bv::testing
