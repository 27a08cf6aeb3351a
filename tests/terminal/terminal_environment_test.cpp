// SPDX-License-Identifier: MIT
#include "terminal/terminal_environment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace bv::console {
namespace {

TEST(Utf8FromLocaleName, TheCodesetTellsWhereTheNameHasOne) {
  struct Case {
    std::string_view name;
    std::optional<bool> utf8;
  } cases[] = {
      {"", false},
      {"C", false},
      {"POSIX", false},
      {"C.UTF-8", true},
      {"C.utf8", true},
      {"en_US.UTF-8", true},
      {"de_DE.Utf-8@euro", true},
      {"sr_RS.utf8@latin", true},
      {"en_US", std::nullopt},
      {"de_DE.ISO-8859-1", std::nullopt},
      {"en_US.UTF-16", std::nullopt},
      {"xx.UTF8x", std::nullopt},
      {"C.", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8FromLocaleName(c.name), c.utf8);
  }
}

}  // namespace
}  // namespace bv::console
