// SPDX-License-Identifier: MIT
#include "viewer/command_table.h"

#include <array>

#include "launch/launcher.h"
#include "menu/contents_menu.h"
#include "output/print_text.h"
#include "output/send_to_file.h"
#include "search/find_text.h"
#include "viewer/help.h"
#include "viewer/info.h"
#include "viewer/page_moves.h"
#include "viewer/quit_question.h"

namespace bv::viewer {

namespace {

namespace scan = console::scan;

// The help column of the table spells both steps out in words, so a change here needs the same
// change there. The eight columns to the left come from EightColumnsLeft, which is not given this
// step.
constexpr int kWideStep = 8;
constexpr int kWheelLines = 3;

// `With` are the command's arguments after the context.
template <auto Run, auto... With>
Next Do(core::Context& ctx) {
  // Run and its arguments are fixed at compile time, so each use is a plain function that fits
  // Command::run; whatever Run returns is dropped.
  Run(ctx, With...);
  return Next::kGoOn;
}

// A command that may carry the page far away: where it was is kept for Backspace.
template <auto Run, auto... With>
Next Jump(core::Context& ctx) {
  const int before = ctx.view.first_line;
  Run(ctx, With...);
  if (ctx.view.first_line != before) ctx.jumps.Remember(before);
  return Next::kGoOn;
}

Next LineForward(core::Context& ctx) {
  LinesForward(ctx, 1);
  return Next::kGoOn;
}
Next LineBack(core::Context& ctx) {
  LinesBack(ctx, 1);
  return Next::kGoOn;
}
Next WheelForward(core::Context& ctx) {
  LinesForward(ctx, kWheelLines);
  return Next::kGoOn;
}
Next WheelBack(core::Context& ctx) {
  LinesBack(ctx, kWheelLines);
  return Next::kGoOn;
}
Next GoBack(core::Context& ctx) {
  // With no jump left to take, the key does nothing. The command is not wrapped in Jump, so the
  // place Backspace leaves is not itself remembered; if it were, Backspace would only swap between
  // two places.
  if (const auto line = ctx.jumps.TakeLast()) MoveTo(ctx, *line);
  return Next::kGoOn;
}
Next OneRight(core::Context& ctx) {
  ColumnsRight(ctx, 1);
  return Next::kGoOn;
}
Next EightRight(core::Context& ctx) {
  ColumnsRight(ctx, kWideStep);
  return Next::kGoOn;
}
// kQuit makes CommandLoop return at once, before it shows the position again.
Next Quit(core::Context&) {
  return Next::kQuit;
}
Next QuitQuestion(core::Context& ctx) {
  return AskQuit(ctx) ? Next::kQuit : Next::kGoOn;
}

// A character and a scan code can share a number, so a row needs the flag as well: plain 48h is
// 'H' and opens the help, extended 48h is Up.
constexpr bool kExt = true, kPlain = false;
constexpr auto kSearch = search::SearchKind::kSearch, kRepeat = search::SearchKind::kRepeat;
using launch::OpenLauncher;
using launch::RunClickedLink;
using menu::ContentsMenu;
using output::PrintText;
using output::SendToFile;
using search::FindText;
using enum Condition;
using enum KeyGroup;

// Scan codes in 61h-7Ah arrive upper-cased, 20h lower: Alt-F9 (70h) reaches the Down row,
// Ctrl-Right (74h) the Shift-F1 row, Ctrl-Left (73h) the Del row, Ctrl-PgDn (76h) the Shift-F3
// row, Alt-F1/F2/F4/F6/F8/F10 and Ctrl-F10 the rows of Up, PgUp, Left, Right, End, PgDn and
// Home. F10 and Ctrl-F7 (64h) are read as "M", and Enter right after a search as "R". Digits,
// and G, % and Backspace after them, are a number the loop takes first (typed_number.h).
constexpr std::array kTable{
    Command{scan::kDown, kExt, kAlways, LineForward, kMoving, "Down", "one line forward"},
    Command{' ', kPlain, kAlways, LineForward, kMoving, "Space", "one line forward"},
    Command{'J', kPlain, kAlways, LineForward, kMoving, "J", "one line forward"},
    Command{scan::kUp, kExt, kAlways, LineBack, kMoving, "Up", "one line back"},
    Command{'K', kPlain, kAlways, LineBack, kMoving, "K", "one line back"},
    Command{scan::kWheelDown, kExt, kAlways, WheelForward, kMoving, "Wheel down",
            "three lines forward"},
    Command{scan::kWheelUp, kExt, kAlways, WheelBack, kMoving, "Wheel up", "three lines back"},
    Command{scan::kPgDn, kExt, kAlways, Do<PageForward>, kMoving, "PgDn", "a page forward"},
    Command{scan::kPgUp, kExt, kAlways, Do<PageBack>, kMoving, "PgUp", "a page back"},
    Command{'B', kPlain, kAlways, Do<PageBack>, kMoving, "B", "a page back"},
    Command{scan::kHome, kExt, kAlways, Jump<FirstPage>, kMoving, "Home", "the first page"},
    Command{scan::kCtrlPgUp, kExt, kAlways, Jump<FirstPage>, kMoving, "Ctrl-PgUp",
            "the first page"},
    Command{'<', kPlain, kAlways, Jump<FirstPage>, kMoving, "<", "the first page"},
    Command{scan::kEnd, kExt, kAlways, Jump<LastPage>, kMoving, "End", "the last page"},
    Command{scan::kShiftF3, kExt, kAlways, Jump<LastPage>, kMoving, "Ctrl-PgDn", "the last page"},
    Command{'>', kPlain, kAlways, Jump<LastPage>, kMoving, ">", "the last page"},
    Command{'G', kPlain, kAlways, Jump<LastPage>, kMoving, "G", "the last page"},
    Command{console::kKeyBackspace, kPlain, kAlways, GoBack, kMoving, "Backspace",
            "back to before the last jump; at first, to where the book was left last time"},

    Command{scan::kRight, kExt, kAlways, OneRight, kSideways, "Right", "one column right"},
    Command{scan::kLeft, kExt, kAlways, Do<ColumnLeft>, kSideways, "Left", "one column left"},
    Command{console::kKeyTab, kPlain, kAlways, EightRight, kSideways, "Tab", "eight columns right"},
    Command{scan::kShiftF1, kExt, kAlways, EightRight, kSideways, "Ctrl-Right",
            "eight columns right"},
    Command{scan::kShiftTab, kExt, kAlways, Do<EightColumnsLeft>, kSideways, "Shift-Tab",
            "eight columns left"},
    Command{scan::kDel, kExt, kAlways, Do<EightColumnsLeft>, kSideways, "Ctrl-Left, Del",
            "eight columns left"},

    Command{'F', kPlain, kAlways, Jump<FindText, kSearch>, kFinding, "F", "find text"},
    Command{'/', kPlain, kAlways, Jump<FindText, kSearch>, kFinding, "/", "find text"},
    Command{'R', kPlain, kSearchText, Jump<FindText, kRepeat>, kFinding, "R",
            "find the same text again"},
    Command{'N', kPlain, kSearchText, Jump<FindText, kRepeat>, kFinding, "N, Enter after a find",
            "find the same text again"},

    Command{'M', kPlain, kMenu, Jump<ContentsMenu>, kCommands, "M, F10", "the contents menu"},
    Command{console::kKeyEsc, kPlain, kMenu, Jump<ContentsMenu>, kCommands, "Esc",
            "the contents menu"},
    Command{'T', kPlain, kFileRights, Do<SendToFile>, kCommands, "T", "send text to a file"},
    Command{'P', kPlain, kPrintRights, Do<PrintText>, kCommands, "P", "print text"},
    Command{'X', kPlain, kAlways, Do<OpenLauncher>, kCommands, "X",
            "run a program the page links to"},
    Command{'I', kPlain, kAlways, Do<ShowInfo>, kCommands, "I", "the book's credits"},
    Command{scan::kAltC, kExt, kAlways, Do<NextScheme>, kCommands, "Alt-C",
            "the next colour scheme"},
    Command{'C', kPlain, kAlways, Do<NextScheme>, kCommands, "C", "the next colour scheme"},
    Command{scan::kClick, kExt, kAlways, Do<RunClickedLink>, kCommands, "A click on a link",
            "run the program of that line"},
    Command{scan::kF1, kExt, kAlways, Do<ShowHelp>, kCommands, "F1", "this help"},
    Command{'?', kPlain, kAlways, Do<ShowHelp>, kCommands, "?", "this help"},
    Command{'H', kPlain, kAlways, Do<ShowHelp>, kCommands, "H", "this help"},
    Command{console::kKeyEsc, kPlain, kNoMenu, QuitQuestion, kCommands, "Esc",
            "quit, after asking"},
    Command{'Q', kPlain, kAlways, Quit, kCommands, "Q", "quit"},
};

}  // namespace

// The order of the rows matters: the help joins neighbouring rows with the same text and starts a
// heading wherever the group changes, so a group's rows must stay together. The table is static,
// so the span and pointers into it stay valid for the whole run.
std::span<const Command> CommandTable() {
  return kTable;
}

// kMenu and kNoMenu split at two entries and never hold together, so exactly one of the two Esc
// rows acts. In a book with one entry, Esc asks about quitting and M finds no row.
bool Holds(Condition condition, const core::Context& ctx) {
  switch (condition) {
    case kAlways:
      return true;
    case kSearchText:
      return !ctx.search.text.empty();
    case kMenu:
      return ctx.book.EntryCount() >= 2;
    case kNoMenu:
      return ctx.book.EntryCount() < 2;
    case kFileRights:
      return ctx.book.MaySendToFile();
    case kPrintRights:
      return ctx.book.MayPrint();
  }
  // Reached only by a value that is none of the enumerators; such a row would never act.
  return false;
}

// Whether there is a search text depends on what the reader has done, so its rows are listed from
// the start, while rights and entries belong to the book and are tested.
bool Offered(Condition condition, const core::Context& ctx) {
  return condition == kSearchText || Holds(condition, ctx);
}

// Expects the key upper-cased, as ReadCommandKey gives it: a lower-case 'j' matches no row. The
// first row that matches and holds wins, and a row whose condition fails is passed over, so
// without a menu Esc goes past its first row and reaches the quit question further down. A row
// placed below a kAlways row for the same key would never be reached.
const Command* FindCommand(const core::Context& ctx, console::Key key) {
  for (const Command& command : kTable) {
    if (command.code == key.code && command.extended == key.extended && Holds(command.when, ctx)) {
      return &command;
    }
  }
  return nullptr;
}

}  // namespace bv::viewer
