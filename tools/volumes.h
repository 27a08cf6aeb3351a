// SPDX-License-Identifier: MIT
// A book too large for one image, cut at section boundaries into volumes: books of
// consecutive sections that together hold every line once, in order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/book_model.h"
#include "tools/diagnostics.h"

namespace bv::tools {

// `name_of(k)` is the name the reader finds volume k by (its file name). Each volume keeps
// the book's title and settings, gains the credit line "Volume k of n", and ends in a line
// naming the volumes before and after it. A section too large for a volume of its own is
// reported into `diagnostics`, naming its heading.
std::vector<BookModel> CutIntoVolumes(BookModel book,
                                      const std::function<std::string(int)>& name_of,
                                      Diagnostics& diagnostics);

}  // namespace bv::tools
