// SPDX-License-Identifier: MIT
// A program the viewer starts starts as programs expect to: every signal at its default
// disposition and none blocked, whatever the viewer ignores (SIGXFSZ always, SIGINT and SIGQUIT
// while the program runs), handles or holds off.
//
//   {
//     const bv::signals::HeldOff held;  // the child runs none of the viewer's handlers
//     pid = fork();
//     if (pid == 0) { bv::signals::ResetForExec(); execve(...); _exit(127); }
//   }
#pragma once

namespace bv::signals {

// In the child between fork and exec: async-signal-safe calls only.
void ResetForExec();

}  // namespace bv::signals
