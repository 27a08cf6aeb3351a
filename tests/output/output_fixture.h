// SPDX-License-Identifier: MIT
// A viewer on the headless console with a small book, a fake printer and a private working
// directory, for driving the output commands key by key.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "console/console.h"
#include "console/headless.h"
#include "core/bars.h"
#include "core/context.h"
#include "core/renderer.h"
#include "core/screen.h"
#include "dialogue/prompt.h"
#include "printer/printer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_book.h"

namespace bv::testing {

// Keeps every byte of every job.
class FakePrinter final : public output::Printer {
 public:
  bool ready = true;
  bool can_begin = true;
  std::string bytes;
  int jobs = 0;
  bool in_job = false;
  std::function<void()> on_write;  // sees the screen as each piece is sent

  output::JobEnd end = output::JobEnd::kDelivered;  // how each job ends in the ordinary way
  int abandoned = 0;

  bool Ready() override { return ready; }
  bool BeginJob(output::JobWaiter) override {
    if (!can_begin) return false;
    stopped = false;
    ++jobs;
    in_job = true;
    return true;
  }
  void Write(std::string_view b) override {
    EXPECT_TRUE(in_job) << "bytes sent outside a job";
    bytes.append(b);
    if (on_write) on_write();
  }
  bool stop_at_flush = false;  // the reader presses Esc while a flush waits for the printer
  bool stopped = false;

  void Flush() override { stopped = stopped || stop_at_flush; }
  bool Stopped() const override { return stopped; }
  output::JobEnd EndJob() override {
    in_job = false;
    return end;
  }
  void AbandonJob() noexcept override {
    if (in_job) ++abandoned;
    in_job = false;
  }
};

class OutputFixture : public ::testing::Test {
 protected:
  OutputFixture() : old_dir_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir.Path());
  }
  ~OutputFixture() override { std::filesystem::current_path(old_dir_); }

  // A fresh viewer on the book as built so far, its first page drawn.
  viewer::Context& Open(int first_line = 1) {
    NewSession(nullptr);
    ctx_->view.SetFirstLine(first_line);
    return Draw();
  }
  // A new console for the same run: the state of the viewer is carried over. (A console
  // whose keys ran out stays closed.)
  viewer::Context& Resume() {
    NewSession(ctx_.get());
    return Draw();
  }
  viewer::Context& Ctx() { return *ctx_; }

  // Draws the page and remembers the legend, which every way out of a command must put back.
  viewer::Context& OpenBook() {
    auto& ctx = Open();
    legend_ = BottomRow();
    return ctx;
  }
  void ExpectLegend() { EXPECT_EQ(BottomRow(), legend_); }
  std::string legend_;

  // Runs a command on the keys queued; false when it was still waiting for a key as they ran
  // out (the screen then shows what it waits with).
  template <typename Command>
  bool Run(Command command) {
    try {
      command(*ctx_);
      return true;
    } catch (const console::InputClosed&) {
      return false;
    }
  }

  std::string Row(int row) const {
    std::string text;
    for (int col = 1; col <= console::kColumns; ++col)
      text += static_cast<char>(con_->CellAt(col, row).ch);
    return text;
  }
  std::string BottomRow() const { return Row(Ctx().view.screen_rows); }
  std::uint8_t AttrAt(int col, int row) const { return con_->CellAt(col, row).attr; }
  const viewer::Context& Ctx() const { return *ctx_; }

  TempDir dir;
  TestBook book;
  FakePrinter printer;
  console::HeadlessBackend* backend = nullptr;  // of the console in use

 private:
  void NewSession(const viewer::Context* carry) {
    auto new_backend = std::make_unique<console::HeadlessBackend>(25);
    auto new_con = std::make_unique<console::Console>(*new_backend);
    auto new_ctx = std::make_unique<viewer::Context>(book.Image(), *new_con);
    if (carry) {
      new_ctx->view = carry->view;
      new_ctx->search = carry->search;
      new_ctx->output = carry->output;
      new_ctx->print = carry->print;
    }
    viewer::Context& c = *new_ctx;
    viewer::SetupScreen(c);
    c.view.line_count = book.LineCount();
    c.view.margin.assign(book.Image().LeftMargin(), ' ');
    c.printer = &printer;
    ctx_ = std::move(new_ctx);
    con_ = std::move(new_con);
    backend_ = std::move(new_backend);
    backend = backend_.get();
  }
  viewer::Context& Draw() {
    viewer::UseTextColour(*ctx_);
    viewer::DrawBars(*ctx_);
    viewer::DrawPage(*ctx_);
    return *ctx_;
  }

  std::filesystem::path old_dir_;
  std::unique_ptr<console::HeadlessBackend> backend_;
  std::unique_ptr<console::Console> con_;
  std::unique_ptr<viewer::Context> ctx_;
};

// Text padded with blanks to the width of a screen row.
inline std::string Padded(std::string text) {
  text.resize(console::kColumns, ' ');
  return text;
}

}  // namespace bv::testing
