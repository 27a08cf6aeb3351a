// SPDX-License-Identifier: MIT
// Front matter becomes a .book source of directives, each on the source line of its value, so
// that its limits and messages are the directives' own.
#include "tools/markdown/front_matter.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <map>
#include <utility>

#include "book/image.h"

namespace bv::tools::markdown {
namespace {

bool IsFence(std::string_view line, bool closing) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
  return line == "---" || (closing && line == "...");
}

struct Directive {
  int line;  // 1-based in the document
  std::string text;
};

// Backslashes and a leading "@" would be marks in directive text; the author meant them.
std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += '\\';
    if (c == '\n' || c == '\r') c = ' ';
    out += c;
  }
  return out;
}

// Code points of UTF-8 text.
std::size_t Characters(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// `utf8` cut to `max` characters at a blank, with "...", as a heading's title is.
std::string ShortenedUtf8(const std::string& utf8, std::size_t max) {
  if (Characters(utf8) <= max) return utf8;
  std::size_t end = 0;  // byte after the first max - 3 characters
  for (std::size_t n = 0; end < utf8.size() && n < max - 3; ++n) {
    ++end;
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
  }
  std::size_t cut = utf8.rfind(' ', end);
  if (cut == std::string::npos || cut == 0) cut = end;
  std::string head = utf8.substr(0, cut);
  while (!head.empty() && head.back() == ' ') head.pop_back();
  return head + "...";
}

// yaml-cpp takes a quoted value that is never closed as running to the end of the block;
// the author has lost the rest of the front matter. The line where such a value opens, or 0.
int UnclosedQuote(std::string_view yaml) {
  int line = 1, opened_at = 0;
  char open = 0;
  char before = '\n';  // the last character outside a value that is not a blank
  for (std::size_t i = 0; i < yaml.size(); ++i) {
    const char c = yaml[i];
    if (c == '\n') ++line;
    if (open == '"') {
      if (c == '\\') ++i;
      if (c == '"') open = 0;
      continue;
    }
    if (open == '\'') {
      if (c == '\'' && i + 1 < yaml.size() && yaml[i + 1] == '\'') {
        ++i;
      } else if (c == '\'') {
        open = 0;
      }
      continue;
    }
    if (c == '#' && (before == '\n' || (i > 0 && (yaml[i - 1] == ' ' || yaml[i - 1] == '\t')))) {
      while (i + 1 < yaml.size() && yaml[i + 1] != '\n') ++i;
      continue;
    }
    if ((c == '"' || c == '\'') &&
        std::string_view(":-[{,\n").find(before) != std::string_view::npos) {
      open = c;
      opened_at = line;
      continue;
    }
    if (c == '\n') {
      before = '\n';
    } else if (c != ' ' && c != '\t') {
      // A value that began with anything else is plain to its end of line.
      before = (c == ':' || c == '-' || c == '[' || c == '{' || c == ',') ? c : 'x';
    }
  }
  return open ? opened_at : 0;
}

// Keys that say who made the document and when: each a credit line of the info window.
constexpr std::pair<const char*, const char*> kCreditKeys[] = {{"description", ""},
                                                               {"author", "By "},
                                                               {"version", "Version "},
                                                               {"date", "Date: "},
                                                               {"license", "Licence: "}};

class Reader {
 public:
  Reader(const std::string& file, Transliterator& t, Diagnostics& d) : file_(file), t_(t), d_(d) {}

  FrontMatter Read(const std::string& yaml) {
    if (const int line = UnclosedQuote(yaml); line > 0) {
      d_.Error(file_, line + 1, "front matter: the quoted value that opens here is never closed");
      return std::move(out_);
    }
    YAML::Node root;
    try {
      root = YAML::Load(yaml);
    } catch (const YAML::Exception& e) {
      d_.Error(file_, e.mark.line + 2, "front matter: " + e.msg);
      return std::move(out_);
    }
    if (root.IsNull()) return std::move(out_);
    if (!root.IsMap()) {
      d_.Error(file_, 2, "front matter must be keys with values");
      return std::move(out_);
    }
    for (const auto& kv : root) Key(kv.first, kv.second);
    for (const auto& [key, lead] : kCreditKeys) {
      if (root[key] && root[key].IsScalar()) Credit(root[key], lead);
    }
    Parse();
    return std::move(out_);
  }

 private:
  int Line(const YAML::Node& n) const { return n.Mark().line + 2; }  // after the "---" line

  void Add(const YAML::Node& n, const std::string& name, const std::string& key) {
    if (!n.IsScalar()) return d_.Error(file_, Line(n), key + " takes one value");
    const std::string value = t_.Apply(n.Scalar(), Line(n), n.Mark().column + 1);
    directives_.push_back({Line(n), "@" + name + " " + Escaped(value)});
  }

  void AddEach(const YAML::Node& n, const std::string& name, const std::string& key) {
    if (!n.IsSequence()) return Add(n, name, key);
    for (const auto& item : n) Add(item, name, key);
  }

  // A credit line of at most 58 characters; a longer value goes on over more lines.
  void Credit(const YAML::Node& n, const std::string& lead) {
    std::string rest = lead + t_.Apply(n.Scalar(), Line(n), n.Mark().column + 1);
    for (char& c : rest) c = c == '\n' ? ' ' : c;
    constexpr std::size_t kWidth = 58;
    while (!rest.empty()) {
      std::string line = rest;
      if (Characters(rest) > kWidth) {
        line = ShortenedUtf8(rest, kWidth + 3);  // kWidth characters, "..." taken off below
        line.resize(line.size() - 3);
      }
      rest.erase(0, line.size());
      while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
      directives_.push_back({Line(n), "@credit " + Escaped(line)});
    }
  }

  void Title(const YAML::Node& n) {
    if (!n.IsScalar()) return d_.Error(file_, Line(n), "title takes one value");
    const std::string value = t_.Apply(n.Scalar(), Line(n), n.Mark().column + 1);
    const std::string title = ShortenedUtf8(value, book::kMaxTitle);
    if (title != value) {
      d_.Warning(file_, Line(n),
                 "title shortened to \"" + title + "\", since the title row holds 30 characters");
    }
    directives_.push_back({Line(n), "@title " + Escaped(title)});
  }

  void Key(const YAML::Node& k, const YAML::Node& v) {
    const std::string& key = k.Scalar();
    if (key == "title") {
      out_.title_set = true;
      return Title(v);
    }
    if (key == "sections") {
      const std::string level = v.IsScalar() ? v.Scalar() : "";
      if (level.size() != 1 || level[0] < '1' || level[0] > '6') {
        return d_.Error(file_, Line(v),
                        "sections takes a heading level from 1 to 6, not \"" + level + "\"");
      }
      out_.section_level = level[0] - '0';
      return;
    }
    if (key == "intro") {
      if (!v.IsScalar()) return d_.Error(file_, Line(v), "intro takes one value");
      out_.intro = t_.Apply(v.Scalar(), Line(v), v.Mark().column + 1);
      return;
    }
    for (const auto& [credit_key, lead] : kCreditKeys) {
      if (key == credit_key) {
        if (!v.IsScalar()) d_.Error(file_, Line(v), key + " takes one value");
        return;  // a credit line, made once every key is read
      }
    }
    static const std::map<std::string, std::string> single = {
        {"scheme", "scheme"}, {"margin", "margin"},        {"menu-style", "menu-style"},
        {"rights", "rights"}, {"output-rights", "rights"},
    };
    static const std::map<std::string, std::string> lists = {
        {"headings", "heading"}, {"menu-headings", "heading"}, {"credits", "credit"}};
    if (const auto it = single.find(key); it != single.end()) return Add(v, it->second, key);
    if (const auto it = lists.find(key); it != lists.end()) return AddEach(v, it->second, key);
    d_.Warning(file_, Line(k),
               "front matter key \"" + key + "\" means nothing to mkbook; left out");
  }

  // One directive a line; a message names the line of the value that the directive came
  // from, so that it points into the document.
  void Parse() {
    std::stable_sort(directives_.begin(), directives_.end(),
                     [](const Directive& a, const Directive& b) { return a.line < b.line; });
    std::string source;
    for (const Directive& d : directives_) source += d.text + "\n";
    Diagnostics directives;
    out_.settings = ParseBookSource(source, file_, directives);
    out_.settings.title_line = InDocument(out_.settings.title_line);
    for (Diagnostic e : directives.Errors()) d_.Error(InDocument(std::move(e)));
    for (Diagnostic w : directives.Warnings()) d_.Warning(InDocument(std::move(w)));
  }

  int InDocument(int synthetic) const {
    if (synthetic < 1 || synthetic > static_cast<int>(directives_.size())) return synthetic;
    return directives_[static_cast<std::size_t>(synthetic - 1)].line;
  }

  Diagnostic InDocument(Diagnostic d) const {
    if (d.file == file_) d.line = InDocument(d.line);
    return d;
  }

  const std::string& file_;
  Transliterator& t_;
  Diagnostics& d_;
  std::vector<Directive> directives_;
  FrontMatter out_;
};

}  // namespace

