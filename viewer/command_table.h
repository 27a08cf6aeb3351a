// SPDX-License-Identifier: MIT
// The page's keys, one row each: the key, the condition under which it acts, the command it
// runs and how the help window names it. The command loop dispatches from these rows and the
// help window lists them, so the two cannot tell different stories.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/context.h"

namespace bv::viewer {

enum class Next { kGoOn, kQuit };

enum class Condition {
  kAlways,
  kSearchText,   // something was searched for already
  kMenu,         // two or more contents entries
  kNoMenu,       // fewer than two
  kFileRights,   // the book may be sent to a file
  kPrintRights,  // the book may be printed
};

// Where a key is listed in the help window.
enum class KeyGroup { kMoving, kSideways, kFinding, kCommands };

struct Command {
  std::uint8_t code = 0;  // as the loop reads it: upper-cased, a scan code when extended
  bool extended = false;
  Condition when = Condition::kAlways;
  Next (*run)(core::Context&) = nullptr;
  KeyGroup group = KeyGroup::kCommands;
  std::string_view keys;  // the keys that reach this row, as the reader knows them
  std::string_view help;  // neighbouring rows with the same text share one help line
};

std::span<const Command> CommandTable();

bool Holds(Condition condition, const core::Context& ctx);
// Whether the help lists a row: what the book offers, whatever the reader has done so far.
bool Offered(Condition condition, const core::Context& ctx);

// The row for a key, or nullptr where it means nothing now.
const Command* FindCommand(const core::Context& ctx, console::Key key);

}  // namespace bv::viewer
