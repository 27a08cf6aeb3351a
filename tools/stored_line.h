// SPDX-License-Identifier: MIT
// The bytes that stand for one line of a book in the text block, CR not included.
#pragma once

#include <string>

#include "tools/book_model.h"

namespace bv::tools {

std::string StoredLine(const BookLine& line, bool packed);

// Works both forms out once and keeps them in the line, for StoredLine to give.
void StoreLine(BookLine& line);

}  // namespace bv::tools
