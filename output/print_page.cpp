// SPDX-License-Identifier: MIT
#include <string>

#include "book/image.h"
#include "output/page_break.h"
#include "output/print_text.h"
#include "printer/printer.h"

namespace bv::output {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Box-drawing characters and their plain stand-ins for printers without them.
char PlainLineDrawing(std::uint8_t c) {
  // Horizontal lines become "-", vertical ones "|", and corners, tees and crossings "+". Other
  // characters pass unchanged.
  switch (c) {
    case 0xC4:
    case 0xCD:
      return '-';
    case 0xB3:
    case 0xBA:
      return '|';
    case 0xDA:
    case 0xBF:
    case 0xC0:
    case 0xD9:
    case 0xC3:
    case 0xB4:
    case 0xC5:
    case 0xC9:
    case 0xBB:
    case 0xC8:
    case 0xBC:
    case 0xCC:
    case 0xB9:
    case 0xCE:
      return '+';
    default:
      return static_cast<char>(c);
  }
}

// A "~" right after a page header, or on the line just before the first section, would only
// give an empty page.
bool HiddenMarkBreaks(const core::Context& ctx, int line) {
  if (ctx.print.lines_on_page == 0) return false;
  const auto& book = ctx.book;
  return !(book.SectionCount() > 0 && line == book.SectionStart(1) - 1);
}

}  // namespace

void PrintPageHeader(core::Context& ctx) {
  std::string number = std::to_string(ctx.print.page_number);
  // The number is set flush right in 73 columns with a dot after it: page 12 gets 71 blanks. The
  // first of the six line ends closes this row and the others leave five empty ones.
  if (number.size() < 73) number.insert(0, 73 - number.size(), ' ');
  SendPrinterCode(ctx, number + ".");
  for (int i = 0; i < 6; ++i) SendPrinterCode(ctx, kLineEnd);
}

bool StartNextPage(core::Context& ctx) {
  auto& print = ctx.print;
  // The count goes up before the question, so it stays raised even if the reader declines.
  ++print.page_number;
  if (print.pause_each_page) {
    if (ctx.printer) {
      ctx.printer->Flush();                      // the finished page is out before we ask
      if (ctx.printer->Stopped()) return false;  // Esc while it went out: nothing to ask
    }
    AskYesNo(ctx, "Continue with next page", print.continue_next_page);
    if (!print.continue_next_page) return false;
    ShowPrintingBanner(ctx);
  }
  PrintPageHeader(ctx);
  // Zero tells HiddenMarkBreaks that nothing has followed the header yet, so a mark coming next
  // can't eject an empty page.
  print.lines_on_page = 0;
  return true;
}

// The result is false only when a page break was reached and StartNextPage refused to go on; the
// caller must then stop the job.
bool PrintChar(core::Context& ctx, std::uint8_t c, int line) {
  const auto& print = ctx.print;
  switch (c) {
    case book::kEmphasis1On:
      SendPrinterCode(ctx, print.bold_on);
      return true;
    case book::kEmphasis1Off:
      SendPrinterCode(ctx, print.bold_off);
      return true;
    case book::kEmphasis2On:
      SendPrinterCode(ctx, print.italic_on);
      return true;
    case book::kEmphasis2Off:
      SendPrinterCode(ctx, print.italic_off);
      return true;
    case book::kEmphasis3On:
      SendPrinterCode(ctx, print.underline_on);
      return true;
    case book::kEmphasis3Off:
      SendPrinterCode(ctx, print.underline_off);
      return true;
    case book::kCR:
      SendPrinterCode(ctx, kLineEnd);
      return true;
    case book::kTabByte:
      // A tab is always eight blanks, whatever column it starts in.
      SendPrinterCode(ctx, "        ");
      return true;
    case book::kHiddenMarkByte:
      if (!HiddenMarkBreaks(ctx, line)) return true;
      // A mark that does break is handled as a form feed: the page is ejected first, and then the
      // next one is begun with its header.
      [[fallthrough]];
    case book::kFormFeedByte:
      SendPrinterCode(ctx, "\f");
      return StartNextPage(ctx);
    default: {
      const char out = print.plain_line_drawing ? PlainLineDrawing(c) : static_cast<char>(c);
      SendPrinterCode(ctx, std::string_view(&out, 1));
      return true;
    }
  }
}

}  // namespace bv::output
