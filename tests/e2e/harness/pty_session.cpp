// SPDX-License-Identifier: MIT
#include "tests/e2e/harness/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <utility>

#include "base/read_write_all.h"
#include "base/utf8.h"

// POSIX leaves this declaration to the program that uses it.
extern char** environ;

namespace bv::e2e {

using Clock = std::chrono::steady_clock;

// Functions that libvterm calls back while it reads the program's output in Pump, or during the
// reset in the constructor. The user pointer is the session given at registration, and they record
// in it what the screen cells do not show.
struct VTermCallbacks {
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* s = static_cast<PtySession*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        s->cursor_visible_ = value->boolean != 0;
        break;
      case VTERM_PROP_ALTSCREEN:
        s->alternate_screen_ = value->boolean != 0;
        break;
      case VTERM_PROP_MOUSE:
        s->mouse_ = value->number == VTERM_PROP_MOUSE_CLICK  ? MouseReports::kClicks
                    : value->number == VTERM_PROP_MOUSE_DRAG ? MouseReports::kDrags
                    : value->number == VTERM_PROP_MOUSE_MOVE ? MouseReports::kMotion
                                                             : MouseReports::kNone;
        break;
      case VTERM_PROP_CURSORSHAPE:
        s->cursor_shape_ = value->number == VTERM_PROP_CURSORSHAPE_UNDERLINE
                               ? CursorShape::kUnderline
                           : value->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? CursorShape::kBar
                                                                              : CursorShape::kBlock;
        break;
      default:
        break;
    }
    // libvterm keeps a new property value only if the callback returns nonzero, so the properties
    // ignored above are accepted too.
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<PtySession*>(user)->bells_;
    return 1;
  }
  // The emulator's answers to the program's queries go back to the program.
  static void Output(const char* bytes, std::size_t len, void* user) {
    // Bytes written to the master reach the program as terminal input, just like those of Send.
    base::WriteAll(static_cast<PtySession*>(user)->master_, bytes, len);
  }
};

