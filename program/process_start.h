// SPDX-License-Identifier: MIT
// What the process sets up before it opens anything.
#pragma once

#include "base/unique_fd.h"

namespace bv::program {

// Standard input, output and error that were closed (`bookview <&-`) are opened on /dev/null
// for reading: else the first descriptor the viewer opens, the signal pipe, would take their
// number and be read as the keyboard, and a write to a closed output would seem to succeed.
// SIGXFSZ is ignored, so that a write past a file-size limit fails with EFBIG, which the file
// and swap writers report, instead of ending the viewer.
void PrepareProcess();

// Where the keys come from when standard input is not a terminal (closed, a pipe, a file): the
// controlling terminal, as pagers do, so that the reader still has a keyboard. Not open (keys
// from standard input) when standard input is the terminal or there is no terminal to open;
// then, with standard input no terminal either, the viewer has no keyboard and refuses to start.
base::UniqueFd KeyboardTerminal();

}  // namespace bv::program
