// SPDX-License-Identifier: MIT
#include "book/fragment_table.h"

namespace bv::book {
namespace {

// Chosen by tools/pick_fragments.cpp on 358 KB of English (five licences other than the GPL,
// rendered manual pages, FAQs and program documentation; only the pieces found in most of
// the sample files were candidates): each entry is the piece that saved the most bytes under
// an optimal parse, given the entries before it. The sample packs 41.7% smaller.
constexpr std::array<std::string_view, kFragmentCount> kTable = {
    " the ",  "   ",    "e ",     "tion",   "s ",     "in",    "er",    "t ",     "or",     "d ",
    "an",     "en",     "th",     ", ",     "re",     "on",    " to ",  "file",   "ar",     "al",
    "at",     " of ",   "y ",     "ing ",   "st",     "  ",    "se",    "com",    "is ",    "ed ",
    "ou",     "or ",    "      ", "tribut", "es",     "ic",    "ec",    "it",     " and ",  "a ",
    "op",     "ment",   "ac",     "ex",     "il",     " with", "sion",  "name",   "pro",    "de",
    "di",     "able",   "The ",   " c",     "no",     "er ",   "ed",    "age",    "us",     ". ",
    "as",     "all",    " that ", "ation",  "pl",     "form",  " be",   "ch",     "specif", " m",
    "ig",     "from",   "ow",     "su",     " the",   "un",    "ing",   "el",     "is",     "ver",
    "to",     "icense", " will ", "ter",    "ol",     "in ",   " for ", "defaul", "of",     "pres",
    "script", "output", "ur",     "ect",    "and",    "con",   "es ",   "includ", "system", "li",
    "am",     "excep",  "tr",     " is ",   " a",     "iv",    " wh",   "TION",   " p",     " s",
    "valu",   "the ",   "if",     "bu",     "object", "le",    " are ", "source", "im",     "id",
    "an ",    "right",  "ent",    "ed by ", "ack",    "lo",    "ad",    "od",
};

}  // namespace

const std::array<std::string_view, kFragmentCount>& FragmentTable() {
  return kTable;
}

std::string_view Fragment(std::uint8_t code) {
  if (code < kFirstFragmentCode || code > kLastFragmentCode) return {};
  return kTable[code - kFirstFragmentCode];
}

}  // namespace bv::book
