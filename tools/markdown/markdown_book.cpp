// SPDX-License-Identifier: MIT
// Markdown documents read as a set: parsed with cmark-gfm's extensions, their headings outlined
// so that each document's sections can be chosen before any is converted, and then converted
// one at a time in the order of mkbook's sources.
#include "tools/markdown/markdown_book.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>

#include "book/image.h"
#include "tools/book_error.h"
#include "tools/markdown/contents.h"
#include "tools/markdown/converter.h"
#include "tools/markdown/front_matter.h"
#include "tools/markdown/inline_text.h"

namespace bv::tools::markdown {
namespace {

// Turns Markdown sources into book models in three stages that share the reader's State. The
// constructor parses and outlines every source, Read converts one of them, and Finish fills in a
// missing title or credits and hands the models over. The first Read plans the sections of all
// documents at once, because a link may lead into a document that is converted later. Read must
// run once per document, since it frees the tree, and document 0 should come first so that its
// front matter can shape the plan. CompileMarkdown runs the whole path and turns collected errors
// into an exception.
struct TreeDeleter {
  void operator()(cmark_node* n) const { cmark_node_free(n); }
};
using Tree = std::unique_ptr<cmark_node, TreeDeleter>;

struct ParserDeleter {
  void operator()(cmark_parser* p) const { cmark_parser_free(p); }
};

Tree ParseMarkdown(const std::string& body) {
  // Must precede the lookups below: an unregistered extension is not found, and the loop would
  // skip it without a word.
  cmark_gfm_core_extensions_ensure_registered();
  // Two tildes for a strikethrough, so that "~/a and ~/b" stays text.
  const std::unique_ptr<cmark_parser, ParserDeleter> parser(cmark_parser_new(
      CMARK_OPT_DEFAULT | CMARK_OPT_FOOTNOTES | CMARK_OPT_STRIKETHROUGH_DOUBLE_TILDE));
  for (const char* name : {"table", "strikethrough", "tasklist", "autolink"}) {
    if (cmark_syntax_extension* e = cmark_find_syntax_extension(name)) {
      cmark_parser_attach_syntax_extension(parser.get(), e);
    }
  }
  cmark_parser_feed(parser.get(), body.data(), body.size());
  // The finished tree belongs to the caller and outlives the parser, which is freed on return.
  return Tree(cmark_parser_finish(parser.get()));
}

// Looks at the document's direct children only, so a level-1 heading inside a quote or list does
// not name the book. Null when there is none.
cmark_node* FirstTitleHeading(cmark_node* root) {
  for (cmark_node* k = cmark_node_first_child(root); k; k = cmark_node_next(k)) {
    if (cmark_node_get_type(k) == CMARK_NODE_HEADING && cmark_node_get_heading_level(k) == 1) {
      return k;
    }
  }
  return nullptr;
}

// GitHub's anchor for a heading: lower case, blanks as "-", other punctuation left out.
std::string Slug(const std::string& utf8) {
  std::string slug;
  for (char c : utf8) {
    // The character functions are undefined for negative values, which a plain char above 7Fh may
    // have.
    const auto u = static_cast<unsigned char>(c);
    // Bytes of multi-byte characters are kept unchanged so that the UTF-8 stays whole. "What's
    // New?" becomes "whats-new".
    if (u >= 0x80 || std::isalnum(u) || c == '-' || c == '_') {
      slug += static_cast<char>(u < 0x80 ? std::tolower(u) : u);
    } else if (c == ' ') {
      slug += '-';
    }
  }
  return slug;
}

std::string BaseName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The outline's lists and `slugs` run in parallel, one element per top-level heading, so an index
// found in one serves the others. They stay after the tree is freed, since other documents still
// look up links in them.
struct Document {
  std::string file;
  std::string yaml;
  Tree tree;
  Outline outline;
  std::vector<std::string> slugs;  // of the top-level headings
  std::size_t body_bytes = 0;
};

// `body` must be the very text the tree was parsed from, because heading line numbers are turned
// into byte offsets in it.
void FillOutline(Document& doc, const std::string& body) {
  std::vector<std::size_t> line_starts = {0, 0};  // 1-based: line 1 starts at byte 0
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '\n') line_starts.push_back(i + 1);
  }
  doc.outline.size = body.size();
  std::map<std::string, int> seen;
  for (cmark_node* k = cmark_node_first_child(doc.tree.get()); k; k = cmark_node_next(k)) {
    if (cmark_node_get_type(k) != CMARK_NODE_HEADING) continue;
    const std::string text = PlainUtf8(k);
    const auto line = static_cast<std::size_t>(std::max(1, cmark_node_get_start_line(k)));
    doc.outline.starts.push_back(line < line_starts.size() ? line_starts[line] : body.size());
    doc.outline.levels.push_back(cmark_node_get_heading_level(k));
    doc.outline.entries.push_back(Shortened(HeaderText(text, doc.file), book::kMaxEntryLength));
    std::string slug = Slug(text);
    // Repeated headings are told apart by a count: three called "Usage" get "usage", "usage-1" and
    // "usage-2", in document order.
    if (const int n = seen[slug]++; n > 0) slug += "-" + std::to_string(n);
    doc.slugs.push_back(std::move(slug));
  }
}

