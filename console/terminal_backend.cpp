/*
 * Shows the console's frames on a real terminal through ncurses and turns the terminal's bytes and
 * the process's signals into input events. Present compares a frame with a record of what ncurses
 * already holds, draws the cells that differ and sends them, or leaves the sending to the next
 * Wait. Wait polls the input descriptor and a pipe that the signal handler writes to, so signals
 * are acted on in ordinary code and not in the handler. Release and Acquire hand the terminal to
 * another program and take it back; while it is released, frames are drawn into ncurses' window
 * but not sent.
 */
#include "console/terminal_backend.h"

#define NCURSES_NOMACROS 1
#include <fcntl.h>
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "console/key_decoder.h"
#include "console/terminal_glyphs.h"

namespace bv::console {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::uint8_t kCtrlZ = 0x1a;
// A progress frame this soon after the last one is not sent.
constexpr milliseconds kProgressInterval{40};

constexpr std::array<int, 6> kCaughtSignals = {SIGWINCH, SIGTERM, SIGHUP, SIGINT, SIGTSTP, SIGCONT};

// The write end of the self-pipe: all a signal handler may touch.
volatile std::sig_atomic_t signal_pipe = -1;

// This can run at any moment, so it calls only write, which is allowed in a signal handler, and
// leaves errno as the interrupted code had it. The signal number travels to Wait as one byte.
extern "C" void OnSignal(int sig) {
  const int saved_errno = errno;
  const int fd = signal_pipe;
  if (fd >= 0) {
    const auto byte = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t n = write(fd, &byte, 1);
  }
  errno = saved_errno;
}

// A std::exit (or a return from main) with the terminal still taken gives it back.
void GiveBackAtExit() {
  if (stdscr != nullptr && !isendwin()) endwin();
}

// RAII for a descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_ = -1;
};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenStream(int fd, const char* mode) {
  // The stream gets a copy, so fclose leaves the caller's descriptor open. Starting at 3 keeps the
  // copy out of the standard descriptors even if one of them is closed.
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (copy < 0) throw std::runtime_error("cannot use the terminal descriptor");
  std::FILE* f = fdopen(copy, mode);
  if (f == nullptr) {
    close(copy);
    throw std::runtime_error("cannot use the terminal descriptor");
  }
  return File(f);
}

bool Utf8Locale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

bool NoColourWanted() {
  const char* v = std::getenv("NO_COLOR");
  return v != nullptr && *v != '\0';
}

const char* StringCap(const char* name) {
  char* s = tigetstr(name);
  // tigetstr gives -1 for a name that is no string capability and null for one the terminal lacks;
  // callers see null for both.
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return nullptr;
  return s;
}

// The sequences this terminal's terminfo gives for the keys, tried before the common forms.
std::vector<KeySequence> TerminfoKeys() {
  struct Cap {
    const char* name;
    PcKey key;
  };
  static constexpr Cap kCaps[] = {
      {"kcuu1", {0x48, true}}, {"kcud1", {0x50, true}}, {"kcub1", {0x4b, true}},
      {"kcuf1", {0x4d, true}}, {"khome", {0x47, true}}, {"kend", {0x4f, true}},
      {"kpp", {0x49, true}},   {"knp", {0x51, true}},   {"kich1", {0x52, true}},
      {"kdch1", {0x53, true}}, {"kcbt", {0x0f, true}},  {"kf1", {0x3b, true}},
      {"kf2", {0x3c, true}},   {"kf3", {0x3d, true}},   {"kf4", {0x3e, true}},
      {"kf5", {0x3f, true}},   {"kf6", {0x40, true}},   {"kf7", {0x41, true}},
      {"kf8", {0x42, true}},   {"kf9", {0x43, true}},   {"kf10", {0x44, true}},
      {"kf11", {0x85, true}},  {"kf12", {0x86, true}},  {"kLFT5", {0x73, true}},
      {"kRIT5", {0x74, true}}, {"kHOM5", {0x77, true}}, {"kEND5", {0x75, true}},
      {"kPRV5", {0x84, true}}, {"kNXT5", {0x76, true}},
  };
  std::vector<KeySequence> keys;
  for (const Cap& cap : kCaps) {
    if (const char* s = StringCap(cap.name)) keys.push_back({s, cap.key});
  }
  return keys;
}

}  // namespace

