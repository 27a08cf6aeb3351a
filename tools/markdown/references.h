// SPDX-License-Identifier: MIT
// What a section lists at its end: the addresses its links lead to, numbered as text browsers
// number them, and its footnotes, numbered in the order the text refers to them.
#pragma once

#include <string>
#include <vector>

namespace bv::tools::markdown {

class References {
 public:
  // The number of `address` (code page 437) in this section: the one it had, or the next.
  int Address(const std::string& address) { return NumberOf(addresses_, address); }
  // The number of the footnote labelled `label`.
  int Note(const std::string& label) { return NumberOf(notes_, label); }

  const std::vector<std::string>& addresses() const { return addresses_; }
  const std::vector<std::string>& notes() const { return notes_; }  // labels, by number
  bool empty() const { return addresses_.empty() && notes_.empty(); }
  void Clear() {
    addresses_.clear();
    notes_.clear();
  }

 private:
  static int NumberOf(std::vector<std::string>& list, const std::string& item) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i] == item) return static_cast<int>(i) + 1;
    }
    list.push_back(item);
    return static_cast<int>(list.size());
  }

  std::vector<std::string> addresses_;
  std::vector<std::string> notes_;
};

}  // namespace bv::tools::markdown
