// SPDX-License-Identifier: MIT
// Walks a Markdown tree block by block and writes book lines: wrapped text behind the
// prefixes of the lists and quotes it stands in, code as written, tables and rules as run
// lines, headings that start sections, and the notes and links that end them.
#include "tools/markdown/converter.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "book/image.h"
#include "tools/markdown/line_prefix.h"
#include "tools/markdown/styled_text.h"
#include "tools/markdown/table_frame.h"
#include "tools/source_text.h"
#include "tools/transliterate.h"

namespace bv::tools::markdown {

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

namespace {

constexpr int kScreenColumns = 80;
constexpr std::uint8_t kDoubleRule = 0xCD;
constexpr std::uint8_t kSingleRule = 0xC4;

bool IsType(cmark_node* n, const char* name) {
  return std::string_view(cmark_node_get_type_string(n)) == name;
}

StyledText Spaces(int n) {
  StyledText t;
  AppendPlain(t, std::string(static_cast<std::size_t>(std::max(n, 0)), ' '));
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

class Converter {
 public:
  Converter(BookModel& book, TextContext& text, Shared& shared, const DocumentPlan& plan)
      : book_(book), text_(text), d_(*text.diagnostics), shared_(shared), plan_(plan) {}

  void Document(cmark_node* root) {
    Prefix top;
    const bool follows_text = shared_.has_text;
    int heading = -1;           // index among the top-level headings
    bool opening_text = false;  // lines before the first section, besides the title
    std::optional<int> first_line;
    std::vector<cmark_node*> notes;
    for (cmark_node* k = cmark_node_first_child(root); k; k = cmark_node_next(k)) {
      if (cmark_node_get_type(k) == CMARK_NODE_FOOTNOTE_DEFINITION) {
        notes.push_back(k);
        continue;
      }
      const bool is_heading = cmark_node_get_type(k) == CMARK_NODE_HEADING;
      if (is_heading) ++heading;
      const bool starts = is_heading && StartsSection(k, heading);
      if (starts) EmitReferences(top, notes);
      // Two blank lines before the two highest levels, so that chapters stand apart.
      const int blanks = is_heading && cmark_node_get_heading_level(k) <= 2 ? 2 : 1;
      if (!book_.lines.empty()) {
        Blank(top, blanks);
      } else if (follows_text) {
        WaitingBlank(top, StartLine(k), blanks);
      }
      if (!first_line) first_line = NextLineNumber();
      if (starts) SectionAt(k);
      const std::size_t before = book_.lines.size();
      Block(k, top);
      if (book_.sections.empty() && !(is_heading && heading == plan_.title) &&
          book_.lines.size() > before) {
        opening_text = true;
      }
    }
    EmitReferences(top, notes);
    // One document alone with no sections needs no menu; among several, each is a chapter.
    if (opening_text && first_line && (!book_.sections.empty() || shared_.documents > 1)) {
      OpeningSection(*first_line);
    }
    if (!book_.lines.empty()) shared_.has_text = true;
  }

 private:
  int PageWidth() const { return kScreenColumns - shared_.margin; }

  bool StartsSection(cmark_node* heading, int index) const {
    return plan_.section_level != kNoSections && index != plan_.title &&
           cmark_node_get_heading_level(heading) <= plan_.section_level;
  }

  bool RoomForASection(int source_line) {
    if (static_cast<std::size_t>(shared_.sections) < shared_.section_cap) return true;
    if (!shared_.warned_sections) {
      shared_.warned_sections = true;
      d_.Warning(text_.file, source_line,
                 "more headings than the 56 contents entries of a book; this one and the later "
                 "ones start no section (--volumes gives each volume 56)");
    }
    return false;
  }

  void SectionAt(cmark_node* heading) {
    const std::string entry =
        Shortened(HeaderText(PlainUtf8(heading), text_.file), book::kMaxEntryLength);
    if (entry.empty() || !RoomForASection(StartLine(heading))) return;
    ++shared_.sections;
    book_.sections.push_back({.entry = entry,
                              .first_line = NextLineNumber(),
                              .file = 0,
                              .source_line = StartLine(heading)});
    text_.shown_addresses.clear();
  }

  // The text before the first section heading is a section of its own, so that the title row
  // names it rather than the section after it.
  void OpeningSection(int first_line) {
    const int source_line = book_.lines[static_cast<std::size_t>(first_line - 1)].source_line;
    if (plan_.intro.empty() || !RoomForASection(source_line)) return;
    ++shared_.sections;
    book_.sections.insert(
        book_.sections.begin(),
        {.entry = plan_.intro, .first_line = first_line, .file = 0, .source_line = source_line});
  }

  // A section ends in its notes and then its links, each numbered as the text refers to them.
  void EmitReferences(Prefix& top, const std::vector<cmark_node*>& notes) {
    References refs = std::move(text_.references);
    text_.references.Clear();
    std::size_t noted = 0;
    for (std::size_t i = 0; i < refs.notes().size(); ++i) {
      cmark_node* note = FindNote(notes, refs.notes()[i]);
      if (!note) continue;
      if (noted++ == 0) ListHeading(top, "Notes", StartLine(note));
      EmitNote(top, note, "(" + std::to_string(i + 1) + ") ");
    }
    // Notes may hold links of their own; they join the list below.
    for (const std::string& a : text_.references.addresses()) refs.Address(a);
    text_.references.Clear();
    if (refs.addresses().empty()) return;
    ListHeading(top, "Links", book_.lines.back().source_line);
    for (std::size_t i = 0; i < refs.addresses().size(); ++i) {
      StyledText line;
      AppendPlain(line, "[" + std::to_string(i + 1) + "] " + refs.addresses()[i]);
      // An address is never cut: a long one is scrolled to sideways.
      EmitText(line, top, book_.lines.back().source_line, false).may_be_wide = true;
    }
  }

  // The parser numbers the references in the order of the text and puts the notes in that
  // order; the label is that number.
  static cmark_node* FindNote(const std::vector<cmark_node*>& notes, const std::string& label) {
    std::size_t number = 0;
    for (char c : label) {
      if (c < '0' || c > '9') return nullptr;
      number = number * 10 + static_cast<std::size_t>(c - '0');
      if (number > notes.size()) return nullptr;
    }
    return number >= 1 ? notes[number - 1] : nullptr;
  }

  void ListHeading(Prefix& top, const char* name, int source_line) {
    Blank(top);
    StyledText text;
    AppendPlain(text, name, kEmphasisColour);
    EmitText(text, top, source_line, false);
  }

  void EmitNote(Prefix& top, cmark_node* note, const std::string& mark) {
    StyledText first;
    AppendPlain(first, mark);
    Prefix p(&top, first, Spaces(static_cast<int>(mark.size())));
    Children(note, p, false);
    if (!p.used()) EmitText({}, p, StartLine(note), false);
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
    const StyledText text = ConvertText(PlainUtf8(n), StartLine(n), 1, kPageColour, text_);
    for (const StyledText& l : Wrap(text, PageWidth() - p.Width())) {
      EmitText(l, p, StartLine(n), false);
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
        return EmitDrawn(std::string(static_cast<std::size_t>(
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
    std::vector<InlinePiece> pieces = RenderInlines(n, text_);
    // "-C-" in front of a paragraph keeps it off paper and out of files, as in a .book; in
    // a code span it is only shown.
    StyledText& lead = pieces.front().text;
    const bool screen_only =
        lead.size() >= 3 &&
        std::all_of(lead.begin(), lead.begin() + 3,
                    [](const Glyph& g) { return g.colour == kPageColour; }) &&
        PlainBytes(StyledText(lead.begin(), lead.begin() + 3)) == book::kScreenOnlyMark;
    if (screen_only) lead.erase(lead.begin(), lead.begin() + 3);
    const int line = StartLine(n);
    for (const InlinePiece& piece : pieces) {
      if (piece.is_link) {
        EmitLink(piece.link, p);
        continue;
      }
      for (const StyledText& l : Wrap(piece.text, PageWidth() - p.Width())) {
        EmitText(l, p, line, screen_only);
      }
    }
  }

  // Levels 1 to 3 in the first emphasis colour, 4 to 6 in the second; under a chapter (level
  // 1) a double rule, under level 2 a single one, as wide as the heading.
  void Heading(cmark_node* n, Prefix& p) {
    const int level = cmark_node_get_heading_level(n);
    const std::uint8_t colour = level <= 3 ? kStrongColour : kEmphasisColour;
    const StyledText text = RenderFlat(n, text_, colour);
    const std::vector<StyledText> lines = Wrap(text, PageWidth() - p.Width());
    if (lines.empty()) EmitText({}, p, StartLine(n), false);
    int width = 0;
    for (const StyledText& l : lines) {
      EmitText(l, p, StartLine(n), false);
      width = std::max(width, Width(l));
    }
    if (level <= 2 && width > 0) {
      EmitDrawn(std::string(static_cast<std::size_t>(width),
                            static_cast<char>(level == 1 ? kDoubleRule : kSingleRule)),
                p, n);
    }
  }

  void CodeBlock(cmark_node* n, Prefix& parent) {
    Prefix p(&parent, Spaces(2), Spaces(2));
    std::string_view code = cmark_node_get_literal(n) ? cmark_node_get_literal(n) : "";
    if (code.ends_with('\n')) code.remove_suffix(1);
    int length = 0, offset = 0;
    char fence = 0;
    const bool fenced = cmark_node_get_fenced(n, &length, &offset, &fence) != 0;
    int line = StartLine(n) + (fenced ? 1 : 0);
    while (true) {
      const std::size_t end = std::min(code.find('\n'), code.size());
      const StyledText text =
          ConvertText(ExpandTabs(code.substr(0, end)), line, 1, kCodeColour, text_);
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
      if (IsType(item, "tasklist")) {
        marker += cmark_gfm_extensions_get_tasklist_item_checked(item) ? "[x] " : "[ ] ";
      }
      StyledText first_prefix;
      AppendPlain(first_prefix, marker);
      Prefix item_prefix(&p, first_prefix, Spaces(static_cast<int>(marker.size())));
      Children(item, item_prefix, tight);
      if (!item_prefix.used()) EmitText({}, item_prefix, StartLine(item), false);
    }
    --list_depth_;
  }

  void Quote(cmark_node* n, Prefix& p) {
    StyledText bar;
    AppendPlain(bar, "  \xB3 ");
    Prefix quote(&p, bar, bar);
    Children(n, quote, false);
    if (!quote.used()) EmitText({}, quote, StartLine(n), false);
  }

  void Html(cmark_node* n) {
    const std::string text =
        StrippedOfTags(cmark_node_get_literal(n) ? cmark_node_get_literal(n) : "");
    if (text.empty()) return;
    d_.Warning(text_.file, StartLine(n),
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
        std::string text;
        for (const Glyph& g : RenderFlat(cell, text_)) {
          text += g.hard_break ? '\n' : static_cast<char>(g.byte);
        }
        cells.push_back(std::move(text));
      }
      table.rows.push_back(std::move(cells));
    }
    const Frame frame = FrameRows(table, PageWidth() - p.Width());
    if (!frame.fits) {
      d_.Warning(text_.file, StartLine(n),
                 "table is " +
                     std::to_string(static_cast<int>(frame.rows.front().size()) + shared_.margin +
                                    p.Width()) +
                     " columns wide with the margin: its longest words do not fit in 80 "
                     "columns, so the reader scrolls sideways to it");
    }
    for (const std::string& row : frame.rows) EmitDrawn(row, p, n);
  }

  // A rule or a row of a table: an ordinary line like the text around it, so that it stands
  // after the book's margin on the screen as in a file or a printout. Its box-drawing bytes
  // make it a literal line of a packed book.
  void EmitDrawn(const std::string& row, Prefix& p, cmark_node* n) {
    StyledText body;
    AppendPlain(body, row);
    EmitText(body, p, StartLine(n), false).may_be_wide = true;
  }

  void EmitLink(const ProgramLink& link, Prefix& p) {
    const StyledText visible = Joined(p.Take(), link.label);
    MarkedText text;
    for (char c : link.prefix) text.Append(static_cast<std::uint8_t>(c), false);
    const MarkedText label = ToMarkedText(visible);
    text.bytes += label.bytes;
    text.packable.insert(text.packable.end(), label.packable.begin(), label.packable.end());
    text.needs_literal = label.needs_literal;
    BookLine line;
    line.prefix = link.prefix.size();
    line.columns = Width(visible);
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
    MarkedText text = ToMarkedText(visible);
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
    line.columns = Width(visible);
    line.text = std::move(text);
    return Push(std::move(line), source_line);
  }

  // Blank lines between blocks wait for the next line, so that a block that gives no line
  // (HTML left out) leaves no second blank.
  void Blank(Prefix& p, int count = 1) {
    if (!book_.lines.empty()) WaitingBlank(p, book_.lines.back().source_line, count);
  }

  void WaitingBlank(Prefix& p, int source_line, int count = 1) {
    StyledText rest = p.Rest();
    while (!rest.empty() && rest.back().byte == ' ') rest.pop_back();
    BookLine line;
    line.columns = Width(rest);
    line.text = ToMarkedText(rest);
    line.source_line = source_line;
    pending_blank_ = std::move(line);
    pending_blanks_ = count;
  }

  int NextLineNumber() const {
    return static_cast<int>(book_.lines.size()) + (pending_blank_ ? pending_blanks_ : 0) + 1;
  }

  BookLine& Push(BookLine line, int source_line) {
    for (int i = 0; pending_blank_ && i < pending_blanks_; ++i)
      book_.lines.push_back(*pending_blank_);
    pending_blank_.reset();
    line.source_line = source_line;
    book_.lines.push_back(std::move(line));
    return book_.lines.back();
  }

  BookModel& book_;
  TextContext& text_;
  Diagnostics& d_;
  Shared& shared_;
  const DocumentPlan& plan_;
  static constexpr int kMaxBlockDepth = 32;
  int pending_blanks_ = 0;

  int list_depth_ = 0;
  int block_depth_ = 0;
  std::optional<BookLine> pending_blank_;
};

}  // namespace

void ConvertDocument(cmark_node* root, BookModel& book, TextContext& text, Shared& shared,
                     const DocumentPlan& plan) {
  Converter(book, text, shared, plan).Document(root);
}

}  // namespace bv::tools::markdown
