// SPDX-License-Identifier: MIT
// Counts every allocation the process makes, to show that a path allocates nothing: linking
// this in replaces the global operator new for the whole program.
#pragma once

namespace bv::testing {

long AllocationCount();

}  // namespace bv::testing
