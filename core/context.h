// SPDX-License-Identifier: MIT
// The viewer context: the whole state of one run, one record per concern, created by the
// program entry (or a test) and passed by reference to every operation.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "book/image.h"
#include "console/console.h"
#include "core/jump_history.h"

namespace bv::printer {
class Printer;
}
namespace bv::runner {
class LaunchServices;
}

namespace bv::core {

class PositionFile;

// Thrown after ShutDown when a command ends the program at once (Q in the contents menu);
// the program entry returns `code`.
struct ProgramExit {
  int code = 0;
};

struct ViewState {
  int screen_rows = 25;
  int top_line = 0;    // book lines above the first text row
  int first_line = 1;  // always top_line + 1
  int column_offset = 0;
  int line_count = 0;
  std::string margin;  // LeftMargin blanks
  std::uint8_t start_attr = 0x07;
  std::uint8_t found_attr = 0x30;
  int current_entry = 1;
  int entry_width = 0;
  bool enter_repeats = false;
  // Digits typed before G or %, shown on the bottom row until a key uses or drops them.
  std::string typed_number;

  // Whether the viewer holds the terminal: back ends take it over when they are made, ShutDown
  // gives it back and SetupScreen takes it again.
  bool screen_taken = true;

  void SetFirstLine(int line) {
    first_line = line;
    top_line = line - 1;
  }
  // Rows 2 to screen_rows - 1 carry the book; a terminal of one or two rows has none.
  int TextRows() const { return std::max(0, screen_rows - 2); }
  // A page step keeps one line of the old page in view; it never stands still or goes back,
  // however small the terminal.
  int PageStep() const { return std::max(1, screen_rows - 3); }
};

struct SchemeState {
  std::uint8_t page = 0x07;
  std::uint8_t emphasis1 = 0x0E;  // after 06h
  std::uint8_t emphasis2 = 0x0A;  // after 10h
  std::uint8_t emphasis3 = 0x0F;  // after 03h
  std::uint8_t bar = 0x70;
  std::uint8_t status = 0x1F;  // bottom-row dialogues
};

struct SearchState {
  std::string text;  // as typed
  std::string key;   // upper-cased
  bool global = true;
  // The range of the last F, which its repeats keep scanning wherever the page has gone since.
  int range_first = 1;
  int range_last = 0;
  int search_line = 0;
  int resume_line = 0;
};

// The character codes of the files T writes: the PC's own (code page 437, CR LF line ends), or
// for Linux editors UTF-8 with LF line ends.
enum class FileCodes : std::uint8_t { kPc, kUtf8 };

struct OutputState {
  std::string file_name;
  // Chosen at start-up from the locale and BOOKVIEW_FILE_CODES; the PC's codes until then.
  FileCodes codes = FileCodes::kPc;
};

struct PrintState {
  bool is_laser = false;
  std::string bold_on, bold_off, italic_on, italic_off, underline_on, underline_off,
      page_length_code;
  int page_length = 66;
  int page_number = 1;
  int lines_on_page = 0;
  bool pause_each_page = false;
  bool plain_line_drawing = false;
  bool continue_next_page = true;
};

struct LaunchState {
  bool no_pause = false;
  bool no_swap = false;
  int run_result = 0;
  char swap_digit = '1';
};

struct Context {
  Context(book::BookImage book_image, console::Console& console,
          std::vector<std::string> arguments = {})
      : book(book_image), con(console), args(std::move(arguments)) {}

  book::BookImage book;
  console::Console& con;
  std::vector<std::string> args;  // command-line arguments, without the program name
  // Where the refusal of a bad colour number goes, before the terminal is taken over.
  // Null stands for the process's standard error.
  std::FILE* standard_error = nullptr;

  ViewState view;
  SchemeState scheme;
  SearchState search;
  OutputState output;
  PrintState print;
  LaunchState launch;
  JumpHistory jumps;

  // Platform layers, owned by the program entry (or a test's fakes).
  printer::Printer* printer = nullptr;
  runner::LaunchServices* launch_services = nullptr;
  // Where the reading position is kept between runs; null: nowhere.
  const PositionFile* positions = nullptr;
};

}  // namespace bv::core
