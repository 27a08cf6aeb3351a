// SPDX-License-Identifier: MIT
// Where each book was left, kept between runs: the file's records, the file itself, and the
// viewer that opens as it always does with that place as the oldest one Backspace goes to.
#include "core/reading_positions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/position_file.h"
#include "tests/support/temp_dir.h"
#include "tests/viewer/headless_viewer.h"

namespace bv::testing {
namespace {

namespace scan = console::scan;
using core::BookKey;
using core::PositionFile;
using core::ReadingPosition;

TEST(ReadingPositions, RecordsGoThroughTheFileAsTheyAre) {
  const std::vector<ReadingPosition> positions = {
      {{"The guide", 0x0123456789abcdef}, 240},
      {{"100% of it, with spaces", 1}, 2},
      {{"Caf\x82 \x15 \x01", 0xffffffffffffffff}, 16800},
      {{"", 42}, 1},
  };
  const std::string text = core::FormatPositions(positions);
  EXPECT_EQ(text.substr(0, text.find('\n')), "0123456789abcdef 240 The%20guide");
  EXPECT_EQ(core::ParsePositions(text), positions);
}

// A line that is no record is skipped, whatever it holds; so is a last line cut short.
TEST(ReadingPositions, WhatIsNoRecordIsSkipped) {
  const std::string good = "00000000000000aa 7 Good\n";
  const char* bad[] = {
      "00000000000000aa 7\n",                 // no title field
      "000000000000aa 7 Short%20checksum\n",  // 14 digits
      "00000000000000ag 7 Not%20hex\n",       // not hexadecimal
      "00000000000000aa 0 Line%200\n",        // no line 0
      "00000000000000aa -3 Negative\n",       // nor below
      "00000000000000aa 9999999 Far\n",       // nor beyond any book
      "00000000000000aa 7x Trailing\n",       // not a whole number
      "00000000000000aa 7 Half%2\n",          // an escape cut short
      "00000000000000aa 7 Bad%zzescape\n",    // not an escape
      "00000000000000aa 7 Two words\n",       // a blank in the title
      "\n",                                   //
      "00000000000000bb 8 No%20line%20end",   // the file ends in the middle of it
  };
  for (const char* line : bad) {
    EXPECT_EQ(core::ParsePositions(good + line), core::ParsePositions(good)) << line;
  }
  EXPECT_EQ(core::ParsePositions(good).size(), 1u);
}

TEST(ReadingPositions, TheBookLeftLastComesFirstAndTheOldestGoBeyond200) {
  std::vector<ReadingPosition> positions;
  for (int i = 1; i <= 201; ++i) {
    core::RecordPosition(positions, BookKey{"Book " + std::to_string(i), 7}, i);
  }
  ASSERT_EQ(positions.size(), core::kMostBooks);
  EXPECT_EQ(positions.front().book.title, "Book 201");
  EXPECT_EQ(positions.back().book.title, "Book 2");
  EXPECT_FALSE(core::FindPosition(positions, BookKey{"Book 1", 7}));
  core::RecordPosition(positions, BookKey{"Book 100", 7}, 5);
  EXPECT_EQ(positions.size(), core::kMostBooks);
  EXPECT_EQ(positions.front(), (ReadingPosition{{"Book 100", 7}, 5}));
  EXPECT_EQ(core::FindPosition(positions, BookKey{"Book 100", 7}), 5);
  EXPECT_FALSE(core::FindPosition(positions, BookKey{"Book 100", 8}));  // another text
}

TEST(ReadingPositions, AnyChangedByteChangesTheChecksum) {
  std::vector<std::uint8_t> text(book::kTextSize, ' ');
  const std::uint64_t blank = core::TextChecksum(text);
  EXPECT_EQ(core::TextChecksum(text), blank);
  for (const std::size_t at :
       {std::size_t{0}, std::size_t{7}, std::size_t{30000}, book::kTextSize - 1}) {
    text[at] = 'x';
    EXPECT_NE(core::TextChecksum(text), blank) << at;
    text[at] = ' ';
  }
}

// The files of positions already written hold these: a checksum reckoned another way would lose
// every reader's places. Lengths around the steps the text is read in, and a whole block.
TEST(ReadingPositions, TheChecksumStaysWhatTheFilesHold) {
  const auto text = [](std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + i / 7);
    return bytes;
  };
  const std::pair<std::size_t, std::uint64_t> cases[] = {
      {0, 0x8efd810dcb71afa3},    {5, 0x9d01f5412f10fd0b},
      {63, 0xbda5aa79ded827bc},   {64, 0x5714cbdf20cebe83},
      {100, 0xcdbaa485790eb07e},  {128, 0xf8e84a8d8927e2ad},
      {4097, 0x46a508a86be4c0da}, {book::kTextSize, 0xc7188be39aa7d56e},
  };
  for (const auto& [size, checksum] : cases) {
    EXPECT_EQ(core::TextChecksum(text(size)), checksum) << size;
    EXPECT_EQ(core::NarrowTextChecksum(text(size)), checksum) << size;
  }
}

TEST(ReadingPositions, WordsThatTradePlacesChangeTheChecksum) {
  std::vector<std::uint8_t> text(book::kTextSize, ' ');
  const auto put = [&](std::size_t at, std::string_view word) {
    std::copy(word.begin(), word.end(), text.begin() + static_cast<std::ptrdiff_t>(at));
  };
  put(0, "the book");
  put(64, "its page");  // where the text is read in steps of 64, the first one's lane
  const std::uint64_t before = core::TextChecksum(text);
  put(0, "its page");
  put(64, "the book");
  EXPECT_NE(core::TextChecksum(text), before);
}

TEST(PositionFilePath, FromTheEnvironment) {
  struct Case {
    const char *resume, *state_home, *home;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {nullptr, "/state", "/home/r", "/state/bookview/positions"},
      {"1", "/state/", "/home/r", "/state/bookview/positions"},
      {nullptr, nullptr, "/home/r", "/home/r/.local/state/bookview/positions"},
      {nullptr, "", "/home/r", "/home/r/.local/state/bookview/positions"},
      {nullptr, "relative", "/home/r", "/home/r/.local/state/bookview/positions"},
      {nullptr, nullptr, nullptr, std::nullopt},
      {nullptr, nullptr, "home", std::nullopt},
      {"0", "/state", "/home/r", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(core::PositionFilePath(c.resume, c.state_home, c.home), c.path)
        << (c.state_home ? c.state_home : "(unset)");
  }
}

// The directories are made for the user alone; the file is replaced whole and keeps the other
// books; nothing of the new file stays behind beside it.
TEST(PositionFile, KeepsEachBooksPlace) {
  TempDir dir;
  const std::string path = dir / "state/bookview/positions";
  const PositionFile guide(path, BookKey{"Guide", 1}), other(path, BookKey{"Other", 2});
  EXPECT_FALSE(guide.Load());
  guide.Save(120);
  other.Save(9);
  guide.Save(130);
  EXPECT_EQ(guide.Load(), 130);
  EXPECT_EQ(other.Load(), 9);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "state/bookview").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((dir / "state").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "state/bookview")) {
    EXPECT_EQ(entry.path().filename(), "positions");
    ++files;
  }
  EXPECT_EQ(files, 1);
  EXPECT_EQ(ReadAll(path).substr(0, 27), "0000000000000001 130 Guide\n");
}