namespace {

// Matches a bare name or "NAME=value". The character after the name must be '=', so TERM does not
// match "TERMINFO=x"; the size is compared first to keep that index in range.
bool Names(const std::string& entry, std::string_view name) {
  return entry.starts_with(name) && (entry.size() == name.size() || entry[name.size()] == '=');
}

bool TestSets(const PtyOptions& options, std::string_view name) {
  return std::any_of(options.env.begin(), options.env.end(),
                     [&](const std::string& e) { return Names(e, name); });
}

// Empty when the test names the variable itself, and the destructor then has no directory to
// remove. Otherwise mkdtemp replaces the X's in place and creates the directory.
std::string ScratchStateHome(const PtyOptions& options) {
  if (TestSets(options, "XDG_STATE_HOME")) return {};
  std::string pattern = (std::filesystem::temp_directory_path() / "bookview-state-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// Later entries win: the inherited environment first, then the harness's settings, then those of
// the test. An entry without '=' removes the variable, as for COLORTERM.
std::vector<std::string> Environment(const PtyOptions& options, const std::string& state_home) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  auto apply = [&env](const std::string& entry) {
    const std::string name = entry.substr(0, entry.find('='));
    // The old entry goes before the new one is added, so the name does not appear twice; a lookup
    // would usually find the first.
    std::erase_if(env, [&](const std::string& e) { return Names(e, name); });
    if (entry.find('=') != std::string::npos) env.push_back(entry);
  };
  apply("TERM=" + options.term);
  apply("COLORTERM");
  if (!state_home.empty()) apply("XDG_STATE_HOME=" + state_home);
  for (const std::string& entry : options.env) apply(entry);
  return env;
}

// libvterm (0.1.4) takes a REP that ends on the last column but one as if it had filled the last
// column, so that the character written next into the last column lands on the next row. The
// terminals the programs meet do not; the harness writes each REP out as the characters it
// stands for before the emulator sees it.
class RepeatExpander {
 public:
  // State and last character carry over between calls. A sequence cut in two by a read is held
  // back until its end arrives in a later call, so the output can be shorter than the input.
  std::string Filter(std::string_view in) {
    std::string out;
    for (const char c : in) Take(static_cast<unsigned char>(c), out);
    return out;
  }

 private:
  enum class State { kText, kEsc, kEscIntermediate, kCsi, kString };

  void Take(unsigned char b, std::string& out) {
    switch (state_) {
      case State::kText:
        if (b == 0x1b) {
          Begin(b, State::kEsc);
        } else {
          out += static_cast<char>(b);
          // A printable ASCII byte or a UTF-8 lead byte starts the last character; continuation
          // bytes add to it.
          if ((b >= 0x20 && b < 0x7f) || b >= 0xc0) {
            // For the two bytes C3 A9, the first starts the character and the second is appended
            // below, so a repeat writes both. Control bytes leave last_ as it is.
            last_.assign(1, static_cast<char>(b));
          } else if (b >= 0x80) {
            last_ += static_cast<char>(b);
          }
        }
        break;
      case State::kEsc:
        sequence_ += static_cast<char>(b);
        if (b == '[') {
          state_ = State::kCsi;
        } else if (b == ']' || b == 'P' || b == '_' || b == '^') {
          // These open strings that run up to a terminator of their own, so letters inside them
          // must not be taken for the end of a sequence.
          state_ = State::kString;
        } else if (b >= 0x20 && b <= 0x2f) {
          // An intermediate byte means more follows: ESC ( B has three bytes, whereas ESC 7 is
          // complete with its second.
          state_ = State::kEscIntermediate;
        } else {
          Emit(out);
        }
        break;
      case State::kEscIntermediate:
        sequence_ += static_cast<char>(b);
        if (b >= 0x30 && b <= 0x7e) Emit(out);
        break;
      case State::kCsi:
        sequence_ += static_cast<char>(b);
        if (b >= 0x40 && b <= 0x7e) {
          if (b == 'b' && IsRepeat()) {
            // The sequence is ESC, '[', digits and 'b'. Three bytes mean no number, hence one
            // repeat; with "5b" from offset 2, atoi stops at the letter and gives 5. The clamp
            // below turns 0 into 1 and caps the output at 1000 characters.
            const int n = sequence_.size() > 3 ? std::atoi(sequence_.c_str() + 2) : 1;
            for (int i = 0; i < std::clamp(n, 1, 1000); ++i) out += last_;
            sequence_.clear();
            state_ = State::kText;
          } else {
            Emit(out);
          }
        }
        break;
      case State::kString:
        sequence_ += static_cast<char>(b);
        // A string ends with BEL or with ESC and a backslash. At least three bytes are stored by
        // now, so looking one back stays in range.
        if (b == 0x07 || (b == '\\' && sequence_[sequence_.size() - 2] == '\x1b')) Emit(out);
        break;
    }
  }

  // Looks between the two opening bytes and the final one. With anything but digits there, such as
  // ';' or '?', the sequence is passed on unchanged.
  bool IsRepeat() const {
    for (std::size_t i = 2; i + 1 < sequence_.size(); ++i) {
      if (sequence_[i] < '0' || sequence_[i] > '9') return false;
    }
    return true;
  }
  void Begin(unsigned char b, State state) {
    sequence_.assign(1, static_cast<char>(b));
    state_ = state;
  }
  void Emit(std::string& out) {
    out += sequence_;
    sequence_.clear();
    state_ = State::kText;
  }

  State state_ = State::kText;
  std::string sequence_;  // the escape sequence being read
  std::string last_;      // the last character shown, as its bytes
};

// Gives -1 for the default colour, the palette index, or -2 for a direct colour. The default is
// tested first because libvterm marks it with a flag on a colour that also has an indexed or
// direct type.
int ColourIndex(const VTermColor& c, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return -2;  // a direct colour
}

// Gives 0xRRGGBB for a direct colour, so 255, 128, 0 becomes 0xFF8000, and -1 where ColourIndex
// found something else.
int ColourRgb(const VTermColor& c, int index) {
  if (index != -2) return -1;
  return (c.rgb.red << 16) | (c.rgb.green << 8) | c.rgb.blue;
}

// In the child before exec: async-signal-safe calls only.
void StartSignals(const std::vector<int>& ignored) {
  // Ignored signals stay ignored across exec, so without this the program would inherit those of
  // the test runner.
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);  // some refuse; they stay as they are
  for (const int sig : ignored) signal(sig, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  // The mask of blocked signals survives exec too.
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace

struct PtySession::VTermParts {
  VTerm* vt = nullptr;
  // Belongs to vt and is freed with it.
  VTermScreen* screen = nullptr;
  // libvterm keeps a pointer to this table, so it has to live as long as the screen.
  VTermScreenCallbacks callbacks{};
  RepeatExpander expander;
};

// Opens the terminal, starts the program on its slave side and then sets up the emulator. Output
// written before the first Pump waits in the terminal.
PtySession::PtySession(const std::vector<std::string>& argv, PtyOptions options)
    : options_(std::move(options)),
      state_home_(ScratchStateHome(options_)),
      columns_(options_.columns),
      rows_(options_.rows) {
  if (argv.empty()) throw std::invalid_argument("PtySession needs a program");
  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(rows_);
  ws.ws_col = static_cast<unsigned short>(columns_);
  if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0)
    throw std::runtime_error("openpty failed");
  // Close-on-exec keeps both ends out of programs started by other sessions; a stray copy of the
  // master would keep this terminal from hanging up.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);

  // Everything the child needs is made before the fork.
  const std::vector<std::string> env = Environment(options_, state_home_);
  std::vector<char*> envp, args;
  // The pointers lead into env and argv, which must stay unchanged until the exec.
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    close(master_);
    const int tty = dup(slave_);  // login_tty closes it; the parent keeps its own
    // Makes a new session with this terminal as its controlling one and as standard input, output
    // and error, so that SIGWINCH and the interrupt keys reach the program.
    if (login_tty(tty) != 0) _exit(126);
    StartSignals(options_.ignored_signals);
    execvpe(args[0], args.data(), envp.data());
    // A program that could not be started shows up as exit code 127. _exit skips the exit handlers
    // and the buffered output copied from the parent.
    _exit(127);
  }
  // Non-blocking, so that Pump can read until nothing is left and Send can turn to reading when
  // the terminal is full. The program's side is not affected.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

  vt_ = new VTermParts;
  vt_->vt = vterm_new(rows_, columns_);
  vterm_set_utf8(vt_->vt, 1);
  vterm_output_set_callback(vt_->vt, &VTermCallbacks::Output, this);
  vt_->screen = vterm_obtain_screen(vt_->vt);
  // Without the second buffer libvterm refuses the switch, and SetTermProp would not hear of it.
  vterm_screen_enable_altscreen(vt_->screen, 1);
  vt_->callbacks.settermprop = &VTermCallbacks::SetTermProp;
  vt_->callbacks.bell = &VTermCallbacks::Bell;
  vterm_screen_set_callbacks(vt_->screen, &vt_->callbacks, this);
  // Comes after the callbacks are set, because the reset reports the initial properties, such as a
  // visible cursor, through them.
  vterm_screen_reset(vt_->screen, 1);
}

PtySession::~PtySession() {
  if (!exit_code_) {
    // SIGKILL cannot be caught or ignored, so the blocking wait that follows comes to an end.
    kill(pid_, SIGKILL);
    Reap(true);
  }
  vterm_free(vt_->vt);
  delete vt_;
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  if (!state_home_.empty()) {
    std::error_code ignored;
    // The overload with an error code does not throw for a failed removal, which matters in a
    // destructor.
    std::filesystem::remove_all(state_home_, ignored);
  }
}

// Writes may be partial, so it goes on with the rest. On an error other than EAGAIN it returns
// without a report and the remaining bytes are dropped.
void PtySession::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EAGAIN) {
      Pump(milliseconds{10});  // let the program read: it may be writing to us meanwhile
      continue;
    }
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PtySession::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(columns);
  // The emulator changes first, so that what the program draws on SIGWINCH meets a screen of the
  // new size.
  vterm_set_size(vt_->vt, rows, columns);
  ioctl(master_, TIOCSWINSZ, &ws);  // the kernel tells the program with SIGWINCH
}

