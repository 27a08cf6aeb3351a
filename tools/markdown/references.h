// SPDX-License-Identifier: MIT
// What a section lists at its end: the addresses its links lead to, numbered as text browsers
// number them, and its footnotes, numbered in the order the text refers to them.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace bv::tools::markdown {

class References {
 public:
  // The number of `address` (code page 437) in this section: the one it had, or the next.
  int Address(const std::string& address) {
    return NumberOf(addresses_, address_numbers_, address);
  }
  // The number of the footnote labelled `label`.
  int Note(const std::string& label) { return NumberOf(notes_, note_numbers_, label); }

  const std::vector<std::string>& addresses() const { return addresses_; }
  const std::vector<std::string>& notes() const { return notes_; }  // labels, by number
  bool empty() const { return addresses_.empty() && notes_.empty(); }
  void Clear() {
    addresses_.clear();
    notes_.clear();
    address_numbers_.clear();
    note_numbers_.clear();
  }

 private:
  // A changelog's section may link a thousand commits: the numbers are looked up, not searched.
  static int NumberOf(std::vector<std::string>& list, std::unordered_map<std::string, int>& numbers,
                      const std::string& item) {
    const auto [at, added] = numbers.try_emplace(item, static_cast<int>(list.size()) + 1);
    if (added) list.push_back(item);
    return at->second;
  }

  std::vector<std::string> addresses_;
  std::vector<std::string> notes_;
  std::unordered_map<std::string, int> address_numbers_;
  std::unordered_map<std::string, int> note_numbers_;
};

}  // namespace bv::tools::markdown
