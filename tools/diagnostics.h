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
};

class Diagnostics {
 public:
  // A source with one fault on every line would bury the first ones; after `error_cap` errors
  // (and as many warnings) the rest are only counted.
  explicit Diagnostics(std::size_t error_cap = 50) : error_cap_(error_cap) {}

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
  // Writes the warnings, then the errors, each line after `program` ("mkbook: ").
  void Print(std::ostream& out, const std::string& program) const;

 private:
  std::size_t error_cap_;
  std::size_t error_count_ = 0;
  std::size_t warning_count_ = 0;
  std::vector<Diagnostic> errors_;
  std::vector<Diagnostic> warnings_;
};

}  // namespace bv::tools
