#include "launch/program_runner.h"

#include <optional>

#include "launch/program_lookup.h"
#include "launch/swap_directory.h"

namespace bv::launch {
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

}  // namespace

std::uint16_t RunProgram(LaunchServices& services, const RunRequest& request, char& swap_digit) {
  const std::optional<std::string> found =
      FindProgram(request.name, services.env("PATH").value_or(""));
  if (request.name.empty()) return kFileNotFound;
  // A bare name that PATH does not hold is not handed on: the load call would take it relative
  // to the current directory. A name with a directory still goes to the load call, whose own
  // error then counts.
  if (!found && !HasDirectory(request.name)) return kFileNotFound;
  const std::string path = found.value_or(SlashesForward(request.name));
  const std::string swap_file = SwapFileFor(services, swap_digit);

  if (!request.no_swap && services.swap != nullptr && services.region != nullptr &&
      services.swap->SwapPrepare(*services.region, swap_file)) {
    const std::uint16_t result = services.swap->SwapExec(path, request.arguments);
    services.swap->SwapRelease();
    return result;
  }
  return services.starter->Run(path, SplitCommandLine(request.arguments));
}

}  // namespace bv::launch
