// SPDX-License-Identifier: MIT
// Front matter becomes a .book source of directives, each on the source line of its value, so
// that its limits and messages are the directives' own.
#include "tools/markdown/front_matter.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <map>

namespace bv::tools {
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

class Reader {
 public:
  Reader(const std::string& file, Transliterator& t, Diagnostics& d) : file_(file), t_(t), d_(d) {}

  FrontMatter Read(const std::string& yaml) {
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

  void Key(const YAML::Node& k, const YAML::Node& v) {
    const std::string& key = k.Scalar();
    static const std::map<std::string, std::string> single = {
        {"title", "title"},           {"scheme", "scheme"}, {"margin", "margin"},
        {"menu-style", "menu-style"}, {"rights", "rights"}, {"output-rights", "rights"},
    };
    static const std::map<std::string, std::string> lists = {
        {"headings", "heading"}, {"menu-headings", "heading"}, {"credits", "credit"}};
    if (const auto it = single.find(key); it != single.end()) {
      if (key == "title") out_.title_set = true;
      return Add(v, it->second, key);
    }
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

}  // namespace bv::tools
