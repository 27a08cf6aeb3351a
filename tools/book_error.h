// SPDX-License-Identifier: MIT
// The one error type of the book maker: a message that already names the file and, where
// there is one, the source line ("guide.book:12: title is longer than 30 characters").
#pragma once

#include <stdexcept>
#include <string>

namespace bv::tools {

struct BookError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace bv::tools
