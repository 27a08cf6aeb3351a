// SPDX-License-Identifier: MIT
#include "output/file_codes.h"

#include <cstdlib>
#include <string_view>

#include "base/cp437.h"
#include "base/utf8.h"

namespace bv::output {

FileCodes ChooseFileCodes(const char* setting, bool utf8_locale) {
  if (setting != nullptr) {
    const std::string_view s(setting);
    // Setting bit 0x20 folds capitals, so "PC" and "Pc" count too. Any other value, even an empty
    // one, leaves the choice to the locale.
    if (s.size() == 2 && (s[0] | 0x20) == 'p' && (s[1] | 0x20) == 'c') return FileCodes::kPc;
  }
  return utf8_locale ? FileCodes::kUtf8 : FileCodes::kPc;
}

FileCodes FileCodesFromEnvironment(bool utf8_locale) {
  return ChooseFileCodes(std::getenv("BOOKVIEW_FILE_CODES"), utf8_locale);
}

std::string EncodeFileByte(FileCodes codes, char c) {
  if (codes == FileCodes::kPc) return std::string(1, c);
  std::string out;
  // The cast keeps bytes above 0x7F from turning negative. The line character 0xC4 becomes U+2500,
  // three bytes in UTF-8.
  base::AppendUtf8(out, base::Cp437ToUnicode(static_cast<std::uint8_t>(c)));
  return out;
}

std::string FileLineEnd(FileCodes codes) {
  return codes == FileCodes::kPc ? "\r\n" : "\n";
}

}  // namespace bv::output
