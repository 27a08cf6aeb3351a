// SPDX-License-Identifier: MIT
#include "output/send_to_file.h"

#include <optional>
#include <string>

#include "book/decoder.h"
#include "book/sent_line.h"
#include "core/bars.h"
#include "core/renderer.h"
#include "dialogue/choice.h"
#include "dialogue/line_dialogues.h"
#include "output/esc_waiter.h"
#include "output/text_file.h"

namespace bv::output {

namespace {

constexpr std::string_view kOverwriteQuestion = " File already exists, Overwrite? (Y/N) Y ";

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

bool MayOverwrite(viewer::Context& ctx) {
  auto& con = ctx.con;
  con.ShowCursor();
  viewer::DrawBars(ctx);
  con.GotoXY(1, ctx.view.screen_rows);
  con.SetTextAttr(ctx.scheme.status);
  OfferAnswer(ctx, kOverwriteQuestion);
  const std::uint8_t key = ReadChoice(ctx,
                                      "\r\x1b"
                                      "NY");
  con.HideCursor();
  viewer::DrawBars(ctx);
  return key == console::kKeyEnter || key == 'Y';
}

bool WriteLine(TextFile& file, std::string_view text) {
  for (char c : text) {
    const auto byte = FileByte(c);
    if (byte && !file.Put(*byte)) return false;
  }
  return file.PutLineEnd();
}

bool EscPressed(viewer::Context& ctx) {
  return ctx.con.KeyPressed() && ctx.con.GetKey() == console::Plain(console::kKeyEsc);
}

// Esc after a line, or while the file took nothing: the partial file goes.
void Cancel(viewer::Context& ctx, TextFile& file) {
  file.Discard();
  viewer::DrawBars(ctx);
  viewer::DrawPage(ctx);
}

void ReportWriteError(viewer::Context& ctx, TextFile& file) {
  search::ShowErrorWaitEsc(ctx, "File write error");
  file.Close();
  viewer::DrawBars(ctx);
}

}  // namespace

void SendToFile(viewer::Context& ctx) {
  if (!ChooseOutputRange(ctx)) return;

  const search::LineAnswer answer =
      search::AskLine(ctx, "Filename to send to: ", ctx.output.file_name);
  const std::string& name = answer.text;
  ctx.output.file_name = name;
  if (!answer.accepted) {
    viewer::DrawBars(ctx);
    return;
  }
  if (FileExists(name) && !MayOverwrite(ctx)) return;

  TextFile file(ctx.output.codes);
  if (!file.Create(name, EscStops(ctx.con, false))) {
    search::ShowErrorWaitEsc(ctx, "Cannot create " + name);
    viewer::DrawBars(ctx);
    return;
  }
  ctx.con.FastWrite(1, ctx.view.screen_rows, ctx.scheme.status,
                    " . . . sending text to " + console::UpperCase(name) + " ");
  if (!file.PutLineEnd() || !file.PutLineEnd()) return ReportWriteError(ctx, file);

  std::string text;
  for (int line = ctx.search.range_first; line <= ctx.search.range_last; ++line) {
    const book::LineFlags flags = book::LineText(ctx.book, line, true, text);
    if (!flags.IsRunLine() && text.starts_with(book::kScreenOnlyMark)) continue;
    const std::string out = book::SentLine(ctx.view.margin, flags, text);
    const bool written = WriteLine(file, out);
    if (file.Stopped() || EscPressed(ctx)) return Cancel(ctx, file);
    if (!written) return ReportWriteError(ctx, file);
  }
  // The last buffered text reaches the disk only now; a failure here is a failure too.
  const bool closed = file.Close();
  if (file.Stopped()) return Cancel(ctx, file);
  if (!closed) search::ShowErrorWaitEsc(ctx, "File write error");
  viewer::DrawBars(ctx);
}

}  // namespace bv::output
