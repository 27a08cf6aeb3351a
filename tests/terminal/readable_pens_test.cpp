// SPDX-License-Identifier: MIT
// Every screen of the viewer in every scheme, as terminals of 8, 16 and 256 colours show it: no
// text may stand in its background's colour. And the colours each scheme sends to a terminal of
// eight colours, against tests/terminal/golden/eight_colour_schemes.txt.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "core/schemes.h"
#include "terminal/pen_colours.h"
#include "terminal/pen_table.h"
#include "terminal/terminal_glyphs.h"
#include "tests/support/golden.h"
#include "tests/support/key_script.h"
#include "tests/viewer/headless_viewer.h"

namespace bv::testing {
namespace {

namespace scan = console::scan;
using terminal::Palette;
using terminal::Pen;
using terminal::PenTable;

// Sections, so that it opens in its contents menu; the three emphasis colours, two program
// links, a line too long for the page, credits and output rights.
TestBook ReadableBook(int scheme) {
  TestBook book;
  book.Title("Readable").Scheme(scheme).MenuStyle(1 + scheme % 10).Rights(3);
  book.Line("\x06one\x05 and \x10two\x11 and \x03three\x04 colours");
  book.Line("[Xfirst]The first program");
  book.Line("[Xsecond]The second program");
  book.Line(std::string(90, 'w'));
  book.NumberedLines(40);
  book.Section("Start", 1).Section("Middle", 20).Section("End", 35);
  book.Credit("Readable, a book of colours");
  return book;
}

struct Screen {
  const char* name;
  KeyScript keys;  // from the contents menu the book opens in
};

const std::vector<Screen>& Screens() {
  static const std::vector<Screen> screens = {
      {"menu", {}},
      {"page", {Chars{"\x1B"}}},
      {"help", {Chars{"\x1B"}, Scan{scan::kF1}}},
      {"info", {Chars{"\x1Bi"}}},
      {"find prompt",
       {Chars{"\x1B"
              "fo"}}},
      {"global or local",
       {Chars{"\x1B"
              "fone\r"}}},
      {"hit",
       {Chars{"\x1B"
              "fone\r\r"}}},
      {"output range", {Chars{"\x1Bt"}}},
      {"print range", {Chars{"\x1Bp"}}},
      {"launcher", {Chars{"\x1Bx"}}},
      {"number",
       {Chars{"\x1B"
              "12"}}},
      {"sideways", {Chars{"\x1B"}, Scan{scan::kRight}}},
  };
  return screens;
}

struct Terminal {
  const char* name;
  Palette palette;
};
constexpr Terminal kTerminals[] = {
    {"8 colours", Palette::kEight},
    {"16 colours", Palette::kSixteen},
    {"256 colours", Palette::kSixteen},  // the same pens, sent as palette entries (below)
};

TEST(ReadablePens, NoSchemeLosesTextOnAnyScreen) {
  for (int scheme = 0; scheme < core::kSchemeCount; ++scheme) {
    for (const Screen& screen : Screens()) {
      TestBook book = ReadableBook(scheme);
      HeadlessViewer v(book);
      Queue(v.backend, screen.keys);
      try {
        if (v.Start()) v.Loop();
      } catch (const console::InputClosed&) {
        // the keys ran out in the menu the book opens in
      }
      const console::Frame& frame = v.backend.LastFrame();
      std::set<std::uint8_t> attrs;
      for (const console::Cell& cell : frame.cells) {
        if (!terminal::IsBlank(cell.ch)) attrs.insert(cell.attr);
      }
      for (const Terminal& terminal : kTerminals) {
        const PenTable pens(terminal.palette, frame.bright_backgrounds, false);
        for (const std::uint8_t attr : attrs) {
          const int pc_fg = attr & 0x0F;
          const int pc_bg = (attr >> 4) & (frame.bright_backgrounds ? 0x0F : 0x07);
          if (pc_fg == pc_bg) continue;  // meant to be unseen
          EXPECT_NE(pens[attr].fg, pens[attr].bg)
              << "scheme " << scheme << ", " << screen.name << ", " << terminal.name
              << ", attribute " << std::hex << int{attr};
        }
      }
    }
  }
}

// The PC's sixteen colours stay sixteen on a terminal of 256, in the part of its palette that
// themes leave alone; brown is the cube's #AF5F00.
TEST(ReadablePens, TheSixteenColoursAreApartIn256) {
  std::set<int> entries;
  for (int pc = 0; pc < 16; ++pc) {
    const int entry = terminal::Nearest256(pc);
    EXPECT_GE(entry, 16) << pc;
    entries.insert(entry);
  }
  EXPECT_EQ(entries.size(), 16u);
  EXPECT_EQ(terminal::Nearest256(6), 130);
  EXPECT_EQ(terminal::PcRgb(6), (terminal::Rgb{0xAA, 0x55, 0x00}));
}

std::string PenName(const Pen& pen) {
  static constexpr const char* kNames[] = {"black", "red",     "green", "yellow",
                                           "blue",  "magenta", "cyan",  "white"};
  std::string name = (pen.video & Pen::kBold) != 0 ? "bold " : "";
  name += kNames[pen.fg & 7];
  name += " on ";
  name += kNames[pen.bg & 7];
  return name;
}

std::string PenRow(const PenTable& pens, const char* what, std::uint8_t attr) {
  char text[64];
  std::snprintf(text, sizeof text, "  %-11s %02X  %s\n", what, attr, PenName(pens[attr]).c_str());
  return text;
}

// Where eight colours fold text onto its background's colour, the colour put in its place reads
// at 3 to 1 or better as the Linux console and xterm show it, bold brightening or not; and text
// the PC shows readably on brown stays readable where xterm's "brown" is a bright yellow.
TEST(ReadablePens, FoldedTextIsReplacedByReadableText) {
  for (int pc_bg = 0; pc_bg < 16; ++pc_bg) {
    for (int pc_fg = 0; pc_fg < 16; ++pc_fg) {
      if (pc_fg == pc_bg || (pc_fg & 7) != (pc_bg & 7)) continue;
      const auto attr = static_cast<std::uint8_t>(pc_bg << 4 | pc_fg);
      const terminal::TerminalLook look = terminal::LookOf(attr, true, Palette::kEight);
      const int shown_fg = terminal::TerminalColour(look.fg) + (look.bold ? 8 : 0);
      EXPECT_GE(terminal::WorstContrast(shown_fg, terminal::TerminalColour(look.bg)), 3.0)
          << "attribute " << std::hex << int{attr};
    }
  }
  const PenTable pens(Palette::kEight, true, false);
  for (const std::uint8_t on_brown : {0x6E, 0x6F, 0x6A, 0x6B}) {
    EXPECT_EQ(PenName(pens[on_brown]), "black on yellow") << std::hex << int{on_brown};
  }
}

// What each scheme's attributes become with eight colours and bright backgrounds, as the
// terminal names its colours (yellow is the PC's brown, white its light grey).
TEST(ReadablePens, EightColourSchemes) {
  const PenTable pens(Palette::kEight, true, false);
  std::string text;
  for (int scheme = 0; scheme < core::kSchemeCount; ++scheme) {
    TestBook book;
    book.Scheme(scheme).NumberedLines(3);
    HeadlessViewer v(book);
    ASSERT_TRUE(v.Start());
    const core::SchemeState& s = v.ctx.scheme;
    text += "scheme " + std::to_string(scheme) + "\n";
    text += PenRow(pens, "page", s.page) + PenRow(pens, "after 06h", s.emphasis1) +
            PenRow(pens, "after 10h", s.emphasis2) + PenRow(pens, "after 03h", s.emphasis3) +
            PenRow(pens, "bars", s.bar) + PenRow(pens, "prompts", s.status);
  }
  ExpectGolden(text, "tests/terminal/golden/eight_colour_schemes.txt");
}

}  // namespace
}  // namespace bv::testing
