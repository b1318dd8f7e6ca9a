/*
 * Builds each exception's report in its own fixed buffers. SetLocation records where the failure
 * happened, AppendLine formats one line and appends as much of it as still fits, and GetReport
 * adds the failure's lines and ends with the error line. The memory form first adds the figures
 * from the installed provider.
 */
#include "support/ZQException.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace lexaport {
namespace {

// Atomic, so the front end can install the provider while another thread reads it; null until
// installed.
std::atomic<MemoryStatusProvider> memoryStatusProvider{nullptr};

platform::MemoryStatus CurrentMemoryStatus() {
  const MemoryStatusProvider provider = memoryStatusProvider.load();
  return provider != nullptr ? provider() : platform::MemoryStatus{};
}

}  // namespace

void SetMemoryStatusProvider(MemoryStatusProvider provider) { memoryStatusProvider.store(provider); }

void CZQException::SetLocation(std::uint32_t address, const char* sourceFile, std::uint32_t line,
                               std::uint32_t errorNumber) {
  address_ = address;
  // Cut to 259 characters with a closing zero; a null source becomes "".
  std::snprintf(sourceFile_, sizeof sourceFile_, "%s", sourceFile != nullptr ? sourceFile : "");
  line_ = line;
  errorNumber_ = errorNumber;
}

void CZQException::AppendLine(const char* format, ...) {
  char line[kLineSize];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  // One byte is kept for the closing zero, so reportLength_ stays at most 2047. Example: with 2000
  // bytes held and a 100-character line, room is 47, 47 bytes are copied, and later lines add
  // nothing.
  const std::size_t room = sizeof report_ - 1 - reportLength_;
  const std::size_t length = std::min(std::strlen(line), room);
  std::memcpy(report_ + reportLength_, line, length);
  reportLength_ += length;
  report_[reportLength_] = '\0';
}

void CZQException::AppendErrorLine() {
  AppendLine("Error %u occured in source file \"%s\" on line %u Address: %x\r\n", errorNumber_, sourceFile_, line_,
             address_);
}

const char* CZQException::GetReport() {
  // Each call appends the error line again.
  AppendErrorLine();
  return report_;
}

void CZQMemoryException::SetAllocationSize(std::uint32_t size) {
  allocationSize_ = size;
  hasSize_ = true;
}

const char* CZQMemoryException::GetReport() {
  const platform::MemoryStatus status = CurrentMemoryStatus();
  AppendLine("%ld percent of memory is in use (GlobalMemoryStatusEx).\r\n", static_cast<long>(status.loadPercent));
  // The byte counts are shifted into KiB: 8 GiB, 0x200000000, prints as 0x00800000.
  AppendLine("There are 0x%08" PRIx64 " total Kbytes of physical memory.\r\n", status.totalPhysical >> 10);
  AppendLine("There are 0x%08" PRIx64 " free Kbytes of physical memory.\r\n", status.freePhysical >> 10);
  AppendLine("There are 0x%08" PRIx64 " total Kbytes of paging file.\r\n", status.totalPaging >> 10);
  AppendLine("There are 0x%08" PRIx64 " free Kbytes of paging file.\r\n", status.freePaging >> 10);
  AppendLine("There are 0x%08" PRIx64 " total Kbytes of virtual memory.\r\n", status.totalVirtual >> 10);
  AppendLine("There are 0x%08" PRIx64 " free Kbytes of virtual memory.\r\n", status.freeVirtual >> 10);
  AppendLine("There are 0x%08" PRIx64 " free Kbytes of extended memory.\r\n", status.freeExtended >> 10);
  // This line has no line ending, so the error line follows on the same line.
  if (hasSize_) AppendLine("Allocating %u (0x%08lx) bytes ", allocationSize_, static_cast<unsigned long>(allocationSize_));
  AppendErrorLine();
  return Report();
}

}  // namespace lexaport
