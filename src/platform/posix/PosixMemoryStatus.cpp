// The memory figures of the failure report, from the kernel.

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/Native.h"

namespace lexaport::platform {
namespace {

// What a process may map when nothing limits it: the 47-bit user address space of x86-64.
constexpr std::uint64_t kUnlimitedAddressSpace = std::uint64_t{128} << 40;

// The value of one "Name:  123 kB" line of /proc/meminfo in bytes.
bool ReadMeminfoLine(const char* line, const char* name, std::uint64_t& bytes) {
  const std::size_t length = std::strlen(name);
  if (std::strncmp(line, name, length) != 0 || line[length] != ':') return false;
  unsigned long long kib = 0;
  if (std::sscanf(line + length + 1, "%llu", &kib) != 1) return false;
  bytes = static_cast<std::uint64_t>(kib) << 10;
  return true;
}

// The process's mapped size in bytes, from /proc/self/statm (pages).
std::uint64_t MappedBytes() {
  std::FILE* file = std::fopen("/proc/self/statm", "r");
  if (file == nullptr) return 0;
  unsigned long long pages = 0;
  const bool read = std::fscanf(file, "%llu", &pages) == 1;
  std::fclose(file);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  return read && pageSize > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) : 0;
}

}  // namespace

MemoryStatus QueryMemoryStatus() {
  MemoryStatus status;
  // Read with a fixed buffer and no allocation: this runs when memory has run out.
  if (std::FILE* file = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, file) != nullptr) {
      ReadMeminfoLine(line, "MemTotal", status.totalPhysical) ||
          ReadMeminfoLine(line, "MemAvailable", status.freePhysical) ||
          ReadMeminfoLine(line, "SwapTotal", status.totalPaging) ||
          ReadMeminfoLine(line, "SwapFree", status.freePaging);
    }
    std::fclose(file);
  }
  if (status.totalPhysical > 0 && status.freePhysical <= status.totalPhysical) {
    status.loadPercent = static_cast<std::uint32_t>((status.totalPhysical - status.freePhysical) * 100 /
                                                    status.totalPhysical);
  }
  rlimit limit{};
  status.totalVirtual = ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                            ? static_cast<std::uint64_t>(limit.rlim_cur)
                            : kUnlimitedAddressSpace;
  const std::uint64_t mapped = MappedBytes();
  status.freeVirtual = mapped < status.totalVirtual ? status.totalVirtual - mapped : 0;
  return status;
}

}  // namespace lexaport::platform
