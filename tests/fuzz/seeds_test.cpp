// SPDX-License-Identifier: MIT
// The fuzz body over a few seed images in every build, so that it keeps compiling and
// keeps passing between fuzzing runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/embedded_book.h"
#include "tests/fuzz/book_image_fuzz.h"

namespace {

using namespace std::string_literals;

void Decode(const std::string& bytes) {
  bv::fuzz::DecodeImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

TEST(FuzzSeeds, TheDefaultBookAsAWholeImage) {
  std::vector<std::uint8_t> image(bv::data::EmbeddedHeader().begin(),
                                  bv::data::EmbeddedHeader().end());
  image.insert(image.end(), bv::data::EmbeddedText().begin(), bv::data::EmbeddedText().end());
  bv::fuzz::DecodeImage(image.data(), image.size());
  // The same image with every count and offset at its most.
  std::fill(image.begin() + 34, image.begin() + 160, 0xFF);
  std::fill(image.begin() + 2456, image.begin() + 36960, 0xFF);
  bv::fuzz::DecodeImage(image.data(), image.size());
}

TEST(FuzzSeeds, ShortInputsRunIntoTheBlockEnd) {
  const std::string seeds[] = {
      "",
      "\x01",
      "plain text\r\x1B\x07x\x05\rnext",
      "\x1B\x00\x00\x31\x00\x00"s,
      "\x00\x00\x00\x00\x00\x00\x00"s,
      "\x01\x7F\x80\xFE\xFF\t~\x0C\x03\x04",
      "[X:date]label -C-\x7F\x7F\x7F\x7F",
      std::string(600, '\t'),
      std::string(5000, '\x1B'),
      std::string(80000, 'a'),  // longer than a text block, shorter than an image
  };
  for (const std::string& s : seeds) Decode(s);
}

}  // namespace
