// SPDX-License-Identifier: MIT
// Reads a book source line by line: directives ("@name ..."), text lines, and the lines of a
// frame up to its "@end".
#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

#include "book/image.h"
#include "tools/block_marker.h"
#include "tools/book_model.h"
#include "tools/run_line.h"

namespace bv::tools {
namespace {

// Turns source text into a BookModel. Parse cuts the source into lines, and Line sends each one to
// the open frame, to a directive handler or to TextLine; whatever becomes a line of the book ends
// in Push, which stamps it with current_ and gives a waiting section its first line. Rules and
// frames are drawn here as runs and encoded by EncodeRunLine. A fault is thrown, and Parse reports
// it under current_ and goes on with the next line, so a handler has to finish its checks before
// it changes the book.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The words are views into the caller's text and live only as long as it does. Trimming before
// each round swallows rows of blanks: "double   60" gives two words and no empty one. A tab does
// not separate words.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  for (s = Trim(s); !s.empty(); s = Trim(s)) {
    const std::size_t end = std::min(s.find(' '), s.size());
    words.push_back(s.substr(0, end));
    s.remove_prefix(end);
  }
  return words;
}

[[noreturn]] void Fail(const std::string& message) {
  throw std::invalid_argument(message);
}

// The whole of `s` must be the number. from_chars stops at the first character it cannot use, so
// "12x" is caught by comparing `end`, and an empty string or an overflow by `ec`. A hexadecimal
// number takes no "0x" in front, since parsing would stop at the x.
int Number(std::string_view s, int base, int lo, int hi, const char* what) {
  int v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) {
    Fail(std::string(what) + " must be a number from " + std::to_string(lo) + " to " +
         std::to_string(hi) + (base == 16 ? " (hexadecimal)" : "") + ", not \"" + std::string(s) +
         "\"");
  }
  return v;
}

// A viewer finds its book by these markers, so it may hold each only once.
void RefuseMarker(const std::string& bytes, const std::string& what) {
  if (const std::optional<MarkerHit> hit = FindBlockMarker(bytes)) {
    Fail(what + " holds \"" + hit->marker +
         "\", a block marker, which a viewer may carry only once");
  }
}

// The limit is on stored bytes, so the length is checked after trimming and conversion.
std::string PlainString(std::string_view text, std::size_t max, const char* what) {
  const MarkedText t = ConvertText(Trim(text), TextContext::kPlain);
  RefuseMarker(t.bytes, what);
  if (t.bytes.size() > max) {
    Fail(std::string(what) + " is longer than " + std::to_string(max) + " characters");
  }
  return t.bytes;
}

struct BoxStyle {
  std::uint8_t top_left, horizontal, top_right, vertical, bottom_left, bottom_right;
};
constexpr BoxStyle kSingle{0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9};
constexpr BoxStyle kDouble{0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC};

// Options of @frame and @rule: a style word, a bare number (width), key=value pairs.
struct DrawOptions {
  BoxStyle style = kSingle;
  // Options left empty get their default where they are used: the style's horizontal, a width
  // worked out from the indent or the frame's text, the book's margin, and a run line without an
  // attribute.
  std::optional<std::uint8_t> rule_char;
  std::optional<int> width;
  std::optional<int> indent;
  std::optional<std::uint8_t> attr;
};

// Of two settings for one option the later wins: "width=40 60" gives 60. For a frame, char= falls
// through to the unknown option fault.
DrawOptions ParseDrawOptions(std::string_view rest, bool is_rule) {
  DrawOptions o;
  for (std::string_view w : Words(rest)) {
    if (w == "single") {
      o.style = kSingle;
    } else if (w == "double") {
      o.style = kDouble;
    } else if (w.starts_with("width=")) {
      o.width = Number(w.substr(6), 10, 1, 80, "width");
    } else if (w.starts_with("indent=")) {
      o.indent = Number(w.substr(7), 10, 0, 79, "indent");
    } else if (w.starts_with("attr=")) {
      o.attr = static_cast<std::uint8_t>(Number(w.substr(5), 16, 0, 255, "attr"));
    } else if (w.starts_with("char=") && is_rule) {
      const MarkedText t = ConvertText(w.substr(5), TextContext::kPlain);
      if (t.bytes.size() != 1) Fail("char= takes one character");
      o.rule_char = static_cast<std::uint8_t>(t.bytes[0]);
    } else if (!w.empty() && w.find_first_not_of("0123456789") == std::string_view::npos) {
      o.width = Number(w, 10, 1, 80, "width");
    } else {
      Fail("unknown option \"" + std::string(w) + "\"");
    }
  }
  return o;
}

