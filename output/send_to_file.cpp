// SPDX-License-Identifier: MIT
#include "output/send_to_file.h"

#include <optional>
#include <string>

#include "book/decoder.h"
#include "console/layer.h"
#include "core/bars.h"
#include "core/renderer.h"
#include "dialogue/choice.h"
#include "dialogue/line_dialogues.h"
#include "output/esc_waiter.h"
#include "output/output_range.h"
#include "output/text_file.h"

namespace bv::output {

namespace {

// Copies a range of book lines into a file the reader names. SendToFile asks for range, name and
// overwriting, then cuts each line to length and writes it through one TextFile, looking for Esc
// after each line. A finished job and a failed one both leave the file in place, while a cancelled
// one goes through Discard. Write errors travel back as false and end the job with one message.
constexpr std::string_view kOverwriteQuestion = " File already exists, Overwrite? (Y/N)";

// What a byte of the line text becomes in the file; nothing for the hidden page mark.
std::optional<char> FileByte(char c) {
  switch (static_cast<std::uint8_t>(c)) {
    case book::kEmphasis3On:
    case book::kEmphasis1On:
    case book::kEmphasis2On:
      return '<';
    case book::kEmphasis3Off:
    case book::kEmphasis1Off:
    case book::kEmphasis2Off:
      return '>';
    case book::kFormFeedByte:
      return ' ';
    case book::kHiddenMarkByte:
      return std::nullopt;
    default:
      return c;
  }
}

bool MayOverwrite(core::Context& ctx) {
  ctx.con.ShowCursor();
  core::DrawBars(ctx);  // over the legend, whose end stays in view
  return dialogue::AskChoice(ctx, kOverwriteQuestion,
                             "\x1b"
                             "NY",
                             'Y') == 'Y';
}

bool WriteLine(TextFile& file, std::string_view text) {
  for (char c : text) {
    const auto byte = FileByte(c);
    if (byte && !file.Put(*byte)) return false;
  }
  return file.PutLineEnd();
}

bool EscPressed(core::Context& ctx) {
  // GetKey runs only when a key is waiting, so the check does not hold up the job; a key other
  // than Esc is taken and lost. The whole key is compared here, not its code alone.
  return ctx.con.KeyPressed() && ctx.con.GetKey() == console::Plain(console::kKeyEsc);
}

// Esc after a line, or while the file took nothing: the partial file goes.
void Cancel(core::Context& ctx, TextFile& file) {
  file.Discard();
  core::DrawBars(ctx);
  core::DrawPage(ctx);
}

void ReportWriteError(core::Context& ctx, TextFile& file) {
  dialogue::ShowErrorWaitEsc(ctx, "File write error");
  file.Close();
  core::DrawBars(ctx);
}

}  // namespace

void SendToFile(core::Context& ctx) {
  const std::optional<LineRange> range = ChooseOutputRange(ctx);
  if (!range) return;

  const dialogue::LineAnswer answer =
      dialogue::AskLine(ctx, "Filename to send to: ", ctx.output.file_name);
  const std::string& name = answer.text;
  // Stored before the answer is checked, so whatever text comes back with a refused dialogue is
  // also what the next T command offers.
  ctx.output.file_name = name;
  if (!answer.accepted) {
    core::DrawBars(ctx);
    return;
  }
  if (FileExists(name) && !MayOverwrite(ctx)) return;

  TextFile file(ctx.output.codes);
  if (!file.Create(name, EscStops(ctx.con, false))) {
    dialogue::ShowErrorWaitEsc(ctx, "Cannot create " + name);
    core::DrawBars(ctx);
    return;
  }
  const std::string sending = " . . . sending text to " + console::UpperCase(name) + " ";
  const auto show_sending = [&] {
    ctx.con.FastWrite(1, ctx.view.screen_rows, ctx.scheme.status, sending);
  };
  show_sending();
  const console::Layer shown(ctx.con, show_sending);
  if (!file.PutLineEnd() || !file.PutLineEnd()) return ReportWriteError(ctx, file);

  std::string text;
  for (int line = range->first; line <= range->last; ++line) {
    const book::LineFlags flags = book::LineText(ctx.book, line, true, text);
    if (!flags.IsRunLine() && text.starts_with(book::kScreenOnlyMark)) continue;
    // The margin counts against the limit: with a margin of 5 characters only kMaxLineText - 5
    // characters of text fit, and the rest is cut.
    const std::string out = (ctx.view.margin + text).substr(0, book::kMaxLineText);
    const bool written = WriteLine(file, out);
    // Tested before `written`, because a stop also makes the write return false; the other order
    // would report a cancelled job as a write error and keep the partial file.
    if (file.Stopped() || EscPressed(ctx)) return Cancel(ctx, file);
    if (!written) return ReportWriteError(ctx, file);
  }
  // The last buffered text reaches the disk only now; a failure here is a failure too.
  const bool closed = file.Close();
  if (file.Stopped()) return Cancel(ctx, file);
  if (!closed) dialogue::ShowErrorWaitEsc(ctx, "File write error");
  core::DrawBars(ctx);
}

}  // namespace bv::output