struct TerminalBackend::Impl {
  explicit Impl(const TerminalOptions& options);
  ~Impl();

  void CatchSignals();
  void RestoreSignals();
  void CatchStop(bool catch_it);
  void SetUpColours();
  short PairFor(int fg, int bg);
  void DrawCell(int row, int col, Cell cell, bool bright_backgrounds);
  void ShowCursor(const Frame& frame);
  void Update();
  void ResetCursorShape();
  void Repaint();
  void Forget();
  std::optional<InputEvent> OnSignal(int sig);
  std::optional<InputEvent> NextKey(Clock::time_point now);
  void Suspend();
  void ReadInput();

  TerminalOptions options;
  File out, in;
  SCREEN* screen = nullptr;
  bool utf8 = true;
  Palette palette = Palette::kSixteen;
  bool pair_zero_is_grey_on_black = false;
  // Indexed by foreground times 16 plus background, so 7 on 1 is entry 113; -1 marks a combination
  // that has no pair yet.
  std::vector<short> pairs = std::vector<short>(256, -1);
  int next_pair = 1;
  std::optional<KeyDecoder> decoder;
  Fd pipe_read, pipe_write;
  std::array<struct sigaction, kCaughtSignals.size()> old_actions{};
  bool signals_caught = false;
  bool released = false;
  bool closed = false;
  // What the terminal shows now, row by row of the screen; a row not known is drawn whole.
  std::vector<Cell> shown;
  std::vector<bool> row_known;
  int shown_rows = 0;
  CursorShape shown_shape{};
  bool shape_known = false;
  bool shape_changed = false;
  std::string pending_shape;  // a cursor style to send after the next update
  Clock::time_point last_present{};
  bool deferred = false;
};