// Never fatal: a file that is no ordinary file, or a place that cannot be written, holds
// nothing and takes nothing, without a word and without holding the viewer up.
TEST(PositionFile, WhatCannotBeReadOrWrittenIsNoPlace) {
  TempDir dir;
  dir.Dir("dir/positions");  // a directory where the file would be
  const PositionFile in_the_way(dir / "dir/positions", BookKey{"Guide", 1});
  in_the_way.Save(50);
  EXPECT_FALSE(in_the_way.Load());

  const std::string fifo = dir / "fifo/positions";
  std::filesystem::create_directories(dir / "fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(PositionFile(fifo, BookKey{"Guide", 1}).Load());

  dir.File("file", "not a directory");
  const PositionFile under_a_file(dir / "file/bookview/positions", BookKey{"Guide", 1});
  under_a_file.Save(50);
  EXPECT_FALSE(under_a_file.Load());

  dir.File("junk/positions", std::string(100000, '\xff') + "\n0000000000000001 77 Guide\n");
  EXPECT_FALSE(PositionFile(dir / "junk/positions", BookKey{"Guide", 1}).Load());
  if (::geteuid() != 0) {  // the superuser may write anywhere
    dir.Dir("locked");
    ::chmod((dir / "locked").c_str(), 0500);
    const PositionFile locked(dir / "locked/positions", BookKey{"Guide", 1});
    locked.Save(50);
    EXPECT_FALSE(locked.Load());
  }
}

TestBook ResumedBook() {
  TestBook book;
  book.Title("Resumed").NumberedLines(200);
  return book;
}

// The book opens as it always does; Backspace then goes to where it was left last time, as the
// oldest place it knows, so a jump made meanwhile comes back first.
TEST(ReadingPosition, IsTheOldestPlaceBackspaceGoesTo) {
  TempDir dir;
  TestBook book = ResumedBook();
  const PositionFile file(dir / "positions",
                          BookKey{"Resumed", core::TextChecksum(book.Image().Text())});
  {
    HeadlessViewer v(book);
    v.ctx.positions = &file;
    v.Ext(scan::kPgDn, 4).Keys("q");
    EXPECT_EQ(viewer::RunViewer(v.ctx), 0);
  }
  EXPECT_EQ(file.Load(), 89);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> scans;
    std::string keys;
    int first_line;
  };
  const Case cases[] = {
      {"opens_as_always", {}, "", 1},          {"backspace_to_where_it_was_left", {}, "\b", 89},
      {"a_jump_first", {scan::kEnd}, "\b", 1}, {"then_where_it_was_left", {scan::kEnd}, "\b\b", 89},
      {"nothing_older", {}, "\b\b", 89},
  };
  for (const Case& c : cases) {
    HeadlessViewer v(book);
    v.ctx.positions = &file;
    ASSERT_TRUE(v.Start());
    for (const std::uint8_t s : c.scans) v.Ext(s);
    v.Keys(c.keys);
    EXPECT_FALSE(v.Loop());
    EXPECT_EQ(v.ctx.view.first_line, c.first_line) << c.name;
  }
  // However the viewer ends, where it stood is kept: the input closed (a hang-up) too.
  HeadlessViewer v(book);
  v.ctx.positions = &file;
  v.Keys("50G");
  v.backend.Close();
  viewer::RunViewer(v.ctx);
  EXPECT_EQ(file.Load(), 50);
}

// A place the book no longer has, or the first line, is nowhere to go back to.
TEST(ReadingPosition, APlaceOutsideTheBookIsNone) {
  TempDir dir;
  TestBook book = ResumedBook();
  const BookKey key{"Resumed", core::TextChecksum(book.Image().Text())};
  for (const int line : {1, 201, 5000}) {
    const PositionFile file(dir / ("positions" + std::to_string(line)), key);
    file.Save(line);
    HeadlessViewer v(book);
    v.ctx.positions = &file;
    ASSERT_TRUE(v.Start());
    EXPECT_EQ(v.ctx.jumps.Size(), 0u) << line;
  }
}

}  // namespace
}  // namespace bv::testing
