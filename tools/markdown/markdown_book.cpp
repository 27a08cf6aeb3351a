// SPDX-License-Identifier: MIT
// Walks the Markdown tree block by block and writes book lines: wrapped text behind the
// prefixes of the lists and quotes it stands in, code as written, tables and rules as run
// lines, and headings that start sections.
#include "tools/markdown/markdown_book.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "book/image.h"
#include "tools/book_error.h"
#include "tools/markdown/contents.h"
#include "tools/markdown/front_matter.h"
#include "tools/markdown/inline_text.h"
#include "tools/markdown/line_prefix.h"
#include "tools/markdown/styled_text.h"
#include "tools/markdown/table_frame.h"
#include "tools/run_line.h"

namespace bv::tools {
namespace {

using markdown::Glyph;
using markdown::Joined;
using markdown::Prefix;
using markdown::StyledText;
using markdown::TextContext;

constexpr int kScreenColumns = 80;

struct TreeDeleter {
  void operator()(cmark_node* n) const { cmark_node_free(n); }
};
using Tree = std::unique_ptr<cmark_node, TreeDeleter>;

struct ParserDeleter {
  void operator()(cmark_parser* p) const { cmark_parser_free(p); }
};

Tree ParseMarkdown(const std::string& body) {
  cmark_gfm_core_extensions_ensure_registered();
  const std::unique_ptr<cmark_parser, ParserDeleter> parser(cmark_parser_new(CMARK_OPT_DEFAULT));
  if (cmark_syntax_extension* table = cmark_find_syntax_extension("table")) {
    cmark_parser_attach_syntax_extension(parser.get(), table);
  }
  cmark_parser_feed(parser.get(), body.data(), body.size());
  return Tree(cmark_parser_finish(parser.get()));
}

bool IsType(cmark_node* n, const char* name) {
  return std::string_view(cmark_node_get_type_string(n)) == name;
}

StyledText Spaces(int n) {
  StyledText t;
  markdown::AppendPlain(t, std::string(static_cast<std::size_t>(std::max(n, 0)), ' '));
  return t;
}

std::string StrippedOfTags(std::string_view html) {
  std::string text;
  for (std::size_t i = 0; i < html.size(); ++i) {
    if (html.substr(i).starts_with("<!--")) {
      const std::size_t end = html.find("-->", i + 4);
      i = end == std::string_view::npos ? html.size() : end + 2;
    } else if (html[i] == '<') {
      const std::size_t end = html.find('>', i);
      i = end == std::string_view::npos ? html.size() : end;
    } else {
      text += html[i] == '\n' || html[i] == '\t' ? ' ' : html[i];
    }
  }
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string ExpandTabs(std::string_view line) {
  std::string out;
  int column = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    const std::size_t at = i;
    if (NextCodePoint(line, i) == U'\t') {
      do out += ' ';
      while (++column % 8 != 0);
    } else {
      out.append(line.substr(at, i - at));
      ++column;
    }
  }
  return out;
}

// Text for the header (an entry, the title), whose look-alikes the heading's line has counted
// already; the header keeps a tilde, which the viewer shows there.
std::string HeaderText(const std::string& utf8, const std::string& file) {
  Transliterator quiet(file, false);
  const std::string fitted = quiet.Apply(utf8, 1, 1);
  std::string out;
  std::size_t i = 0;
  while (i < fitted.size()) {
    const char32_t c = NextCodePoint(fitted, i);
    const int b = c < 0x20 ? ' ' : Cp437FromUnicode(c);
    out += static_cast<char>(b < 0 ? '?' : b);
  }
  const std::size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// What the documents of one book share while each becomes its own model.
struct Shared {
  int margin = 5;
  int section_level = markdown::kNoSections;
  int sections = 0;
  bool warned_sections = false;
  bool tilde_warned = false;
  bool has_text = false;  // a document before gave lines, so the next starts after a blank
};

class Converter {
 public:
  Converter(BookModel& book, TextContext& text, Shared& shared)
      : book_(book), text_(text), d_(*text.diagnostics), shared_(shared) {}

  void Document(cmark_node* root) {
    Prefix top;
    const bool follows_text = shared_.has_text;
    for (cmark_node* k = cmark_node_first_child(root); k; k = cmark_node_next(k)) {
      if (!book_.lines.empty()) {
        Blank(top);
      } else if (follows_text) {
        WaitingBlank(top, markdown::StartLine(k));
      }
      if (cmark_node_get_type(k) == CMARK_NODE_HEADING) SectionAt(k);
      Block(k, top);
    }
    if (!book_.lines.empty()) shared_.has_text = true;
  }

 private:
  int PageWidth() const { return kScreenColumns - shared_.margin; }

  void SectionAt(cmark_node* heading) {
    if (shared_.section_level == markdown::kNoSections ||
        cmark_node_get_heading_level(heading) > shared_.section_level) {
      return;
    }
    const std::string entry = markdown::Shortened(
        HeaderText(markdown::PlainUtf8(heading), text_.file), book::kMaxEntryLength);
    if (entry.empty()) return;
    if (shared_.sections == book::kMaxEntries) {
      if (!shared_.warned_sections) {
        shared_.warned_sections = true;
        d_.Warning(text_.file, markdown::StartLine(heading),
                   "more headings than the 56 contents entries of a book; this one and the later "
                   "ones start no section");
      }
      return;
    }
    ++shared_.sections;
    book_.sections.push_back({.entry = entry,
                              .first_line = NextLineNumber(),
                              .file = 0,
                              .source_line = markdown::StartLine(heading)});
    text_.shown_addresses.clear();
  }

  // Lists and quotes nested deeper than a page could show give their words as one paragraph
  // at the depth reached, so that no document can exhaust the stack.
  void Block(cmark_node* n, Prefix& p) {
    if (block_depth_ == kMaxBlockDepth) return DeepBlock(n, p);
    ++block_depth_;
    AnyBlock(n, p);
    --block_depth_;
  }

  void DeepBlock(cmark_node* n, Prefix& p) {
    const StyledText text = markdown::ConvertText(markdown::PlainUtf8(n), markdown::StartLine(n), 1,
                                                  markdown::kPageColour, text_);
    for (const StyledText& l : markdown::Wrap(text, PageWidth() - p.Width())) {
      EmitText(l, p, markdown::StartLine(n), false);
    }
  }

  void AnyBlock(cmark_node* n, Prefix& p) {
    switch (cmark_node_get_type(n)) {
      case CMARK_NODE_PARAGRAPH:
        return Paragraph(n, p);
      case CMARK_NODE_HEADING:
        return Heading(n, p);
      case CMARK_NODE_CODE_BLOCK:
        return CodeBlock(n, p);
      case CMARK_NODE_LIST:
        return List(n, p);
      case CMARK_NODE_BLOCK_QUOTE:
        return Quote(n, p);
      case CMARK_NODE_THEMATIC_BREAK:
        return EmitRuns(std::string(static_cast<std::size_t>(
                                        std::max(1, PageWidth() - shared_.margin - p.Width())),
                                    '\xC4'),
                        p, n);
      case CMARK_NODE_HTML_BLOCK:
        return Html(n);
      default:
        if (IsType(n, "table")) return Table(n, p);
        return Children(n, p, false);
    }
  }

  void Children(cmark_node* n, Prefix& p, bool tight) {
    bool first = true;
    for (cmark_node* k = cmark_node_first_child(n); k; k = cmark_node_next(k)) {
      if (!first && !tight) Blank(p);
      first = false;
      Block(k, p);
    }
  }

  void Paragraph(cmark_node* n, Prefix& p) {
    std::vector<markdown::InlinePiece> pieces = markdown::RenderInlines(n, text_);
    // "-C-" in front of a paragraph keeps it off paper and out of files, as in a .book; in
    // a code span it is only shown.
    StyledText& lead = pieces.front().text;
    const bool screen_only =
        lead.size() >= 3 &&
        std::all_of(lead.begin(), lead.begin() + 3,
                    [](const Glyph& g) { return g.colour == markdown::kPageColour; }) &&
        markdown::PlainBytes(StyledText(lead.begin(), lead.begin() + 3)) == book::kScreenOnlyMark;
    if (screen_only) lead.erase(lead.begin(), lead.begin() + 3);
    const int line = markdown::StartLine(n);
    for (const markdown::InlinePiece& piece : pieces) {
      if (piece.is_link) {
        EmitLink(piece.link, p);
        continue;
      }
      for (const StyledText& l : markdown::Wrap(piece.text, PageWidth() - p.Width())) {
        EmitText(l, p, line, screen_only);
      }
    }
  }

  void Heading(cmark_node* n, Prefix& p) {
    const StyledText text = markdown::RenderFlat(n, text_, markdown::kStrongColour);
    const std::vector<StyledText> lines = markdown::Wrap(text, PageWidth() - p.Width());
    if (lines.empty()) EmitText({}, p, markdown::StartLine(n), false);
    for (const StyledText& l : lines) EmitText(l, p, markdown::StartLine(n), false);
  }

  void CodeBlock(cmark_node* n, Prefix& parent) {
    Prefix p(&parent, Spaces(2), Spaces(2));
    std::string_view code = cmark_node_get_literal(n) ? cmark_node_get_literal(n) : "";
    if (code.ends_with('\n')) code.remove_suffix(1);
    int length = 0, offset = 0;
    char fence = 0;
    const bool fenced = cmark_node_get_fenced(n, &length, &offset, &fence) != 0;
    int line = markdown::StartLine(n) + (fenced ? 1 : 0);
    while (true) {
      const std::size_t end = std::min(code.find('\n'), code.size());
      const StyledText text = markdown::ConvertText(ExpandTabs(code.substr(0, end)), line, 1,
                                                    markdown::kCodeColour, text_);
      EmitCode(text, p, line);
      if (end == code.size()) break;
      code.remove_prefix(end + 1);
      ++line;
    }
  }

  void EmitCode(StyledText text, Prefix& p, int line) {
    const std::size_t room = static_cast<std::size_t>(std::max(0, book::kMaxLineText - p.Width()));
    if (text.size() > room) {
      d_.Warning(text_.file, line, "code line cut at 255 characters, the most a book line holds");
      text.resize(room);
    }
    EmitText(text, p, line, false).may_be_wide = true;
  }

  void List(cmark_node* n, Prefix& p) {
    const bool ordered = cmark_node_get_list_type(n) == CMARK_ORDERED_LIST;
    const bool tight = cmark_node_get_list_tight(n) != 0;
    int number = cmark_node_get_list_start(n);
    int items = 0;
    for (cmark_node* k = cmark_node_first_child(n); k; k = cmark_node_next(k)) ++items;
    const std::string last = std::to_string(number + std::max(items, 1) - 1);
    const char delim = cmark_node_get_list_delim(n) == CMARK_PAREN_DELIM ? ')' : '.';
    static constexpr char kBullets[] = {'*', '-', '+'};
    const char bullet = kBullets[list_depth_ % 3];
    ++list_depth_;
    bool first = true;
    for (cmark_node* item = cmark_node_first_child(n); item; item = cmark_node_next(item)) {
      if (!first && !tight) Blank(p);
      first = false;
      std::string marker = ordered ? std::to_string(number++) + delim : std::string(1, bullet);
      if (ordered) marker.insert(0, last.size() + 1 - marker.size(), ' ');
      marker += ' ';
      StyledText first_prefix;
      markdown::AppendPlain(first_prefix, marker);
      Prefix item_prefix(&p, first_prefix, Spaces(static_cast<int>(marker.size())));
      Children(item, item_prefix, tight);
      if (!item_prefix.used()) EmitText({}, item_prefix, markdown::StartLine(item), false);
    }
    --list_depth_;
  }

  void Quote(cmark_node* n, Prefix& p) {
    StyledText bar;
    markdown::AppendPlain(bar, "  \xB3 ");
    Prefix quote(&p, bar, bar);
    Children(n, quote, false);
    if (!quote.used()) EmitText({}, quote, markdown::StartLine(n), false);
  }

  void Html(cmark_node* n) {
    const std::string text =
        StrippedOfTags(cmark_node_get_literal(n) ? cmark_node_get_literal(n) : "");
    if (text.empty()) return;
    d_.Warning(text_.file, markdown::StartLine(n),
               "HTML left out, and with it the text \"" +
                   (text.size() > 40 ? text.substr(0, 37) + "..." : text) + "\"");
  }

  void Table(cmark_node* n, Prefix& p) {
    markdown::Table table;
    const std::uint8_t* align = cmark_gfm_extensions_get_table_alignments(n);
    const int columns = cmark_gfm_extensions_get_table_columns(n);
    for (int i = 0; i < columns && align; ++i) table.align.push_back(static_cast<char>(align[i]));
    for (cmark_node* row = cmark_node_first_child(n); row; row = cmark_node_next(row)) {
      std::vector<std::string> cells;
      for (cmark_node* cell = cmark_node_first_child(row); cell; cell = cmark_node_next(cell)) {
        cells.push_back(markdown::PlainBytes(markdown::RenderFlat(cell, text_)));
      }
      table.rows.push_back(std::move(cells));
    }
    for (const std::string& row : markdown::FrameRows(table)) EmitRuns(row, p, n);
  }

  // A row drawn from the screen's first column, so the margin and the prefix come first.
  void EmitRuns(const std::string& row, Prefix& p, cmark_node* n) {
    std::vector<Run> runs{{' ', shared_.margin}};
    std::string chars = markdown::PlainBytes(p.Take()) + row;
    for (char c : chars) {
      const auto ch = static_cast<std::uint8_t>(c);
      if (runs.back().ch == ch && runs.back().count < 255) {
        ++runs.back().count;
      } else {
        runs.push_back({ch, 1});
      }
    }
    if (runs.front().count == 0) runs.erase(runs.begin());
    BookLine line;
    line.is_run_line = true;
    line.run_bytes = EncodeRunLine(runs, std::nullopt);
    Push(std::move(line), markdown::StartLine(n));
  }

  void EmitLink(const markdown::ProgramLink& link, Prefix& p) {
    const StyledText visible = Joined(p.Take(), link.label);
    MarkedText text;
    for (char c : link.prefix) text.Append(static_cast<std::uint8_t>(c), false);
    const MarkedText label = markdown::ToMarkedText(visible);
    text.bytes += label.bytes;
    text.packable.insert(text.packable.end(), label.packable.begin(), label.packable.end());
    text.needs_literal = label.needs_literal;
    BookLine line;
    line.prefix = link.prefix.size();
    line.columns = markdown::Width(visible);
    line.text = std::move(text);
    Push(std::move(line), link.line);
  }

  BookLine& EmitText(const StyledText& body, Prefix& p, int source_line, bool screen_only) {
    StyledText visible = Joined(p.Take(), body);
    if (body.empty()) {  // a blank line: no blanks of the indent at its end
      while (!visible.empty() && visible.back().byte == ' ') visible.pop_back();
    }
    if (visible.size() > static_cast<std::size_t>(book::kMaxLineText - 3)) {
      visible.resize(static_cast<std::size_t>(book::kMaxLineText - 3));
    }
    MarkedText text = markdown::ToMarkedText(visible);
    std::size_t prefix = 0;
    if (screen_only) {
      MarkedText marked;
      for (char c : book::kScreenOnlyMark) marked.Append(static_cast<std::uint8_t>(c), false);
      marked.bytes += text.bytes;
      marked.packable.insert(marked.packable.end(), text.packable.begin(), text.packable.end());
      marked.needs_literal = text.needs_literal;
      text = std::move(marked);
      prefix = book::kScreenOnlyMark.size();
    } else if (text.bytes.starts_with(book::kScreenOnlyMark) ||
               text.bytes.starts_with(book::kLinkPrefix)) {
      // The viewer would take the words for a mark of its own; a blank keeps them words.
      text.bytes.insert(text.bytes.begin(), ' ');
      text.packable.insert(text.packable.begin(), true);
      visible.insert(visible.begin(), Glyph{});
    }
    BookLine line;
    line.prefix = prefix;
    line.columns = markdown::Width(visible);
    line.text = std::move(text);
    return Push(std::move(line), source_line);
  }

  // A blank line between blocks waits for the next line, so that a block that gives no line
  // (HTML left out) leaves no second blank.
  void Blank(Prefix& p) {
    if (!book_.lines.empty()) WaitingBlank(p, book_.lines.back().source_line);
  }

  void WaitingBlank(Prefix& p, int source_line) {
    StyledText rest = p.Rest();
    while (!rest.empty() && rest.back().byte == ' ') rest.pop_back();
    BookLine line;
    line.columns = markdown::Width(rest);
    line.text = markdown::ToMarkedText(rest);
    line.source_line = source_line;
    pending_blank_ = std::move(line);
  }

  int NextLineNumber() const {
    return static_cast<int>(book_.lines.size()) + (pending_blank_ ? 2 : 1);
  }

  BookLine& Push(BookLine line, int source_line) {
    if (pending_blank_) book_.lines.push_back(std::move(*pending_blank_));
    pending_blank_.reset();
    line.source_line = source_line;
    book_.lines.push_back(std::move(line));
    return book_.lines.back();
  }

  BookModel& book_;
  TextContext& text_;
  Diagnostics& d_;
  Shared& shared_;
  static constexpr int kMaxBlockDepth = 32;

  int list_depth_ = 0;
  int block_depth_ = 0;
  std::optional<BookLine> pending_blank_;
};

void CollectHeadingLevels(cmark_node* root, std::vector<int>& levels) {
  for (cmark_node* k = cmark_node_first_child(root); k; k = cmark_node_next(k)) {
    if (cmark_node_get_type(k) == CMARK_NODE_HEADING)
      levels.push_back(cmark_node_get_heading_level(k));
  }
}

cmark_node* FirstTitleHeading(cmark_node* root) {
  for (cmark_node* k = cmark_node_first_child(root); k; k = cmark_node_next(k)) {
    if (cmark_node_get_type(k) == CMARK_NODE_HEADING && cmark_node_get_heading_level(k) == 1) {
      return k;
    }
  }
  return nullptr;
}

struct Document {
  std::string file;
  std::string yaml;
  Tree tree;
};

void ApplySettings(const FrontMatter& fm, BookModel& book) {
  const BookModel& s = fm.settings;
  if (fm.title_set) {
    book.title = s.title;
    book.title_line = s.title_line;
  }
  CopySettings(s, book);
}

}  // namespace

bool IsMarkdownFile(const std::string& file) {
  return file.ends_with(".md") || file.ends_with(".markdown");
}

struct MarkdownReader::State {
  MarkdownOptions options;
  std::vector<Document> documents;
  std::vector<Transliterator> transliterators;
  std::vector<BookModel> models;
  Shared shared;
  bool title_set = false;
};

MarkdownReader::MarkdownReader(const std::vector<MarkdownSource>& sources,
                               const MarkdownOptions& options)
    : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.options = options;
  s.title_set = !options.title_from_heading;
  s.models.resize(sources.size());
  s.transliterators.reserve(sources.size());
  std::vector<int> levels;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    s.transliterators.emplace_back(sources[i].file, options.strict);
    SplitDocument split = SplitFrontMatter(WithoutBom(sources[i].text));
    s.documents.push_back({sources[i].file, std::move(split.yaml), ParseMarkdown(split.body)});
    CollectHeadingLevels(s.documents.back().tree.get(), levels);
    s.models[i].files.push_back(sources[i].file);
  }
  s.shared.section_level = markdown::SectionLevel(levels);
}

