// SPDX-License-Identifier: MIT
#include <unistd.h>
#include <cstdlib>

#include "printer/command_printer.h"
#include "printer/file_printer.h"
#include "printer/printer.h"

namespace bv::printer {

namespace {

// Turns a printer setting into a printer object. PrinterFromEnvironment reads the two variables
// and fills in a missing PATH; MakePrinter then chooses by the setting's first character.
constexpr std::string_view kDefaultSpooler = "lp -o raw";

// The system's standard search list, for a process started without PATH.
std::string DefaultPath() {
  const std::size_t size = ::confstr(_CS_PATH, nullptr, 0);
  if (size == 0) return "/usr/bin:/bin";
  // The size counts the closing NUL: "/bin:/usr/bin" has 13 characters and gives 14, so the resize
  // below drops one.
  std::string path(size, '\0');
  ::confstr(_CS_PATH, path.data(), size);
  path.resize(size - 1);
  return path;
}

}  // namespace

std::unique_ptr<Printer> MakePrinter(std::optional<std::string_view> setting,
                                     std::string_view path) {
  // Must come before front(), which is undefined on an empty view.
  if (!setting || setting->empty()) return std::make_unique<CommandPrinter>(kDefaultSpooler, path);
  if (setting->front() == '|') return std::make_unique<CommandPrinter>(setting->substr(1), path);
  return std::make_unique<FilePrinter>(*setting);
}

std::unique_ptr<Printer> PrinterFromEnvironment() {
  const char* setting = std::getenv("BOOKVIEW_PRINTER");
  const char* path = std::getenv("PATH");
  // A string_view cannot be built from a null pointer, so an unset variable becomes nullopt.
  return MakePrinter(setting ? std::optional<std::string_view>(setting) : std::nullopt,
                     path ? std::string(path) : DefaultPath());
}

}  // namespace bv::printer
