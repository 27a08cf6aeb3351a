// SPDX-License-Identifier: MIT
#include "output/print_text.h"

#include <string>

#include "book/decoder.h"
#include "book/sent_line.h"
#include "core/bars.h"
#include "dialogue/choice.h"
#include "dialogue/line_dialogues.h"
#include "output/esc_waiter.h"
#include "output/page_break.h"
#include "output/send_to_file.h"
#include "printer/printer.h"

namespace bv::output {

namespace {

constexpr std::string_view kKindQuestion =
    " <H>ewlett Packard laser compatible or <E>pson dot matrix compatible ? E ";
constexpr int kHeaderLines = 6;
constexpr int kFooterLines = 6;

// Ends the printer job on every way out of the command: a job not ended in the ordinary way
// (stopped by the reader, or the input over) sends nothing more and leaves no spooler behind.
class JobGuard {
 public:
  explicit JobGuard(Printer& printer) : printer_(printer) {}
  JobGuard(const JobGuard&) = delete;
  JobGuard& operator=(const JobGuard&) = delete;
  ~JobGuard() {
    if (!ended_) printer_.AbandonJob();
  }

  // The input may end while the spooler is waited for; the job is then still abandoned.
  JobEnd End() {
    const JobEnd end = printer_.EndJob();
    ended_ = true;
    return end;
  }

 private:
  Printer& printer_;
  bool ended_ = false;
};

void ReportNotReady(viewer::Context& ctx) {
  ctx.con.Write("\a");
  search::ShowErrorWaitEsc(ctx, "Printer not ready");
  viewer::DrawBars(ctx);
}

// Laser or Epson; false on Esc.
bool AskPrinterKind(viewer::Context& ctx) {
  auto& con = ctx.con;
  con.GotoXY(1, ctx.view.screen_rows);
  con.SetTextAttr(ctx.scheme.status);
  OfferAnswer(ctx, kKindQuestion);
  const std::uint8_t key = ReadChoice(ctx,
                                      "\r\x1b"
                                      "EH");
  con.HideCursor();
  viewer::DrawBars(ctx);
  if (key == console::kKeyEsc) return false;
  ctx.print.is_laser = key == 'H';
  SetPrinterCodes(ctx.print);
  return true;
}

// The range and the page length, asked again until the length is acceptable; false on Esc.
bool AskRangeAndPageLength(viewer::Context& ctx) {
  auto& print = ctx.print;
  while (true) {
    if (!ChooseOutputRange(ctx)) return false;
    const search::LineAnswer answer =
        search::AskLine(ctx, "Printing page length: ", std::to_string(print.page_length));
    if (!answer.accepted) return false;
    const auto length = ReadPageLength(std::string_view(answer.text).substr(0, 8));
    print.page_length = length.value_or(66);
    if (length && *length > 12 && *length < 200) return true;
  }
}

void SendPageLength(viewer::Context& ctx) {
  const auto& print = ctx.print;
  std::string code = print.page_length_code;
  if (print.is_laser) {
    code.insert(code.size() - 1, std::to_string(print.page_length));
  } else {
    code.push_back(static_cast<char>(print.page_length));
  }
  SendPrinterCode(ctx, code);
}

bool EscPressed(viewer::Context& ctx) {
  // By its code alone: an extended key with the code of Esc stops the job too.
  return ctx.con.KeyPressed() && ctx.con.GetKey().code == console::kKeyEsc;
}

// Esc between two lines, or while the printer took nothing.
bool Stopped(viewer::Context& ctx) {
  return ctx.printer->Stopped() || EscPressed(ctx);
}

// The lines of the range, page after page; false when the job was stopped.
bool PrintRange(viewer::Context& ctx) {
  auto& print = ctx.print;
  std::string text;
  for (int line = ctx.search.range_first; line <= ctx.search.range_last; ++line) {
    if (Stopped(ctx)) return false;
    if (print.lines_on_page == print.page_length - kHeaderLines - kFooterLines) {
      if (print.is_laser) {
        for (int i = 0; i < kFooterLines; ++i) SendPrinterCode(ctx, "\r\n");
      } else {
        SendPrinterCode(ctx, "\f");
      }
      if (!StartNextPage(ctx)) return false;
    }
    const book::LineFlags flags = book::LineText(ctx.book, line, true, text);
    if (!flags.IsRunLine() && text.starts_with(book::kScreenOnlyMark)) continue;
    const std::string out = book::SentLine(ctx.view.margin, flags, text);
    for (char c : out) {
      if (!PrintChar(ctx, static_cast<std::uint8_t>(c), line)) return false;
    }
    PrintChar(ctx, book::kCR, line);
    ++print.lines_on_page;
  }
  return true;
}

// The last page is filled to its full length; the paper is not fed on.
void PadLastPage(viewer::Context& ctx) {
  for (int n = ctx.print.lines_on_page + 1; n <= ctx.print.page_length - kFooterLines; ++n)
    SendPrinterCode(ctx, "\r\n");
}

}  // namespace

void PrintText(viewer::Context& ctx) {
  auto& print = ctx.print;
  print.pause_each_page = false;
  if (!PrinterReady(ctx)) return ReportNotReady(ctx);
  if (!AskPrinterKind(ctx)) return;
  if (!AskRangeAndPageLength(ctx)) return;
  viewer::DrawBars(ctx);
  AskYesNo(ctx, "Pause after each page", print.pause_each_page);
  AskYesNo(ctx, "Use alternative line drawing characters", print.plain_line_drawing);

  // The destination may have gone while the reader answered.
  if (!ctx.printer->BeginJob(EscStops(ctx.con, true))) return ReportNotReady(ctx);
  JobGuard job(*ctx.printer);
  ShowPrintingBanner(ctx);
  SendPageLength(ctx);
  print.page_number = 1;
  print.lines_on_page = 0;
  PrintPageHeader(ctx);
  if (PrintRange(ctx)) {
    PadLastPage(ctx);
    // What was sent stays sent; the reader hears once that not all of it arrived.
    if (job.End() == JobEnd::kFailed) {
      viewer::DrawBars(ctx);  // over the legend, as every message, not over the banner's end
      search::ShowErrorWaitEsc(ctx, "Printer error");
    }
  }
  viewer::DrawBars(ctx);
}

}  // namespace bv::output