MarkdownReader::~MarkdownReader() = default;

void MarkdownReader::Read(std::size_t i, Diagnostics& diagnostics, bool after_other_lines) {
  State& s = *state_;
  const bool had_text = s.shared.has_text;
  s.shared.has_text = had_text || after_other_lines;
  Document& doc = s.documents.at(i);
  Transliterator& transliterator = s.transliterators[i];
  // A later document's front matter is still read, for its faults, and lands on its own
  // model, where joining the models tells the author that the first source's settings hold.
  if (!doc.yaml.empty()) {
    const FrontMatter fm = ReadFrontMatter(doc.yaml, doc.file, transliterator, diagnostics);
    ApplySettings(fm, s.models[i]);
    if (i == 0) {
      s.shared.margin = s.models.front().margin;
      s.title_set = s.title_set || fm.title_set;
    }
  }
  if (!s.title_set) {
    if (cmark_node* h = FirstTitleHeading(doc.tree.get())) {
      BookModel& first = s.models.front();
      first.title =
          markdown::Shortened(HeaderText(markdown::PlainUtf8(h), doc.file), book::kMaxTitle);
      first.title_file = static_cast<int>(i);
      first.title_line = markdown::StartLine(h);
      s.title_set = true;
    }
  }
  markdown::TextContext text{doc.file, &transliterator, &diagnostics, &s.shared.tilde_warned, {}};
  Converter(s.models[i], text, s.shared).Document(doc.tree.get());
  s.shared.has_text = had_text || !s.models[i].lines.empty();
  transliterator.Report(diagnostics, s.options.force);
}