void ApplySettings(const FrontMatter& fm, BookModel& book) {
  const BookModel& s = fm.settings;
  // The flag decides, not the text, so a title deliberately left empty is carried over and a
  // missing one overwrites nothing.
  if (fm.title_set) {
    book.title = s.title;
    book.title_line = s.title_line;
  }
  CopySettings(s, book);
}

constexpr const char* kIntroduction = "Introduction";

// Without front matter credits, the info window still says what the book is made of and when.
std::vector<std::string> MadeFromCredits(const std::vector<Document>& documents,
                                         const std::string& made_on) {
  std::vector<std::string> credits;
  std::string line = "Made from";
  for (std::size_t i = 0; i < documents.size(); ++i) {
    const std::string name = HeaderText(BaseName(documents[i].file), documents[i].file);
    const std::string piece = (i == 0 ? " " : ", ") + name;
    // A new line starts only while two more credits still fit after it: the last line of names and
    // the "on ... by mkbook" line. Once that room is gone, names pile up on the current line and
    // Shortened cuts it.
    if (line.size() + piece.size() > static_cast<std::size_t>(book::kMaxCreditLength) &&
        credits.size() + 2 < static_cast<std::size_t>(book::kMaxCredits)) {
      credits.push_back(line + (i == 0 ? "" : ","));
      line = " " + name;
    } else {
      line += piece;
    }
  }
  credits.push_back(Shortened(line, book::kMaxCreditLength));
  if (!made_on.empty()) credits.push_back("on " + made_on + " by mkbook");
  return credits;
}

}  // namespace

// The comparison is case-sensitive, so "README.MD" does not count.
bool IsMarkdownFile(const std::string& file) {
  return file.ends_with(".md") || file.ends_with(".markdown");
}

// The vectors run in the order of the sources, and one index means the same document in each.
// `plans` stays empty until the first Read. The two flags say that no fallback is wanted for the
// title or the credits.
struct MarkdownReader::State {
  MarkdownOptions options;
  std::vector<Document> documents;
  std::vector<Transliterator> transliterators;
  std::vector<BookModel> models;
  std::vector<DocumentPlan> plans;
  Shared shared;
  bool title_set = false;
  bool credits_set = false;

  // Which headings of every document start sections, once the first document's front matter
  // has said what it wants.
  void Plan(const FrontMatter* first) {
    std::vector<Outline> outlines;
    std::size_t bytes = 0;
    for (const Document& d : documents) {
      outlines.push_back(d.outline);
      bytes += d.body_bytes;
    }
    // Volumes share the sections out, and each section must fit in one. A volume's text holds
    // what some 80 KB of Markdown give; a section of links is as long as its source.
    constexpr std::size_t kSourcePerVolume = 80000, kLargestSection = 60000;
    // Rounds up: 200000 bytes give 279999 / 80000 = 3 volumes. Empty input still counts as one.
    const std::size_t volumes =
        options.volumes
            ? std::max<std::size_t>(1, (bytes + kSourcePerVolume - 1) / kSourcePerVolume)
            : 1;
    // The option outranks the front matter. A result of 0 forces no level and leaves the choice to
    // SectionLevels.
    const int forced = options.section_level > 0 ? options.section_level
                       : first                   ? first->section_level
                                                 : 0;
    // The entry limit holds for one volume, so the whole set may use that many times the number of
    // volumes.
    const std::vector<int> levels =
        SectionLevels(outlines, forced, static_cast<std::size_t>(book::kMaxEntries) * volumes,
                      options.volumes ? kLargestSection : 0);
    for (std::size_t i = 0; i < documents.size(); ++i) {
      DocumentPlan plan;
      plan.section_level = levels[i];
      plan.title = TitleHeading(documents[i].outline);
      if (i == 0) {
        // The text before the first section needs an entry too. The first document's name for it
        // can come from the front matter; a later document uses its own title heading, so that its
        // start can be told apart in the contents.
        plan.intro =
            first && !first->intro.empty()
                ? Shortened(HeaderText(first->intro, documents[0].file), book::kMaxEntryLength)
                : kIntroduction;
      } else {
        plan.intro = plan.title >= 0
                         ? documents[i].outline.entries[static_cast<std::size_t>(plan.title)]
                         : kIntroduction;
      }
      plans.push_back(std::move(plan));
    }
  }

