// What the process sets up before it opens anything.
#pragma once

namespace bv::viewer {

// Standard input, output and error that were closed (`bookview <&-`) are opened on /dev/null:
// else the first descriptor the viewer opens, the signal pipe, would take their number and be
// read as the keyboard. SIGXFSZ is ignored, so that a write past a file-size limit fails with
// EFBIG, which the file and swap writers report, instead of ending the viewer.
void PrepareProcess();

}  // namespace bv::viewer
