// bookview: the book built into this program, shown in the terminal it was started in.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "book/image.h"
#include "console/console.h"
#include "console/terminal_backend.h"
#include "data/embedded_book.h"
#include "launch/book_arena.h"
#include "launch/posix_launch.h"
#include "output/printer.h"
#include "viewer/command_loop.h"
#include "viewer/context.h"
#include "viewer/schemes.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // A refused colour number is told in the shell, before the terminal is taken over.
  if (bv::viewer::ReadSchemeArgument(args).refused) {
    std::fwrite(bv::viewer::kRefusalMessage.data(), 1, bv::viewer::kRefusalMessage.size(), stdout);
    return 0;
  }

  try {
    // The viewer changes a few header fields in memory, so it works on a copy of the header;
    // both blocks are copied onto pages of their own, which a program run swaps out.
    bv::launch::BookArena book(bv::data::EmbeddedHeader(), bv::data::EmbeddedText());
    bv::console::TerminalBackend terminal;
    bv::console::Console console(terminal);
    bv::viewer::Context ctx(book.Image(), console, std::move(args));
    bv::launch::PosixLaunch launch(&book.Region());
    ctx.launch_services = &launch.Services();
    const auto printer = bv::output::PrinterFromEnvironment();
    ctx.printer = printer.get();
    return bv::viewer::RunViewer(ctx);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bookview: %s\n", e.what());
    return 1;
  }
}
