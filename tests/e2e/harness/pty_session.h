// SPDX-License-Identifier: MIT
// End-to-end harness: a program in a pseudo-terminal, its output read by a terminal emulator
// (libvterm), the screen read back cell by cell.
//
//   bv::e2e::PtySession s({BOOKVIEW_BINARY}, {.rows = 25, .env = {"NO_COLOR=1"}});
//   ASSERT_TRUE(s.WaitForText("Contents"));
//   s.Send(bv::e2e::keys::kDown);          // keys as the terminal sends them
//   ASSERT_TRUE(s.WaitForText("Intro") && s.WaitQuiet());
//   EXPECT_EQ(s.Row(2).substr(0, 5), "Intro");
//   EXPECT_TRUE(s.CellAt(1, 1).reverse);
//   s.Send("q");
//   ASSERT_TRUE(s.WaitExit());
//   EXPECT_EQ(s.ExitCode(), 0);
//   EXPECT_TRUE(s.TerminalRestored());
//
// Every wait polls the pseudo-terminal with a deadline; none sleeps a fixed time. Wait for what a
// key must change (WaitForText, WaitUntil) before WaitQuiet: a busy machine may answer later than
// the quiet time, and the quiet wait then passes before anything has changed. Positions are
// 1-based, column first. Colours are the terminal's palette numbers (0 black, 1 red, 2 green,
// 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white, 8-15 bright; on a terminal of 256 colours the
// entries that stand for the PC's), -1 for the default colour; PcColour() turns one back into
// the PC's order.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bv::e2e {

using std::chrono::milliseconds;

struct PtyOptions {
  int columns = 80;
  int rows = 25;
  std::string term = "xterm-256color";
  // Added to the environment: "NAME=value" sets, "NAME" alone removes. The terminal is the one
  // TERM names, so COLORTERM is removed unless set here; XDG_STATE_HOME is a scratch directory
  // of the session's own unless set here, so that nothing reaches the home directory.
  std::vector<std::string> env;
  // How long a wait may take at most unless it is given a deadline of its own.
  milliseconds deadline{10000};
  // Ignored when the program starts, as nohup or a shell's background job leaves them; all
  // others start at their defaults and unblocked, whatever the test runner inherited.
  std::vector<int> ignored_signals{};
};

struct ScreenCell {
  std::string text;  // UTF-8; " " for an empty cell
  int fg = -1;
  int bg = -1;
  // 0xRRGGBB for a colour sent as red, green and blue (fg and bg are -2 then), else -1.
  int fg_rgb = -1;
  int bg_rgb = -1;
  bool bold = false;
  bool underline = false;
  bool blink = false;
  bool reverse = false;  // over two colours that are set: those colours reported exchanged
};

enum class CursorShape { kBlock, kUnderline, kBar };
// The mouse reports the program asked the terminal for.
enum class MouseReports { kNone, kClicks, kDrags, kMotion };

// What an xterm sends for the keys, for Send().
namespace keys {
inline constexpr std::string_view kEsc = "\x1b", kEnter = "\r", kBackspace = "\x7f", kTab = "\t";
inline constexpr std::string_view kUp = "\x1b[A", kDown = "\x1b[B", kRight = "\x1b[C",
                                  kLeft = "\x1b[D";
inline constexpr std::string_view kHome = "\x1b[H", kEnd = "\x1b[F", kPgUp = "\x1b[5~",
                                  kPgDn = "\x1b[6~";
inline constexpr std::string_view kIns = "\x1b[2~", kDel = "\x1b[3~";
inline constexpr std::string_view kF1 = "\x1bOP", kF10 = "\x1b[21~", kCtrlC = "\x03";
inline constexpr std::string_view kCtrlHome = "\x1b[1;5H", kCtrlEnd = "\x1b[1;5F";
inline constexpr std::string_view kCtrlPgUp = "\x1b[5;5~", kCtrlPgDn = "\x1b[6;5~";
inline constexpr std::string_view kCtrlLeft = "\x1b[1;5D", kCtrlRight = "\x1b[1;5C";
// Alt and a letter: Esc then the letter.
inline std::string Alt(char letter) {
  return std::string("\x1b") + letter;
}
}  // namespace keys

class PtySession {
 public:
  // Starts argv[0] (looked up on PATH when it has no slash) with argv[1...].
  explicit PtySession(const std::vector<std::string>& argv, PtyOptions options = {});
  ~PtySession();  // a program still running is killed
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  void Send(std::string_view bytes);
  void Resize(int columns, int rows);
  void Signal(int sig);
  // What the program gets when its terminal goes away: SIGHUP.
  void HangUp();

  // True once `text` stands somewhere on the screen (within one row).
  bool WaitForText(std::string_view text, std::optional<milliseconds> deadline = {});
  // True once `condition` holds (it is asked again whenever output has arrived).
  bool WaitUntil(const std::function<bool()>& condition, std::optional<milliseconds> deadline = {});
  // True once nothing has arrived for `quiet`.
  bool WaitQuiet(milliseconds quiet = milliseconds{60}, std::optional<milliseconds> deadline = {});
  // True once the program has ended; what it wrote until then is read.
  bool WaitExit(std::optional<milliseconds> deadline = {});

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  std::string Row(int row) const;  // the whole row, UTF-8, trailing blanks kept
  std::string Text() const;        // every row, each ended by '\n'
  ScreenCell CellAt(int column, int row) const;
  int CursorColumn() const;
  int CursorRow() const;
  bool CursorVisible() const { return cursor_visible_; }
  CursorShape Cursor() const { return cursor_shape_; }
  bool AlternateScreen() const { return alternate_screen_; }
  int Bells() const { return bells_; }
  // The pseudo-terminal is in its ordinary line mode again (canonical input, echo): no exit
  // path may leave it raw.
  bool TerminalCooked() const;
  MouseReports Mouse() const { return mouse_; }
  // Cooked, the main screen, a visible cursor, no mouse reports: the terminal as a shell gets
  // it back.
  bool TerminalRestored() const;

  bool Exited() const { return exit_code_.has_value(); }
  std::optional<int> ExitCode() const { return exit_code_; }  // exit status, or 128 + signal
  std::size_t BytesReceived() const { return bytes_received_; }
  pid_t Pid() const { return pid_; }
  // The program's XDG_STATE_HOME when the session made it; empty when the test set its own.
  const std::string& StateHome() const { return state_home_; }

  static int PcColour(int terminal_colour);

 private:
  struct VTermParts;
  bool Pump(milliseconds wait);  // reads what is there within `wait`; false when nothing came
  void Reap(bool block);
  milliseconds Deadline(std::optional<milliseconds> d) const {
    return d.value_or(options_.deadline);
  }

  friend struct VTermCallbacks;

  PtyOptions options_;
  std::string state_home_;  // the scratch XDG_STATE_HOME, removed afterwards; empty for none
  int columns_, rows_;
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  std::optional<int> exit_code_;
  std::size_t bytes_received_ = 0;
  bool cursor_visible_ = true;
  bool alternate_screen_ = false;
  int bells_ = 0;
  CursorShape cursor_shape_ = CursorShape::kBlock;
  MouseReports mouse_ = MouseReports::kNone;
  VTermParts* vt_ = nullptr;
};

}  // namespace bv::e2e