void PtySession::Signal(int sig) {
  // Once the program has been reaped, its process id may belong to another process.
  if (!exit_code_) kill(pid_, sig);
}

void PtySession::HangUp() {
  // Sends the signal alone; the terminal stays open and its output can still be read.
  Signal(SIGHUP);
}

// Waits up to the given time for the first output, then reads all that is there. True means that
// bytes arrived; a timeout or a failed poll gives false.
bool PtySession::Pump(milliseconds wait) {
  pollfd pfd{master_, POLLIN, 0};
  if (poll(&pfd, 1, static_cast<int>(wait.count())) <= 0) return false;
  bool got = false;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    got = true;
    bytes_received_ += static_cast<std::size_t>(n);
    const std::string text =
        vt_->expander.Filter(std::string_view(buffer, static_cast<std::size_t>(n)));
    // Runs the callbacks before it returns, so answers to queries are written back from inside
    // this call.
    vterm_input_write(vt_->vt, text.data(), text.size());
  }
  return got;
}

void PtySession::Reap(bool block) {
  int status = 0;
  const pid_t r = waitpid(pid_, &status, block ? 0 : WNOHANG);
  // waitpid gives 0 while the program runs and -1 on an error; exit_code_ then stays empty.
  if (r != pid_) return;
  // A program ended by a signal gets 128 plus its number, as in a shell: SIGKILL, 9, gives 137.
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool PtySession::WaitForText(std::string_view text, std::optional<milliseconds> deadline) {
  // Text() ends each row with a newline, so a phrase that wraps onto the next row is not found as
  // one piece.
  return WaitUntil([&] { return Text().find(text) != std::string::npos; }, deadline);
}

bool PtySession::WaitUntil(const std::function<bool()>& condition,
                           std::optional<milliseconds> deadline) {
  const auto end = Clock::now() + Deadline(deadline);
  for (;;) {
    // Tested before the clock, so a condition that already holds succeeds even with a deadline of
    // zero.
    if (condition()) return true;
    const auto now = Clock::now();
    if (now >= end) return false;
    // Slices of at most 50 ms let an exit without output be noticed. Rounding up keeps a rest of
    // less than a millisecond from becoming a poll of zero that spins.
    Pump(std::min(std::chrono::ceil<milliseconds>(end - now), milliseconds{50}));
    if (!exit_code_) Reap(false);
    if (exit_code_) {
      // Output may still be waiting after the exit; it is read to the end before the condition
      // gets its last test.
      while (Pump(milliseconds{0})) {
      }
      return condition();
    }
  }
}

// Each arrival of output starts the quiet time again: with 100 ms asked for and output at 30 ms,
// it succeeds at about 130 ms. A program that writes nothing counts as quiet.
bool PtySession::WaitQuiet(milliseconds quiet, std::optional<milliseconds> deadline) {
  const auto end = Clock::now() + Deadline(deadline);
  auto last = Clock::now();
  for (;;) {
    const auto now = Clock::now();
    if (now - last >= quiet) return true;
    if (now >= end) return false;
    const auto wait = std::min(std::chrono::ceil<milliseconds>(quiet - (now - last)),
                               std::chrono::ceil<milliseconds>(end - now));
    if (Pump(wait)) last = Clock::now();
  }
}

bool PtySession::WaitExit(std::optional<milliseconds> deadline) {
  const auto end = Clock::now() + Deadline(deadline);
  while (!exit_code_) {
    // Reading goes on during the wait, since a program blocked on a full terminal would not get to
    // its exit.
    Pump(milliseconds{10});
    Reap(false);
    if (!exit_code_ && Clock::now() >= end) return false;
  }
  // Takes in the last output, so that the screen and the modes are final when this returns.
  while (Pump(milliseconds{0})) {
  }
  return true;
}

std::string PtySession::Row(int row) const {
  std::string text;
  // Cells hold UTF-8, so a byte offset in the result equals a column only while the row is ASCII.
  for (int c = 1; c <= columns_; ++c) text += CellAt(c, row).text;
  return text;
}

std::string PtySession::Text() const {
  std::string text;
  for (int r = 1; r <= rows_; ++r) text += Row(r) + '\n';
  return text;
}

ScreenCell PtySession::CellAt(int column, int row) const {
  VTermScreenCell cell{};
  ScreenCell out;
  // A position off the screen reads as a blank.
  if (vterm_screen_get_cell(vt_->screen, VTermPos{row - 1, column - 1}, &cell) == 0) {
    out.text = " ";
    return out;
  }
  // A cell holds a base character and any combining ones, ended by a zero; an erased cell has none
  // and becomes a blank below.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
    base::AppendUtf8(out.text, cell.chars[i]);
  if (out.text.empty()) out.text = " ";
  out.fg = ColourIndex(cell.fg, true);
  out.bg = ColourIndex(cell.bg, false);
  out.fg_rgb = ColourRgb(cell.fg, out.fg);
  out.bg_rgb = ColourRgb(cell.bg, out.bg);
  out.bold = cell.attrs.bold != 0;
  out.underline = cell.attrs.underline != 0;
  out.blink = cell.attrs.blink != 0;
  out.reverse = cell.attrs.reverse != 0;
  // Reverse video over two colours that are set shows them exchanged; a pen may be sent so.
  if (out.reverse && out.fg != -1 && out.bg != -1) {
    // Foreground 7 on background 4 in reverse becomes 4 on 7 without the flag. With a default
    // colour the flag stays, since -1 does not tell which colour is shown.
    std::swap(out.fg, out.bg);
    std::swap(out.fg_rgb, out.bg_rgb);
    out.reverse = false;
  }
  return out;
}

int PtySession::CursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_->vt), &pos);
  // libvterm counts from 0, the session from 1.
  return pos.col + 1;
}

