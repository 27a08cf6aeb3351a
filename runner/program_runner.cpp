// SPDX-License-Identifier: MIT
#include "runner/program_runner.h"

#include <sys/stat.h>

#include <optional>

#include "runner/program_lookup.h"
#include "runner/swap_directory.h"

namespace bv::runner {
namespace {

std::string SlashesForward(std::string name) {
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}

std::string SwapFileFor(LaunchServices& services, char& swap_digit) {
  const std::string directory = ChooseSwapDirectory(services.env);
  if (directory.empty()) return {};
  return ChooseSwapFileName(directory, swap_digit, services.today());
}

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// The name search looks before SwapPrepare creates the file, and another viewer may create the
// same name in between; its file then stands there, and the search goes on past it.
bool PrepareSwap(LaunchServices& services, std::string swap_file, char& swap_digit) {
  for (int attempt = 1;; ++attempt) {
    if (services.swap->SwapPrepare(*services.region, swap_file)) return true;
    if (swap_file.empty() || !Exists(swap_file) || attempt == 9) return false;
    swap_file = SwapFileFor(services, swap_digit);
  }
}

}  // namespace

std::uint16_t RunProgram(LaunchServices& services, const RunRequest& request, char& swap_digit) {
  const std::optional<std::string> found =
      FindProgram(request.name, services.env("PATH").value_or(""));
  if (request.name.empty()) return kFileNotFound;
  // A name that was not found still goes to the load call, whose own error then counts.
  const std::string path = found.value_or(SlashesForward(request.name));
  const std::string swap_file = SwapFileFor(services, swap_digit);

  if (!request.no_swap && services.swap != nullptr && services.region != nullptr &&
      PrepareSwap(services, swap_file, swap_digit)) {
    const std::uint16_t result = services.swap->SwapExec(path, request.arguments);
    services.swap->SwapRelease();
    return result;
  }
  return services.starter->Run(path, SplitCommandLine(request.arguments));
}

}  // namespace bv::runner
