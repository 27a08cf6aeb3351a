// SPDX-License-Identifier: MIT
// The P command and the steps it is made of.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/context.h"

namespace bv::output {

// The P command.
void PrintText(core::Context& ctx);

// The printer could take a job now.
bool PrinterReady(const core::Context& ctx);
// The seven codes of the chosen printer kind; the page length back to 66.
void SetPrinterCodes(core::PrintState& print);
// A yes/no question on the bottom row; Enter keeps the offered answer.
void AskYesNo(core::Context& ctx, std::string_view question, bool& answer);
void ShowPrintingBanner(core::Context& ctx);
void SendPrinterCode(core::Context& ctx, std::string_view code);
// The page number at the top right and the blank lines under it.
void PrintPageHeader(core::Context& ctx);
// One byte of book line `line`, translated for the printer. False when the reader stopped the
// job at a page break.
bool PrintChar(core::Context& ctx, std::uint8_t c, int line);
// The page length as typed: a whole decimal number, or nothing.
std::optional<int> ReadPageLength(std::string_view text);

}  // namespace bv::output
