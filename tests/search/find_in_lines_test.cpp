// SPDX-License-Identifier: MIT
#include "search/find_in_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "book/decoder.h"
#include "console/console.h"
#include "search/match.h"
#include "tests/support/test_book.h"

namespace bv::search {
namespace {

using testing::TestBook;

// What the search means: each line decoded, the first that holds the key.
std::optional<LineHit> Reference(const book::BookImage& book, int first, int last,
                                 std::string_view key) {
  for (int line = std::max(first, 1); line <= std::min(last, book.LineCount()); ++line) {
    const std::string text = book::LineText(book, line, false);
    if (const std::size_t pos = FindIgnoringCase(text, key); pos != std::string::npos) {
      return LineHit{line, pos};
    }
  }
  return std::nullopt;
}

void ExpectAgrees(const book::BookImage& book, int first, int last, const std::string& key) {
  std::string text;
  const auto want = Reference(book, first, last, key);
  const auto got = FindInLines(book, first, last, key, text);
  ASSERT_EQ(got.has_value(), want.has_value())
      << "key \"" << key << "\" in " << first << ".." << last;
  if (want) {
    EXPECT_EQ(got->line, want->line) << key;
    EXPECT_EQ(got->pos, want->pos) << key;
  }
}

// Lines whose text is not their stored bytes: a colour switch in a word, a tab where the key has
// spaces, runs, a line past the longest text, a control byte the text keeps.
TEST(FindInLines, FindsWhatDecodingEachLineFinds) {
  TestBook book;
  book.Line("plain words on a line")
      .Line("qu\x06ick brown fox")                        // a colour switch inside the word
      .Line("a\tb here")                                  // a tab: eight spaces in the text
      .Line(std::string("\x1b\x07Q\x05", 4))              // an ESC run line: "QQQQQ"
      .Line(std::string("\x00z\x03", 3))                  // a NUL run line: "zzz"
      .Line(std::string(250, 'x') + "needle at the end")  // past the longest text
      .Line("bell\x07inside")
      .Line("Quick again, QUICK")
      .Line("needle");
  const std::vector<std::string> keys = {"QUICK",  "QU",        "A        B", "QQQ",     "ZZ",
                                         "NEEDLE", "BELL\x07I", "WORDS ON",   "FOX",     "X",
                                         "?",      " B",        "K B",        "AGAIN, Q"};
  for (const std::string& key : keys) {
    for (int first = 1; first <= book.LineCount(); ++first) {
      ExpectAgrees(book.Image(), first, book.LineCount(), key);
    }
  }
}

// Lines out of order in the text block, or with bytes between them that are no line's text,
// and a packed book: each decoded or passed over as it must be.
TEST(FindInLines, HandlesAnyLayoutOfTheLines) {
  TestBook book;
  book.Line("first line").Line("second line").Line("third line");
  // Line 2 points at the stored bytes of line 3 and line 3 at those of line 2.
  const int second = book.HeaderBytes()[book::offset::kLineIndex + 2] |
                     book.HeaderBytes()[book::offset::kLineIndex + 3] << 8;
  const int third = book.HeaderBytes()[book::offset::kLineIndex + 4] |
                    book.HeaderBytes()[book::offset::kLineIndex + 5] << 8;
  book.SetWord(book::offset::kLineIndex + 2, third).SetWord(book::offset::kLineIndex + 4, second);
  for (const std::string key : {"SECOND", "THIRD", "LINE", "FIRST"}) {
    ExpectAgrees(book.Image(), 1, 3, key);
  }

  TestBook gaps;
  gaps.Line("alpha").Line("junk between beta").Line("gamma");
  // Line 2 starts after "junk between ", which no line's text holds.
  const int start = gaps.HeaderBytes()[book::offset::kLineIndex + 2] |
                    gaps.HeaderBytes()[book::offset::kLineIndex + 3] << 8;
  gaps.SetWord(book::offset::kLineIndex + 2, start + 13);
  for (const std::string key : {"JUNK", "BETA", "GAMMA", "BETWEEN"}) {
    ExpectAgrees(gaps.Image(), 1, 3, key);
  }

  TestBook packed;
  packed.Packed(true).Line("plain").Line("with \x80 code");
  for (const std::string key : {"PLAIN", "WITH", "CODE"}) ExpectAgrees(packed.Image(), 1, 2, key);
}

// Many lines of a few letters, spaces and control bytes, every key of one to three of them.
TEST(FindInLines, AgreesOverManyLinesAndKeys) {
  std::mt19937 random(7);
  const std::string alphabet = std::string("abAB \t\x06\x07", 8);
  TestBook book;
  for (int n = 0; n < 300; ++n) {
    std::string line;
    for (int k = static_cast<int>(random() % 12); k > 0; --k) line += alphabet[random() % 8];
    if (random() % 25 == 0) line = std::string("\x1b\x07", 2) + "a" + "\x03";
    book.Line(line);
  }
  const std::string letters = "AB \x07";
  for (const char a : letters) {
    for (const char b : letters) {
      ExpectAgrees(book.Image(), 1, book.LineCount(), std::string{a});
      ExpectAgrees(book.Image(), 1, book.LineCount(), std::string{a, b});
      ExpectAgrees(book.Image(), 37, 200, std::string{a, b, 'A'});
    }
  }
}

}  // namespace
}  // namespace bv::search
