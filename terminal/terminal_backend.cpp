#include "terminal/terminal_backend.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "base/unique_fd.h"
#include "terminal/key_decoder.h"
#include "terminal/screen_writer.h"
#include "terminal/terminal_caps.h"
#include "terminal/terminal_glyphs.h"

namespace bv::console {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::uint8_t kCtrlZ = 0x1a;
// A progress frame this soon after the last one is not sent.
constexpr milliseconds kProgressInterval{40};

constexpr std::array<int, 6> kCaughtSignals = {SIGWINCH, SIGTERM, SIGHUP, SIGINT, SIGTSTP, SIGCONT};
// Crashes: caught whatever their disposition, for ignoring one does not keep a fault from
// ending the program.
constexpr std::array<int, 5> kFatalSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// The other signals whose default action ends the program (SIGKILL aside), and the real-time
// ones below: caught only while at that default, so that a signal the program (or whoever
// started it, as nohup or a shell does) ignores or handles stays so; one ignored for a while
// later, as SIGQUIT is while another program runs, is caught again once put back. SIGPIPE is
// one: a write whose reader has gone ends the program like any of them. A terminal that has
// gone answers the writes that give it back with an error, not with another SIGPIPE, and the
// handler holds every other signal off meanwhile, so that none breaks into the giving back.
constexpr std::array kEndingSignals = {
    SIGQUIT,   SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGVTALRM,
    SIGPROF,   SIGXCPU, SIGXFSZ, SIGSYS,  SIGTRAP, SIGIO,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// All that the signal handlers and the exit hook may touch (one TerminalBackend at a time):
// the self-pipe, and what gives the terminal back when the program dies.
struct GiveBack {
  volatile std::sig_atomic_t signal_pipe = -1;  // the write end
  volatile std::sig_atomic_t armed = 0;         // the terminal is ours and raw
  volatile std::sig_atomic_t shape_changed = 0;
  int fd = -1;
  struct termios shell {};
  // The screen given back: attributes off, the cursor shown, the main screen; the second also
  // resets the cursor's style.
  std::array<std::array<char, 256>, 2> reset{};
  std::array<std::size_t, 2> reset_length{};
  // What each signal the terminal is given back on did before, by number.
  std::array<struct sigaction, NSIG> before{};
  // The owner's own way back, for std::exit.
  void (*at_exit)(void*) = nullptr;
  void* owner = nullptr;
};
GiveBack give_back;

extern "C" void OnSignal(int sig) {
  const int saved_errno = errno;
  const int fd = give_back.signal_pipe;
  if (fd >= 0) {
    const auto byte = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t n = write(fd, &byte, 1);
  }
  errno = saved_errno;
}

// A crash or another signal that ends the program: the terminal back as it was found with
// async-signal-safe calls only, then the signal again under the disposition the program had
// before (its default for all but the crashes).
extern "C" void OnEndingSignal(int sig) {
  if (give_back.armed) {
    give_back.armed = 0;
    const auto which = static_cast<std::size_t>(give_back.shape_changed != 0);
    [[maybe_unused]] const ssize_t n =
        write(give_back.fd, give_back.reset[which].data(), give_back.reset_length[which]);
    tcsetattr(give_back.fd, TCSADRAIN, &give_back.shell);
  }
  struct sigaction before = give_back.before[static_cast<std::size_t>(sig)];
  if ((before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler == SIG_IGN) {
    before.sa_handler = SIG_DFL;
  }
  sigaction(sig, &before, nullptr);
  raise(sig);  // delivered once this handler returns (a fault simply happens again)
}

// Whether a disposition is the default one.
bool AtDefault(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL;
}

// The signals the terminal is given back on, where their disposition allows.
std::vector<int> EndingSignals() {
  std::vector<int> signals(kEndingSignals.begin(), kEndingSignals.end());
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
  return signals;
}

// A std::exit (or a return from main) with the terminal still taken gives it back.
void GiveBackAtExit() {
  if (give_back.at_exit != nullptr) give_back.at_exit(give_back.owner);
}

bool Utf8Locale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

bool NoColourWanted() {
  const char* v = std::getenv("NO_COLOR");
  return v != nullptr && *v != '\0';
}

// The modes of a full-screen program: keys one by one as typed, no echo, no signals from the
// keyboard, and output exactly as written.
struct termios RawModes(struct termios modes) {
  modes.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

// Terminal types that report the mouse as xterm does, whatever their terminfo entry tells.
bool TypeReportsMouse(std::string_view term) {
  static constexpr std::string_view kFamilies[] = {
      "xterm", "rxvt", "urxvt", "screen", "tmux",    "putty",  "alacritty", "kitty",
      "foot",  "st-",  "vte",   "gnome",  "konsole", "mintty", "wezterm",   "iterm"};
  return term == "st" || std::any_of(std::begin(kFamilies), std::end(kFamilies),
                                     [&](std::string_view f) { return term.starts_with(f); });
}

bool MouseRefused() {
  const char* v = std::getenv("BOOKVIEW_MOUSE");
  return v != nullptr && std::strcmp(v, "0") == 0;
}

int EnvironmentNumber(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::atoi(v) : 0;
}

}  // namespace

struct TerminalBackend::Impl {
  explicit Impl(const TerminalOptions& options);
  ~Impl();

  void CatchSignals();
  void RestoreSignals();
  void CatchEndingSignals();
  void RestoreEndingSignals();
  void CatchStop(bool catch_it);
  void ReadSize();
  void TakeOver();
  void GiveBackNow();
  void Flush();
  void WriteOut();
  std::optional<InputEvent> OnSignal(int sig);
  std::optional<InputEvent> PendingSignal();
  bool SignalEndsPause();
  std::optional<InputEvent> NextKey(Clock::time_point now);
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
  bool terminfo = false;
  std::optional<ScreenWriter> writer;
  std::optional<KeyDecoder> decoder;
  struct termios shell {
  }, raw{};
  UniqueFd pipe_read, pipe_write;
  std::array<struct sigaction, kCaughtSignals.size()> old_actions{};
  bool signals_caught = false;
  std::vector<int> ending_caught;  // the signals OnEndingSignal is installed for
  bool released = false;
  bool closed = false;
  int closed_by = 0;  // the signal that ended the input, 0 for none
  bool mouse = false;
  // The last frame asked for, shown again whenever the terminal comes back.
  std::vector<Cell> cells;
  Frame frame;
  bool have_frame = false;
  std::string out;  // bytes on their way, written at once
  Clock::time_point last_present{};
  bool deferred = false;
};

TerminalBackend::Impl::Impl(const TerminalOptions& opts) : options(opts) {
  if (!isatty(options.output_fd)) throw std::runtime_error("the output is not a terminal");
  std::setlocale(LC_CTYPE, "");  // the characters only: numbers stay as the program writes them
  utf8 = Utf8Locale();
  const char* term = options.term.empty() ? std::getenv("TERM") : options.term.c_str();
  const std::string refusal =
      "cannot use the terminal of type \"" + std::string(term != nullptr ? term : "") + "\"";
  if (term == nullptr || *term == '\0' || !SetUpTerminfo(term, options.output_fd)) {
    throw std::runtime_error(refusal);
  }
  terminfo = true;
  TerminalCaps caps = LoadTerminalCaps();
  caps.mouse = caps.mouse || TypeReportsMouse(term);
  mouse = caps.mouse && !MouseRefused();
  if (!caps.cup.Present()) {  // a grid needs a cursor that can be placed
    FreeTerminfo();
    throw std::runtime_error(refusal + ": it cannot place the cursor");
  }
  if (!caps.has_colour || NoColourWanted()) {
    palette = Palette::kMonochrome;
  } else {
    palette = caps.colors >= 16 ? Palette::kSixteen : Palette::kEight;
  }
  // Every colour is sent as it is, grey on black too: the terminal's default colours may be
  // black on white, and the page and its emphasis must share one background.
  writer.emplace(std::move(caps), palette, utf8, false);
  writer->ReportMouse(mouse);
  decoder.emplace(utf8, LoadTerminfoKeys());
  ReadSize();
  writer->Resize(rows, columns);
  tcgetattr(options.output_fd, &shell);
  raw = RawModes(shell);

  give_back.fd = options.output_fd;
  give_back.shell = shell;
  for (const bool shape : {false, true}) {
    const std::string reset = writer->Reset(shape);
    auto& buffer = give_back.reset[shape];
    give_back.reset_length[shape] = std::min(reset.size(), buffer.size());
    std::memcpy(buffer.data(), reset.data(), give_back.reset_length[shape]);
  }
  give_back.shape_changed = 0;
  give_back.owner = this;
  give_back.at_exit = [](void* owner) { static_cast<Impl*>(owner)->GiveBackNow(); };
  static std::once_flag at_exit;
  std::call_once(at_exit, [] { std::atexit(GiveBackAtExit); });
  if (options.catch_signals) {
    CatchSignals();
    CatchEndingSignals();
  }
  out.reserve(1 << 14);
  TakeOver();
}

TerminalBackend::Impl::~Impl() {
  if (!released) GiveBackNow();
  give_back.at_exit = nullptr;
  give_back.owner = nullptr;
  RestoreEndingSignals();
  RestoreSignals();
  if (terminfo) FreeTerminfo();
}

void TerminalBackend::Impl::CatchSignals() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot create a pipe");
  pipe_read = UniqueFd(fds[0]);
  pipe_write = UniqueFd(fds[1]);
  give_back.signal_pipe = fds[1];
  struct sigaction sa {};
  sa.sa_handler = ::bv::console::OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kCaughtSignals.size(); ++i) {
    sigaction(kCaughtSignals[i], &sa, &old_actions[i]);
  }
  signals_caught = true;
}

void TerminalBackend::Impl::RestoreSignals() {
  if (!signals_caught) return;
  for (std::size_t i = 0; i < kCaughtSignals.size(); ++i) {
    sigaction(kCaughtSignals[i], &old_actions[i], nullptr);
  }
  give_back.signal_pipe = -1;
  signals_caught = false;
}

void TerminalBackend::Impl::CatchEndingSignals() {
  struct sigaction sa {};
  sa.sa_handler = ::bv::console::OnEndingSignal;
  sigfillset(&sa.sa_mask);
  sa.sa_flags = SA_ONSTACK;
  auto install = [&](int sig) {
    if (sigaction(sig, &sa, &give_back.before[static_cast<std::size_t>(sig)]) == 0) {
      ending_caught.push_back(sig);
    }
  };
  for (const int sig : kFatalSignals) install(sig);
  for (const int sig : EndingSignals()) {
    struct sigaction now {};
    if (sigaction(sig, nullptr, &now) == 0 && AtDefault(now)) install(sig);
  }
}

void TerminalBackend::Impl::RestoreEndingSignals() {
  for (const int sig : ending_caught) {
    sigaction(sig, &give_back.before[static_cast<std::size_t>(sig)], nullptr);
  }
  ending_caught.clear();
}

void TerminalBackend::Impl::CatchStop(bool catch_it) {
  if (!signals_caught) return;
  const auto i = static_cast<std::size_t>(
      std::find(kCaughtSignals.begin(), kCaughtSignals.end(), SIGTSTP) - kCaughtSignals.begin());
  struct sigaction sa {};
  sa.sa_handler = ::bv::console::OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, catch_it ? &sa : &old_actions[i], nullptr);
}