std::vector<BookModel> MarkdownReader::Finish(Diagnostics& diagnostics) {
  State& s = *state_;
  if (!s.shared.has_text && !s.documents.empty()) {
    diagnostics.Error(s.documents.front().file, 0, "the document has no text");
  }
  return std::move(s.models);
}

std::vector<BookModel> ReadMarkdown(const std::vector<MarkdownSource>& sources,
                                    const MarkdownOptions& options, Diagnostics& diagnostics) {
  MarkdownReader reader(sources, options);
  for (std::size_t i = 0; i < sources.size(); ++i) reader.Read(i, diagnostics);
  return reader.Finish(diagnostics);
}

BookModel ReadMarkdownBook(const std::vector<MarkdownSource>& sources,
                           const MarkdownOptions& options, Diagnostics& diagnostics) {
  return JoinModels(ReadMarkdown(sources, options, diagnostics), diagnostics);
}

Blocks CompileMarkdown(const std::vector<MarkdownSource>& sources, bool strict) {
  Diagnostics diagnostics;
  const BookModel book = ReadMarkdownBook(sources, {.strict = strict}, diagnostics);
  Blocks blocks;
  if (!diagnostics.HasErrors()) blocks = CompileModel(book, diagnostics);
  if (diagnostics.HasErrors()) throw BookError(diagnostics.ErrorText());
  for (const Diagnostic& w : diagnostics.Warnings()) blocks.warnings.push_back(w.Text());
  return blocks;
}

}  // namespace bv::tools
