// SPDX-License-Identifier: MIT
// Every key, plain and extended, against what the page's keys have always done: the tables of
// the command loop written out again here independently, then each of the 512 keys pressed on
// a fresh viewer and its outcome compared.
#include "viewer/command_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "core/bars.h"
#include "core/renderer.h"
#include "tests/viewer/headless_viewer.h"

namespace bv::testing {
namespace {

namespace scan = console::scan;

struct Press {
  std::uint8_t code = 0;
  bool extended = false;
  friend bool operator==(const Press&, const Press&) = default;
  friend bool operator<(const Press& a, const Press& b) {
    return std::pair(a.code, a.extended) < std::pair(b.code, b.extended);
  }
};

// What a key is expected to do.
struct Expect {
  enum Kind {
    kNothing,  // the screen and the view stay exactly as they were
    kMove,     // the view moves to first_line and offset
    kAs,       // exactly what `as` does
    kCommand,  // a command takes the screen (its own tests say how)
    kScheme,   // the next colour scheme
    kQuit,     // the loop ends
  } kind = kNothing;
  int first_line = 0;
  int offset = 0;
  Press as{};
};

struct Setting {
  const char* name;
  bool menu_and_rights;  // two contents entries and both output rights, a search done before
};

constexpr int kLines = 100;
constexpr int kFirst = 30;
constexpr int kOffset = 20;

Expect Move(int first_line, int offset = kOffset) {
  return {Expect::kMove, first_line, offset};
}
Expect As(char c) {
  return {Expect::kAs, 0, 0, {static_cast<std::uint8_t>(c), false}};
}
Expect Is(Expect::Kind kind) {
  return {kind};
}

// The dispatch tables of the command loop as they stood before the keys that the reader's
// comfort added, from line 30 and offset 20 of a 100-line book on 25 rows.
Expect Before(Press key, const Setting& s) {
  const std::uint8_t code = console::UpperCase(key.code);  // scan codes too
  if (key.extended) {
    switch (code) {
      case scan::kUp:
        return Move(kFirst - 1);
      case scan::kDown:
        return Move(kFirst + 1);
      case scan::kLeft:
        return Move(kFirst, kOffset - 1);
      case scan::kRight:
        return Move(kFirst, kOffset + 1);
      case 0x54:
        return Move(kFirst, kOffset + 8);
      case 0x0F:
      case 0x53:
        return Move(kFirst, kOffset - 8);
      case scan::kPgDn:
        return Move(kFirst + 22);
      case scan::kPgUp:
        return Move(kFirst - 22);
      case 0x47:
      case 0x84:
        return Move(1);
      case 0x4F:
      case 0x56:
        return Move(kLines - 22);
      case scan::kAltC:
        return Is(Expect::kScheme);
      case scan::kF10:
        return s.menu_and_rights ? As('M') : Is(Expect::kNothing);
      default:
        return Is(Expect::kNothing);
    }
  }
  if (code != key.code) return As(static_cast<char>(code));
  switch (code) {
    case 'F':
    case 'I':
    case 'X':
      return Is(Expect::kCommand);
    case 'R':
      return s.menu_and_rights ? Move(60) : Is(Expect::kNothing);  // the hit on line 70
    case 'T':
    case 'P':
    case 'M':
      return s.menu_and_rights ? Is(Expect::kCommand) : Is(Expect::kNothing);
    case ' ':
      return Move(kFirst + 1);
    case console::kKeyTab:
      return Move(kFirst, kOffset + 8);
    case console::kKeyEsc:
      return s.menu_and_rights ? As('M') : Is(Expect::kCommand);  // the menu, or "Quit?"
    case 'Q':
      return Is(Expect::kQuit);
    default:
      return Is(Expect::kNothing);
  }
}

// The keys that had no meaning and have one now; their own tests say what they do.
const std::set<Press>& NewKeys() {
  static const std::set<Press> keys{{'J'},
                                    {'K'},
                                    {'B'},
                                    {'/'},
                                    {'N'},
                                    {'?'},
                                    {'H'},
                                    {'j'},
                                    {'k'},
                                    {'b'},
                                    {'n'},
                                    {'h'},
                                    {'C'},
                                    {'c'},
                                    {'<'},
                                    {'>'},
                                    {'G'},
                                    {'g'},
                                    {'%'},
                                    {'0'},
                                    {'1'},
                                    {'2'},
                                    {'3'},
                                    {'4'},
                                    {'5'},
                                    {'6'},
                                    {'7'},
                                    {'8'},
                                    {'9'},
                                    {scan::kClick, true},
                                    {scan::kF1, true},
                                    {scan::kWheelUp, true},
                                    {scan::kWheelDown, true}};
  return keys;
}

struct Outcome {
  std::string screen;
  int first_line = 0;
  int offset = 0;
  int scheme = 0;
  int windows = 0;
  bool quit = false;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Two program links on the page, so that X opens the launcher's menu.
TestBook BookFor(const Setting& s) {
  TestBook book;
  for (int line = 1; line <= kLines; ++line) {
    if (line == 35 || line == 36) {
      book.Line("[Xdemo" + std::to_string(line) + "]Run demonstration " + std::to_string(line));
    } else {
      book.Line("Line " + std::to_string(line));
    }
  }
  if (s.menu_and_rights) {
    book.Rights(3).Section("First", 1).Section("Second", 50);
  } else {
    book.Rights(0).Section("Only", 1);
  }
  return book;
}

// The keys on a fresh viewer at line 30 and offset 20; nullopt: no key at all.
Outcome PressOn(const Setting& s, std::optional<Press> key) {
  TestBook book = BookFor(s);
  HeadlessViewer v(book);
  EXPECT_TRUE(v.StartOnPage());
  v.ctx.view.SetFirstLine(kFirst);
  v.ctx.view.column_offset = kOffset;
  if (s.menu_and_rights) {
    v.ctx.search.text = "Line 70";
    v.ctx.search.key = "LINE 70";
    v.ctx.search.range_first = 1;
    v.ctx.search.range_last = kLines;
    v.ctx.search.resume_line = 1;
  }
  core::DrawBars(v.ctx);
  core::DrawPage(v.ctx);
  if (key) v.backend.Key(key->code, key->extended);
  Outcome o;
  o.quit = v.Loop();
  o.screen = DumpScreen(v.con);
  o.first_line = v.ctx.view.first_line;
  o.offset = v.ctx.view.column_offset;
  o.scheme = v.ctx.book.ColourScheme();
  o.windows = v.con.WindowDepth();
  return o;
}

class EveryKey : public ::testing::TestWithParam<Setting> {};

TEST_P(EveryKey, DoesWhatItDidBefore) {
  const Setting& s = GetParam();
  const Outcome still = PressOn(s, std::nullopt);
  for (int extended = 0; extended <= 1; ++extended) {
    for (int code = 0; code <= 0xFF; ++code) {
      const Press key{static_cast<std::uint8_t>(code), extended == 1};
      if (NewKeys().contains(key)) continue;
      if (key == Press{console::kKeyBackspace}) continue;  // goes back: nothing without a jump
      const Expect want = Before(key, s);
      const Outcome got = PressOn(s, key);
      const std::string what = (key.extended ? "extended " : "plain ") + std::to_string(code);
      switch (want.kind) {
        case Expect::kNothing:
          EXPECT_EQ(got, still) << what;
          break;
        case Expect::kMove:
          EXPECT_EQ(got.first_line, want.first_line) << what;
          EXPECT_EQ(got.offset, want.offset) << what;
          EXPECT_FALSE(got.quit) << what;
          break;
        case Expect::kAs:
          EXPECT_EQ(got, PressOn(s, want.as)) << what;
          break;
        case Expect::kCommand:
          EXPECT_NE(got, still) << what;
          EXPECT_FALSE(got.quit) << what;
          break;
        case Expect::kScheme:
          EXPECT_EQ(got.scheme, still.scheme + 1) << what;
          break;
        case Expect::kQuit:
          EXPECT_TRUE(got.quit) << what;
          break;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Books, EveryKey,
                         ::testing::Values(Setting{"menu_rights_and_a_search", true},
                                           Setting{"one_entry_no_rights", false}),
                         [](const auto& param_info) { return param_info.param.name; });

// Each row names its keys for the help, and no key reaches two rows under one condition.
TEST(CommandTable, RowsAreNamedAndDistinct) {
  std::set<std::tuple<int, bool, viewer::Condition>> seen;
  for (const viewer::Command& row : viewer::CommandTable()) {
    EXPECT_FALSE(row.keys.empty()) << int{row.code};
    EXPECT_FALSE(row.help.empty()) << int{row.code};
    EXPECT_NE(row.run, nullptr) << int{row.code};
    EXPECT_TRUE(seen.insert({row.code, row.extended, row.when}).second) << int{row.code};
  }
}

}  // namespace
}  // namespace bv::testing
