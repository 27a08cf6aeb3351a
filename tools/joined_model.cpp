// SPDX-License-Identifier: MIT
// Several sources make one book: the lines and sections of each follow the ones before.
#include "tools/book_model.h"

namespace bv::tools {
namespace {

// The settings a later source may hold, by the name an author knows them by.
std::vector<const char*> OwnSettings(const BookModel& part) {
  // A setting counts as the part's own when it differs from a freshly built model: margin 7 is
  // named, margin 5 is not.
  const BookModel defaults;
  std::vector<const char*> names;
  if (!part.title.empty()) names.push_back("title");
  if (part.scheme != defaults.scheme) names.push_back("scheme");
  if (part.margin != defaults.margin) names.push_back("margin");
  if (part.menu_style != defaults.menu_style) names.push_back("menu style");
  if (part.output_rights != defaults.output_rights) names.push_back("rights");
  if (!part.headings.empty()) names.push_back("headings");
  if (!part.credits.empty()) names.push_back("credits");
  return names;
}

void Append(BookModel& book, BookModel part, Diagnostics& diagnostics) {
  const std::vector<const char*> settings = OwnSettings(part);
  if (!settings.empty()) {
    std::string list;
    for (const char* name : settings) list += std::string(list.empty() ? "" : ", ") + name;
    diagnostics.Warning(part.files.empty() ? "?" : part.files.front(), 0,
                        "sets its own " + list + "; the book takes its settings from " +
                            book.FileName(0) + ", the first source, so these are left unused");
  }
  // Both offsets are taken before anything is appended, while the sizes still equal the index of
  // the part's first file and line. With 2 files and 100 lines in the book, a section of file 0 at
  // first_line 10 becomes file 2, first_line 110.
  const int file_offset = static_cast<int>(book.files.size());
  const int line_offset = static_cast<int>(book.lines.size());
  book.files.insert(book.files.end(), part.files.begin(), part.files.end());
  for (Section& s : part.sections) {
    s.file += file_offset;
    s.first_line += line_offset;
    book.sections.push_back(std::move(s));
  }
  for (BookLine& l : part.lines) {
    // source_line stays as it is, since it counts within its own file.
    l.file += file_offset;
    book.lines.push_back(std::move(l));
  }
}

}  // namespace

const std::string& BookModel::FileName(int file) const {
  // Static, because the caller gets a reference that must outlive the call.
  static const std::string unknown = "?";
  const auto at = static_cast<std::size_t>(file);
  return file >= 0 && at < files.size() ? files[at] : unknown;
}

BookModel JoinModels(std::vector<BookModel> parts, Diagnostics& diagnostics) {
  if (parts.empty()) return BookModel{};
  // The first part is the base and brings the title and settings; Append adds only the files,
  // sections and lines of the rest, in their order.
  BookModel book = std::move(parts.front());
  for (std::size_t i = 1; i < parts.size(); ++i) Append(book, std::move(parts[i]), diagnostics);
  return book;
}

}  // namespace bv::tools
