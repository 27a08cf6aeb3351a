// SPDX-License-Identifier: MIT
// The whole-session body in every build, the sanitizer builds included: seeded random sessions
// over noise, noisy whole images and the default book, and sessions shown to reach every
// output service without anything leaving the scratch directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>

#include "book/image.h"
#include "console/console.h"
#include "data/embedded_book.h"
#include "tests/fuzz/viewer_session_fuzz.h"
#include "tests/support/test_book.h"

namespace {

using bv::fuzz::RunSession;
using bv::fuzz::Script;
using bv::fuzz::SessionInput;
namespace scan = bv::console::scan;

std::string WholeImage(std::span<const std::uint8_t> header, std::span<const std::uint8_t> text) {
  std::string image(header.begin(), header.end());
  return image.append(text.begin(), text.end());
}

std::string DefaultBook() {
  return WholeImage(bv::data::EmbeddedHeader(), bv::data::EmbeddedText());
}

// Random bytes with a CR about every fourth, so that lines stay short.
std::string Noise(std::mt19937& rng, std::size_t size) {
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(rng() % 4 == 0 ? 0x0D : rng());
  return bytes;
}

std::string RandomBook(std::mt19937& rng, const std::string& default_book) {
  switch (rng() % 4) {
    case 0:
      return Noise(rng, rng() % 3000);
    case 1:
      return Noise(rng, bv::book::kHeaderSize + bv::book::kTextSize);
    case 2:
      return default_book;
    default: {
      // The default book with a few of its header bytes (counts, offsets, settings) changed.
      std::string book = default_book;
      for (int i = 0; i < 8; ++i) book[rng() % bv::book::kHeaderSize] = static_cast<char>(rng());
      return book;
    }
  }
}

TEST(ViewerSession, SeededRandomSessions) {
  const std::string default_book = DefaultBook();
  std::mt19937 rng(0x5E55);
  for (int round = 0; round < 300; ++round) {
    SessionInput input;
    input.rows = 1 + static_cast<int>(rng() % 60);
    input.flags = static_cast<std::uint8_t>(rng());
    // Most starts without a command line, since a refused one ends the session at once.
    if (rng() % 4 != 0) input.flags &= ~(7 << SessionInput::kArgumentShift);
    input.script.resize(rng() % 600);
    for (char& c : input.script) c = static_cast<char>(rng());
    input.book = RandomBook(rng, default_book);
    RunSession(input.Bytes());
  }
}

std::set<std::filesystem::path> Listing(const std::filesystem::path& dir) {
  std::set<std::filesystem::path> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path());
  return names;
}

// Sending and printing read keys typed meanwhile as their stop signal, so each service ends
// its own session.
TEST(ViewerSession, ReachesEveryOutputServiceInsideItsScratchDirectory) {
  struct Case {
    std::string script;
    bv::fuzz::SessionReport report;
  };
  const Case cases[] = {
      {Script().Keys("TWout\r").Bytes(), {.files_written = 1}},
      // Typed as "\tmp\x", a name in the scratch directory.
      {Script().Keys("T").Ext(scan::kPgDn).Keys("C/tmp/x\r").Bytes(), {.files_written = 1}},
      {Script().Keys("PEW\r\r\r").Bytes(), {.printed_bytes = 1}},
      {Script().Keys("X ").Bytes(), {.programs_started = 1}},
  };
  bv::testing::TestBook book;
  book.Rights(3).Line("[X:tool /a]").NumberedLines(40);
  const auto before = Listing(std::filesystem::current_path());
  for (const Case& c : cases) {
    SessionInput input;
    input.book = WholeImage(book.HeaderBytes(), book.TextBytes());
    input.script = c.script;
    const bv::fuzz::SessionReport report = RunSession(input.Bytes());
    EXPECT_EQ(report.files_written, c.report.files_written);
    EXPECT_EQ(report.printed_bytes > 0, c.report.printed_bytes > 0);
    EXPECT_EQ(report.programs_started, c.report.programs_started);
  }
  EXPECT_EQ(Listing(std::filesystem::current_path()), before);
}

// A line of the seeds file as printf takes it: \xHH, \r and \\ are all it uses.
std::string Unescape(const std::string& line) {
  std::string bytes;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\' || i + 1 == line.size()) {
      bytes += line[i];
    } else if (line[++i] == 'x') {
      bytes += static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      bytes += line[i] == 'r' ? '\r' : line[i];
    }
  }
  return bytes;
}

// The fuzzer's seeds, so that they stay sessions that run.
TEST(ViewerSession, FuzzSeeds) {
  std::ifstream seeds(SESSION_SEEDS);
  ASSERT_TRUE(seeds) << SESSION_SEEDS;
  int count = 0;
  for (std::string line; std::getline(seeds, line);) {
    if (line.empty() || line.front() == '#') continue;
    RunSession(Unescape(line));
    ++count;
  }
  EXPECT_GT(count, 0);
}

}  // namespace
