// SPDX-License-Identifier: MIT
#include "tests/support/golden.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>

#include "base/cp437.h"
#include "base/utf8.h"

namespace bv::testing {

namespace {

// Letters for attributes in the order they first appear on the screen.
constexpr std::string_view kLetters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&*+-/<=>?@^_~";

// High nibble first, so 0x1F gives "1F" and 0x07 keeps its leading zero as "07".
std::string Hex(std::uint8_t v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[v >> 4], kDigits[v & 0x0F]};
}

// Joining a relative path to the source directory makes the result independent of the directory
// the test runs in.
std::filesystem::path GoldenPath(const std::string& path) {
  const std::filesystem::path p(path);
  return p.is_relative() ? std::filesystem::path(BOOKVIEW_SOURCE_DIR) / p : p;
}

// Only the exact value "1" turns updating on; unset, empty or "true" leaves the comparison in
// force.
bool UpdateRequested() {
  const char* v = std::getenv("BOOKVIEW_UPDATE_GOLDEN");
  return v != nullptr && std::string_view(v) == "1";
}

}  // namespace

std::string RowText(const console::Console& con, int row) {
  std::string text;
  for (int col = 1; col <= console::kColumns; ++col) {
    text += static_cast<char>(con.CellAt(col, row).ch);
  }
  return text;
}

// The grid is walked twice, first for characters and then for attributes. The second pass collects
// its rows in `attrs`, because the legend printed above them is known only once every cell has
// been seen.
std::string DumpScreen(const console::Console& con) {
  int col = 0, row = 0;
  std::uint8_t start = 0, end = 0;
  con.GetCursor(col, row, start, end);
  std::ostringstream out;
  out << "rows " << con.Rows() << ", cursor " << col << "," << row << " ";
  if (start == 0 && end == 0) {
    out << "hidden";
  } else {
    // Streamed as they are, the uint8_t values would print as characters, not numbers.
    out << "shape " << int{start} << "-" << int{end};
  }
  out << (con.BrightBackgroundsOn() ? ", bright backgrounds" : ", blink") << "\n";

  for (int r = 1; r <= con.Rows(); ++r) {
    std::string line = "|";
    for (int c = 1; c <= console::kColumns; ++c) {
      base::AppendUtf8(line, base::Cp437ToUnicode(con.CellAt(c, r).ch));
    }
    out << line << "|\n";
  }

  std::map<std::uint8_t, char> letters;
  // The map sorts by attribute value, so first-appearance order is kept here for the legend.
  std::string order;
  std::ostringstream attrs;
  for (int r = 1; r <= con.Rows(); ++r) {
    for (int c = 1; c <= console::kColumns; ++c) {
      const std::uint8_t a = con.CellAt(c, r).attr;
      auto it = letters.find(a);
      if (it == letters.end()) {
        // The map's size before the insertion is the index of the next letter: the first attribute
        // gets 'a', the second 'b'. Once the letters run out, further attributes share '.', though
        // the legend still lists each with its hex value.
        const char letter = letters.size() < kLetters.size() ? kLetters[letters.size()] : '.';
        it = letters.emplace(a, letter).first;
        order += static_cast<char>(a);
      }
      attrs << it->second;
    }
    attrs << "\n";
  }
  out << "attributes:";
  for (const char a : order) {
    const auto attr = static_cast<std::uint8_t>(a);
    out << " " << letters[attr] << "=" << Hex(attr);
  }
  out << "\n" << attrs.str();
  return out.str();
}

void ExpectScreen(const console::Console& con, const std::string& golden_path) {
  ExpectGolden(DumpScreen(con), golden_path);
}

void ExpectGolden(const std::string& actual, const std::string& golden_path) {
  const std::filesystem::path path = GoldenPath(golden_path);
  // An update returns before any comparison, so such a run passes whatever the screen holds,
  // unless the write fails.
  if (UpdateRequested()) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    file << actual;
    if (!file) ADD_FAILURE() << "cannot write golden screen " << path;
    return;
  }
  // Binary mode here and in the write above keeps the comparison byte for byte.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    ADD_FAILURE() << "no golden screen " << path
                  << " (run with BOOKVIEW_UPDATE_GOLDEN=1 to write it); the screen is:\n"
                  << actual;
    return;
  }
  std::ostringstream expected;
  expected << file.rdbuf();
  EXPECT_EQ(expected.str(), actual) << "screen differs from " << path;
}

}  // namespace bv::testing
