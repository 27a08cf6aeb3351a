#include "launch/posix_launch.h"

#include <unistd.h>

#include <optional>
#include <string>

#include "launch/terminal_pause.h"

namespace bv::launch {
namespace {

// The terminal is the program's while this is written; a plain line is all it needs.
void WriteLine(std::string_view line) {
  std::string text(line);
  text += "\r\n";
  std::string_view rest = text;
  while (!rest.empty()) {
    const ssize_t n = write(STDOUT_FILENO, rest.data(), rest.size());
    if (n <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

PosixLaunch::PosixLaunch(SwapRegion* region, Environment env)
    : ems_(OpenExpandedMemory(env)), swapper_(ems_.get(), starter_) {
  swapper_.SetEmsAllowed(true);
  services_.env = std::move(env);
  services_.starter = &starter_;
  services_.swap = &swapper_;
  services_.region = region;
  services_.announce = WriteLine;
  const std::optional<std::string> no_colour = services_.env("NO_COLOR");
  const bool colour = !no_colour || no_colour->empty();
  services_.pause = [colour](std::string_view text) { PauseOnTerminal(text, colour); };
}

}  // namespace bv::launch
