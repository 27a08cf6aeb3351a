// SPDX-License-Identifier: MIT
// Whole screens of the viewer against the goldens in tests/viewer/golden. Every such test has
// one shape (a book on a terminal, the viewer started on its page, keys through the command
// loop, the screen the reader is left with), so each golden is a row of one parameterised test;
// the files of each area instantiate it with their own rows.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "tests/support/key_script.h"
#include "tests/support/test_book.h"
#include "tests/viewer/headless_viewer.h"

namespace bv::testing {

struct GoldenScreen {
  const char* golden;  // the file's stem, which also names the test
  TestBook (*book)();
  ViewerOptions options = {};
  KeyScript keys = {};                 // none: the screen of the start-up itself
  std::optional<int> first_line = {};  // the page's first line afterwards, where a row checks it
};

class GoldenScreenTest : public ::testing::TestWithParam<GoldenScreen> {};

// A failing row is named by its golden, not by the bytes of its parameter.
inline void PrintTo(const GoldenScreen& screen, std::ostream* out) {
  *out << screen.golden;
}

inline std::string GoldenName(const ::testing::TestParamInfo<GoldenScreen>& info) {
  return info.param.golden;
}

}  // namespace bv::testing