// The column (bytes, from 1) of `at` in `line`, or 0 when the text it points into is not part of
// the line.
int ColumnOf(const char* at, std::string_view line) {
  // `at` may point into another string, and a plain <= on unrelated pointers has no specified
  // result; std::less_equal gives a total order. `at` may equal the end of the line: with 5 bytes
  // that is column 6.
  const std::less_equal<> not_after;
  if (!not_after(line.data(), at) || !not_after(at, line.data() + line.size())) return 0;
  return static_cast<int>(at - line.data()) + 1;
}

class Parser {
 public:
  Parser(std::string file_name, Diagnostics& diagnostics)
      : file_(std::move(file_name)), diagnostics_(diagnostics) {}

  BookModel Parse(std::string_view source) {
    book_.files = {file_};
    int number = 0;
    while (!source.empty()) {
      // On a last line without a newline `end` is the size of what is left, and the clamp below
      // keeps remove_prefix within it. A newline at the very end of the source starts no further
      // line.
      const std::size_t end = std::min(source.find('\n'), source.size());
      std::string_view line = source.substr(0, end);
      source.remove_prefix(std::min(end + 1, source.size()));
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      // Counted apart from current_, because FrameLine moves current_ back to earlier lines.
      current_ = ++number;
      // A fault ends only its own line, so that one run shows the author every fault.
      try {
        Line(line);
      } catch (const TextFault& e) {
        diagnostics_.Error(Diagnostic{file_, current_, ColumnOf(e.at, line), e.what()});
      } catch (const std::invalid_argument& e) {
        diagnostics_.Error(file_, current_, e.what());
      }
    }
    if (frame_) diagnostics_.Error(file_, frame_->source_line, "@frame without @end");
    if (!pending_.empty()) {
      diagnostics_.Error(file_, pending_.front().source_line, "section has no line after it");
    }
    // The model is returned after errors too, without the lines at fault; only the diagnostics
    // tell.
    return std::move(book_);
  }

 private:
  // The texts wait here until "@end", since the width of the box may depend on the longest of
  // them.
  struct OpenFrame {
    int source_line;
    DrawOptions options;
    std::vector<std::pair<int, std::string>> lines;  // source line, code page 437 text
  };

  void Line(std::string_view line) {
    // An open frame comes before everything else, which is why FrameLine handles "@#" and "@end"
    // itself.
    if (frame_) return FrameLine(line);
    if (line.starts_with("@#")) return;
    if (line.starts_with("@")) return Directive(line.substr(1));
    TextLine(line, 0, false);
  }

  void Directive(std::string_view body) {
    const std::size_t space = std::min(body.find(' '), body.size());
    const std::string name(body.substr(0, space));
    // Still begins with the blank after the name. The call below drops that one blank only, so
    // "@literal  x" keeps one in front of the x.
    const std::string_view rest = body.substr(space);
    using Handler = void (Parser::*)(std::string_view);
    static const std::map<std::string, Handler> handlers = {
        {"title", &Parser::Title},     {"scheme", &Parser::Scheme},
        {"margin", &Parser::Margin},   {"menu-style", &Parser::MenuStyle},
        {"heading", &Parser::Heading}, {"section", &Parser::SectionDirective},
        {"credit", &Parser::Credit},   {"rights", &Parser::Rights},
        {"screen", &Parser::Screen},   {"link", &Parser::Link},
        {"literal", &Parser::Literal}, {"page", &Parser::Page},
        {"rule", &Parser::Rule},       {"frame", &Parser::Frame},
    };
    const auto it = handlers.find(name);
    if (it == handlers.end()) {
      Fail(name == "end"
               ? "@end without @frame"
               : "unknown directive @" + name + " (write \\@ for a line that starts with @)");
    }
    (this->*it->second)(rest.empty() ? rest : rest.substr(1));
  }

