// SPDX-License-Identifier: MIT
#include "tests/fuzz/viewer_session_fuzz.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "book/image.h"
#include "console/console.h"
#include "core/schemes.h"
#include "printer/printer.h"
#include "runner/launch_services.h"
#include "tests/fuzz/book_image_fuzz.h"
#include "tests/launch/fakes.h"
#include "tests/support/temp_dir.h"
#include "tests/viewer/headless_viewer.h"
#include "viewer/command_loop.h"

namespace bv::fuzz {
namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "session check failed: %s\n", what);
    std::abort();
  }
}

// ---- The script's events ----

constexpr int kMaxRows = 60;

// A typed "/" could take a file name out of the scratch directory.
std::uint8_t TypedKey(std::uint8_t key) {
  return key == '/' ? '\\' : key;
}

void QueueScript(console::HeadlessBackend& backend, std::span<const std::uint8_t> script) {
  for (std::size_t i = 0; i < script.size(); ++i) {
    const std::uint8_t byte = script[i];
    const bool has_next = i + 1 < script.size();
    if (byte >= script::kFirstExtended && byte < script::kResizeFollows) {
      backend.Extended(byte - script::kFirstExtended);
    } else if (byte == script::kResizeFollows) {
      if (has_next) backend.Resize(1 + script[++i] % kMaxRows);
    } else if (byte == script::kExtendedFollows) {
      if (has_next) backend.Extended(script[++i]);
    } else if (byte == script::kPlainFollows) {
      if (has_next) backend.Key(TypedKey(script[++i]));
    } else if (byte == script::kEnd) {
      backend.Close();
      return;
    } else {
      backend.Key(TypedKey(byte));
    }
  }
  // Past the last event the input is silent: work in progress (sending, printing, a search)
  // runs to its end, and the next wait for a key finds the input over.
}

// ---- The session's settings and the services behind the viewer ----

constexpr std::size_t kPreamble = 4;  // height, flags, script length

struct Settings {
  int rows = 1;
  std::uint8_t flags = 0;
  std::span<const std::uint8_t> script;
  std::span<const std::uint8_t> book;
};

Settings ReadSettings(std::span<const std::uint8_t> data) {
  const auto byte = [&data](std::size_t i) { return i < data.size() ? data[i] : 0; };
  Settings s;
  s.rows = 1 + byte(0) % kMaxRows;
  s.flags = byte(1);
  const std::size_t rest = data.size() > kPreamble ? data.size() - kPreamble : 0;
  // Taken modulo, so that any value splits the bytes between a script and a book.
  const std::size_t script = static_cast<std::size_t>(byte(2) | (byte(3) << 8)) % (rest + 1);
  if (rest > 0) {
    s.script = data.subspan(kPreamble, script);
    s.book = data.subspan(kPreamble + script);
  }
  return s;
}

std::vector<std::string> Arguments(std::uint8_t flags) {
  switch ((flags >> SessionInput::kArgumentShift) & 7) {
    case 1:
      return {"0"};
    case 2:
      return {"7"};
    case 3:
      return {"18"};
    case 4:
      return {"19"};  // refused
    case 5:
      return {"+3"};
    case 6:
      return {"x"};  // refused
    case 7:
      return {"2", "3"};  // more than one: no choice at all
    default:
      return {};
  }
}

std::uint16_t RunResult(std::uint8_t flags) {
  constexpr std::array<std::uint16_t, 4> kResults = {runner::kRunOk, runner::kFileNotFound,
                                                     runner::kNotEnoughMemory, runner::kBadFormat};
  return kResults[(flags >> SessionInput::kResultShift) & 3];
}

// Takes jobs and drops their bytes, holding the viewer to the job's bounds.
class SessionPrinter final : public printer::Printer {
 public:
  SessionPrinter(bool ready, bool takes_jobs) : ready_(ready), takes_jobs_(takes_jobs) {}

  bool Ready() override { return ready_; }
  bool BeginJob(printer::JobWaiter) override {
    Check(!in_job_, "a printer job begun inside another");
    in_job_ = takes_jobs_;
    return takes_jobs_;
  }
  void Write(std::string_view bytes) override {
    Check(in_job_, "printer bytes sent outside a job");
    bytes_ += bytes.size();
  }
  void Flush() override {}
  bool Stopped() const override { return false; }
  printer::JobEnd EndJob() override {
    in_job_ = false;
    return printer::JobEnd::kDelivered;
  }
  void AbandonJob() noexcept override { in_job_ = false; }

  bool InJob() const { return in_job_; }
  std::size_t BytesWritten() const { return bytes_; }

 private:
  bool ready_;
  bool takes_jobs_;
  bool in_job_ = false;
  std::size_t bytes_ = 0;
};

// Programs are never started; swap files and lookups stay in the scratch directory.
runner::LaunchServices FakeServices(const std::string& scratch, testing::FakeStarter& starter) {
  runner::LaunchServices services;
  services.env = [scratch](const std::string& name) -> std::optional<std::string> {
    if (name == "TMPDIR") return scratch;
    return std::nullopt;
  };
  services.today = [] { return runner::CivilDate{2001, 2, 3}; };
  services.starter = &starter;
  return services;
}