TerminalBackend::Impl::Impl(const TerminalOptions& opts) : options(opts) {
  if (!isatty(options.output_fd)) throw std::runtime_error("the output is not a terminal");
  // Has to come before Utf8Locale, which asks for the codeset of the current locale, and before
  // newterm, which takes its character handling from it.
  std::setlocale(LC_CTYPE, "");  // the characters only: numbers stay as the program writes them
  utf8 = Utf8Locale();
  out = OpenStream(options.output_fd, "w");
  in = OpenStream(options.input_fd, "r");
  if (options.catch_signals) CatchSignals();  // before ncurses, so that it leaves them to us
  screen = newterm(options.term.empty() ? nullptr : options.term.c_str(), out.get(), in.get());
  const char* term = options.term.empty() ? std::getenv("TERM") : options.term.c_str();
  const std::string refusal =
      "cannot use the terminal of type \"" + std::string(term != nullptr ? term : "") + "\"";
  if (screen == nullptr) {
    // The destructor does not run when the constructor throws, so the handlers are put back by
    // hand here and below.
    RestoreSignals();
    throw std::runtime_error(refusal);
  }
  set_term(screen);
  if (StringCap("cup") == nullptr) {  // a grid needs a cursor that can be placed
    endwin();
    delscreen(screen);
    RestoreSignals();
    throw std::runtime_error(refusal + ": it cannot place the cursor");
  }
  static std::once_flag at_exit;
  std::call_once(at_exit, [] { std::atexit(GiveBackAtExit); });
  // In raw mode Ctrl-C and Ctrl-Z arrive as bytes and raise no signal; NextKey turns the Ctrl-Z
  // byte into a suspension.
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  // idlok lets ncurses use the terminal's own line commands, so that Scrolled need not resend the
  // rows it moves. scrollok stays off so that writing the bottom right cell does not scroll the
  // screen.
  idlok(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  SetUpColours();
  decoder.emplace(utf8, TerminfoKeys());
  werase(stdscr);
  Forget();
}

TerminalBackend::Impl::~Impl() {
  // The streams are members and close after this body, so ncurses can still write to them in
  // endwin and delscreen.
  if (!released) {
    ResetCursorShape();
    endwin();
  }
  delscreen(screen);
  RestoreSignals();
}

void TerminalBackend::Impl::CatchSignals() {
  int fds[2];
  // Both ends are non-blocking: a full pipe cannot hang the handler, and the loops that empty the
  // pipe stop when nothing is left.
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot create a pipe");
  pipe_read = Fd(fds[0]);
  pipe_write = Fd(fds[1]);
  signal_pipe = fds[1];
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
  signal_pipe = -1;
  signals_caught = false;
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

void TerminalBackend::Impl::SetUpColours() {
  if (!has_colors() || NoColourWanted()) {
    palette = Palette::kMonochrome;
    return;
  }
  start_color();
  palette = COLORS >= 16 ? Palette::kSixteen : Palette::kEight;
  // With too few pairs for every combination, pair 0 stands for the usual grey on black.
  const int needed = palette == Palette::kSixteen ? 256 : 64;
  // Pair 0 is not free for init_pair, so 64 pairs leave 63 for the 64 combinations of 8 colours;
  // giving grey on black to pair 0 makes up the missing one.
  if (COLOR_PAIRS <= needed) {
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    pair_zero_is_grey_on_black = true;
  }
}

short TerminalBackend::Impl::PairFor(int fg, int bg) {
  if (fg < 0) return 0;
  if (pair_zero_is_grey_on_black && fg == COLOR_WHITE && bg == COLOR_BLACK) return 0;
  short& pair = pairs[static_cast<std::size_t>(fg * 16 + bg)];
  if (pair < 0) {
    if (next_pair >= COLOR_PAIRS) return 0;
    pair = static_cast<short>(next_pair++);
    init_pair(pair, static_cast<short>(fg), static_cast<short>(bg));
  }
  return pair;
}

void TerminalBackend::Impl::DrawCell(int row, int col, Cell cell, bool bright_backgrounds) {
  const TerminalLook look = LookOf(cell.attr, bright_backgrounds, palette);
  attr_t attrs = A_NORMAL;
  if (look.bold) attrs |= A_BOLD;
  if (look.blink) attrs |= A_BLINK;
  if (look.reverse) attrs |= A_REVERSE;
  if (look.underline) attrs |= A_UNDERLINE;
  wchar_t text[2] = {L' ', L'\0'};
  if (utf8) {
    // A zero character would end the string given to setcchar, so it is drawn as a blank.
    text[0] = cell.ch == 0 ? L' ' : static_cast<wchar_t>(Cp437ToUnicode(cell.ch));
  } else {
    const AsciiGlyph glyph = AsciiGlyphOf(cell.ch);
    chtype ch = static_cast<unsigned char>(glyph.ascii);
    // The line-drawing value holds a character and its attributes together, but setcchar takes
    // them apart, so the two are split below.
    if (glyph.line_drawing != 0) ch = NCURSES_ACS(glyph.line_drawing);
    text[0] = static_cast<wchar_t>(ch & A_CHARTEXT);
    attrs |= ch & A_ALTCHARSET;
  }
  cchar_t cc;
  setcchar(&cc, text, attrs, PairFor(look.fg, look.bg), nullptr);
  mvwadd_wch(stdscr, row, col, &cc);
}

void TerminalBackend::Impl::ShowCursor(const Frame& frame) {
  const CursorShape shape = frame.cursor;
  // The shape is set only when it changes; Repaint and Forget clear shape_known, so it is set
  // again after the terminal was lost.
  if (!shape_known || shape != shown_shape) {
    if (shape.Hidden()) {
      curs_set(0);
    } else {
      // The PC's cursor is an underline when it covers the bottom scan lines only.
      const bool underline = shape.end >= shape.start && shape.end - shape.start <= 2;
      if (const char* ss = StringCap("Ss")) {
        curs_set(1);
        pending_shape = tiparm(ss, underline ? 3 : 1);
        shape_changed = true;
      } else {
        curs_set(underline ? 1 : 2);
      }
    }
    shown_shape = shape;
    shape_known = true;
  }
  if (!shape.Hidden()) {
    // Frames count from 1 and curses from 0: on 24 lines, a cursor on row 25 gives 24 and is held
    // to 23.
    const int row = std::clamp(frame.cursor_row - 1, 0, std::max(0, LINES - 1));
    const int col = std::clamp(frame.cursor_col - 1, 0, std::max(0, std::min(COLS, kColumns) - 1));
    wmove(stdscr, row, col);
  }
}

// ncurses sends what changed; a new cursor style follows on the same stream.
void TerminalBackend::Impl::Update() {
  wnoutrefresh(stdscr);
  doupdate();
  if (!pending_shape.empty()) {
    std::fputs(pending_shape.c_str(), out.get());
    std::fflush(out.get());
    pending_shape.clear();
  }
}

void TerminalBackend::Impl::ResetCursorShape() {
  if (!shape_changed) return;
  if (const char* se = StringCap("Se")) {
    std::fputs(se, out.get());
    std::fflush(out.get());
  }
  shape_changed = false;
}

// The terminal's size may have changed, or what it shows may have been lost: ncurses learns
// the size, and the next update repaints the whole screen.
void TerminalBackend::Impl::Repaint() {
  struct winsize ws {};
  // At an unchanged size stdscr still holds the right cells and the record stays good. A new size
  // wipes both, and the next Present draws every row it can show.
  if (ioctl(fileno(out.get()), TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
      (ws.ws_row != LINES || ws.ws_col != COLS)) {
    resizeterm(ws.ws_row, ws.ws_col);
    werase(stdscr);
    Forget();
  }
  // clearok on curscr makes the next doupdate clear the terminal and send everything, since what
  // the terminal shows can no longer be relied on.
  clearok(curscr, TRUE);
  shape_known = false;
}

void TerminalBackend::Impl::Forget() {
  shown_rows = std::max(LINES, 1);
  shown.assign(static_cast<std::size_t>(shown_rows) * kColumns, Cell{});
  row_known.assign(static_cast<std::size_t>(shown_rows), false);
  shape_known = false;
}

std::optional<InputEvent> TerminalBackend::Impl::OnSignal(int sig) {
  // A stop or a continuation is reported as a resize, since the size may have changed meanwhile.
  // The signals left to the default case, SIGTERM, SIGHUP and SIGINT, end the input for good:
  // `closed` is never reset.
  switch (sig) {
    case SIGWINCH:
      Repaint();
      return InputEvent{InputEvent::Type::kResize};
    case SIGTSTP:
      Suspend();
      return InputEvent{InputEvent::Type::kResize};
    case SIGCONT:
      // Continued after a stop that was not ours: the modes may have been changed meanwhile.
      if (released) return std::nullopt;
      reset_prog_mode();
      Repaint();
      return InputEvent{InputEvent::Type::kResize};
    default:
      closed = true;
      return InputEvent{InputEvent::Type::kClosed};
  }
}

void TerminalBackend::Impl::Suspend() {
  const bool was_released = released;
  if (!was_released) {
    ResetCursorShape();
    endwin();
    released = true;
  }
  struct sigaction dfl {
  }, ours{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  // With our handler in place, raise would only write a byte to the pipe; the default action
  // really stops the process.
  sigaction(SIGTSTP, &dfl, &ours);
  raise(SIGTSTP);  // stops here until the shell continues the program
  sigaction(SIGTSTP, &ours, nullptr);
  // The SIGCONT that woke us is part of this suspension.
  unsigned char drain[64];
  while (pipe_read.get() >= 0 && read(pipe_read.get(), drain, sizeof drain) > 0) {
  }
  if (!was_released) {
    released = false;
    // Repaint asks for the size itself, so a change during the stop is picked up here. The first
    // doupdate after endwin puts ncurses' terminal modes back.
    Repaint();
    Update();
  }
}

// The next decoded key; Ctrl-Z is not a key but the wish to suspend.
std::optional<InputEvent> TerminalBackend::Impl::NextKey(Clock::time_point now) {
  auto event = decoder->Next(now);
  if (event && event->type == InputEvent::Type::kKey && !event->extended && event->code == kCtrlZ) {
    Suspend();
    return InputEvent{InputEvent::Type::kResize};
  }
  return event;
}

void TerminalBackend::Impl::ReadInput() {
  char buffer[4096];
  // The bytes are read past ncurses, since the decoder and not getch interprets them. Wait calls
  // this only when poll has reported input, so the read does not hold it up.
  const ssize_t n = read(options.input_fd, buffer, sizeof buffer);
  if (n > 0) {
    decoder->Feed(std::string_view(buffer, static_cast<std::size_t>(n)), Clock::now());
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    closed = true;  // the terminal hung up
  }
}

TerminalBackend::TerminalBackend(TerminalOptions options)
    : impl_(std::make_unique<Impl>(options)) {}

TerminalBackend::~TerminalBackend() = default;

int TerminalBackend::Rows() const {
  return std::max(LINES, 1);
}
int TerminalBackend::Columns() const {
  return std::max(COLS, 1);
}
bool TerminalBackend::HasColour() const {
  return impl_->palette != Palette::kMonochrome;
}
bool TerminalBackend::Utf8() const {
  return impl_->utf8;
}

void TerminalBackend::Present(const Frame& frame, bool settled) {
  Impl& m = *impl_;
  // The frame, ncurses and the record may disagree on the height around a resize; the smallest of
  // the three keeps the row indices in range.
  const int rows = std::min({frame.rows, LINES, m.shown_rows});
  const int cols = std::min(COLS, kColumns);
  for (int r = 0; r < rows; ++r) {
    const auto row_index = static_cast<std::size_t>(r);
    for (int c = 0; c < cols; ++c) {
      const std::size_t i = row_index * kColumns + static_cast<std::size_t>(c);
      if (i >= frame.cells.size()) break;
      const Cell cell = frame.cells[i];
      if (m.row_known[row_index] && m.shown[i] == cell) continue;
      m.DrawCell(r, c, cell, frame.bright_backgrounds);
      m.shown[i] = cell;
    }
    m.row_known[row_index] = true;
  }
  m.ShowCursor(frame);
  const auto now = Clock::now();
  // The cells are already in stdscr, so holding back loses nothing. An unsettled frame 10 ms after
  // the last one sent waits for a later frame or for Wait; one 40 ms after it goes out.
  if (m.released || (!settled && now - m.last_present < kProgressInterval)) {
    m.deferred = true;
    return;
  }
  m.Update();
  m.last_present = now;
  m.deferred = false;
}

void TerminalBackend::Scrolled(int top, int bottom, int lines) {
  Impl& m = *impl_;
  // Rows 3 to 10 moved by -2 give first 2, last 9 and height 8. A move by the full height or more
  // is left to Present, which finds the cells changed.
  const int first = top - 1;
  const int last = std::min(bottom, m.shown_rows) - 1;
  const int height = last - first + 1;
  if (lines == 0 || first < 0 || height <= 0 || std::abs(lines) >= height) return;
  wsetscrreg(stdscr, first, last);
  scrollok(stdscr, TRUE);
  // curses counts scrolling up as positive and the caller counts it as negative, hence the sign.
  wscrl(stdscr, -lines);
  scrollok(stdscr, FALSE);
  wsetscrreg(stdscr, 0, LINES - 1);
  // Keep the record of what is shown in step; the rows that came in blank are drawn whole.
  auto row = [&](int r) { return m.shown.begin() + static_cast<std::ptrdiff_t>(r) * kColumns; };
  if (lines < 0) {
    std::copy(row(first - lines), row(last + 1), row(first));
    for (int r = last + lines + 1; r <= last; ++r) m.row_known[static_cast<std::size_t>(r)] = false;
    for (int r = first; r <= last + lines; ++r) {
      m.row_known[static_cast<std::size_t>(r)] = m.row_known[static_cast<std::size_t>(r - lines)];
    }
  } else {
    // Moving down, source and target overlap the other way, so cells and row marks are both copied
    // from the bottom up; a forward copy would overwrite rows not yet moved.
    std::copy_backward(row(first), row(last + 1 - lines), row(last + 1));
    for (int r = last; r >= first + lines; --r) {
      m.row_known[static_cast<std::size_t>(r)] = m.row_known[static_cast<std::size_t>(r - lines)];
    }
    for (int r = first; r < first + lines; ++r) m.row_known[static_cast<std::size_t>(r)] = false;
  }
}

std::optional<InputEvent> TerminalBackend::Wait(std::optional<milliseconds> timeout) {
  Impl& m = *impl_;
  if (m.deferred && !m.released) {
    m.Update();
    m.deferred = false;
  }
  const auto start = Clock::now();
  const std::optional<Clock::time_point> end =
      timeout ? std::optional(start + *timeout) : std::nullopt;
  for (;;) {
    if (m.closed) return InputEvent{InputEvent::Type::kClosed};
    const auto now = Clock::now();
    // Decoded keys are taken before poll, since one read can bring several: poll would wait
    // although keys are ready.
    if (auto event = m.NextKey(now)) return event;
    std::optional<Clock::time_point> wake = end;
    if (const auto deadline = m.decoder->Deadline()) {
      wake = wake ? std::min(*wake, *deadline) : *deadline;
    }
    int wait_ms = -1;
    if (wake) {
      // Rounding up turns 0.3 ms left into 1; rounding down would give 0 and spin until the time
      // came. A time already past is held to 0, since a negative wait means forever.
      const auto left = std::chrono::ceil<milliseconds>(*wake - now).count();
      wait_ms = static_cast<int>(std::clamp<milliseconds::rep>(left, 0, 1 << 30));
    }
    std::array<pollfd, 2> fds = {{{m.options.input_fd, POLLIN, 0}, {m.pipe_read.get(), POLLIN, 0}}};
    const int ready = poll(fds.data(), m.pipe_read.get() >= 0 ? 2 : 1, wait_ms);
    if (ready > 0) {
      if (fds[1].revents & POLLIN) {
        unsigned char sig = 0;
        while (read(m.pipe_read.get(), &sig, 1) == 1) {
          if (auto event = m.OnSignal(sig)) return event;
        }
      }
      if (fds[0].revents & POLLIN) {
        // Input still to be read goes first; a hang-up counts only when there is none.
        m.ReadInput();
      } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
        m.closed = true;
      }
      continue;
    }
    // An interrupted poll is no failure: the signal's byte waits in the pipe for a later round.
    if (ready < 0 && errno != EINTR) m.closed = true;
    // The decoder is asked once more because its own deadline may have passed meanwhile; an empty
    // result tells the caller that the time is up.
    if (end && Clock::now() >= *end) return m.NextKey(Clock::now());
  }
}

void TerminalBackend::Sleep(milliseconds duration) {
  std::this_thread::sleep_for(duration);
}

void TerminalBackend::Bell() {
  if (!impl_->released) beep();
}

void TerminalBackend::Release() {
  Impl& m = *impl_;
  if (m.released) return;
  m.ResetCursorShape();
  endwin();
  m.released = true;
  // Ctrl-Z while another program has the terminal stops both, as a shell would.
  m.CatchStop(false);
}

void TerminalBackend::Acquire() {
  Impl& m = *impl_;
  if (!m.released) return;
  m.released = false;
  m.CatchStop(true);
  reset_prog_mode();
  // The other program may have left its own output, so the whole screen is sent again, with
  // whatever Present drew while the terminal was released.
  m.Repaint();
  m.Update();
}

}  // namespace bv::console
