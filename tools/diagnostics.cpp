// SPDX-License-Identifier: MIT
#include "tools/diagnostics.h"

#include <algorithm>
#include <cctype>

namespace bv::tools {

// Collects errors and warnings up to fixed caps and turns them into the lines the user reads.
// Errors are counted before they are stored, and warnings likewise, so what was dropped can still
// be reported by Print, and for errors by ErrorText. A warning passes three gates: it must not
// repeat a stored one, its kind from KindOf must be within the kind cap, and the list must have
// room.
std::string Diagnostic::Text() const {
  if (file.empty()) return message;  // the message names its file itself
  std::string s = file;
  if (line > 0) s += ":" + std::to_string(line);
  if (line > 0 && column > 0) s += ":" + std::to_string(column);
  return s + ": " + message;
}

std::string Diagnostic::WarningText() const {
  if (file.empty()) return "warning: " + message;
  const std::string text = Text();
  // The message is the tail of Text(), so its length gives the end of the prefix: for "a.book:3:
  // bad" that is 13 - 3 = 10, just behind the blank.
  const std::size_t at = text.size() - message.size();
  return text.substr(0, at) + "warning: " + message;
}

std::string KindOf(const std::string& message) {
  std::string key;
  bool quoted = false;
  for (std::size_t i = 0; i < message.size(); ++i) {
    const char c = message[i];
    if (c == '"') {
      quoted = !quoted;
      key += c;
    } else if (quoted) {
      continue;
    } else if (c >= '0' && c <= '9') {
      // A run of digits becomes a single '#', so "9 of 30" and "120 of 7" both give "# of #".
      if (key.empty() || key.back() != '#') key += '#';
    } else if (c == 'U' && i + 1 < message.size() && message[i + 1] == '+') {
      key += "U+#";
      ++i;
      while (i + 1 < message.size() && std::isxdigit(static_cast<unsigned char>(message[i + 1])))
        ++i;
    } else {
      key += c;
    }
  }
  return key;
}

void Diagnostics::Error(Diagnostic d) {
  ++error_count_;
  if (errors_.size() < error_cap_) errors_.push_back(std::move(d));
}

void Diagnostics::Warning(Diagnostic d) {
  // A book cut into volumes lays out its title once per volume: one warning is enough.
  const auto same = [&](const Diagnostic& w) {
    return w.file == d.file && w.line == d.line && w.column == d.column && w.message == d.message;
  };
  if (std::any_of(warnings_.begin(), warnings_.end(), same)) return;
  const std::string key = KindOf(d.message);
  auto kind =
      std::find_if(kinds_.begin(), kinds_.end(), [&](const Kind& k) { return k.key == key; });
  // The kind keeps a copy of its first warning for Print; `d` itself is moved away only at the
  // end.
  if (kind == kinds_.end()) kind = kinds_.insert(kinds_.end(), Kind{key, d, 0});
  ++kind->count;
  if (kind->count > kind_cap_) return;  // counted in the kind's summary line
  // Warnings over the kind cap never reach this count, so Print's two summaries do not count one
  // twice. With a cap of 10, 13 of a kind add 10 here and are summed up as "3 more".
  ++warning_count_;
  if (warnings_.size() < error_cap_) warnings_.push_back(std::move(d));
}

std::string Diagnostics::ErrorText() const {
  std::string text;
  for (const Diagnostic& e : errors_) text += (text.empty() ? "" : "\n") + e.Text();
  if (error_count_ > errors_.size()) {
    text += "\ntoo many errors (" + std::to_string(error_count_) + " in all)";
  }
  return text;
}

void Diagnostics::Print(std::ostream& out, const std::string& program) const {
  for (const Diagnostic& w : warnings_) out << program << w.WarningText() << "\n";
  for (const Kind& k : kinds_) {
    if (k.count <= kind_cap_) continue;
    Diagnostic summary = k.first;
    // The summary speaks for many places, so only the file stays in its prefix; the first line is
    // named in the words instead.
    summary.line = summary.column = 0;
    const std::string where =
        k.first.line > 0 ? " the one of line " + std::to_string(k.first.line) : " this";
    summary.message = std::to_string(k.count - kind_cap_) + " more warnings like" + where + ": " +
                      k.first.message;
    out << program << summary.WarningText() << "\n";
  }
  if (warning_count_ > warnings_.size()) {
    out << program << "warning: " << warning_count_ - warnings_.size() << " more warnings\n";
  }
  for (const Diagnostic& e : errors_) out << program << e.Text() << "\n";
  if (error_count_ > errors_.size()) {
    out << program << "too many errors (" << error_count_ << " in all)\n";
  }
}

}  // namespace bv::tools
