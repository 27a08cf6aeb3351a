// SPDX-License-Identifier: MIT
#include "viewer/help_text.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "viewer/command_table.h"

namespace bv::viewer {

namespace {

// Counts the two leading blanks and at least one after the keys, so keys of up to 26 characters
// leave the explanation in its column.
constexpr std::size_t kKeysWidth = 29;

struct Entry {
  std::string_view keys;
  std::string_view help;
};

constexpr Entry kNumberKeys[] = {
    {"A number, then G", "the page from that line"},
    {"A number, then %", "that many per cent into the book (Backspace takes a digit back)"},
};

constexpr Entry kMenuKeys[] = {
    {"Arrows, Home, End", "move the bar"},
    {"Enter", "go to the section under the bar"},
    {"Esc", "back to the page"},
    {"Q", "quit"},
};

constexpr Entry kFieldKeys[] = {
    {"Left, Right, Home, End", "move in the text"},
    {"Backspace, Del", "delete a character"},
    {"Ins", "insert or overwrite"},
    {"Esc", "give the old text back"},
    {"Enter", "accept"},
};

// The numbers in these texts are typed in, not taken from the code that acts on the settings, so
// they have to be changed along with it.
constexpr Entry kSettings[] = {
    {"bookview N", "colour scheme N (0 to 18) for this run"},
    {"TERM", "the terminal's terminfo entry"},
    {"LC_ALL, LC_CTYPE, LANG", "a UTF-8 locale: characters as Unicode"},
    {"NO_COLOR", "set to anything: the monochrome rendering"},
    {"COLORTERM", "truecolor or 24bit: the PC's colours exactly"},
    {"ESCDELAY", "how many milliseconds a lone Esc waits for the rest of a key (100)"},
    {"BOOKVIEW_PRINTER", "where P prints: a device, a file or |command"},
    {"BOOKVIEW_SWAPDIR", "the directory for the swap file"},
    {"BOOKVIEW_EMS_PAGES", "pages of expanded memory for the swapper"},
    {"BOOKVIEW_MOUSE", "0: never ask the terminal for the mouse"},
    {"BOOKVIEW_FILE_CODES", "pc: T writes code page 437 with CR LF"},
    {"BOOKVIEW_RESUME", "0: where each book was left is not kept"},
    {"XDG_STATE_HOME", "where it is kept: bookview/positions there, else in ~/.local/state"},
};

std::string_view GroupName(KeyGroup group) {
  switch (group) {
    case KeyGroup::kMoving:
      return "Moving through the book";
    case KeyGroup::kSideways:
      return "Sideways";
    case KeyGroup::kFinding:
      return "Finding";
    case KeyGroup::kCommands:
      return "Commands";
  }
  return "";
}

// The keys, then their explanation word by word, going on below in the same column where the
// line is full (a word longer than a whole line is cut there).
void AddKeyLine(std::vector<HelpLine>& lines, std::string_view keys, std::string_view help) {
  constexpr auto kWidth = static_cast<std::size_t>(kHelpWidth);
  std::string text = "  ";
  text += keys;
  // Short keys are padded to 29; longer ones push only their first line to the right. Keys of 30
  // characters make 32 with the leading blanks, then 33, while the lines below still start at 29.
  text.resize(std::max(text.size() + 1, kKeysWidth), ' ');
  const std::size_t indent = std::min(text.size(), kKeysWidth);
  bool first_word = true;
  for (std::size_t at = help.find_first_not_of(' '); at != std::string_view::npos;
       at = help.find_first_not_of(' ', at)) {
    const std::size_t end = std::min(help.find(' ', at), help.size());
    std::string_view word = help.substr(at, end - at);
    at = end;
    // The first word on a line is placed even if it is too long; otherwise a line without any of
    // the explanation would be written first. The 1 is the blank before the word.
    if (!first_word && text.size() + 1 + word.size() > kWidth) {
      lines.push_back({text});
      text.assign(indent, ' ');
      first_word = true;
    }
    if (!first_word) text += ' ';
    // The inner min keeps the subtraction from wrapping when the keys alone already fill more than
    // the width; nothing of the word is added then.
    text += word.substr(0, kWidth - std::min(kWidth, text.size()));
    first_word = false;
  }
  lines.push_back({text.substr(0, kWidth)});
}

void AddHeading(std::vector<HelpLine>& lines, std::string_view heading) {
  if (!lines.empty()) lines.push_back({});
  lines.push_back({std::string(heading), true});
}

void AddEntries(std::vector<HelpLine>& lines, std::string_view heading,
                std::span<const Entry> entries) {
  AddHeading(lines, heading);
  for (const Entry& entry : entries) AddKeyLine(lines, entry.keys, entry.help);
}

// The keys that the command loop takes before its table, at the end of their group.
std::span<const Entry> LoopKeys(KeyGroup group) {
  if (group == KeyGroup::kMoving) return kNumberKeys;
  return {};
}

// Works one row behind: a run of rows with the same group and text is collected in `keys` and
// written when a different row turns up, so Down, Space and J become the one line "Down, Space,
// J". Rows not offered are skipped without ending a run.
void AddPageKeys(std::vector<HelpLine>& lines, const core::Context& ctx) {
  const Command* previous = nullptr;
  std::string keys;
  auto flush = [&] {
    if (previous != nullptr) AddKeyLine(lines, keys, previous->help);
  };
  auto end_group = [&] {
    if (previous == nullptr) return;
    for (const Entry& entry : LoopKeys(previous->group)) AddKeyLine(lines, entry.keys, entry.help);
  };
  for (const Command& command : CommandTable()) {
    if (!Offered(command.when, ctx)) continue;
    if (previous != nullptr && previous->help == command.help && previous->group == command.group) {
      keys += ", ";
      keys += command.keys;
      continue;
    }
    // The waiting line goes out first, then the old group's loop keys, then the new heading; in
    // another order they would land under the wrong heading.
    flush();
    if (previous == nullptr || previous->group != command.group) {
      end_group();
      AddHeading(lines, GroupName(command.group));
    }
    previous = &command;
    keys = command.keys;
  }
  // The last run and the last group have no following row to trigger them, so they are written
  // here.
  flush();
  end_group();
}

}  // namespace

// The page's keys depend on the book's rights and entries; the other three parts are the same for
// each book.
std::vector<HelpLine> HelpLines(const core::Context& ctx) {
  std::vector<HelpLine> lines;
  AddPageKeys(lines, ctx);
  AddEntries(lines, "In the contents menu", kMenuKeys);
  AddEntries(lines, "In an input field", kFieldKeys);
  AddEntries(lines, "Settings", kSettings);
  return lines;
}

}  // namespace bv::viewer
