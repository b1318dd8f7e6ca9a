/*
 * Exercises CBuffer32, a growable byte buffer that keeps a zero byte after its content, through
 * Init, Reserve, the Append calls, Clear and Free. Every capacity asserted here is a multiple of
 * 256 large enough for the content plus that zero. A buffer set to shrink gives memory back only
 * when the drop is large. The fixture swaps the reallocation hook for one that fails on demand, so
 * the tests can check the CZQMemoryException report and that a failed growth leaves the buffer
 * unchanged.
 */
#include "support/Buffer32.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support/ZQException.h"

namespace lexaport {
namespace {

TEST(Buffer32, ReservationTable) {
  // Each row reaches a starting capacity, reserves once more and states the capacity expected
  // after. A reservation of n needs n + 1 bytes rounded up to 256: 255 gives 256, 256 gives 512,
  // and a negative request still allocates 256.
  struct Case {
    bool shrink;
    std::int32_t before;  // capacity reached first (0: none)
    std::int32_t reserve;
    std::int32_t after;
  };
  // Without shrinking, the same 1800 and 1700 requests keep 4096. A request that already fits,
  // such as 4000, keeps the capacity either way.
  const Case cases[] = {
      {false, 0, 0, 256},        {false, 0, -5, 256},       {false, 0, 255, 256},
      {false, 0, 256, 512},      {false, 512, 1, 512},      {true, 4096, 1800, 4096},  // difference 2048: kept
      {true, 4096, 1700, 1792},  // difference 2304: shrinks
      {false, 4096, 1800, 4096}, {false, 4096, 1700, 4096}, {true, 4096, 4000, 4096},
  };
  for (const Case& c : cases) {
    CBuffer32 buffer;
    buffer.Init(c.shrink);
    // Reserving before - 1 lands exactly on before, e.g. 4095 + 1 = 4096, because the zero byte
    // takes the last slot.
    if (c.before > 0) buffer.Reserve(c.before - 1);
    // ASSERT ends the whole test on a setup mismatch, so later rows are not checked against a
    // wrong start.
    ASSERT_EQ(buffer.GetCapacity(), c.before > 0 ? c.before : 0);
    buffer.Reserve(c.reserve);
    EXPECT_EQ(buffer.GetCapacity(), c.after) << c.shrink << " " << c.before << " " << c.reserve;
  }
}

TEST(Buffer32, AppendsKeepAZeroAfterTheContent) {
  CBuffer32 buffer;
  // No memory is allocated until the first append or reserve.
  EXPECT_EQ(buffer.GetData(), nullptr);
  EXPECT_EQ(buffer.AppendString("abc"), 3);
  EXPECT_EQ(buffer.GetLength(), 3);
  EXPECT_EQ(buffer.GetData()[3], 0);
  // An appended zero byte is content: it counts in the length, unlike the trailing zero.
  EXPECT_EQ(buffer.AppendByte(0), 1);
  EXPECT_EQ(buffer.AppendByte(0), 1);
  EXPECT_EQ(buffer.GetLength(), 5);
  const char junk[] = "xyz";
  // Zero or negative lengths and null sources append nothing and return 0, leaving the length at
  // 5.
  EXPECT_EQ(buffer.AppendBytes(junk, 0), 0);
  EXPECT_EQ(buffer.AppendBytes(nullptr, 3), 0);
  EXPECT_EQ(buffer.AppendBytes(junk, -1), 0);
  EXPECT_EQ(buffer.AppendString(nullptr), 0);
  EXPECT_EQ(buffer.GetLength(), 5);

  // Growing past a step keeps the content.
  std::string expected("abc\0\0", 5);
  for (int i = 0; i < 600; ++i) {
    const char c = static_cast<char>('a' + i % 26);
    buffer.AppendBytes(&c, 1);
    expected += c;
  }
  // 605 bytes plus the zero need 606, rounded up to 768.
  EXPECT_EQ(buffer.GetCapacity(), 768);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength()), expected);
  EXPECT_EQ(buffer.GetData()[buffer.GetLength()], 0);

  // Reserving less cuts the content and ends it with a 0.
  buffer.Reserve(2);
  // Reserving below the length cuts the content while the capacity stays 768 (no shrinking), as
  // the check after Clear shows.
  EXPECT_EQ(buffer.GetLength(), 2);
  EXPECT_STREQ(reinterpret_cast<const char*>(buffer.GetData()), "ab");

  buffer.Clear();
  EXPECT_EQ(buffer.GetLength(), 0);
  // Clear keeps the allocation and only empties the content.
  EXPECT_EQ(buffer.GetCapacity(), 768);
  EXPECT_EQ(buffer.GetData()[0], 0);
  buffer.Free();
  EXPECT_EQ(buffer.GetData(), nullptr);
  EXPECT_EQ(buffer.GetCapacity(), 0);

