// SPDX-License-Identifier: MIT
#include "output/print_text.h"

#include <optional>
#include <string>
#include <string_view>

#include "book/decoder.h"
#include "console/layer.h"
#include "core/bars.h"
#include "dialogue/choice.h"
#include "dialogue/line_dialogues.h"
#include "output/esc_waiter.h"
#include "output/output_range.h"
#include "output/page_break.h"
#include "printer/printer.h"

namespace bv::output {

namespace {

constexpr std::string_view kKindQuestion =
    " <H>ewlett Packard laser compatible or <E>pson dot matrix compatible ?";
constexpr int kHeaderLines = 6;
constexpr int kFooterLines = 6;

// Ends the printer job on every way out of the command: a job not ended in the ordinary way
// (stopped by the reader, or the input over) sends nothing more and leaves no spooler behind.
class JobGuard {
 public:
  explicit JobGuard(printer::Printer& printer) : printer_(printer) {}
  JobGuard(const JobGuard&) = delete;
  JobGuard& operator=(const JobGuard&) = delete;
  ~JobGuard() {
    if (!ended_) printer_.AbandonJob();
  }

  // The input may end while the spooler is waited for; the job is then still abandoned.
  printer::JobEnd End() {
    const printer::JobEnd end = printer_.EndJob();
    ended_ = true;
    return end;
  }

 private:
  printer::Printer& printer_;
  bool ended_ = false;
};

void ReportNotReady(core::Context& ctx) {
  ctx.con.Write("\a");
  dialogue::ShowErrorWaitEsc(ctx, "Printer not ready");
  core::DrawBars(ctx);
}

// Laser or Epson; false on Esc.
bool AskPrinterKind(core::Context& ctx) {
  const std::uint8_t key = dialogue::AskChoice(ctx, kKindQuestion,
                                               "\x1b"
                                               "EH",
                                               'E');
  if (key == console::kKeyEsc) return false;
  ctx.print.is_laser = key == 'H';
  SetPrinterCodes(ctx.print);
  return true;
}

// The range and the page length, asked again until the length is acceptable; nothing on Esc.
std::optional<LineRange> AskRangeAndPageLength(core::Context& ctx) {
  auto& print = ctx.print;
  while (true) {
    const std::optional<LineRange> range = ChooseOutputRange(ctx);
    if (!range) return std::nullopt;
    const dialogue::LineAnswer answer =
        dialogue::AskLine(ctx, "Printing page length: ", std::to_string(print.page_length));
    if (!answer.accepted) return std::nullopt;
    const auto length = ReadPageLength(std::string_view(answer.text).substr(0, 8));
    print.page_length = length.value_or(66);
    if (length && *length > 12 && *length < 200) return range;
  }
}

void SendPageLength(core::Context& ctx) {
  const auto& print = ctx.print;
  std::string code = print.page_length_code;
  if (print.is_laser) {
    code.insert(code.size() - 1, std::to_string(print.page_length));
  } else {
    code.push_back(static_cast<char>(print.page_length));
  }
  SendPrinterCode(ctx, code);
}

bool EscPressed(core::Context& ctx) {
  // By its code alone: an extended key with the code of Esc stops the job too.
  return ctx.con.KeyPressed() && ctx.con.GetKey().code == console::kKeyEsc;
}

// Esc between two lines, or while the printer took nothing.
bool Stopped(core::Context& ctx) {
  return ctx.printer->Stopped() || EscPressed(ctx);
}

// The lines of the range, page after page; false when the job was stopped.
bool PrintRange(core::Context& ctx, LineRange range) {
  auto& print = ctx.print;
  std::string text;
  for (int line = range.first; line <= range.last; ++line) {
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
    const std::string out = (ctx.view.margin + text).substr(0, book::kMaxLineText);
    for (char c : out) {
      if (!PrintChar(ctx, static_cast<std::uint8_t>(c), line)) return false;
    }
    PrintChar(ctx, book::kCR, line);
    ++print.lines_on_page;
  }
  return true;
}

// "Printer error", and the destination's own reason after it as far as the bottom row holds it
// in the frame of an error message; characters outside ASCII are shown as "?". A reason too long
// is cut at a word's end, and two dots before the frame's full stop say that it goes on.
std::string PrinterError(std::string_view reason) {
  constexpr std::size_t kRoom =
      static_cast<std::size_t>(console::kColumns) - std::string_view("  .  Press Esc.  ").size();
  const std::string_view kGoesOn = "..";
  std::string message = "Printer error";
  const std::size_t end = reason.find_last_not_of(" \t\r.");
  if (end == std::string_view::npos) return message;
  message += ": ";
  const std::size_t reason_start = message.size();
  for (std::size_t i = 0; i <= end; ++i) {
    const auto c = static_cast<unsigned char>(reason[i]);
    if ((c & 0xC0) == 0x80) continue;  // the rest of a UTF-8 character already shown as "?"
    message += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  }
  if (message.size() <= kRoom) return message;
  // A word end in the first half of the room would throw too much away: one long word is cut.
  const std::size_t last = kRoom - kGoesOn.size();
  std::size_t cut = message.rfind(' ', last);
  if (cut == std::string::npos || cut < reason_start + (last - reason_start) / 2) cut = last;
  message.resize(cut);
  message += kGoesOn;
  return message;
}

// The last page is filled to its full length; the paper is not fed on.
void PadLastPage(core::Context& ctx) {
  for (int n = ctx.print.lines_on_page + 1; n <= ctx.print.page_length - kFooterLines; ++n)
    SendPrinterCode(ctx, "\r\n");
}

// The job under the printing banner; false when not all of it reached the printer.
bool PrintJob(core::Context& ctx, LineRange range) {
  auto& print = ctx.print;
  JobGuard job(*ctx.printer);
  ShowPrintingBanner(ctx);
  const console::Layer banner(ctx.con, [&ctx] { ShowPrintingBanner(ctx); });
  SendPageLength(ctx);
  print.page_number = 1;
  print.lines_on_page = 0;
  PrintPageHeader(ctx);
  if (!PrintRange(ctx, range)) return true;  // stopped: what was sent stays sent
  PadLastPage(ctx);
  return job.End() != printer::JobEnd::kFailed;
}

}  // namespace

void PrintText(core::Context& ctx) {
  auto& print = ctx.print;
  print.pause_each_page = false;
  if (!PrinterReady(ctx)) return ReportNotReady(ctx);
  if (!AskPrinterKind(ctx)) return;
  const std::optional<LineRange> range = AskRangeAndPageLength(ctx);
  if (!range) return;
  core::DrawBars(ctx);
  AskYesNo(ctx, "Pause after each page", print.pause_each_page);
  AskYesNo(ctx, "Use alternative line drawing characters", print.plain_line_drawing);

  // The destination may have gone while the reader answered.
  if (!ctx.printer->BeginJob(EscStops(ctx.con, true))) return ReportNotReady(ctx);
  if (!PrintJob(ctx, *range)) {
    // What was sent stays sent; the reader hears once that not all of it arrived.
    core::DrawBars(ctx);  // over the legend, as every message, not over the banner's end
    dialogue::ShowErrorWaitEsc(ctx, PrinterError(ctx.printer->FailureReason()));
  }
  core::DrawBars(ctx);
}

}  // namespace bv::output