int FilesIn(const std::string& dir) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    files += entry.is_regular_file() ? 1 : 0;
  return files;
}

void CheckEnd(const core::Context& ctx, const console::HeadlessBackend& backend,
              const SessionPrinter& printer) {
  const core::ViewState& view = ctx.view;
  Check(!backend.Acquired(), "the terminal was not given back");
  Check(!printer.InJob(), "a printer job was left open");
  Check(view.first_line >= 1 && view.first_line == view.top_line + 1, "first line out of shape");
  Check(view.column_offset >= 0 && view.column_offset <= 193, "sideways offset out of range");
  Check(view.screen_rows == ctx.con.Rows(), "the view's height is not the terminal's");
  Check(backend.HintMisses() == 0, "a row changed where the frame said it had not");
}

}  // namespace

std::string SessionInput::Bytes() const {
  const std::size_t length = std::min<std::size_t>(script.size(), 0xFFFF);
  std::string bytes;
  bytes += static_cast<char>((rows - 1) % kMaxRows);
  bytes += static_cast<char>(flags);
  bytes += static_cast<char>(length & 0xFF);
  bytes += static_cast<char>(length >> 8);
  return bytes + script.substr(0, length) + book;
}

Script& Script::Keys(std::string_view keys) {
  for (const char c : keys) {
    const auto code = static_cast<std::uint8_t>(c);
    if (code >= script::kFirstExtended) bytes_ += static_cast<char>(script::kPlainFollows);
    bytes_ += c;
  }
  return *this;
}

Script& Script::Ext(std::uint8_t code) {
  if (code < script::kResizeFollows - script::kFirstExtended) {
    bytes_ += static_cast<char>(script::kFirstExtended + code);
  } else {
    bytes_ += static_cast<char>(script::kExtendedFollows);
    bytes_ += static_cast<char>(code);
  }
  return *this;
}

Script& Script::Resize(int rows) {
  bytes_ += static_cast<char>(script::kResizeFollows);
  bytes_ += static_cast<char>(rows - 1);
  return *this;
}

Script& Script::End() {
  bytes_ += static_cast<char>(script::kEnd);
  return *this;
}

SessionReport RunSession(const std::uint8_t* data, std::size_t size) {
  const Settings settings = ReadSettings(std::span(data, size));

  // Each block in a heap block of its own size, so that a read past either end is seen.
  const auto header = std::make_unique<std::uint8_t[]>(book::kHeaderSize);
  const auto text = std::make_unique<std::uint8_t[]>(book::kTextSize);
  const book::BookImage image(
      std::span<std::uint8_t, book::kHeaderSize>(header.get(), book::kHeaderSize),
      std::span<const std::uint8_t, book::kTextSize>(text.get(), book::kTextSize));

  // T writes where the reader names a file: a name without "/" in the current directory.
  const testing::TempDir scratch;
  const testing::InDirectory in_scratch(scratch.Path());

  // The harness gives the terminal and catches what the viewer writes to its standard output;
  // every start below has a context of its own.
  const std::vector<std::string> args = Arguments(settings.flags);
  testing::HeadlessViewer v(image, {.rows = settings.rows,
                                    .colour = (settings.flags & SessionInput::kMonochrome) == 0,
                                    .args = args});
  SessionPrinter printer((settings.flags & SessionInput::kPrinterNotReady) == 0,
                         (settings.flags & SessionInput::kPrinterRefusesJob) == 0);
  testing::FakeStarter starter;
  starter.on_run = [result = RunResult(settings.flags)](
                       const std::string&, const std::vector<std::string>&) { return result; };
  runner::LaunchServices services = FakeServices(scratch.Path(), starter);
  QueueScript(v.backend, settings.script);

  // A quit before the script's end is followed by a new start in the same terminal, as the
  // reader would start the viewer again; a refused command line never gets that far.
  const bool refused = core::ReadSchemeArgument(args).refused;
  for (bool first = true; first || (!refused && !v.backend.ScriptDone()); first = false) {
    // Each start finds the book as it was built, not as the last run left it in memory.
    BuildImage(settings.book.data(), settings.book.size(), header.get(), text.get());
    core::Context ctx(image, v.con, args);
    ctx.view.screen_taken = v.backend.Acquired();
    ctx.standard_error = v.ctx.standard_error;
    ctx.printer = &printer;
    ctx.launch_services = &services;
    viewer::RunViewer(ctx);
    CheckEnd(ctx, v.backend, printer);
  }
  return {.files_written = FilesIn(scratch.Path()),
          .printed_bytes = printer.BytesWritten(),
          .programs_started = static_cast<int>(starter.paths.size())};
}

SessionReport RunSession(const std::string& bytes) {
  return RunSession(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace bv::fuzz
