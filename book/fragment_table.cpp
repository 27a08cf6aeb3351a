#include "book/fragment_table.h"

namespace bv::book {
namespace {

// Chosen by measurement on English prose (see tools/pick_fragments.cpp): each entry is the
// substring that saved the most bytes under an optimal parse, given the entries before it.
constexpr std::array<std::string_view, kFragmentCount> kTable = {
    "the ",  "e ",    "s ",    "t ",  "in",  "er",  "an",   "on",   "re",   "d ",   "or",   "en",
    "at",    "ti",    "of ",   "to ", "y ",  "es",  "al",   "ar",   "ed",   "nd",   "is",   "le",
    "it",    "st",    "ou",    "ic",  "se",  "co",  "ion",  "ng",   "ro",   "ra",   "te",   "ri",
    "de",    "ve",    "ce",    "ma",  "ent", "li",  "ha",   "as",   "me",   "el",   "un",   "ne",
    "hi",    "ac",    "la",    "ll",  "ta",  "pr",  "tr",   "ch",   "di",   "ca",   "om",   "us",
    "ec",    "ur",    "il",    "si",  ", ",  ". ",  "  ",   "and ", "for ", "The ", "ing ", "tion",
    "that ", "with ", "this ", "be ", "a ",  "or ", "you ", "are ", "not ", "by ",  "on ",  "is ",
    "as ",   "it ",   "an ",   "in ", "at ", "of",  "ow",   "ly",   "ea",   "pe",   "ge",   "io",
    "lo",    "ol",    "wh",    "ut",  "mo",  "no",  "so",   "ad",   "ab",   "am",   "ap",   "ay",
    "bl",    "ct",    "do",    "em",  "ex",  "fo",  "fi",   "gh",   "ho",   "id",   "ig",   "im",
    "ir",    "iv",    "ke",    "ld",  "mp",  "ns",  "pa",   "ee",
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
