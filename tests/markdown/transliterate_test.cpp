// SPDX-License-Identifier: MIT
// The look-alikes for characters that code page 437 lacks.
#include "tools/transliterate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bv::tools {
namespace {

struct Case {
  std::string utf8;
  std::string ascii;
};

TEST(Transliterate, TheTable) {
  const std::vector<Case> cases = {
      {"\xE2\x80\x98s\xE2\x80\x99", "'s'"},
      {"\xE2\x80\x9Cq\xE2\x80\x9D", "\"q\""},
      {"\xE2\x80\x9E", "\""},
      {"a\xE2\x80\x93z", "a-z"},
      {"a\xE2\x80\x94z", "a--z"},
      {"\xE2\x80\x90", "-"},
      {"\xE2\x88\x92", "-"},
      {"\xE2\x80\xA6", "..."},
      {"\xC2\xA9", "(c)"},
      {"\xC2\xAE", "(R)"},
      {"\xE2\x84\xA2", "(TM)"},
      {"a\xC2\xA0z", "a z"},
      {"a\xE2\x80\xAFz", "a z"},
      {"a\xE2\x80\x8Bz", "az"},
      {"soft\xC2\xADhyphen", "softhyphen"},
      {"\xE2\x80\xA2", "*"},
      {"\xE2\x86\x90", "<-"},
      {"\xE2\x87\x92", "=>"},
      {"\xE2\x89\xA0", "!="},
      {"\xC3\x97", "x"},
      {"\xE2\x82\xAC", "EUR"},
      {"\xE2\x9C\x93", "v"},
      {"\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       "L\xC3\xB3"
       "dz"},  // ó is in the code page: kept
      {"\xC3\x80\xC3\x98\xC3\xB5", "AOo"},
      {"\xC5\x92uvre", "OEuvre"},
  };
  for (const Case& c : cases) {
    Transliterator t("f", false);
    EXPECT_EQ(t.Apply(c.utf8, 1, 1), c.ascii) << c.utf8;
    EXPECT_TRUE(t.problems().empty()) << c.utf8;
  }
}

TEST(Transliterate, EveryLookAlikeFitsABookLine) {
  for (char32_t c = 0x80; c < 0x10000; ++c) {
    const auto alike = LookAlike(c);
    if (!alike) continue;
    EXPECT_FALSE(FitsBookLine(c)) << "U+" << std::hex << static_cast<unsigned>(c)
                                  << " needs no look-alike";
    for (char a : *alike) {
      EXPECT_TRUE(a >= 0x20 && a < 0x7F && a != '~') << std::hex << static_cast<unsigned>(c);
    }
  }
}

TEST(Transliterate, CodePage437StaysAndControlGlyphsGoForBookLines) {
  EXPECT_TRUE(FitsBookLine(U'\u00e9'));   // é
  EXPECT_TRUE(FitsBookLine(U'\u2502'));   // │
  EXPECT_TRUE(FitsBookLine(U'\u00a7'));   // § is 15h, shown as itself
  EXPECT_FALSE(FitsBookLine(U'\u2665'));  // ♥ is 03h, a colour switch
  EXPECT_FALSE(FitsBookLine(U'\u2190'));  // ← is 1Bh, which starts a run line
  Transliterator line("f", false);
  EXPECT_EQ(line.Apply("\xE2\x99\xA5", 1, 1), "?");
  // A book source keeps ♥ for its parser, which names the \x03 the author may have meant.
  Transliterator source("f", false, Transliterator::Target::kBookSource);
  EXPECT_EQ(source.Apply("\xE2\x99\xA5", 1, 1), "\xE2\x99\xA5");
}

TEST(Transliterate, CountsAndNamesWhereTheUnknownStand) {
  Transliterator t("doc.book", false);
  EXPECT_EQ(t.ApplyToSource("\xE2\x80\x94 one\nand \xF0\x9F\x98\x80 two \xE2\x80\xA6\n"),
            "-- one\nand ? two ...\n");
  EXPECT_EQ(t.replaced(), 2);
  EXPECT_EQ(t.problems(), (std::vector<std::string>{
                              "doc.book:2:5: character U+1F600 has no form in code page 437; "
                              "written as \"?\""}));
  EXPECT_EQ(t.CountWarning(),
            "doc.book: 2 characters outside code page 437 written as look-alikes (such as \"--\" "
            "for a dash)");
  Transliterator strict("doc.book", true);
  strict.Apply("\xE2\x80\x94", 4, 7);
  EXPECT_EQ(strict.problems().size(), 1U);
  EXPECT_EQ(strict.problems()[0].rfind("doc.book:4:7: character U+2014", 0), 0U);
  EXPECT_EQ(strict.CountWarning(), "");
}

TEST(Transliterate, MalformedUtf8BecomesAQuestionMark) {
  Transliterator t("f", false);
  EXPECT_EQ(t.Apply("a\xC3", 1, 1), "a?");
  EXPECT_EQ(t.Apply("\xFF"
                    "b",
                    1, 1),
            "?b");
  EXPECT_EQ(t.problems().size(), 2U);
}

}  // namespace
}  // namespace bv::tools
