// SPDX-License-Identifier: MIT
#include "runner/program_file.h"

#include <elf.h>
#include <link.h>

namespace bv::runner {
namespace {

struct Query {
  std::uintptr_t first = 0;
  std::uintptr_t end = 0;
  std::optional<std::uint64_t> offset;
};

// Called for each loaded object; the first is the program itself, and only it is looked at.
int LookInProgram(dl_phdr_info* info, std::size_t, void* data) {
  auto& query = *static_cast<Query*>(data);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    // Past p_filesz a segment is zero-filled memory that the file does not hold.
    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (query.first >= start && query.end <= start + segment.p_filesz) {
      query.offset = segment.p_offset + (query.first - start);
      break;
    }
  }
  return 1;
}

}  // namespace

std::optional<std::uint64_t> ProgramFileOffset(const void* p, std::size_t size) {
  Query query;
  query.first = reinterpret_cast<std::uintptr_t>(p);
  query.end = query.first + size;
  dl_iterate_phdr(LookInProgram, &query);
  return query.offset;
}

}  // namespace bv::runner
