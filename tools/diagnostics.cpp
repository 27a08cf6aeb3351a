// SPDX-License-Identifier: MIT
#include "tools/diagnostics.h"

#include <algorithm>

namespace bv::tools {

std::string Diagnostic::Text() const {
  if (file.empty()) return message;  // the message names its file itself
  std::string s = file;
  if (line > 0) s += ":" + std::to_string(line);
  if (line > 0 && column > 0) s += ":" + std::to_string(column);
  return s + ": " + message;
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
  for (const Diagnostic& w : warnings_) out << program << "warning: " << w.Text() << "\n";
  if (warning_count_ > warnings_.size()) {
    out << program << "warning: " << warning_count_ - warnings_.size() << " more warnings\n";
  }
  for (const Diagnostic& e : errors_) out << program << e.Text() << "\n";
  if (error_count_ > errors_.size()) {
    out << program << "too many errors (" << error_count_ << " in all)\n";
  }
}

}  // namespace bv::tools
