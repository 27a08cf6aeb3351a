// SPDX-License-Identifier: MIT
#include "terminal/terminal_backend.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "terminal/emergency_give_back.h"
#include "terminal/key_decoder.h"
#include "terminal/screen_writer.h"
#include "terminal/terminal_caps.h"
#include "terminal/terminal_environment.h"
#include "terminal/terminal_glyphs.h"
#include "terminal/terminal_modes.h"
#include "terminal/terminal_signals.h"

namespace bv::terminal {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::uint8_t kCtrlZ = 0x1a;
// A progress frame this soon after the last one is not sent.
constexpr milliseconds kProgressInterval{40};

}  // namespace

struct TerminalBackend::Impl {
  explicit Impl(TerminalOptions options);
  ~Impl();

  void ReadSize();
  void TakeOver();
  void GiveBackNow();
  void KeepFrame();
  void Flush();
  void WriteOut();
  std::optional<console::InputEvent> OnSignal(int sig);
  std::optional<console::InputEvent> PendingSignal();
  // Milliseconds for poll(): until `end` or the key decoder's Esc deadline, whichever comes
  // first; -1 (no limit) when there is neither.
  int PollTimeout(std::optional<Clock::time_point> end, Clock::time_point now) const;
  bool SignalEndsPause();
  std::optional<console::InputEvent> NextKey(Clock::time_point now);
  void Suspend();
  void ReadInput();
  // The terminal went away: the viewer ends as a hang-up ends it.
  void HungUp() {
    closed = true;
    closed_by = SIGHUP;
  }

  TerminalOptions options;
  bool utf8 = true;
  Palette palette = Palette::kSixteen;
  int rows = 24, columns = 80;
  TerminalSize entry_size{-1, -1};  // the size the terminfo entry gives
  std::optional<ScreenWriter> writer;
  std::optional<KeyDecoder> decoder;
  struct termios shell {
  }, raw{};
  SignalPipe signals;
  EmergencyGiveBack emergency;
  bool released = false;
  bool closed = false;
  int closed_by = 0;  // the signal that ended the input, 0 for none
  bool mouse = false;
  // The last frame asked for, shown again whenever the terminal comes back. Its cells are
  // copied only where they are needed after Present: a frame held back, or the terminal given
  // away (then from what the writer showed last).
  std::vector<console::Cell> cells;
  console::Frame frame;
  bool have_frame = false;
  // Whether the writer drew the frame before and nothing since, so that the rows the console
  // says changed (frame.changed_rows) hold: not after a frame was held back or drawn again.
  bool follows_drawn = false;
  std::string out;  // bytes on their way, written at once
  Clock::time_point last_present{};
  bool deferred = false;
};

TerminalBackend::Impl::Impl(TerminalOptions opts) : options(std::move(opts)) {
  if (!isatty(options.output_fd)) throw std::runtime_error("the output is not a terminal");
  utf8 = Utf8Locale();
  const char* term = options.term.empty() ? std::getenv("TERM") : options.term.c_str();
  const std::string refusal =
      "cannot use the terminal of type \"" + std::string(term != nullptr ? term : "") + "\"";
  if (term == nullptr || *term == '\0') throw std::runtime_error(refusal);
  const TerminfoEntry entry(term);
  // Mostly a terminal named by another machine, over ssh: a type every system knows serves.
  if (!entry.Found()) {
    throw std::runtime_error(refusal + ", unknown here (TERM=xterm may serve)");
  }
  TerminalCaps caps = entry.Caps();
  caps.mouse = caps.mouse || TypeReportsMouse(term);
  mouse = caps.mouse && !MouseRefused();
  if (!caps.cup.Present()) {  // a grid needs a cursor that can be placed
    throw std::runtime_error(refusal + ": it cannot place the cursor");
  }
  caps.direct_colour = caps.has_colour && DirectColourWanted();
  if (!caps.has_colour || NoColourWanted()) {
    palette = Palette::kMonochrome;
  } else {
    palette = caps.colors >= 16 || caps.direct_colour ? Palette::kSixteen : Palette::kEight;
  }
  const KeyOptions keys{EscDelayWanted().value_or(kDefaultEscWait),
                        caps.km || TypeNamesXterm(term)};
  entry_size = {caps.entry_rows, caps.entry_columns};
  // Every colour is sent as it is, grey on black too: the terminal's default colours may be
  // black on white, and the page and its emphasis must share one background.
  writer.emplace(std::move(caps), palette, utf8, false);
  writer->ReportMouse(mouse);
  decoder.emplace(utf8, entry.Keys(), keys);
  ReadSize();
  writer->Resize(rows, columns);
  tcgetattr(options.output_fd, &shell);
  raw = RawModes(shell);

  emergency.Prepare(
      options.output_fd, shell, writer->Reset(false), writer->Reset(true),
      [](void* owner) { static_cast<Impl*>(owner)->GiveBackNow(); }, this);
  if (options.catch_signals) {
    signals.Catch();
    emergency.CatchEndingSignals();
  }
  out.reserve(1 << 14);
  TakeOver();
}

