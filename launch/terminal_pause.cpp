#include "launch/terminal_pause.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace bv::launch {
namespace {

constexpr int kColumns = 80;

void WriteAll(std::string_view s) {
  while (!s.empty()) {
    const ssize_t n = write(STDOUT_FILENO, s.data(), s.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    s.remove_prefix(static_cast<std::size_t>(n));
  }
}

int TerminalRows() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0) return ws.ws_row;
  return 25;
}

// One key: the terminal in byte-at-a-time mode without echo or signals for one read.
void WaitForKey() {
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return;
  char bytes[64];
  while (read(STDIN_FILENO, bytes, sizeof bytes) < 0 && errno == EINTR) {
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace

void PauseOnTerminal(std::string_view text, bool colour) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return;
  const int length = static_cast<int>(text.size());
  const int col = length >= kColumns ? 1 : 1 + (kColumns - length) / 2;
  const int row = std::max(1, TerminalRows() - 1);
  std::string out = "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
  if (colour) out += "\x1b[0;1;33;40m";
  out += text;
  if (colour) out += "\x1b[0m";
  WriteAll(out);
  WaitForKey();
  // The message has done its work; what stays on the terminal after the viewer ends is the
  // program's own output.
  WriteAll("\r\x1b[2K");
}

}  // namespace bv::launch