  // A first reservation alone already reads as an empty text.
  CBuffer32 fresh;
  fresh.Reserve(10);
  EXPECT_EQ(fresh.GetData()[0], 0);
}

// Shrinking below the content keeps the bytes that remain and a 0 after them.
TEST(Buffer32, ShrinkingCutsTheContent) {
  // The constructor argument turns shrinking on like Init(true).
  CBuffer32 buffer(true);
  const std::string text(4000, 'q');
  buffer.AppendString(text.c_str());
  EXPECT_EQ(buffer.GetCapacity(), 4096);
  buffer.Reserve(1000);
  // 4000 + 1 rounds to 4096. Reserving 1000 needs 1001, rounded to 1024, which frees 3072, enough
  // to shrink.
  EXPECT_EQ(buffer.GetCapacity(), 1024);
  EXPECT_EQ(buffer.GetLength(), 1000);
  EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(buffer.GetData())), 1000u);
}

int allocationsLeft = 0;
void* FailingReallocate(void* block, std::size_t size) {
  // Post-decrement: with allocationsLeft at 0 the first call fails, and at 1 only the second does.
  // errno is set to ENOMEM as realloc would, and the report is expected to carry it.
  if (allocationsLeft-- > 0) return std::realloc(block, size);
  errno = ENOMEM;
  return nullptr;
}

class Buffer32Failure : public ::testing::Test {
 protected:
  // SetBuffer32Reallocate returns the hook it replaces, and TearDown puts it back so other tests
  // allocate normally.
  void SetUp() override { previous_ = SetBuffer32Reallocate(FailingReallocate); }
  void TearDown() override { SetBuffer32Reallocate(previous_); }

 private:
  Buffer32Reallocate previous_ = nullptr;
};

TEST_F(Buffer32Failure, FailedAllocationOf256BytesRaisesTheMemoryReport) {
  allocationsLeft = 0;
  CBuffer32 buffer;
  try {
    buffer.AppendString("abc");
    FAIL() << "no exception";
  } catch (const CZQMemoryException& exception) {
    EXPECT_EQ(exception.IsMemoryError(), 1);
    // The three bytes plus the zero round up to the first 256-byte block. The expected Line and
    // SourceFile are the location the buffer reports.
    EXPECT_EQ(exception.AllocationSize(), 256u);
    EXPECT_STREQ(exception.SourceFile(), "Buffer32");
    EXPECT_EQ(exception.Line(), 66u);
    EXPECT_EQ(exception.ErrorNumber(), static_cast<std::uint32_t>(ENOMEM));
    const std::string report = exception.Report();
    char expectedEnd[160];
    std::snprintf(expectedEnd, sizeof expectedEnd,
                  "\r\nAllocating 256 (0x00000100) bytes Error %d occured in source file \"Buffer32\" on line 66 "
                  "Address: %x\r\n",
                  ENOMEM, exception.Address());
    // Only the tail is compared, since the memory-status lines before it depend on the machine.
    ASSERT_GE(report.size(), std::strlen(expectedEnd));
    EXPECT_EQ(report.substr(report.size() - std::strlen(expectedEnd)), expectedEnd) << report;
  }
  // A failed first allocation leaves the buffer with no data.
  EXPECT_EQ(buffer.GetLength(), 0);
  EXPECT_EQ(buffer.GetData(), nullptr);
}

// A growth that fails leaves the buffer as it was: nothing appended, the content whole.
TEST_F(Buffer32Failure, FailedGrowthAppendsNothing) {
  // The first 256-byte allocation succeeds, and 255 bytes plus the zero fill it. The byte 'b' then
  // needs 257, rounded to 512, and that allocation fails.
  allocationsLeft = 1;
  CBuffer32 buffer;
  const std::string first(255, 'a');
  buffer.AppendString(first.c_str());
  EXPECT_THROW(buffer.AppendByte('b'), CZQMemoryException);
  EXPECT_EQ(buffer.GetLength(), 255);
  EXPECT_EQ(buffer.GetCapacity(), 256);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.GetData())), first);
  // Past the 32-bit limit: a failed allocation too, not an overflow.
  allocationsLeft = 100;
  // INT32_MAX plus the zero does not fit in 32 bits. The buffer is expected to report this as a
  // memory exception even with allocations allowed again.
  EXPECT_THROW(buffer.Reserve(INT32_MAX), CZQMemoryException);
}

}  // namespace
}  // namespace lexaport