  // The section a heading of document `d` falls in, as the plans have it.
  std::optional<std::string> SectionOf(std::size_t d, std::size_t heading) const {
    const Document& doc = documents[d];
    const DocumentPlan& plan = plans[d];
    std::optional<std::string> entry;
    // The last heading up to this one that starts a section wins. With levels 1, 2, 3, 2, heading
    // 0 as the title and section level 2, heading 2 belongs to the entry of heading 1.
    for (std::size_t i = 0; i <= heading && i < doc.outline.levels.size(); ++i) {
      if (static_cast<int>(i) != plan.title && plan.section_level != kNoSections &&
          doc.outline.levels[i] <= plan.section_level) {
        entry = doc.outline.entries[i];
      }
    }
    // No section has begun yet at this heading, so it lies in the introduction. A document without
    // sections yields nothing.
    if (!entry && plan.section_level != kNoSections) entry = plan.intro;
    return entry;
  }

  std::optional<std::string> FindSection(std::size_t current, std::string_view address) const {
    const std::size_t hash = address.find('#');
    const std::string file = BaseName(address.substr(0, hash));
    const std::string anchor =
        hash == std::string_view::npos ? std::string() : std::string(address.substr(hash + 1));
    for (std::size_t d = 0; d < documents.size(); ++d) {
      // "#usage" has no file part and means the current document. Otherwise only base names are
      // compared, so "docs/other.md" matches any source called "other.md", and the first such
      // source answers.
      if (file.empty() ? d != current : BaseName(documents[d].file) != file) continue;
      if (plans.size() <= d) return std::nullopt;
      // A link to a whole document leads to the section of its first heading, or to the
      // introduction if it has no headings.
      if (anchor.empty()) return SectionOf(d, 0);
      const auto& slugs = documents[d].slugs;
      const auto at = std::find(slugs.begin(), slugs.end(), anchor);
      if (at == slugs.end()) return std::nullopt;
      return SectionOf(d, static_cast<std::size_t>(at - slugs.begin()));
    }
    return std::nullopt;
  }
};

namespace {

// A title row with no title on it looks unfinished: with no heading and no front matter to name
// the book, the first document's file name does, and the author hears how to name it better.
void NameAfterTheFile(BookModel& book, const Document& doc, Diagnostics& diagnostics) {
  // "docs/guide.md" gives "guide". The title is shortened to fit, while the warning shows the full
  // name.
  const std::string name = std::filesystem::path(doc.file).stem().string();
  book.title = Shortened(HeaderText(name, doc.file), book::kMaxTitle);
  book.title_file = 0;
  book.title_line = 1;
  diagnostics.Warning(doc.file, 1,
                      "no title given: the book is called \"" + name +
                          R"(" after its file (a level-1 heading or "title:" names it))");
}

}  // namespace

MarkdownReader::MarkdownReader(const std::vector<MarkdownSource>& sources,
                               const MarkdownOptions& options)
    : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.options = options;
  // When the title is not to come from a heading, both flags start as set, so neither Read nor
  // Finish supplies a title or credits of its own.
  s.title_set = !options.title_from_heading;
  s.credits_set = !options.title_from_heading;
  if (options.volumes) s.shared.section_cap = std::numeric_limits<std::size_t>::max();
  s.shared.documents = sources.size();
  s.models.resize(sources.size());
  s.transliterators.reserve(sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    s.transliterators.emplace_back(sources[i].file, options.strict);
    // The byte order mark goes first, since it would stand before the "---" that has to open the
    // document.
    SplitDocument split = SplitFrontMatter(WithoutBom(sources[i].text));
    const std::size_t bytes = split.body.size();
    s.documents.push_back(
        {sources[i].file, std::move(split.yaml), ParseMarkdown(split.body), {}, {}, bytes});
    // The body is still whole here: only the YAML was moved out, and the parser worked on the body
    // without taking it.
    FillOutline(s.documents.back(), split.body);
    s.models[i].files.push_back(sources[i].file);
  }
}

// Defined here because destroying the unique_ptr needs the complete State.
MarkdownReader::~MarkdownReader() = default;

