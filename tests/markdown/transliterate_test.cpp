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
      {"\xE2\x9C\x93", "\xE2\x88\x9A"},                 // ✓ as √
      {"\xE2\x9C\x85 \xE2\x9D\x8C", "\xE2\x88\x9A x"},  // ✅ ❌
      {"\xE2\x9C\x98", "x"},                            // ✘
      {"\xE2\x9A\xA0\xEF\xB8\x8F ok", "[warning] ok"},  // ⚠ with its variation selector
      {"\xF0\x9F\x9A\x80", "[rocket]"},
      {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "[thumbs up]"},  // a skin tone is dropped
      {"a\xE2\x80\x8D\xEF\xB8\x8F"
       "b",
       "ab"},  // zero-width joiner, selector
      {"\xF0\x9F\x9A\x80\xE2\x80\x8D\xF0\x9F\x91\x8D\xEF\xB8\x8F\xE2\x80\x8D\xE2\x9A\xA0 ok",
       "[rocket] ok"},  // pictographs joined into one: the first stands for them
      {"x\xC2\xB3 y\xE2\x81\xB4 H\xE2\x82\x82O", "x^3 y^4 H_2O"},
      {"x\xC2\xB2", "x\xC2\xB2"},                  // ² is in the code page
      {"\xCE\xB2 \xCE\xBC", "\xC3\x9F \xC2\xB5"},  // β μ as the code page's ß µ
      {"\xCE\xB1\xCE\x93\xCF\x80\xCE\xA3\xCF\x83\xCF\x84\xCE\xA6\xCE\x98\xCE\xA9\xCE\xB4\xCF\x86"
       "\xCE\xB5",
       "\xCE\xB1\xCE\x93\xCF\x80\xCE\xA3\xCF\x83\xCF\x84\xCE\xA6\xCE\x98\xCE\xA9\xCE\xB4\xCF\x86"
       "\xCE\xB5"},
      {"\xCE\xBB \xCF\x89 \xCE\x94", "lambda omega Delta"},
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
  for (char32_t c = 0x80; c < 0x20000; ++c) {
    const auto alike = LookAlike(c);
    if (!alike) continue;
    EXPECT_FALSE(FitsBookLine(c)) << "U+" << std::hex << static_cast<unsigned>(c)
                                  << " needs no look-alike";
    for (std::size_t i = 0; i < alike->size();) {
      const char32_t a = NextCodePoint(*alike, i);
      EXPECT_TRUE(FitsBookLine(a) && a != U'~') << std::hex << static_cast<unsigned>(c);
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
  EXPECT_EQ(t.ApplyToSource("\xE2\x80\x94 one\nand \xF0\x9F\xA6\xA9 two \xE2\x80\xA6\n"),
            "-- one\nand ? two ...\n");
  EXPECT_EQ(t.replaced(), 2);
  EXPECT_EQ(t.problems(), (std::vector<std::string>{
                              "doc.book:2:5: character U+1F9A9 has no form in code page 437; "
                              "written as \"?\""}));
  EXPECT_EQ(t.CountWarning(),
            "doc.book: 2 characters outside code page 437 written as look-alikes (such as \"--\" "
            "for a dash)");
  Transliterator strict("doc.book", true);
  strict.Apply("\xE2\x80\x94", 4, 7);
  EXPECT_EQ(strict.problems().size(), 1U);
  EXPECT_EQ(strict.problems()[0].rfind("doc.book:4:7: character U+2014", 0), 0U);
  EXPECT_EQ(strict.CountWarning(), "");
  // An error writes nothing, so it says nothing of what would have been written.
  strict.Apply("\xF0\x9F\xA6\xA9", 5, 1);
  EXPECT_EQ(strict.problems()[1], "doc.book:5:1: character U+1F9A9 has no form in code page 437");
}

// A document in another script would show little but "?": one error, not a warning for each
// letter, unless the author insists.
TEST(Transliterate, TextMostlyWithoutFormIsRefusedInOneMessage) {
  const std::string korean = "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4";  // three syllables
  struct {
    std::string text;
    bool refused;
  } cases[] = {
      {korean + " abc", true},                         // 3 of 6 letters have no form
      {korean + " abcdefghijkl", false},               // 3 of 15: a fifth
      {"\xF0\x9F\xA6\xA9\xF0\x9F\xA6\xA9 ab", false},  // unknown signs are no letters
  };
  for (const auto& c : cases) {
    Transliterator t("k.md", false);
    t.Apply(c.text, 1, 1);
    Diagnostics d;
    t.Report(d);
    EXPECT_EQ(d.HasErrors(), c.refused) << c.text;
    if (c.refused) {
      EXPECT_EQ(d.Errors().size(), 1u);
      EXPECT_TRUE(d.Warnings().empty());
      EXPECT_EQ(d.Errors()[0].Text(),
                "k.md: 3 of its 6 letters (50 %) have no form in code page 437, the viewer's "
                "character set, and would each be shown as \"?\" (--force makes the book all the "
                "same)");
      Diagnostics forced;
      t.Report(forced, true);
      EXPECT_FALSE(forced.HasErrors());
      EXPECT_EQ(forced.Warnings().size(), 3u);
    }
  }
}

TEST(Transliterate, MalformedUtf8BecomesAQuestionMark) {
  Transliterator t("f", false);
  EXPECT_EQ(t.Apply("a\xC3", 1, 1), "a?");
  EXPECT_EQ(t.Apply("\xFF"
                    "b",
                    1, 1),
            "?b");
  EXPECT_EQ(t.problems(), (std::vector<std::string>{
                              "f:1:2: the text is not UTF-8 here (byte C3h); written as \"?\"",
                              "f:1:1: the text is not UTF-8 here (byte FFh); written as \"?\""}));
}

}  // namespace
}  // namespace bv::tools