TerminalBackend::Impl::~Impl() {
  if (!released) GiveBackNow();
  emergency.Restore();
  signals.Restore();
}

void TerminalBackend::Impl::ReadSize() {
  const TerminalSize size = ReadTerminalSize(options.output_fd, entry_size);
  rows = size.rows;
  columns = size.columns;
}

// Raw modes and the alternate screen; what the screen shows is drawn anew.
void TerminalBackend::Impl::TakeOver() {
  tcsetattr(options.output_fd, TCSADRAIN, &raw);
  emergency.Arm(true);
  writer->Forget();
  out += writer->Enter();
}

void TerminalBackend::Impl::GiveBackNow() {
  if (released) return;
  out += writer->Leave();
  WriteOut();
  emergency.Arm(false);
  tcsetattr(options.output_fd, TCSADRAIN, &shell);
  released = true;
}

// The frame drawn last is kept before the writer forgets what it showed: the terminal is to
// show it again.
void TerminalBackend::Impl::KeepFrame() {
  if (!have_frame || !frame.cells.empty()) return;
  writer->CopyShown(cells);
  frame.cells = cells;
  frame.rows = std::min(frame.rows, static_cast<int>(cells.size() / console::kColumns));
}

void TerminalBackend::Impl::Flush() {
  if (released) return;
  // A frame drawn already and not kept needs nothing more.
  if (have_frame && !frame.cells.empty()) writer->Draw(frame, out);
  frame.changed_rows = {};
  follows_drawn = false;
  WriteOut();
  emergency.ShapeChanged(writer->ShapeChanged());
}

// Everything that is waiting goes out in one write (more only if the terminal takes it in parts).
void TerminalBackend::Impl::WriteOut() {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = write(options.output_fd, out.data() + done, out.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      pollfd fd{options.output_fd, POLLOUT, 0};
      poll(&fd, 1, -1);
    } else if (n < 0 && errno != EINTR) {
      HungUp();  // the terminal is gone: nothing more is read from it either
      break;
    }
  }
  out.clear();
}

std::optional<console::InputEvent> TerminalBackend::Impl::OnSignal(int sig) {
  switch (sig) {
    case SIGWINCH:
      ReadSize();
      KeepFrame();
      writer->Resize(rows, columns);
      return console::InputEvent{console::InputEvent::Type::kResize};
    case SIGTSTP:
      Suspend();
      return console::InputEvent{console::InputEvent::Type::kResize};
    case SIGCONT:
      // Continued after a stop that was not ours: the modes may have been changed meanwhile.
      if (released) return std::nullopt;
      tcsetattr(options.output_fd, TCSADRAIN, &raw);
      writer->Forget();
      return console::InputEvent{console::InputEvent::Type::kResize};
    default:
      closed = true;
      if (sig == SIGTERM || sig == SIGHUP) closed_by = sig;
      return console::InputEvent{console::InputEvent::Type::kClosed,
                                 static_cast<std::uint8_t>(closed_by)};
  }
}

std::optional<console::InputEvent> TerminalBackend::Impl::PendingSignal() {
  for (int sig; (sig = signals.Next()) >= 0;) {
    if (auto event = OnSignal(sig)) return event;
  }
  return std::nullopt;
}

// A signal during the pause after a program run: a change of size waits for the screen to be
// taken again; any other is put back for the command loop and ends the pause.
bool TerminalBackend::Impl::SignalEndsPause() {
  for (int sig; (sig = signals.Next()) >= 0;) {
    if (sig == SIGWINCH || sig == SIGCONT) continue;
    signals.PutBack(sig);
    return true;
  }
  return false;
}

