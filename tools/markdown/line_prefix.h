// SPDX-License-Identifier: MIT
// The columns in front of the lines of a block: the first line of a list item carries its
// bullet, the lines after it the blanks of the hanging indent; a quote adds its bar to both.
#pragma once

#include "tools/markdown/styled_text.h"

namespace bv::tools::markdown {

StyledText Joined(StyledText a, const StyledText& b);

// One level of nesting; the prefix of a line is that of every level around it, outermost
// first.
class Prefix {
 public:
  Prefix() = default;
  Prefix(Prefix* parent, StyledText first, StyledText rest)
      : parent_(parent), first_(std::move(first)), rest_(std::move(rest)) {}

  // The prefix of the next line: the first one's (of this level and of the levels around it
  // that have not yet begun a line), then the rest's.
  StyledText Take();
  StyledText Rest() const;
  // Columns that the next line's prefix takes, without taking it.
  int Width() const;
  bool used() const { return used_; }

 private:
  StyledText Next() const;

  Prefix* parent_ = nullptr;
  StyledText first_, rest_;
  bool used_ = false;
};

}  // namespace bv::tools::markdown