int PtySession::CursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_->vt), &pos);
  return pos.row + 1;
}

bool PtySession::TerminalCooked() const {
  termios t{};
  // Asks through the parent's own slave descriptor, so it also works after the program has ended.
  if (tcgetattr(slave_, &t) != 0) return false;
  return (t.c_lflag & ICANON) != 0 && (t.c_lflag & ECHO) != 0 && (t.c_lflag & ISIG) != 0;
}

bool PtySession::TerminalRestored() const {
  // The line settings come from the kernel, the rest from output already pumped, so call it after
  // WaitExit to judge what a program left behind.
  return TerminalCooked() && !alternate_screen_ && cursor_visible_ && mouse_ == MouseReports::kNone;
}

int PtySession::PcColour(int terminal_colour) {
  // The entries of a 256-colour palette nearest the VGA's sixteen colours, in the PC's order.
  static constexpr int k256[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                   240, 63, 83, 87, 203, 207, 227, 231};
  // All entries of the table are 16 or more, so this search cannot catch one of the sixteen basic
  // colours handled below.
  for (int pc = 0; pc < 16; ++pc) {
    if (terminal_colour == k256[pc]) return pc;
  }
  // Other palette entries, and the negative marks of ColourIndex, come back unchanged.
  if (terminal_colour < 0 || terminal_colour > 15) return terminal_colour;
  static constexpr int kPcOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // Terminals number red 1 and blue 4, the PC the other way round, and 8 means bright in both:
  // terminal colour 9 becomes 4 + 8 = 12.
  return kPcOrder[terminal_colour & 7] + (terminal_colour & 8);
}

}  // namespace bv::e2e