  void Title(std::string_view rest) {
    book_.title = PlainString(rest, book::kMaxTitle, "title");
    book_.title_line = current_;
  }
  void Scheme(std::string_view rest) { book_.scheme = Number(Trim(rest), 10, 0, 18, "scheme"); }
  void Margin(std::string_view rest) { book_.margin = Number(Trim(rest), 10, 0, 79, "margin"); }
  void MenuStyle(std::string_view rest) {
    book_.menu_style = Number(Trim(rest), 10, 1, 50, "menu style");
  }
  void Heading(std::string_view rest) {
    if (book_.headings.size() == book::kMaxHeadings) Fail("more than 3 menu headings");
    book_.headings.push_back(PlainString(rest, book::kMaxHeadingLength, "heading"));
  }
  // The first line of the section is not known yet, so it waits in pending_ until Push stores a
  // line. Settings and comments may stand in between, but not another @section.
  void SectionDirective(std::string_view rest) {
    if (!pending_.empty()) Fail("two sections start at the same line");
    Section s;
    s.entry = PlainString(rest, book::kMaxEntryLength, "section name");
    if (s.entry.empty()) Fail("section needs a name");
    s.source_line = current_;
    pending_.push_back(s);
  }
  void Credit(std::string_view rest) {
    if (book_.credits.size() == book::kMaxCredits) Fail("more than 10 credit lines");
    book_.credits.push_back(PlainString(rest, book::kMaxCreditLength, "credit line"));
  }
  void Rights(std::string_view rest) {
    static const std::map<std::string, int, std::less<>> words = {
        {"none", 0}, {"print", 1}, {"file", 2}, {"both", 3}};
    const std::string_view w = Trim(rest);
    if (const auto it = words.find(w); it != words.end()) {
      book_.output_rights = it->second;
      return;
    }
    // Parsed here and not by Number, so that the message can list the words as well as the range.
    int v = -1;
    const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (ec != std::errc() || end != w.data() + w.size() || v < 0 || v > 3) {
      Fail("rights must be none, print, file, both or a number from 0 to 3, not \"" +
           std::string(w) + "\"");
    }
    book_.output_rights = v;
  }
  void Screen(std::string_view rest) {
    // A prefix other than 0 tells TextLine that the mark is meant, so it neither searches for a
    // prefix nor warns.
    TextLine(std::string(book::kScreenOnlyMark) + std::string(rest), 3, false);
  }
  void Literal(std::string_view rest) { TextLine(rest, 0, true); }
  void Page(std::string_view rest) {
    if (!Trim(rest).empty()) Fail("@page takes no text");
    // Passes a backslash and an f, as an author would type them, so this line takes the same path
    // as any text line.
    TextLine("\\f", 0, false);
  }

  // @link [-p] [-s] COMMAND ARGS | LABEL
  void Link(std::string_view rest) {
    const std::size_t bar = rest.find('|');
    if (bar == std::string_view::npos) Fail("@link needs \"| label\" after the command");
    std::string_view command = Trim(rest.substr(0, bar));
    std::string_view label = rest.substr(bar + 1);
    if (!label.empty() && label.front() == ' ') label.remove_prefix(1);
    std::string options;
    while (command.size() >= 2 && command[0] == '-' && (command.size() == 2 || command[2] == ' ')) {
      // Clearing bit 20h turns a small letter into its capital: p (70h) becomes P (50h). "-p -s
      // prog" leaves the options "-P-S" and the command "prog".
      const char letter = static_cast<char>(command[1] & ~0x20);
      if (letter != 'P' && letter != 'S')
        Fail("unknown link option -" + std::string(1, command[1]));
      options += std::string("-") + letter;
      command = Trim(command.substr(2));
    }
    if (command.empty()) Fail("@link needs a command");
    const std::string program = ConvertText(command, TextContext::kPlain).bytes;
    // The first "]" ends the prefix, as PrefixLength reads it, so one inside the command would cut
    // the link short.
    if (program.find(']') != std::string::npos) Fail("a link command cannot hold \"]\"");
    const std::string prefix = std::string(book::kLinkPrefix) + options + ":" + program + "]";
    MarkedText text = ConvertText(label, TextContext::kLine);
    MarkedText line;
    for (char c : prefix) line.Append(static_cast<std::uint8_t>(c), false);
    line.bytes += text.bytes;
    line.packable.insert(line.packable.end(), text.packable.begin(), text.packable.end());
    line.needs_literal = text.needs_literal;
    AddLine(std::move(line), prefix.size(), false);
  }

