// SPDX-License-Identifier: MIT
#include "core/position_file.h"
#include "core/schemes.h"
#include "core/screen.h"
#include "viewer/command_loop.h"

namespace bv::viewer {

int RunViewer(core::Context& ctx) {
  // The handler that start-up installs refers to this context; it must not outlive the run.
  struct ResizeHandlerReset {
    console::Console& con;
    ~ResizeHandlerReset() { con.SetResizeHandler(nullptr); }
  } reset{ctx.con};
  int code = 0;
  bool started = false;
  try {
    started = StartUp(ctx);
    if (started) {
      CommandLoop(ctx);
    } else {
      code = core::kRefusalStatus;
    }
  } catch (const core::ProgramExit& exit) {
    code = exit.code;  // the command has given the terminal back already
  } catch (const console::InputClosed& closed) {
    // The end of the input is an ordinary end; a signal that ended it is told as shells tell
    // it, once the terminal is given back.
    if (closed.signal != 0) code = 128 + closed.signal;
  } catch (...) {
    if (ctx.view.screen_taken) core::ShutDown(ctx);
    throw;
  }
  if (ctx.view.screen_taken) core::ShutDown(ctx);
  // Kept once the terminal is the shell's again: where the reader stopped, however they left.
  if (started && ctx.positions != nullptr) ctx.positions->Save(ctx.view.first_line);
  return code;
}

}  // namespace bv::viewer
