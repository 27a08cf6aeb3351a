// SPDX-License-Identifier: MIT
#include "tools/markdown/line_prefix.h"

namespace bv::tools::markdown {

// Builds a line's prefix by recursing to the outermost level and appending inward; only Take
// changes state, marking levels as begun.
StyledText Joined(StyledText a, const StyledText& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

StyledText Prefix::Take() {
  if (used_) return Rest();
  used_ = true;
  return Joined(parent_ ? parent_->Take() : StyledText(), first_);
}

StyledText Prefix::Rest() const {
  return Joined(parent_ ? parent_->Rest() : StyledText(), rest_);
}

// Mirrors Take without setting used_, so measuring does not use up a bullet.
StyledText Prefix::Next() const {
  if (used_) return Rest();
  return Joined(parent_ ? parent_->Next() : StyledText(), first_);
}

int Prefix::Width() const {
  return markdown::Width(Next());
}

}  // namespace bv::tools::markdown
