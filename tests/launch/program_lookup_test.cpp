// SPDX-License-Identifier: MIT
#include "runner/program_lookup.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace bv::runner {
namespace {

using testing::InDirectory;
using testing::TempDir;

// Builds small directory trees and checks how FindCaseless and FindProgram turn a name in any
// case, with either kind of slash, into the spelling on disk. FindCaseless resolves a path against
// a base directory, while FindProgram takes a PATH string as its second argument and also tries
// extensions. Tests of relative names enter a directory through InDirectory first, and that object
// has to live until the last lookup.
TEST(FindCaseless, MatchesEveryComponentWithoutRegardToCase) {
  TempDir t;
  t.File("Tools/View.exe");
  EXPECT_EQ(FindCaseless("TOOLS\\VIEW.EXE", t.Path()), t / "Tools/View.exe");
  EXPECT_EQ(FindCaseless(t / "tools/view.EXE"), t / "Tools/View.exe");
  EXPECT_EQ(FindCaseless("TOOLS\\MISSING", t.Path()), std::nullopt);
  // Tools exists, but a directory counts as a hit only when the third argument asks for one.
  EXPECT_EQ(FindCaseless("TOOLS", t.Path()), std::nullopt);
  EXPECT_EQ(FindCaseless("TOOLS", t.Path(), true), t / "Tools");
}

TEST(FindCaseless, PrefersTheExactSpelling) {
  TempDir t;
  t.File("prog");
  t.File("PROG");
  t.File("Prog");
  EXPECT_EQ(FindCaseless("Prog", t.Path()), t / "Prog");
  // Capitals sort before small letters, so PROG precedes both Prog and prog, and the answer does
  // not depend on the order in which the directory is listed.
  EXPECT_EQ(FindCaseless("pROG", t.Path()), t / "PROG");  // the smallest other spelling
}

TEST(FindProgram, KeepsANameWithADirectoryAsGiven) {
  TempDir t;
  t.File("demo", "", 0755);
  t.File("sub/tool", "", 0755);
  InDirectory here(t.Path());
  EXPECT_EQ(FindProgram(".\\DEMO", ""), "./demo");
  // PATH holds a directory with a tool in it, yet the result stays relative to the current
  // directory.
  EXPECT_EQ(FindProgram("SUB/TOOL", t / "sub"), "sub/tool");
  EXPECT_EQ(FindProgram(t / "DEMO", ""), t / "demo");
  // No PATH search and no extension for a name that gives its directory.
  t.File("bin/other.exe", "", 0755);
  EXPECT_EQ(FindProgram("SUB/OTHER", t / "bin"), std::nullopt);
  EXPECT_EQ(FindProgram("./OTHER", t / "bin"), std::nullopt);
}

// A program planted next to the book is never what a bare name runs.
TEST(FindProgram, NeverTakesABareNameFromTheCurrentDirectory) {
  TempDir t;
  t.File("work/DATE", "", 0755);
  t.File("work/date.exe", "", 0755);
  t.File("bin/date", "", 0755);
  InDirectory here(t / "work");
  EXPECT_EQ(FindProgram("date", t / "bin"), t / "bin/date");
  EXPECT_EQ(FindProgram("DATE", ""), std::nullopt);
  EXPECT_EQ(FindProgram("DATE", ":"), std::nullopt);  // an empty entry is no current directory
  EXPECT_EQ(FindProgram("DATE", t / "nowhere"), std::nullopt);
}

TEST(FindProgram, SearchesPathWithTheExtensionsAndExpandsTheHit) {
  TempDir t;
  const std::string bin1 = t.Dir("bin1"), bin2 = t.Dir("bin2");
  t.File("bin2/demo.exe");
  t.File("bin1/other.com");
  t.File("bin2/other.com");
  t.File("bin1/named.txt");
  // The "::" makes an empty entry between the two directories; the search has to step over it to
  // reach bin2.
  const std::string path = bin1 + "::" + bin2;
  InDirectory here(t.Dir("work"));
  EXPECT_EQ(FindProgram("DEMO", path), bin2 + "/demo.exe");
  EXPECT_EQ(FindProgram("OTHER", path), bin1 + "/other.com");  // the first directory wins
  // A name with a "." gets no extension.
  EXPECT_EQ(FindProgram("DEMO.COM", path), std::nullopt);
  EXPECT_EQ(FindProgram("NAMED.TXT", path), bin1 + "/named.txt");
  EXPECT_EQ(FindProgram("", path), std::nullopt);
  EXPECT_EQ(FindProgram("NOWHERE", path), std::nullopt);
}

TEST(FindProgram, TriesEveryDirectoryForTheBareNameBeforeAnyExtension) {
  TempDir t;
  t.File("a/demo.com");
  t.File("b/demo");
  // The first pass looks for plain demo in a and then b, so b/demo beats a/demo.com although a
  // comes first.
  EXPECT_EQ(FindProgram("DEMO", t / "a" + ":" + t / "b"), t / "b/demo");
}

TEST(FindProgram, SkipsADirectoryOfTheSameName) {
  TempDir t;
  t.File("bin/demo", "", 0755);
  t.Dir("work/DEMO");
  InDirectory here(t / "work");
  EXPECT_EQ(FindProgram("DEMO", t / "bin"), t / "bin/demo");
  EXPECT_EQ(FindProgram("DEMO", ""), std::nullopt);
}

TEST(FindProgram, SurvivesAnOverlongName) {
  TempDir t;
  // 300 characters exceed the 255 byte limit that common file systems put on one name, so this is
  // a failing file call and not just a missing file.
  EXPECT_EQ(FindProgram(std::string(300, 'A'), t.Path()), std::nullopt);
}

}  // namespace
}  // namespace bv::runner
