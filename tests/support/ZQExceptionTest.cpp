/*
 * Checks the text that CZQException and CZQMemoryException build in their report buffer. A memory
 * status provider injected with SetMemoryStatusProvider supplies the figures, which are printed in
 * KiB as hexadecimal of at least eight digits. The fixture clears the provider after each test.
 * The tests pin the exact lines, the cut of the source name to 259 characters, and the bound the
 * report buffer keeps.
 */
#include "support/ZQException.h"

#include <gtest/gtest.h>

#include <string>

namespace lexaport {
namespace {

// Values are chosen so every KiB conversion shows: 16 GiB is 0x01000000 KiB, 3 GiB is 0x00300000,
// and the 128 TiB of virtual memory needs ten hex digits.
platform::MemoryStatus FixedStatus() {
  platform::MemoryStatus status;
  status.loadPercent = 42;
  status.totalPhysical = std::uint64_t{16} << 30;    // 16 GiB
  status.freePhysical = std::uint64_t{3} << 30;
  status.totalPaging = std::uint64_t{2} << 30;
  status.freePaging = 1024 * 1024 + 1023;            // the odd bytes fall away in KiB
  status.totalVirtual = std::uint64_t{128} << 40;    // 0x2000000000 KiB: wider than 8 digits
  status.freeVirtual = (std::uint64_t{128} << 40) - (std::uint64_t{1} << 30);
  return status;
}

class ZQExceptionReport : public ::testing::Test {
 protected:
  // Clearing the provider keeps a later test from seeing these fixed figures instead of zeros.
  void TearDown() override { SetMemoryStatusProvider(nullptr); }
};

TEST_F(ZQExceptionReport, MemoryReportLinesExactly) {
  SetMemoryStatusProvider(FixedStatus);
  CZQMemoryException exception;
  exception.SetAllocationSize(256);
  // The arguments land in the error line: the address printed in hex without a prefix, then the
  // source name, the line, and the error number.
  exception.SetLocation(0x1234abcd, "Buffer32", 66, 12);
  EXPECT_EQ(std::string(exception.GetReport()),
            "42 percent of memory is in use (GlobalMemoryStatusEx).\r\n"
            "There are 0x01000000 total Kbytes of physical memory.\r\n"
            "There are 0x00300000 free Kbytes of physical memory.\r\n"
            "There are 0x00200000 total Kbytes of paging file.\r\n"
            "There are 0x00000400 free Kbytes of paging file.\r\n"
            "There are 0x2000000000 total Kbytes of virtual memory.\r\n"
            "There are 0x1ffff00000 free Kbytes of virtual memory.\r\n"
            "There are 0x00000000 free Kbytes of extended memory.\r\n"
            "Allocating 256 (0x00000100) bytes Error 12 occured in source file \"Buffer32\" on line 66 "
            "Address: 1234abcd\r\n");
  // what() hands back the same text as Report(), the buffer that GetReport filled.
  EXPECT_STREQ(exception.what(), exception.Report());
}

TEST_F(ZQExceptionReport, PlainExceptionHasOnlyTheErrorLine) {
  CZQException plain;
  EXPECT_EQ(plain.IsMemoryError(), 0);
  // A plain exception has no memory lines, and all its fields start at zero or empty.
  EXPECT_EQ(std::string(plain.GetReport()), "Error 0 occured in source file \"\" on line 0 Address: 0\r\n");

  // Without a provider the figures are zeros; without a size there is no allocation line.
  CZQMemoryException memory;
  EXPECT_EQ(memory.IsMemoryError(), 1);
  const std::string longName(400, 'n');  // cut to 259 characters
  memory.SetLocation(1, longName.c_str(), 2, 3);
  const std::string report = memory.GetReport();
  EXPECT_EQ(report.find("Allocating"), std::string::npos);
  EXPECT_NE(report.find("0 percent of memory is in use"), std::string::npos);
  EXPECT_NE(report.find("\"" + std::string(259, 'n') + "\" on line 2"), std::string::npos);
}

// The report is bounded by its buffer, however often lines are appended.
TEST_F(ZQExceptionReport, ReportStaysWithinItsBuffer) {
  CZQMemoryException exception;
  exception.SetLocation(0, std::string(259, 's').c_str(), 0, 0);
  for (int i = 0; i < 10; ++i) exception.GetReport();
  // Ten calls with a 259-character name fill the report to kReportSize - 1 characters, the last
  // byte kept for the terminating zero.
  EXPECT_EQ(std::string(exception.Report()).size(), CZQException::kReportSize - 1);
}

}  // namespace
}  // namespace lexaport
