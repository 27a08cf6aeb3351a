// SPDX-License-Identifier: MIT
// Stand-ins for the platform layers of a program run.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runner/expanded_memory.h"
#include "runner/launch_services.h"
#include "runner/program_start.h"
#include "runner/swap_hooks.h"
#include "runner/swap_region.h"

namespace bv::testing {

// A driver whose pages are vectors; it records what the swapper asks of it.
class FakeExpandedMemory final : public runner::ExpandedMemory {
 public:
  bool refuse_allocation = false;
  bool no_frame = false;
  int fail_map_call = 0;  // the n-th MapPage fails (1-based); 0: none

  std::vector<int> allocations;
  std::vector<int> mapped;
  int deallocations = 0;

  std::optional<Handle> Allocate(int pages) override {
    allocations.push_back(pages);
    if (refuse_allocation) return std::nullopt;
    pages_.assign(static_cast<std::size_t>(pages), std::vector<std::byte>(runner::kEmsPageSize));
    return 7;
  }
  void Deallocate(Handle) override {
    ++deallocations;
    pages_.clear();
  }
  std::byte* PageFrame() override { return no_frame ? nullptr : frame_.data(); }
  bool MapPage(Handle, int page) override {
    mapped.push_back(page);
    if (static_cast<int>(mapped.size()) == fail_map_call) return false;
    Flush();
    current_ = page;
    std::copy(pages_.at(static_cast<std::size_t>(page)).begin(),
              pages_.at(static_cast<std::size_t>(page)).end(), frame_.begin());
    return true;
  }
  void SavePageMap(Handle) override {}
  void RestorePageMap(Handle) override {
    Flush();
    current_ = -1;
  }
  int PagesHeld() const { return static_cast<int>(pages_.size()); }
  const std::vector<std::byte>& Page(int i) const { return pages_.at(static_cast<std::size_t>(i)); }

 private:
  void Flush() {
    if (current_ >= 0)
      std::copy(frame_.begin(), frame_.end(), pages_[static_cast<std::size_t>(current_)].begin());
  }
  std::vector<std::vector<std::byte>> pages_;
  std::vector<std::byte> frame_ = std::vector<std::byte>(runner::kEmsPageSize);
  int current_ = -1;
};

// A region in a vector: giving it back scribbles over it, as lost memory would look.
class FakeRegion final : public runner::SwapRegion {
 public:
  // Regions of different `seed`s hold different bytes, so that one viewer's memory cannot pass
  // for another's.
  explicit FakeRegion(std::size_t size, unsigned seed = 0) : bytes_(size) {
    for (std::size_t i = 0; i < size; ++i)
      bytes_[i] = static_cast<std::byte>(i * 7 + i / 251 + seed);
    original_ = bytes_;
  }
  bool fail_give_back = false;
  bool fail_take_back = false;
  bool given_back = false;

  std::span<std::byte> Bytes() override { return bytes_; }
  bool GiveBack() override {
    if (fail_give_back) return false;
    std::fill(bytes_.begin(), bytes_.end(), std::byte{0xEE});
    given_back = true;
    return true;
  }
  bool TakeBack() override {
    if (fail_take_back) return false;
    given_back = false;
    return true;
  }
  bool Intact() const { return bytes_ == original_; }

 private:
  std::vector<std::byte> bytes_;
  std::vector<std::byte> original_;
};

// Runs a function in place of a program.
class FakeStarter final : public runner::ProgramStarter {
 public:
  std::function<std::uint16_t(const std::string&, const std::vector<std::string>&)> on_run;
  std::vector<std::string> paths;
  std::vector<std::vector<std::string>> arguments;

  std::uint16_t Run(const std::string& path, const std::vector<std::string>& args) override {
    paths.push_back(path);
    arguments.push_back(args);
    return on_run ? on_run(path, args) : runner::kRunOk;
  }
};

// Launch services whose programs are FakeStarter runs, in an environment without variables.
struct FakeLauncher {
  FakeLauncher() {
    services.starter = &starter;
    services.env = [](const std::string&) { return std::nullopt; };
  }
  FakeLauncher(const FakeLauncher&) = delete;
  FakeLauncher& operator=(const FakeLauncher&) = delete;

  FakeStarter starter;
  runner::LaunchServices services;
};

}  // namespace bv::testing
