// SPDX-License-Identifier: MIT
// The faults that mkbook finds in its sources, gathered so that one run reports them all:
// errors (no output is written) and warnings (the book is made anyway).
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace bv::tools {

struct Diagnostic {
  std::string file;
  int line = 0;    // 0: the fault belongs to the file as a whole
  int column = 0;  // 0: the fault belongs to the whole line
  std::string message;

  // "file:line:column: message", leaving out the parts that are 0.
  std::string Text() const;
  // The same with "warning: " before the message, as compilers write it.
  std::string WarningText() const;
};

// What makes two warnings of one kind: the message without its numbers, characters and
// quoted words ("character U+AC00 has no form ..." and "character U+D55C has no form ...").
std::string KindOf(const std::string& message);

class Diagnostics {
 public:
  // A source with one fault on every line would bury the first ones; after `error_cap` errors
  // (and as many warnings), or `kind_cap` warnings of one kind, the rest are only counted.
  explicit Diagnostics(std::size_t error_cap = 50, std::size_t kind_cap = 10)
      : error_cap_(error_cap), kind_cap_(kind_cap) {}

  void Error(Diagnostic d);
  void Warning(Diagnostic d);
  void Error(const std::string& file, int line, const std::string& message) {
    Error(Diagnostic{file, line, 0, message});
  }
  void Warning(const std::string& file, int line, const std::string& message) {
    Warning(Diagnostic{file, line, 0, message});
  }

  bool HasErrors() const { return error_count_ > 0; }
  std::size_t ErrorCount() const { return error_count_; }
  const std::vector<Diagnostic>& Errors() const { return errors_; }
  const std::vector<Diagnostic>& Warnings() const { return warnings_; }

  // Every error line, then "too many errors" when some were only counted.
  std::string ErrorText() const;
  // Writes the warnings, then the errors, each line after `program` ("mkbook: "): a warning
  // as "FILE:LINE:COLUMN: warning: message", an error as "FILE:LINE:COLUMN: message".
  void Print(std::ostream& out, const std::string& program) const;

 private:
  struct Kind {
    std::string key;
    Diagnostic first;
    std::size_t count = 0;
  };

  std::size_t error_cap_;
  std::size_t kind_cap_;
  std::vector<Kind> kinds_;
  std::size_t error_count_ = 0;
  std::size_t warning_count_ = 0;
  std::vector<Diagnostic> errors_;
  std::vector<Diagnostic> warnings_;
};

}  // namespace bv::tools
