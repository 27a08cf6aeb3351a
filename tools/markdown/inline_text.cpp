// SPDX-License-Identifier: MIT
#include "tools/markdown/inline_text.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "tools/source_text.h"

namespace bv::tools::markdown {
namespace {

// Walks the inline nodes under a Markdown block and turns them into styled code page 437 cells,
// cut into pieces where program links stand. RenderInlines and RenderFlat each build one Renderer,
// whose recursion hands the colour down and appends to the last piece, with text passing through
// ConvertText. The TextContext outlives these calls, so reference numbers, addresses already shown
// and the tilde warning carry over from block to block. PlainUtf8 takes a separate path, without
// colours or conversion, and yields UTF-8.
std::string_view Literal(cmark_node* n) {
  const char* s = cmark_node_get_literal(n);
  return s ? std::string_view(s) : std::string_view();
}

std::string_view Url(cmark_node* n) {
  const char* s = cmark_node_get_url(n);
  return s ? std::string_view(s) : std::string_view();
}

// Takes both letter cases; -1 lets PercentDecoded tell a real escape from a stray percent sign.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One pass, so decoded bytes are not decoded again: "a%20b" gives "a b", "%2541" gives "%41". A
// "%" without two hex digits after it stays as it is.
std::string PercentDecoded(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() + 0 && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Strips blanks but not tabs. The result is a view into the caller's text, which must outlive it.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// An HTML tag that means a line break; every other inline tag is left out.
bool IsBreakTag(std::string_view html) {
  std::string lower;
  for (char c : html) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  // The character after "<br" is checked so that "<BR/>" and "<br >" count but a longer name such
  // as "<break>" does not.
  return lower.starts_with("<br") &&
         (lower.size() == 3 || lower[3] == '>' || lower[3] == ' ' || lower[3] == '/');
}

struct IterDeleter {
  void operator()(cmark_iter* i) const { cmark_iter_free(i); }
};

// Without recursion: a document may nest deeper than any stack would.
void PlainInto(cmark_node* root, std::string& out) {
  const std::unique_ptr<cmark_iter, IterDeleter> it(cmark_iter_new(root));
  for (cmark_event_type ev; (ev = cmark_iter_next(it.get())) != CMARK_EVENT_DONE;) {
    // Containers are reported on entry and again on exit; taking entries alone keeps each node
    // from being handled twice.
    if (ev != CMARK_EVENT_ENTER) continue;
    cmark_node* n = cmark_iter_get_node(it.get());
    switch (cmark_node_get_type(n)) {
      case CMARK_NODE_TEXT:
      case CMARK_NODE_CODE:
      case CMARK_NODE_CODE_BLOCK:
        out += Literal(n);
        break;
      case CMARK_NODE_SOFTBREAK:
      case CMARK_NODE_LINEBREAK:
        out += ' ';
        break;
      // Containers add nothing themselves, since the iterator visits their children next. HTML
      // tags and footnote references add nothing either, so "a<br>b" gives "ab".
      default:
        break;
    }
  }
}

// The last element of pieces_ is the text piece being written, and Out() relies on there being
// one. A Renderer serves one Render call, which moves the pieces out.
class Renderer {
 public:
  Renderer(TextContext& context, bool flat) : c_(context), flat_(flat) {}

  std::vector<InlinePiece> Render(cmark_node* block, std::uint8_t colour) {
    pieces_.emplace_back();
    Children(block, colour);
    return std::move(pieces_);
  }

 private:
  StyledText& Out() { return pieces_.back().text; }

  void Children(cmark_node* n, std::uint8_t colour) {
    // Children and Node call each other, so this bound is what keeps deep nesting from exhausting
    // the stack. PlainInto iterates instead, at the cost of the styling and links below this
    // level.
    if (depth_ == kMaxDepth) {  // deeper still: its words, in the colour reached so far
      std::string text;
      PlainInto(n, text);
      return Append(ConvertText(text, StartLine(n), cmark_node_get_start_column(n), colour, c_));
    }
    ++depth_;
    for (cmark_node* k = cmark_node_first_child(n); k; k = cmark_node_next(k)) Node(k, colour);
    --depth_;
  }

  void Node(cmark_node* n, std::uint8_t colour) {
    switch (cmark_node_get_type(n)) {
      case CMARK_NODE_TEXT:
        return Append(
            ConvertText(Literal(n), StartLine(n), cmark_node_get_start_column(n), colour, c_));
      case CMARK_NODE_CODE:
        // Code, emphasis and strong text change the colour only while it is still the page colour,
        // so the outermost style wins: a code span inside strong text stays in the strong colour,
        // and a block given a colour of its own keeps it throughout.
        return Append(ConvertText(Literal(n), StartLine(n), cmark_node_get_start_column(n),
                                  colour == kPageColour ? kCodeColour : colour, c_));
      case CMARK_NODE_EMPH:
        return Children(n, colour == kPageColour ? kEmphasisColour : colour);
      case CMARK_NODE_STRONG:
        return Children(n, colour == kPageColour ? kStrongColour : colour);
      case CMARK_NODE_SOFTBREAK:
        return Out().push_back({' ', colour, false});
      case CMARK_NODE_LINEBREAK:
        // The true marks a break the source demands; a soft break is just a blank at which lines
        // may be filled.
        return Out().push_back({' ', colour, true});
      case CMARK_NODE_HTML_INLINE:
        if (IsBreakTag(Literal(n))) Out().push_back({' ', colour, true});
        return;
      case CMARK_NODE_LINK:
        return Link(n, colour);
      case CMARK_NODE_IMAGE:
        return Image(n, colour);
      case CMARK_NODE_FOOTNOTE_REFERENCE:
        return FootnoteReference(n, colour);
      default:
        // Extension node types get their numbers at run time and cannot be case labels, hence the
        // comparison by name. Other unlisted containers pass their children through.
        if (std::string_view(cmark_node_get_type_string(n)) == "strikethrough") {
          return Struck(n, colour);
        }
        return Children(n, colour);
    }
  }

  // The launcher reads a link's command from the line's text, where a tilde stays a tilde.
  std::string Cp437Of(std::string_view utf8, int line, int column) {
    const std::string fitted = c_.transliterator->Apply(utf8, line, column);
    std::string out;
    for (std::size_t i = 0; i < fitted.size();) {
      const char32_t c = NextCodePoint(fitted, i);
      // Control characters become blanks and whatever the code page lacks becomes "?", so each
      // code point yields one byte.
      const int b = c < 0x20 ? ' ' : Cp437FromUnicode(c);
      out += static_cast<char>(b < 0 ? '?' : b);
    }
    return out;
  }

  void Append(const StyledText& t) { Out().insert(Out().end(), t.begin(), t.end()); }

  void Image(cmark_node* n, std::uint8_t colour) {
    AppendPlain(Out(), "[image: ", colour);
    Children(n, colour);
    AppendPlain(Out(), "]", colour);
  }

  void Link(cmark_node* n, std::uint8_t colour) {
    const std::string_view url = Url(n);
    // Must come before the HasScheme test, which would take "run:" for an ordinary scheme. Flat
    // text has no pieces to cut, so there the link falls through and leaves its label.
    if (url.starts_with("run:") && !flat_) return ProgramLinkLine(n, url.substr(4), colour);
    const std::size_t start = Out().size();
    Children(n, colour);
    if (c_.links == LinkStyle::kNone || url.empty() || url.starts_with("run:")) return;
    // Only the cells added since `start` are this link's text; what stood before it in the piece
    // must not enter the comparisons below.
    const std::string shown =
        PlainBytes(StyledText(Out().begin() + static_cast<std::ptrdiff_t>(start), Out().end()));
    if (!HasScheme(url)) return InBook(url, shown);
    // The address is converted like the text was, so that both sides compare as code page bytes.
    const StyledText converted =
        ConvertText(url, StartLine(n), cmark_node_get_start_column(n), kPageColour, c_);
    const std::string bytes = PlainBytes(converted);
    // The text already is the address (an autolink, or one the extension found in the text).
    if (bytes == shown || bytes == "mailto:" + shown || bytes == "http://" + shown ||
        bytes == "https://" + shown) {
      return;
    }
    if (c_.links == LinkStyle::kRefs) {
      return AppendPlain(Out(), "[" + std::to_string(c_.references.Address(bytes)) + "]");
    }
    // Insertion fails for an address already in the set, and a repeated link then stays bare text.
    if (!c_.shown_addresses.insert(bytes).second) return;
    AppendPlain(Out(), " <");
    Append(converted);
    AppendPlain(Out(), ">");
  }

  // A link into the book names the section it leads to, unless its text does; one to a place
  // the book does not hold is only its text.
  void InBook(std::string_view url, const std::string& shown) {
    if (!c_.find_section) return;
    const std::optional<std::string> entry = c_.find_section(url);
    if (!entry || *entry == shown) return;
    AppendPlain(Out(), " (see \"" + *entry + "\")");
  }

  void FootnoteReference(cmark_node* n, std::uint8_t colour) {
    const int number = c_.references.Note(std::string(Literal(n)));
    AppendPlain(Out(), "(" + std::to_string(number) + ")", colour);
  }

  // Struck text between two marks, so that it reads as struck without a colour of its own.
  void Struck(cmark_node* n, std::uint8_t colour) {
    AppendPlain(Out(), "-", colour);
    Children(n, colour);
    AppendPlain(Out(), "-", colour);
  }

  // run:[-p] [-s] PROGRAM ARGS, as the .book format's link directive takes it.
  void ProgramLinkLine(cmark_node* n, std::string_view target, std::uint8_t colour) {
    std::string command = PercentDecoded(target);
    std::string_view rest = Trimmed(command);
    std::string options;
    // An option is a dash, one letter, then a blank or the end. "-p -s GAME.EXE" leaves "-P-S" in
    // options and "GAME.EXE" in rest, while "-pGAME.EXE" or an unknown letter ends the loop and
    // counts as the program.
    while (rest.size() >= 2 && rest[0] == '-' && (rest.size() == 2 || rest[2] == ' ')) {
      // Clearing bit 20h turns a lower-case letter into its capital, so "p" and "P" both match.
      const char letter = static_cast<char>(rest[1] & ~0x20);
      if (letter != 'P' && letter != 'S') break;
      options += std::string("-") + letter;
      rest = Trimmed(rest.substr(2));
    }
    const std::string program = Cp437Of(rest, StartLine(n), cmark_node_get_start_column(n));
    if (program.empty()) {
      c_.diagnostics->Error(c_.file, StartLine(n), "a run: link needs a program");
      return;
    }
    // The prefix built below ends at "]", so one inside the command would close it early. The
    // converted text is tested because that is what goes into the prefix.
    if (program.find(']') != std::string::npos) {
      c_.diagnostics->Error(c_.file, StartLine(n), "a link command cannot hold \"]\"");
      return;
    }
    InlinePiece piece;
    piece.is_link = true;
    piece.link.prefix = "[X" + options + ":" + program + "]";
    piece.link.line = StartLine(n);
    // Two pieces are added: the link, then an empty text piece that first collects the label and
    // afterwards the text following the link. "run:-p GAME.EXE 1" gives the prefix "[X-P:GAME.EXE
    // 1]".
    pieces_.push_back(std::move(piece));
    pieces_.emplace_back();
    Children(n, colour);  // the label, for now as text of the piece after the link
    pieces_[pieces_.size() - 2].link.label = std::move(Out());
    // A moved-from container has no promised contents, so it is emptied before the following text
    // goes in.
    Out().clear();
  }

  static constexpr int kMaxDepth = 100;

  TextContext& c_;
  bool flat_;
  int depth_ = 0;
  std::vector<InlinePiece> pieces_;
};

}  // namespace

bool HasScheme(std::string_view address) {
  const std::size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  // A character outside this set before the colon means a relative address: "mailto:x" has a
  // scheme, "other.md#a:b" has none because of the "#".
  return std::all_of(address.begin(), address.begin() + static_cast<std::ptrdiff_t>(colon),
                     [](char c) {
                       return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                              (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
                     });
}

int StartLine(cmark_node* node) {
  // An inline node may carry no position, so the nearest ancestor with a line answers for it; 1 is
  // the fallback, so messages get a usable line.
  for (cmark_node* n = node; n; n = cmark_node_parent(n)) {
    if (const int line = cmark_node_get_start_line(n); line > 0) return line;
  }
  return 1;
}

StyledText ConvertText(std::string_view utf8, int line, int column, std::uint8_t colour,
                       TextContext& context) {
  const std::string fitted = context.transliterator->Apply(utf8, line, column);
  StyledText out;
  out.reserve(fitted.size());
  std::size_t i = 0;
  while (i < fitted.size()) {
    const std::size_t at = i;
    const char32_t c = NextCodePoint(fitted, i);
    // Tested before the general conversion, which would otherwise pass 7Eh through as plain ASCII.
    if (c == U'~') {
      if (!*context.tilde_warned) {
        *context.tilde_warned = true;
        // The column counts bytes of the transliterated text: text starting at column 5 with the
        // tilde at offset 3 reports column 8.
        context.diagnostics->Warning(
            {context.file, line, column + static_cast<int>(at),
             "\"~\" is written as \"\xE2\x89\x88\" (F7h), since the viewer hides the tilde; "
             "so is every later one"});
      }
      out.push_back({kTildeStandIn, colour, false});
      continue;
    }
    if (c < 0x20) {  // a tab or line end inside text is a blank between words
      out.push_back({' ', colour, false});
      continue;
    }
    const int b = c < 0x7F ? static_cast<int>(c) : Cp437FromUnicode(c);
    out.push_back({static_cast<std::uint8_t>(b < 0 ? '?' : b), colour, false});
  }
  return out;
}

std::vector<InlinePiece> RenderInlines(cmark_node* block, TextContext& context,
                                       std::uint8_t colour) {
  return Renderer(context, false).Render(block, colour);
}

StyledText RenderFlat(cmark_node* block, TextContext& context, std::uint8_t colour) {
  // A flat rendering does not cut pieces, so the first one, which Render creates up front, holds
  // everything.
  return std::move(Renderer(context, true).Render(block, colour).front().text);
}

std::string PlainUtf8(cmark_node* node) {
  std::string out;
  PlainInto(node, out);
  return out;
}

}  // namespace bv::tools::markdown