  // The order of the checks matters. A run line is recognised first and leaves by its own path,
  // with no prefix and no literal flag. The packable flag tells a raw byte from a character of the
  // text: an unpackable 1Bh in front starts a run line, a packable one is a fault.
  void TextLine(std::string_view source, std::size_t prefix, bool literal) {
    MarkedText text = ConvertText(source, TextContext::kLine);
    if (!text.bytes.empty() && !text.packable[0]) {
      const auto first = static_cast<std::uint8_t>(text.bytes[0]);
      if (first == book::kEscRunStart || first == book::kNulRunStart) {
        return HandWrittenRunLine(std::move(text));
      }
    }
    // With 0 the caller names no prefix, but text that begins like one must still have those bytes
    // kept raw.
    if (prefix == 0) {
      prefix = PrefixLength(text.bytes);
      if (prefix > 0) WarnOfPrefix(text.bytes);
    }
    if (!text.bytes.empty() && text.packable[0]) {
      const auto first = static_cast<std::uint8_t>(text.bytes[0]);
      if (first == book::kEscRunStart || first == book::kLiteralMark) {
        Fail(
            "a text line cannot begin with this character (it is a control byte there); "
            "put a blank before it");
      }
    }
    AddLine(std::move(text), prefix, literal);
  }

  // A raw 1Bh or 00h in front makes the line a run line, whatever follows. It is stored as
  // written in a packed book too: packing its fields, or a literal mark in front, would
  // change what the viewer draws.
  void HandWrittenRunLine(MarkedText text) {
    // Makes the same two checks as AddLine, which is passed by because it would store the line as
    // text.
    CheckLength(text.bytes);
    RefuseMarker(text.bytes, "the line");
    BookLine line;
    line.is_run_line = true;
    line.run_bytes = std::move(text.bytes);
    Push(std::move(line));
  }

  // The viewer knows these lines by their first bytes alone; text that merely begins that way
  // would lose its start on the screen or in the output.
  void WarnOfPrefix(const std::string& bytes) {
    const bool screen_only = bytes.starts_with(book::kScreenOnlyMark);
    diagnostics_.Warning(
        file_, current_,
        screen_only ? "the line starts with \"-C-\", so it is shown only on the screen and "
                      "without those three characters; write @screen for such a line, or put a "
                      "blank in front"
                    : "the line starts with \"[X\", so the viewer takes it for a program link; "
                      "write @link for a link, or put a blank in front");
  }

  // In "[X:go] Start" the "]" is at index 5, so the prefix is 6 bytes long.
  static std::size_t PrefixLength(const std::string& bytes) {
    if (bytes.starts_with(book::kScreenOnlyMark)) return book::kScreenOnlyMark.size();
    // Without a "]" the whole line is the prefix, and kept raw like any other.
    if (bytes.starts_with(book::kLinkPrefix))
      return std::min(bytes.find(']'), bytes.size() - 1) + 1;
    return 0;
  }

  static int VisibleColumns(const std::string& bytes, std::size_t prefix) {
    int columns = 0;
    for (std::size_t i = prefix; i < bytes.size(); ++i) {
      const auto b = static_cast<std::uint8_t>(bytes[i]);
      if (b == book::kTabByte) {
        columns += 8;
      } else if (!book::IsColourSwitch(b) && b != book::kHiddenMarkByte) {
        ++columns;
      }
    }
    return columns;
  }

  // Unlike VisibleColumns, this counts the prefix and the colour switches too: 250 letters and one
  // tab make 258 and are refused.
  static void CheckLength(const std::string& bytes) {
    std::size_t width = 0;
    for (char c : bytes) width += c == '\t' ? 8 : 1;
    if (width > book::kMaxLineText) {
      Fail("line is longer than 255 characters (" + std::to_string(width) + ")");
    }
  }

  void AddLine(MarkedText text, std::size_t prefix, bool literal) {
    CheckLength(text.bytes);
    RefuseMarker(text.bytes, "the line");
    BookLine line;
    line.columns = VisibleColumns(text.bytes, prefix);
    line.text = std::move(text);
    line.prefix = prefix;
    line.force_literal = literal;
    Push(std::move(line));
  }

  void Push(BookLine line) {
    line.source_line = current_;
    book_.lines.push_back(std::move(line));
    // The size after push_back is the new line's number counted from 1. A line that failed its
    // checks never gets here, so a waiting section passes to the next line that is stored.
    for (Section& s : pending_) {
      s.first_line = static_cast<int>(book_.lines.size());
      book_.sections.push_back(s);
    }
    pending_.clear();
  }