SplitDocument SplitFrontMatter(std::string_view document) {
  SplitDocument split;
  const std::size_t first_end = std::min(document.find('\n'), document.size());
  if (!IsFence(document.substr(0, first_end), false) || first_end == document.size()) {
    split.body = std::string(document);
    return split;
  }
  std::size_t pos = first_end + 1;
  while (pos < document.size()) {
    const std::size_t end = std::min(document.find('\n', pos), document.size());
    if (IsFence(document.substr(pos, end - pos), true)) {
      split.yaml = std::string(document.substr(first_end + 1, pos - first_end - 1));
      const std::size_t rest = std::min(end + 1, document.size());
      const auto lines = std::count(document.begin(), document.begin() + rest, '\n');
      split.body =
          std::string(static_cast<std::size_t>(lines), '\n') + std::string(document.substr(rest));
      if (split.yaml.empty()) split.yaml = "{}";
      return split;
    }
    pos = end + 1;
  }
  split.body = std::string(document);  // never closed: a thematic break, not front matter
  return split;
}

FrontMatter ReadFrontMatter(const std::string& yaml, const std::string& file,
                            Transliterator& transliterator, Diagnostics& diagnostics) {
  return Reader(file, transliterator, diagnostics).Read(yaml);
}

}  // namespace bv::tools::markdown
