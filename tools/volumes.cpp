// SPDX-License-Identifier: MIT
#include "tools/volumes.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "book/image.h"
#include "tools/stored_line.h"

namespace bv::tools {
namespace {

// What a run of lines takes of an image: a volume must keep each below the book's limit.
struct Size {
  // `plain` and `packed` are the bytes the same lines take in their two stored forms, with one
  // more byte for each line. Both are summed, because the shorter form is chosen for a whole run.
  std::size_t lines = 0, sections = 0, plain = 0, packed = 0;

  Size& operator+=(const Size& o) {
    lines += o.lines, sections += o.sections, plain += o.plain, packed += o.packed;
    return *this;
  }
  // The shorter form of the whole run counts, not the shorter form of each line: lines of 10 plain
  // and 20 packed, then 20 plain and 10 packed, sum to 30 and 30 and so count 30, not 20.
  std::size_t TextBytes() const { return std::min(plain, packed); }
};

// The lines from one section's start to the next one's; the lines before the first section
// go with it.
struct Unit {
  std::size_t first = 0, end = 0;  // 0-based line numbers
  Size size;
  const Section* heading = nullptr;  // the section that starts at `first`, if one does
};

std::vector<Unit> Units(const BookModel& book) {
  std::vector<std::size_t> starts = {0};
  for (const Section& s : book.sections) {
    const auto at = static_cast<std::size_t>(std::max(s.first_line - 1, 0));
    if (at > starts.back() && at < book.lines.size()) starts.push_back(at);
  }
  std::vector<Unit> units;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    Unit u;
    u.first = starts[i];
    u.end = i + 1 < starts.size() ? starts[i + 1] : book.lines.size();
    for (std::size_t l = u.first; l < u.end; ++l) {
      u.size.lines += 1;
      u.size.plain += book.stored_plain[l].size() + 1;
      u.size.packed += book.stored_packed[l].size() + 1;
    }
    units.push_back(u);
  }
  for (const Section& s : book.sections) {
    const auto at = static_cast<std::size_t>(std::max(s.first_line - 1, 0));
    auto it = std::upper_bound(units.begin(), units.end(), at,
                               [](std::size_t a, const Unit& u) { return a < u.first; });
    Unit& u = it == units.begin() ? units.front() : *std::prev(it);
    u.size.sections += 1;
    // The pointer goes into book.sections, which must stay as it is while the units are in use. Of
    // several sections on one start the first becomes the heading.
    if (!u.heading && at == u.first) u.heading = &s;
  }
  return units;
}

std::string NeighbourText(int k, int n, const std::function<std::string(int)>& name_of) {
  std::string text = "Volume " + std::to_string(k) + " of " + std::to_string(n);
  if (k > 1) text += "; before it: " + name_of(k - 1);
  if (k < n) text += "; after it: " + name_of(k + 1);
  return text;
}

BookLine NeighbourLine(int k, int n, const std::function<std::string(int)>& name_of) {
  BookLine line;
  try {
    line.text = ConvertText(NeighbourText(k, n, name_of), TextContext::kPlain);
  } catch (const std::invalid_argument&) {
    // A file name the screen cannot show: the volume numbers still say where it stands.
    line.text = ConvertText(NeighbourText(k, n, [](int i) { return std::to_string(i); }),
                            TextContext::kPlain);
  }
  line.columns = static_cast<int>(line.text.bytes.size());
  line.may_be_wide = true;
  return line;
}

// Holds references to the book and to name_of, so both must outlive it. Cut() moves the lines out
// of the book, so an object is good for one call.
class Cutter {
 public:
  // Each line is stored once here, for the cut and for the layout of its volume.
  Cutter(BookModel& book, const std::function<std::string(int)>& name_of, Diagnostics& diagnostics)
      : book_(book), name_of_(name_of), diagnostics_(diagnostics) {
    StoreLines(book_);
    // Room for the last line, whatever the volume numbers turn out to be.
    reserve_.lines = 1;
    reserve_.plain = reserve_.packed = NeighbourText(9999, 9999, name_of_).size() + 2;
  }