  void PushRuns(const std::vector<Run>& runs, std::optional<std::uint8_t> attr) {
    BookLine line;
    line.is_run_line = true;
    line.run_bytes = EncodeRunLine(runs, attr);
    Push(std::move(line));
  }

  // Reads the margin as set so far; a @margin further down does not move what is already drawn.
  int Indent(const DrawOptions& o) const { return o.indent.value_or(book_.margin); }

  void Rule(std::string_view rest) {
    const DrawOptions o = ParseDrawOptions(rest, true);
    const int indent = Indent(o);
    // The default leaves equal space on both sides: indent 10 gives width 60. From indent 40 on
    // nothing would be left, and max keeps one column.
    const int width = o.width.value_or(std::max(1, 80 - 2 * indent));
    if (indent + width > 80) Fail("rule reaches past column 80");
    const std::uint8_t ch = o.rule_char.value_or(o.style.horizontal);
    PushRuns({{' ', indent}, {ch, width}}, o.attr);
  }

  void Frame(std::string_view rest) {
    frame_ = OpenFrame{current_, ParseDrawOptions(rest, false), {}};
  }

  void FrameLine(std::string_view line) {
    if (line.starts_with("@#")) return;
    if (line.starts_with("@") && Trim(line) != "@end") Fail("only @end may stand inside a frame");
    if (!line.starts_with("@")) {
      frame_->lines.emplace_back(current_, ConvertText(line, TextContext::kPlain).bytes);
      return;
    }
    // The frame is closed before the width checks, so after a refused frame the next lines are
    // read as ordinary ones.
    const OpenFrame frame = std::move(*frame_);
    frame_.reset();
    const BoxStyle& b = frame.options.style;
    std::size_t inner = 0;
    // Inside the box go the text and a blank on each side: "Hello" needs 7 columns, and 9 with the
    // two sides. A given width counts the sides, so width=20 leaves 18.
    for (const auto& [number, text] : frame.lines) inner = std::max(inner, text.size() + 2);
    if (frame.options.width) {
      if (static_cast<std::size_t>(*frame.options.width) < inner + 2) {
        // Fail is reported under current_, so it has to name the @frame line, where the options
        // stand.
        current_ = frame.source_line;
        Fail("frame text is wider than width=" + std::to_string(*frame.options.width));
      }
      inner = static_cast<std::size_t>(*frame.options.width) - 2;
    }
    const int indent = Indent(frame.options);
    const int w = static_cast<int>(inner);
    if (indent + w + 2 > 80) {
      current_ = frame.source_line;
      Fail("frame reaches past column 80");
    }
    const int end_line = current_;
    // Push stamps each row with current_, so it follows the rows: the top edge belongs to @frame,
    // each text to its own line, the bottom edge to "@end". A waiting section starts at the top
    // edge.
    current_ = frame.source_line;
    PushRuns({{' ', indent}, {b.top_left, 1}, {b.horizontal, w}, {b.top_right, 1}},
             frame.options.attr);
    for (const auto& [number, text] : frame.lines) {
      current_ = number;
      std::vector<Run> runs = {{' ', indent}, {b.vertical, 1}, {' ', 1}};
      for (char c : text) {
        const auto ch = static_cast<std::uint8_t>(c);
        // A text that begins with a blank lengthens the blank run already placed after the left
        // side.
        if (runs.back().ch == ch && runs.back().count < 255) {
          ++runs.back().count;
        } else {
          runs.push_back({ch, 1});
        }
      }
      // Fills the row up to `w`: for "Hi" and w = 7 that is 7 - 1 - 2 = 4 blanks. As `w` is at
      // least the text and two, one blank or more remains.
      runs.push_back({' ', w - 1 - static_cast<int>(text.size())});
      runs.push_back({b.vertical, 1});
      PushRuns(runs, frame.options.attr);
    }
    current_ = end_line;
    PushRuns({{' ', indent}, {b.bottom_left, 1}, {b.horizontal, w}, {b.bottom_right, 1}},
             frame.options.attr);
  }

  std::string file_;
  Diagnostics& diagnostics_;
  int current_ = 0;
  BookModel book_;
  std::vector<Section> pending_;
  std::optional<OpenFrame> frame_;
};

}  // namespace

// Parse moves its book out at the end, so each source gets a Parser of its own.
BookModel ParseBookSource(std::string_view source, const std::string& file_name,
                          Diagnostics& diagnostics) {
  return Parser(file_name, diagnostics).Parse(source);
}

}  // namespace bv::tools
