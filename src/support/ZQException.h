#pragma once
// A fatal resource failure, with a ready-made text report: where it happened (address, source
// unit, line), the system's error number and, for a failed allocation, the machine's memory
// figures and the size asked for. The only raiser is CBuffer32 when it cannot get memory. The
// front ends catch CZQException at the top, print Report() and end with a status of their own.
//
// Raising must not need memory: the report lives in fixed buffers inside the object, and the
// memory figures come from a plain function the front end installs at start.
//
// Each exception object has its own report, built by GetReport; where a report could be built
// only once per process and kept appending, a report caught and shown would carry every earlier
// one along.

#include <cstddef>
#include <cstdint>
#include <exception>

#include "platform/MemoryStatus.h"

namespace lexaport {

class CZQException : public std::exception {
 public:
  static constexpr std::size_t kSourceFileSize = 260;
  static constexpr std::size_t kReportSize = 2048;
  static constexpr std::size_t kLineSize = 324;

  CZQException() = default;
  ~CZQException() override = default;

  // Appends this failure's lines to the report and returns the whole report. The raiser calls it
  // once before it throws; a catcher reads Report().
  virtual const char* GetReport();
  virtual int IsMemoryError() const { return 0; }
  // `sourceFile` is cut to fewer than 260 characters.
  void SetLocation(std::uint32_t address, const char* sourceFile, std::uint32_t line, std::uint32_t errorNumber);

  const char* Report() const { return report_; }
  const char* what() const noexcept override { return report_; }
  std::uint32_t Address() const { return address_; }
  const char* SourceFile() const { return sourceFile_; }
  std::uint32_t Line() const { return line_; }
  std::uint32_t ErrorNumber() const { return errorNumber_; }

 protected:
  // Formats one line (at most 323 characters) and appends it (the report keeps at most 2047).
  void AppendLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void AppendErrorLine();

 private:
  std::uint32_t address_ = 0;
  char sourceFile_[kSourceFileSize] = {};
  std::uint32_t line_ = 0;
  std::uint32_t errorNumber_ = 0;
  char report_[kReportSize] = {};
  std::size_t reportLength_ = 0;
};

class CZQMemoryException : public CZQException {
 public:
  CZQMemoryException() = default;

  // The memory lines (the 64-bit form), the allocation line when a size was set, then the error
  // line.
  const char* GetReport() override;
  int IsMemoryError() const override { return 1; }
  void SetAllocationSize(std::uint32_t size);

  bool HasSize() const { return hasSize_; }
  std::uint32_t AllocationSize() const { return allocationSize_; }

 private:
  bool hasSize_ = false;
  std::uint32_t allocationSize_ = 0;
};

// Where the memory report takes the machine's figures from. The support library cannot ask the
// system itself, so the front end installs the native query at start
// (SetMemoryStatusProvider(platform::QueryMemoryStatus)); until then, and with nullptr, the
// figures are zeros. A plain function, not a std::function: it is called when memory has run out.
using MemoryStatusProvider = platform::MemoryStatus (*)();
void SetMemoryStatusProvider(MemoryStatusProvider provider);

}  // namespace lexaport
