// The commands of the libraries above the viewer core: one call site each, so that the key
// dispatcher and start-up read as the tables they carry out.
#pragma once

#include "core/context.h"

namespace bv::viewer {

void RunContentsMenu(Context& ctx);
void RunFindText(Context& ctx);
void RunRepeatSearch(Context& ctx);
void RunSendToFile(Context& ctx);
void RunPrintText(Context& ctx);
void RunLauncher(Context& ctx);

}  // namespace bv::viewer
