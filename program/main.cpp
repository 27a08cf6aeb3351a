// SPDX-License-Identifier: MIT
// bookview: the book built into this program, shown in the terminal it was started in.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "book/image.h"
#include "console/console.h"
#include "core/context.h"
#include "core/position_file.h"
#include "core/schemes.h"
#include "data/embedded_book.h"
#include "launch/book_arena.h"
#include "launch/posix_launch.h"
#include "output/file_codes.h"
#include "printer/printer.h"
#include "program/plain_text.h"
#include "program/process_start.h"
#include "program/program_info.h"
#include "terminal/terminal_backend.h"
#include "viewer/command_loop.h"

namespace {

bool Print(std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

// Whatever stdio still holds goes out now, so that a failure shows in the status.
bool CloseStandardOutput() {
  return std::fflush(stdout) == 0 && std::fclose(stdout) == 0;
}

// --help and --version: a text that did not arrive is an error, as GNU programs tell it.
int Answer(std::string_view text) {
  if (Print(text) && CloseStandardOutput()) return 0;
  std::fprintf(stderr, "bookview: write error: %s\n", std::strerror(errno));
  return 1;
}

// A pipe or a file gets the book's text, as `man > file` does, when the book lets text be sent
// to files; nothing when it does not, and the reason is told. A reader that left ends the
// program quietly by SIGPIPE, as cat does; a full disk is an error, never a quiet success.
int WriteBookText() {
  const auto embedded = bv::data::EmbeddedHeader();
  std::vector<std::uint8_t> header(embedded.begin(), embedded.end());
  const bv::book::BookImage book(std::span<std::uint8_t, bv::book::kHeaderSize>(header),
                                 bv::data::EmbeddedText());
  if (!book.MaySendToFile()) {
    std::fputs("bookview: the output is not a terminal, and this book may not be sent to files\n",
               stderr);
    return 1;
  }
  std::signal(SIGPIPE, SIG_DFL);
  if (Print(bv::program::PlainText(book)) && CloseStandardOutput()) return 0;
  std::fprintf(stderr, "bookview: cannot write the text: %s\n", std::strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  bv::program::PrepareProcess();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (const auto info = bv::program::InformationRequest(args, BOOKVIEW_VERSION)) {
    return Answer(*info);
  }
  // A refused colour number is told in the shell, before the terminal is taken over.
  if (bv::core::ReadSchemeArgument(args).refused) {
    std::fwrite(bv::core::kRefusalMessage.data(), 1, bv::core::kRefusalMessage.size(), stderr);
    return bv::core::kRefusalStatus;
  }
  if (!::isatty(STDOUT_FILENO)) return WriteBookText();

  try {
    // The viewer changes a few header fields in memory, so it works on a private copy of the
    // header; both blocks lie on pages of their own (mapped privately from the program file, or
    // copied when that cannot be done), which a program run swaps out.
    bv::launch::BookArena book(bv::data::EmbeddedHeader(), bv::data::EmbeddedText());
    const bv::base::UniqueFd keyboard = bv::program::KeyboardTerminal();
    // (With no terminal to draw on either, the terminal back end says so.)
    if (keyboard.get() < 0 && ::isatty(STDIN_FILENO) == 0 && ::isatty(STDOUT_FILENO) != 0) {
      std::fputs("bookview: no terminal to read keys from\n", stderr);
      return 1;
    }
    bv::terminal::TerminalOptions options;
    if (keyboard.get() >= 0) options.input_fd = keyboard.get();
    bv::terminal::TerminalBackend terminal(options);
    bv::console::Console console(terminal);
    bv::core::Context ctx(book.Image(), console, std::move(args));
    bv::launch::PosixLaunch launch(&book.Region(), &terminal);
    ctx.launch_services = &launch.Services();
    const auto printer = bv::printer::PrinterFromEnvironment();
    ctx.printer = printer.get();
    ctx.output.codes = bv::output::FileCodesFromEnvironment(terminal.Utf8());
    const auto positions = bv::core::PositionFileFromEnvironment(ctx.book);
    if (positions) ctx.positions = &*positions;
    return bv::viewer::RunViewer(ctx);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bookview: %s\n", e.what());
    return 1;
  }
}
