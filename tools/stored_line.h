// SPDX-License-Identifier: MIT
// The bytes that stand for one line of a book in the text block, CR not included.
#pragma once

#include <string>

#include "tools/book_model.h"

namespace bv::tools {

std::string StoredLine(const BookLine& line, bool packed);

// Works both forms of every line out once and keeps them in the model, in place of the lines'
// text, which the layout then no longer reads.
void StoreLines(BookModel& book);

}  // namespace bv::tools
