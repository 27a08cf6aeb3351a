// SPDX-License-Identifier: MIT
// The waiter of a job the reader can stop: the keyboard is heard while the destination takes
// nothing. Esc stops the job and other keys are dropped, as between two lines; the end of the
// input (a terminating signal) unwinds as console::InputClosed, and the job's owners end it on
// the way out.
#pragma once

#include "console/console.h"
#include "printer/job_wait.h"

namespace bv::output {

// `extended_esc`: an extended key with Esc's scan code stops the job too (as printing takes it).
printer::JobWaiter EscStops(console::Console& con, bool extended_esc);

}  // namespace bv::output