  std::vector<BookModel> Cut() {
    if (book_.credits.size() >= static_cast<std::size_t>(book::kMaxCredits)) {
      diagnostics_.Error(book_.FileName(0), 0,
                         "volumes need a credit line of their own, and the book has 10 already");
      return {};
    }
    std::vector<std::vector<Unit>> volumes(1);
    Size filled = reserve_;
    // Fills the volumes greedily in book order. If the limit were 100 lines and the reserve 1,
    // units of 60, 30 and 20 lines would give 61, then 91, then 111, so the third opens a new
    // volume at 21.
    for (const Unit& u : Units(book_)) {
      Size with = filled;
      with += u.size;
      // An empty volume takes its first unit whatever the size, since Volume() needs at least one.
      if (!volumes.back().empty() && !Fits(with)) {
        volumes.emplace_back();
        with = reserve_;
        with += u.size;
      }
      // `with` can be too large here only when this unit stands alone in its volume, so the excess
      // reported is its own plus the reserve. The unit is kept all the same, and Cut() still
      // returns volumes.
      if (!Fits(with)) ReportTooLarge(u, with);
      volumes.back().push_back(u);
      filled = with;
    }
    std::vector<BookModel> models;
    const int n = static_cast<int>(volumes.size());
    for (int k = 1; k <= n; ++k) {
      models.push_back(Volume(volumes[static_cast<std::size_t>(k - 1)], k, n));
    }
    return models;
  }

 private:
  static bool Fits(const Size& s) {
    return s.lines <= static_cast<std::size_t>(book::kMaxLines) &&
           s.sections <= static_cast<std::size_t>(book::kMaxEntries) &&
           s.TextBytes() <= book::kTextSize;
  }

  void ReportTooLarge(const Unit& u, const Size& s) {
    const int file = u.heading ? u.heading->file : book_.lines[u.first].file;
    const int line = u.heading ? u.heading->source_line : book_.lines[u.first].source_line;
    std::string over;
    auto add = [&](std::size_t have, std::size_t limit, const char* what) {
      if (have <= limit) return;
      over += std::string(over.empty() ? "" : ", ") + std::to_string(have - limit) + " " + what +
              " over the " + std::to_string(limit);
    };
    add(s.TextBytes(), book::kTextSize, "text bytes");
    add(s.lines, static_cast<std::size_t>(book::kMaxLines), "lines");
    add(s.sections, static_cast<std::size_t>(book::kMaxEntries), "sections");
    diagnostics_.Error(book_.FileName(file), line,
                       std::string(u.heading ? "this section does not fit in a volume of its own"
                                             : "the lines before the first section do not fit in "
                                               "a volume of their own") +
                           ": " + over +
                           " a book holds; split it into more sections (more @section lines, or in "
                           "Markdown more headings, or a deeper level with --sections)");
  }

  // Takes the volume's lines out of the book: each is in one volume only.
  BookModel Volume(const std::vector<Unit>& units, int k, int n) {
    BookModel v;
    v.files = book_.files;
    v.title = book_.title;
    v.title_file = book_.title_file;
    v.title_line = book_.title_line;
    CopySettings(book_, v);
    v.credits.push_back("Volume " + std::to_string(k) + " of " + std::to_string(n));
    const std::size_t first = units.front().first, end = units.back().end;
    // Only a book without lines has an empty range here; going on would make `end - 1` wrap below.
    if (first == end) return v;
    // Moving the elements out leaves the book's vectors at their full length, so the line numbers
    // of later volumes and the size test below stay valid.
    auto take = [&](auto& from, auto& to) {
      to.assign(std::make_move_iterator(from.begin() + static_cast<std::ptrdiff_t>(first)),
                std::make_move_iterator(from.begin() + static_cast<std::ptrdiff_t>(end)));
    };
    take(book_.lines, v.lines);
    take(book_.stored_plain, v.stored_plain);
    take(book_.stored_packed, v.stored_packed);
    for (const Section& s : book_.sections) {
      const auto at = static_cast<std::size_t>(std::max(s.first_line - 1, 0));
      // A start past the last line counts in the last volume, as Units() has it.
      if (at < first || (at >= end && end != book_.lines.size())) continue;
      Section moved = s;
      moved.first_line = static_cast<int>(std::clamp(at, first, end - 1) - first) + 1;
      v.sections.push_back(moved);
    }
    v.lines.push_back(NeighbourLine(k, n, name_of_));
    // The closing line was not there when StoreLines() ran, so its two forms are made here to keep
    // the three vectors equally long.
    v.stored_plain.push_back(StoredLine(v.lines.back(), false));
    v.stored_packed.push_back(StoredLine(v.lines.back(), true));
    return v;
  }

  BookModel& book_;
  const std::function<std::string(int)>& name_of_;
  Diagnostics& diagnostics_;
  Size reserve_;
};

}  // namespace

std::vector<BookModel> CutIntoVolumes(BookModel book,
                                      const std::function<std::string(int)>& name_of,
                                      Diagnostics& diagnostics) {
  return Cutter(book, name_of, diagnostics).Cut();
}

}  // namespace bv::tools
