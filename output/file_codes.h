// SPDX-License-Identifier: MIT
// The character codes of the files T writes: the PC's own (code page 437, CR LF line ends), or
// for Linux editors UTF-8 with LF line ends. Decided once at start-up.
#pragma once

#include <cstdint>
#include <string>

#include "core/context.h"

namespace bv::output {

using FileCodes = core::FileCodes;

// UTF-8 in a UTF-8 locale, unless the setting (BOOKVIEW_FILE_CODES) is "pc"; `setting` may be
// null (unset).
FileCodes ChooseFileCodes(const char* setting, bool utf8_locale);
FileCodes FileCodesFromEnvironment(bool utf8_locale);

// One byte of a line as the file holds it.
std::string EncodeFileByte(FileCodes codes, char c);
std::string FileLineEnd(FileCodes codes);

}  // namespace bv::output
