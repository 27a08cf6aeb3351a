// SPDX-License-Identifier: MIT
#include "launch/run_screen.h"

#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "console/layer.h"
#include "core/bars.h"
#include "core/screen.h"
#include "launch/program_link.h"
#include "runner/launch_services.h"
#include "runner/program_runner.h"
#include "runner/program_start.h"

namespace bv::launch {
namespace {

constexpr int kMessageRow = 10;
constexpr std::uint8_t kMessageAttr = 0x0E;  // yellow on black

void CentreMessage(console::Console& con, int row, std::string_view text) {
  con.WriteCentred(1, console::kColumns, row, console::Colours::Of(kMessageAttr),
                   text.substr(0, console::kColumns));
}

void DrawRunFailure(console::Console& con, const std::string& name, std::uint16_t result) {
  con.FillRect({1, 1, console::kColumns, con.Rows()},
               {console::Colour::kLightGrey, console::Colour::kBlack}, ' ');
  switch (result) {
    case runner::kFileNotFound:
      CentreMessage(con, kMessageRow, name + " not found.  Press any key.");
      break;
    case runner::kNotEnoughMemory:
      CentreMessage(con, kMessageRow, "Not enough memory to run program.");
      CentreMessage(con, kMessageRow + 1, "Consider increasing the availability of");
      CentreMessage(con, kMessageRow + 2, "either EMS memory or disk space on current drive.");
      CentreMessage(con, kMessageRow + 3, "Press any key.");
      break;
    default:
      CentreMessage(con, kMessageRow, "Cannot execute " + name + "   Press any key.");
      break;
  }
}

void ShowRunFailure(core::Context& ctx, const std::string& name, std::uint16_t result) {
  core::SetupScreen(ctx);
  console::Console& con = ctx.con;
  DrawRunFailure(con, name, result);
  const console::Layer shown(con, [&] { DrawRunFailure(con, name, result); });
  con.GetKey();
}

// Over whatever the program left, one row above the bottom; after a resize, over what fits of
// it in the new height.
void PauseOverTheRun(core::Context& ctx, std::string_view pause) {
  console::Console& con = ctx.con;
  const console::Rect whole{1, 1, console::kColumns, con.Rows()};
  const std::vector<console::Cell> left = con.SaveRect(whole);
  const auto draw = [&] {
    con.FillRect({1, 1, console::kColumns, con.Rows()},
                 {console::Colour::kLightGrey, console::Colour::kBlack}, ' ');
    con.RestoreRect(whole, left);
    core::CentreText(ctx, 1, console::kColumns, con.Rows() - 1, kMessageAttr, pause);
  };
  core::CentreText(ctx, 1, console::kColumns, con.Rows() - 1, kMessageAttr, pause);
  const console::Layer shown(con, draw);
  con.GetKey();
}

// The pause needs the keyboard before SetupScreen takes the rest of the screen over.
void TakeTerminalBack(core::Context& ctx) {
  if (ctx.view.screen_taken) return;
  ctx.con.GetBackend().Acquire();
  ctx.view.screen_taken = true;
}

void ReturnToText(core::Context& ctx) {
  console::Console& con = ctx.con;
  constexpr std::string_view kPause = "Press any key to return to text viewer";
  runner::LaunchServices* services = ctx.launch_services;
  if (!ctx.launch.no_pause && services != nullptr && services->pause) {
    // On the terminal as the program left it, so that its output can be read.
    services->pause(kPause);
  } else {
    TakeTerminalBack(ctx);
    con.HideCursor();
    if (!ctx.launch.no_pause) PauseOverTheRun(ctx, kPause);
  }
  core::SetupScreen(ctx);
  core::DrawBars(ctx);
}

std::uint16_t Run(core::Context& ctx, const ProgramLinkParts& link) {
  if (ctx.launch_services == nullptr || ctx.launch_services->starter == nullptr)
    return runner::kGeneralFailure;
  return runner::RunProgram(*ctx.launch_services,
                            runner::RunRequest{link.name, link.arguments, link.no_swap},
                            ctx.launch.swap_digit);
}

}  // namespace

void RunLinkedProgram(core::Context& ctx, std::string& link_text) {
  const ProgramLinkParts link = ParseProgramLink(link_text);
  link_text = link.name;
  ctx.launch.no_pause = link.no_pause;
  ctx.launch.no_swap = link.no_swap;

  // ShutDown gives the terminal back; the line goes into the cells for the pause to stand
  // over, and onto the terminal itself for the reader to see while the program starts.
  core::ShutDown(ctx);
  {
    // From the moment the terminal is the program's, Ctrl-C and Ctrl-\ are the program's too.
    runner::ShellSignals ignored_while_released;
    const std::string executing = "Executing " + link.name;
    ctx.con.WriteLn(executing);
    if (ctx.launch_services != nullptr && ctx.launch_services->announce)
      ctx.launch_services->announce(executing);
    ctx.launch.run_result = Run(ctx, link);
  }

  if (ctx.launch.run_result != runner::kRunOk) {
    ShowRunFailure(ctx, link.name, static_cast<std::uint16_t>(ctx.launch.run_result));
  } else {
    ReturnToText(ctx);
  }
}

}  // namespace bv::launch