void MarkdownReader::Read(std::size_t i, Diagnostics& diagnostics, bool after_other_lines) {
  State& s = *state_;
  // Lines from other kinds of sources count as text only while this document is converted. The
  // value kept here is restored at the end, so Finish can still tell that the Markdown itself had
  // none.
  const bool had_text = s.shared.has_text;
  s.shared.has_text = had_text || after_other_lines;
  // The checked access throws for an index out of range before the unchecked ones below use it.
  Document& doc = s.documents.at(i);
  Transliterator& transliterator = s.transliterators[i];
  // A later document's front matter is still read, for its faults, and lands on its own
  // model, where joining the models tells the author that the first source's settings hold.
  std::optional<FrontMatter> fm;
  if (!doc.yaml.empty()) {
    fm = ReadFrontMatter(doc.yaml, doc.file, transliterator, diagnostics);
    ApplySettings(*fm, s.models[i]);
    if (i == 0) {
      s.shared.margin = s.models.front().margin;
      s.title_set = s.title_set || fm->title_set;
      s.credits_set = s.credits_set || !s.models.front().credits.empty();
    }
  }
  // Runs once, before any conversion, so FindSection can answer for every document. The settings
  // are passed on only if this is the first document.
  if (s.plans.empty()) s.Plan(i == 0 && fm ? &*fm : nullptr);
  // The first document read that has a level-1 heading names the book. The title lands on the
  // first model, with the file index and line recording where it came from.
  if (!s.title_set) {
    if (cmark_node* h = FirstTitleHeading(doc.tree.get())) {
      BookModel& first = s.models.front();
      first.title = Shortened(HeaderText(PlainUtf8(h), doc.file), book::kMaxTitle);
      first.title_file = static_cast<int>(i);
      first.title_line = StartLine(h);
      s.title_set = true;
    }
  }
  // A fresh context for each document starts it with no addresses shown and no references
  // numbered, while the tilde flag is shared by the whole book.
  TextContext text{
      .file = doc.file,
      .transliterator = &transliterator,
      .diagnostics = &diagnostics,
      .tilde_warned = &s.shared.tilde_warned,
      .links = s.options.links,
      .find_section = [&s, i](std::string_view address) { return s.FindSection(i, address); },
      .shown_addresses = {},
      .references = {}};
  ConvertDocument(doc.tree.get(), s.models[i], text, s.shared, s.plans[i]);
  doc.tree.reset();  // the book lines hold what is needed of it
  s.shared.has_text = had_text || !s.models[i].lines.empty();
  transliterator.Report(diagnostics, s.options.force);
}

std::vector<BookModel> MarkdownReader::Finish(Diagnostics& diagnostics) {
  State& s = *state_;
  // Guarded against an empty set of sources, which has no file to name in the message.
  if (!s.shared.has_text && !s.documents.empty()) {
    diagnostics.Error(s.documents.front().file, 0, "the document has no text");
  }
  if (!s.title_set && !s.models.empty())
    NameAfterTheFile(s.models.front(), s.documents.front(), diagnostics);
  if (!s.credits_set && !s.models.empty()) {
    s.models.front().credits = MadeFromCredits(s.documents, s.options.made_on);
  }
  // The models are moved out, so Finish is the last call on a reader.
  return std::move(s.models);
}

std::vector<BookModel> ReadMarkdown(const std::vector<MarkdownSource>& sources,
                                    const MarkdownOptions& options, Diagnostics& diagnostics) {
  MarkdownReader reader(sources, options);
  // Source order matters: the first document's settings must be known when the sections are
  // planned.
  for (std::size_t i = 0; i < sources.size(); ++i) reader.Read(i, diagnostics);
  return reader.Finish(diagnostics);
}

BookModel ReadMarkdownBook(const std::vector<MarkdownSource>& sources,
                           const MarkdownOptions& options, Diagnostics& diagnostics) {
  return JoinModels(ReadMarkdown(sources, options, diagnostics), diagnostics);
}

Blocks CompileMarkdown(const std::vector<MarkdownSource>& sources, bool strict) {
  MarkdownOptions options;
  options.strict = strict;
  return CompileMarkdown(sources, options);
}

Blocks CompileMarkdown(const std::vector<MarkdownSource>& sources, const MarkdownOptions& options) {
  Diagnostics diagnostics;
  const BookModel book = ReadMarkdownBook(sources, options, diagnostics);
  Blocks blocks;
  // A book with reading errors is not compiled. Compiling reports into the same diagnostics, which
  // is why errors are checked again afterwards.
  if (!diagnostics.HasErrors()) blocks = CompileModel(book, diagnostics);
  if (diagnostics.HasErrors()) throw BookError(diagnostics.ErrorText());
  // Warnings travel with the blocks and so reach the caller only on success; the exception carries
  // the error text alone.
  for (const Diagnostic& w : diagnostics.Warnings()) blocks.warnings.push_back(w.Text());
  return blocks;
}

}  // namespace bv::tools::markdown
