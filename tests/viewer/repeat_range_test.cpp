// SPDX-License-Identifier: MIT
// A local repeat keeps scanning the section of its F, whatever command ran between: the ranges
// the other commands choose are theirs alone.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/output/fake_printer.h"
#include "tests/viewer/headless_viewer.h"

namespace bv::testing {
namespace {

namespace scan = console::scan;

// "alpha" once in each section; two program links in the first, so X opens its menu.
TestBook AlphaBook() {
  TestBook book;
  book.Title("Alpha").Rights(3).Credit("Credited to nobody");
  book.NumberedLines(2).Line("alpha in One").Line("[X:first] a program");
  book.Line("[X:second] another program").NumberedLines(15);
  book.NumberedLines(19).Line("alpha in Two").NumberedLines(20);
  return book.Section("One", 1).Section("Two", 21);
}

struct Between {
  const char* name;
  std::function<void(HeadlessViewer&)> keys;  // the command, to its end
  int first_line;                             // where it leaves the page
};

void PrintTo(const Between& c, std::ostream* os) {
  *os << c.name;
}

class LocalRepeat : public ::testing::TestWithParam<Between> {};

TEST_P(LocalRepeat, StaysInItsSectionAfterAnotherCommand) {
  const Between& c = GetParam();
  TestBook book = AlphaBook();
  FakePrinter printer;
  HeadlessViewer v(book, {.printer = &printer});
  ASSERT_TRUE(v.StartOnPage());
  v.Keys("falpha\rL");  // the hit on line 3, in section One
  v.Keys("r");          // nothing more in section One
  c.keys(v);
  v.Keys("r");
  EXPECT_FALSE(v.Loop());
  EXPECT_EQ(v.ctx.view.first_line, c.first_line);  // where the command left it: no hit in Two
  EXPECT_EQ(v.ctx.search.resume_line, 4);
  EXPECT_EQ(v.ctx.search.range_first, 1);
  EXPECT_EQ(v.ctx.search.range_last, 20);
  EXPECT_EQ(printer.jobs, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, LocalRepeat,
    ::testing::Values(
        // The whole book chosen, then Esc at the file name.
        Between{"SendToFile", [](HeadlessViewer& v) { v.Keys("tW\x1B"); }, 1},
        // Epson, the whole book, then Esc at the page length.
        Between{"Print", [](HeadlessViewer& v) { v.Keys("pEW\x1B"); }, 1},
        // The second section chosen: the page goes there.
        Between{"ContentsMenu", [](HeadlessViewer& v) { v.Keys("m").Ext(scan::kDown).Keys("\r"); },
                21},
        Between{"Launcher", [](HeadlessViewer& v) { v.Keys("x\x1B"); }, 1},
        Between{"Info", [](HeadlessViewer& v) { v.Keys("i\x1B"); }, 1}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

}  // namespace
}  // namespace bv::testing