// The terminal's size as the terminal driver knows it; else as the environment or the
// terminal's description tells it.
void TerminalBackend::Impl::ReadSize() {
  struct winsize ws {};
  if (ioctl(options.output_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    columns = ws.ws_col;
    return;
  }
  rows = EnvironmentNumber("LINES");
  columns = EnvironmentNumber("COLUMNS");
  if (rows <= 0) rows = TerminfoNumber("lines");
  if (columns <= 0) columns = TerminfoNumber("cols");
  if (rows <= 0) rows = 24;
  if (columns <= 0) columns = 80;
}

// Raw modes and the alternate screen; what the screen shows is drawn anew.
void TerminalBackend::Impl::TakeOver() {
  tcsetattr(options.output_fd, TCSADRAIN, &raw);
  give_back.armed = 1;
  writer->Forget();
  out += writer->Enter();
}

void TerminalBackend::Impl::GiveBackNow() {
  if (released) return;
  out += writer->Leave();
  WriteOut();
  give_back.armed = 0;
  tcsetattr(options.output_fd, TCSADRAIN, &shell);
  released = true;
}

void TerminalBackend::Impl::Flush() {
  if (released) return;
  if (have_frame) writer->Draw(frame, out);
  WriteOut();
  give_back.shape_changed = writer->ShapeChanged();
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

std::optional<InputEvent> TerminalBackend::Impl::OnSignal(int sig) {
  switch (sig) {
    case SIGWINCH:
      ReadSize();
      writer->Resize(rows, columns);
      return InputEvent{InputEvent::Type::kResize};
    case SIGTSTP:
      Suspend();
      return InputEvent{InputEvent::Type::kResize};
    case SIGCONT:
      // Continued after a stop that was not ours: the modes may have been changed meanwhile.
      if (released) return std::nullopt;
      tcsetattr(options.output_fd, TCSADRAIN, &raw);
      writer->Forget();
      return InputEvent{InputEvent::Type::kResize};
    default:
      closed = true;
      if (sig == SIGTERM || sig == SIGHUP) closed_by = sig;
      return InputEvent{InputEvent::Type::kClosed, static_cast<std::uint8_t>(closed_by)};
  }
}

std::optional<InputEvent> TerminalBackend::Impl::PendingSignal() {
  if (pipe_read.get() < 0) return std::nullopt;
  unsigned char sig = 0;
  while (read(pipe_read.get(), &sig, 1) == 1) {
    if (auto event = OnSignal(sig)) return event;
  }
  return std::nullopt;
}

// A signal during the pause after a program run: a change of size waits for the screen to be
// taken again; any other is put back for the command loop and ends the pause.
bool TerminalBackend::Impl::SignalEndsPause() {
  unsigned char sig = 0;
  while (read(pipe_read.get(), &sig, 1) == 1) {
    if (sig == SIGWINCH || sig == SIGCONT) continue;
    [[maybe_unused]] const ssize_t n = write(pipe_write.get(), &sig, 1);
    return true;
  }
  return false;
}

void TerminalBackend::Impl::Suspend() {
  const bool was_released = released;
  GiveBackNow();
  struct sigaction dfl {
  }, ours{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &ours);
  raise(SIGTSTP);  // stops here until the shell continues the program
  sigaction(SIGTSTP, &ours, nullptr);
  // The SIGCONT that woke us is part of this suspension.
  unsigned char drain[64];
  while (pipe_read.get() >= 0 && read(pipe_read.get(), drain, sizeof drain) > 0) {
  }
  if (!was_released) {
    released = false;
    ReadSize();
    writer->Resize(rows, columns);
    TakeOver();
    Flush();
  }
}

// The next decoded key; Ctrl-Z is not a key but the wish to suspend.
std::optional<InputEvent> TerminalBackend::Impl::NextKey(Clock::time_point now) {
  auto event = decoder->Next(now);
  if (event && event->type == InputEvent::Type::kKey && !event->extended && event->code == kCtrlZ) {
    Suspend();
    return InputEvent{InputEvent::Type::kResize};
  }
  if (event && event->type == InputEvent::Type::kMouse) event->mouse.col -= writer->Left();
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
    : impl_(std::make_unique<Impl>(options)) {}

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

void TerminalBackend::Present(const Frame& frame, bool settled) {
  Impl& m = *impl_;
  m.cells.assign(frame.cells.begin(), frame.cells.end());
  m.frame = frame;
  m.frame.cells = m.cells;
  m.have_frame = true;
  const auto now = Clock::now();
  if (m.released || (!settled && now - m.last_present < kProgressInterval)) {
    m.deferred = true;
    return;
  }
  m.Flush();
  m.last_present = now;
  m.deferred = false;
}

void TerminalBackend::Scrolled(int top, int bottom, int lines) {
  if (!impl_->released) impl_->writer->Scrolled(top, bottom, lines);
}

std::optional<InputEvent> TerminalBackend::Wait(std::optional<milliseconds> timeout) {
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
      return InputEvent{InputEvent::Type::kClosed, static_cast<std::uint8_t>(m.closed_by)};
    }
    if (auto event = m.PendingSignal()) return event;
    const auto now = Clock::now();
    if (auto event = m.NextKey(now)) return event;
    std::optional<Clock::time_point> wake = end;
    if (const auto deadline = m.decoder->Deadline()) {
      wake = wake ? std::min(*wake, *deadline) : *deadline;
    }
    int wait_ms = -1;
    if (wake) {
      const auto left = std::chrono::ceil<milliseconds>(*wake - now).count();
      wait_ms = static_cast<int>(std::clamp<milliseconds::rep>(left, 0, 1 << 30));
    }
    std::array<pollfd, 2> fds = {{{m.options.input_fd, POLLIN, 0}, {m.pipe_read.get(), POLLIN, 0}}};
    const int ready = poll(fds.data(), m.pipe_read.get() >= 0 ? 2 : 1, wait_ms);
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
FdWait TerminalBackend::WaitFor(int fd, short events, std::optional<milliseconds> timeout) {
  Impl& m = *impl_;
  const std::optional<Clock::time_point> end =
      timeout ? std::optional(Clock::now() + *timeout) : std::nullopt;
  for (;;) {
    if (auto event = Wait(milliseconds(0))) return FdWait{false, event};
    const auto now = Clock::now();
    if (end && now >= *end) return FdWait{};
    std::optional<Clock::time_point> wake = end;
    if (const auto deadline = m.decoder->Deadline()) {
      wake = wake ? std::min(*wake, *deadline) : *deadline;
    }
    int wait_ms = -1;
    if (wake) {
      const auto left = std::chrono::ceil<milliseconds>(*wake - now).count();
      wait_ms = static_cast<int>(std::clamp<milliseconds::rep>(left, 0, 1 << 30));
    }
    std::array<pollfd, 3> fds = {
        {{fd, events, 0}, {m.options.input_fd, POLLIN, 0}, {m.pipe_read.get(), POLLIN, 0}}};
    const int ready = poll(fds.data(), m.pipe_read.get() >= 0 ? 3 : 2, wait_ms);
    if (ready > 0 && fds[0].revents != 0) return FdWait{true, std::nullopt};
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
  m.CatchStop(false);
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
  const int length = static_cast<int>(text.size());
  const int left = std::max(0, (m.columns - kColumns) / 2);
  const int col = left + (length >= kColumns ? 0 : (kColumns - length) / 2);
  const int row = std::max(0, m.rows - 2);
  const bool coloured = colour && m.palette != Palette::kMonochrome;
  m.out += m.writer->TextAt(row, col, text,
                            coloured ? std::optional<std::uint8_t>(kYellowOnBlack) : std::nullopt);
  m.WriteOut();
  // One key, read byte by byte without echo; the terminal's own modes come back after it.
  tcsetattr(m.options.output_fd, TCSANOW, &m.raw);
  for (bool done = false; !done && !m.closed;) {
    std::array<pollfd, 2> fds = {{{m.options.input_fd, POLLIN, 0}, {m.pipe_read.get(), POLLIN, 0}}};
    if (poll(fds.data(), m.pipe_read.get() >= 0 ? 2 : 1, -1) < 0) {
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
  m.CatchStop(true);
  m.ReadSize();
  m.writer->Resize(m.rows, m.columns);
  m.TakeOver();
  m.Flush();
}

}  // namespace bv::console