void TerminalBackend::Impl::Suspend() {
  const bool was_released = released;
  GiveBackNow();
  signals.StopHere();
  if (!was_released) {
    released = false;
    ReadSize();
    KeepFrame();
    writer->Resize(rows, columns);
    TakeOver();
    Flush();
  }
}

// The next decoded key; Ctrl-Z is not a key but the wish to suspend.
std::optional<console::InputEvent> TerminalBackend::Impl::NextKey(Clock::time_point now) {
  auto event = decoder->Next(now);
  if (event && event->type == console::InputEvent::Type::kKey && !event->extended &&
      event->code == kCtrlZ) {
    Suspend();
    return console::InputEvent{console::InputEvent::Type::kResize};
  }
  if (event && event->type == console::InputEvent::Type::kMouse) event->mouse.col -= writer->Left();
  return event;
}

void TerminalBackend::Impl::ReadInput() {
  char buffer[4096];
  const ssize_t n = read(options.input_fd, buffer, sizeof buffer);
  if (n > 0) {
    decoder->Feed(std::string_view(buffer, static_cast<std::size_t>(n)), Clock::now());
  } else if (n == 0) {
    closed = true;  // the end of the input
  } else if (errno != EINTR && errno != EAGAIN) {
    HungUp();
  }
}

TerminalBackend::TerminalBackend(TerminalOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

TerminalBackend::~TerminalBackend() = default;

int TerminalBackend::Rows() const {
  return std::max(impl_->rows, 1);
}
int TerminalBackend::Columns() const {
  return std::max(impl_->columns, 1);
}
bool TerminalBackend::HasColour() const {
  return impl_->palette != Palette::kMonochrome;
}
bool TerminalBackend::Utf8() const {
  return impl_->utf8;
}

void TerminalBackend::Present(const console::Frame& frame, bool settled) {
  Impl& m = *impl_;
  m.frame = frame;
  m.frame.changed_rows = {};
  m.have_frame = true;
  const auto now = Clock::now();
  if (m.released || (!settled && now - m.last_present < kProgressInterval)) {
    // Copied in one block: assign would construct the cells one by one.
    if (m.cells.size() != frame.cells.size()) m.cells.assign(frame.cells.size(), console::Cell{});
    std::copy(frame.cells.begin(), frame.cells.end(), m.cells.begin());
    m.frame.cells = m.cells;
    m.deferred = true;
    m.follows_drawn = false;
    return;
  }
  if (m.follows_drawn) m.frame.changed_rows = frame.changed_rows;
  m.Flush();  // drawn from the console's own cells, which are not kept
  m.frame.cells = {};
  m.follows_drawn = true;
  m.last_present = now;
  m.deferred = false;
}

void TerminalBackend::Scrolled(int top, int bottom, int lines) {
  if (!impl_->released) impl_->writer->Scrolled(top, bottom, lines);
}

int TerminalBackend::Impl::PollTimeout(std::optional<Clock::time_point> end,
                                       Clock::time_point now) const {
  std::optional<Clock::time_point> wake = end;
  if (const auto deadline = decoder->Deadline()) {
    wake = wake ? std::min(*wake, *deadline) : *deadline;
  }
  if (!wake) return -1;
  const auto left = std::chrono::ceil<milliseconds>(*wake - now).count();
  return static_cast<int>(std::clamp<milliseconds::rep>(left, 0, 1 << 30));
}

std::optional<console::InputEvent> TerminalBackend::Wait(std::optional<milliseconds> timeout) {
  Impl& m = *impl_;
  if ((m.deferred || !m.out.empty()) && !m.released) {
    m.Flush();
    m.deferred = false;
  }
  const auto start = Clock::now();
  const std::optional<Clock::time_point> end =
      timeout ? std::optional(start + *timeout) : std::nullopt;
  for (;;) {
    if (m.closed) {
      return console::InputEvent{console::InputEvent::Type::kClosed,
                                 static_cast<std::uint8_t>(m.closed_by)};
    }
    if (auto event = m.PendingSignal()) return event;
    const auto now = Clock::now();
    if (auto event = m.NextKey(now)) return event;
    const int wait_ms = m.PollTimeout(end, now);
    std::array<pollfd, 2> fds = {
        {{m.options.input_fd, POLLIN, 0}, {m.signals.ReadFd(), POLLIN, 0}}};
    const int ready = poll(fds.data(), m.signals.ReadFd() >= 0 ? 2 : 1, wait_ms);
    if (ready > 0) {
      if (fds[1].revents & POLLIN) {
        if (auto event = m.PendingSignal()) return event;
      }
      if (fds[0].revents & POLLIN) {
        m.ReadInput();
      } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
        m.HungUp();
      }
      continue;
    }
    if (ready < 0 && errno != EINTR) m.closed = true;
    if (end && Clock::now() >= *end) return m.NextKey(Clock::now());
  }
}

