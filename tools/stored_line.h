// SPDX-License-Identifier: MIT
// The bytes that stand for one line of a book in the text block, CR not included.
#pragma once

#include <string>

#include "tools/book_model.h"

namespace bv::tools {

std::string StoredLine(const BookLine& line, bool packed);

}  // namespace bv::tools
