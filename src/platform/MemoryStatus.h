#pragma once
// The machine's memory figures, in bytes, for the report of a failed allocation. The native
// query fills them from the kernel; anything it cannot learn stays 0.

#include <cstdint>

namespace lexaport::platform {

struct MemoryStatus {
  std::uint32_t loadPercent = 0;  // physical memory in use, 0 to 100
  std::uint64_t totalPhysical = 0;
  std::uint64_t freePhysical = 0;  // available to a new allocation without swapping
  std::uint64_t totalPaging = 0;   // swap
  std::uint64_t freePaging = 0;
  std::uint64_t totalVirtual = 0;  // the address space the process may use (its limit)
  std::uint64_t freeVirtual = 0;   // that limit less what the process has mapped
  std::uint64_t freeExtended = 0;  // no such thing here: always 0
};

}  // namespace lexaport::platform