// Built on Wait: decoded keys, signals and a closed input are taken as Wait takes them, and
// only the poll for them also watches the caller's descriptor.
console::FdWait TerminalBackend::WaitFor(int fd, short events,
                                         std::optional<milliseconds> timeout) {
  Impl& m = *impl_;
  const std::optional<Clock::time_point> end =
      timeout ? std::optional(Clock::now() + *timeout) : std::nullopt;
  for (;;) {
    if (auto event = Wait(milliseconds(0))) return console::FdWait{false, event};
    const auto now = Clock::now();
    if (end && now >= *end) return console::FdWait{};
    const int wait_ms = m.PollTimeout(end, now);
    std::array<pollfd, 3> fds = {
        {{fd, events, 0}, {m.options.input_fd, POLLIN, 0}, {m.signals.ReadFd(), POLLIN, 0}}};
    const int ready = poll(fds.data(), m.signals.ReadFd() >= 0 ? 3 : 2, wait_ms);
    if (ready > 0 && fds[0].revents != 0) return console::FdWait{true, std::nullopt};
  }
}

void TerminalBackend::Sleep(milliseconds duration) {
  std::this_thread::sleep_for(duration);
}

void TerminalBackend::Bell() {
  Impl& m = *impl_;
  if (m.released) return;
  m.out += m.writer->Bell();
  m.WriteOut();
}

void TerminalBackend::Release() {
  Impl& m = *impl_;
  if (m.released) return;
  m.GiveBackNow();
  // Ctrl-Z while another program has the terminal stops both, as a shell would.
  m.signals.CatchStop(false);
}

bool TerminalBackend::ReportsMouse() const {
  return impl_->mouse;
}

void TerminalBackend::WriteLine(std::string_view text) {
  Impl& m = *impl_;
  m.out += m.writer->Text(text);
  m.out += "\r\n";
  m.WriteOut();
}

void TerminalBackend::Pause(std::string_view text, bool colour) {
  Impl& m = *impl_;
  if (!isatty(m.options.input_fd)) return;
  m.ReadSize();
  constexpr std::uint8_t kYellowOnBlack = 0x0e;
  const bool coloured = colour && m.palette != Palette::kMonochrome;
  m.out += m.writer->CentredOnFreshLine(
      m.columns, text, coloured ? std::optional<std::uint8_t>(kYellowOnBlack) : std::nullopt);
  m.WriteOut();
  // One key, read byte by byte without echo; the terminal's own modes come back after it.
  tcsetattr(m.options.output_fd, TCSANOW, &m.raw);
  for (bool done = false; !done && !m.closed;) {
    std::array<pollfd, 2> fds = {
        {{m.options.input_fd, POLLIN, 0}, {m.signals.ReadFd(), POLLIN, 0}}};
    if (poll(fds.data(), m.signals.ReadFd() >= 0 ? 2 : 1, -1) < 0) {
      done = errno != EINTR;
      continue;
    }
    if (fds[1].revents & POLLIN) done = m.SignalEndsPause();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
      char bytes[64];
      done = true;
      if (read(m.options.input_fd, bytes, sizeof bytes) <= 0) m.closed = true;
    }
  }
  tcsetattr(m.options.output_fd, TCSANOW, &m.shell);
  m.out += m.writer->EraseLine();
  m.WriteOut();
}

void TerminalBackend::Acquire() {
  Impl& m = *impl_;
  if (!m.released) return;
  m.released = false;
  m.signals.CatchStop(true);
  m.ReadSize();
  m.KeepFrame();
  m.writer->Resize(m.rows, m.columns);
  m.TakeOver();
  m.Flush();
}

}  // namespace bv::terminal
