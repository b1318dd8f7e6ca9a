/*
 * Tests the emulated flash. Unwritten bytes read 0xFF, and programming only clears bits, with each
 * unerased byte named. Programs or erases off the area or off sector boundaries change nothing.
 * Programmed ranges are kept merged until erased or forgotten. Memory images round-trip and are
 * told apart when missing or wrong-sized.
 */
#include "writer/FlashMemory.h"

#include <gtest/gtest.h>

#include "common/TestUtil.h"
#include "platform/MemoryFileSystem.h"
#include "writer/MemoryImage.h"

namespace lexaport::writer {
namespace {

using test::B;
using test::Bytes;

// A failed read is reported as a test failure, but the test goes on with whatever bytes came back.
Bytes Read(const FlashMemory& memory, std::uint64_t address, std::size_t length) {
  Bytes bytes;
  EXPECT_TRUE(memory.Read(address, length, bytes));
  return bytes;
}

TEST(FlashMemory, ProgrammingClearsBitsOnlyAndNamesBytesThatWereNotErased) {
  FlashMemory memory;
  const std::uint32_t at = kFlashBase + 0x1234;
  // Fresh memory reads as erased flash, all 0xFF.
  EXPECT_EQ(Read(memory, at, 3), B({0xFF, 0xFF, 0xFF}));
  const Bytes first = B({0xF0, 0x0F, 0x12});
  EXPECT_TRUE(memory.Program(at, first.data(), first.size()).Ok());
  EXPECT_EQ(Read(memory, at, 3), first);

  // Over programmed bytes the result is old AND new, and the problem says both.
  const Bytes second = B({0xF0, 0xF0, 0x12});
  // Each new byte is ANDed with the old one: 0x0F & 0xF0 gives 0x00. All three bytes count as not
  // erased, including the first, whose value does not change.
  const FlashResult result = memory.Program(at, second.data(), second.size());
  EXPECT_TRUE(result.carriedOut);
  EXPECT_NE(result.problem.find("3 byte(s) not erased"), std::string::npos) << result.problem;
  // The address named is at + 1, the second byte.
  EXPECT_NE(result.problem.find("0x0C401235 held 0x0F, programmed 0xF0, now 0x00"), std::string::npos)
      << result.problem;
  EXPECT_EQ(Read(memory, at, 3), B({0xF0, 0x00, 0x12}));
}

TEST(FlashMemory, EraseAndProgramOutsideTheAreaOrOffSectorsChangeNothing) {
  FlashMemory memory;
  const Bytes data = B({1, 2, 3, 4});
  struct Case {
    const char* what;
    std::uint64_t address;
    std::uint64_t length;
  };
  // Cases starting below the area, crossing its end, and lying far above it with an end past 2^32.
  const Case programs[] = {{"below the area", kFlashBase - 2, 4},
                           {"across the end", kFlashBase + kFlashSize - 2, 4},
                           {"far above", 0xFFFFFFFE, 4}};
  for (const Case& c : programs) {
    const FlashResult result = memory.Program(c.address, data.data(), c.length);
    EXPECT_FALSE(result.carriedOut) << c.what;
    EXPECT_NE(result.problem.find("outside the dictionary area"), std::string::npos) << c.what;
  }
  const Case erases[] = {{"below the area", kFlashBase - kSectorSize, kSectorSize},
                         {"past the end", kFlashBase + kFlashSize - kSectorSize, 2 * kSectorSize},
                         {"off a sector start", kFlashBase + 0x100, kSectorSize},
                         {"part of a sector", kFlashBase, kSectorSize / 2},
                         {"length wrapping", kFlashBase + kSectorSize, 0xFFFFFFFFFFFC0000ull}};
  // Data half a sector into the first sector, so any wrongful erase of that sector would show.
  const std::uint32_t programmed = kFlashBase + kSectorSize / 2;
  ASSERT_TRUE(memory.Program(programmed, data.data(), data.size()).Ok());
  for (const Case& c : erases) {
    const FlashResult result = memory.Erase(c.address, c.length);
    EXPECT_FALSE(result.carriedOut) << c.what;
    EXPECT_FALSE(result.Ok()) << c.what;
  }
  EXPECT_EQ(Read(memory, programmed, 4), data);
  // The first half stays erased, but the whole sector does not, because of the programmed bytes.
  EXPECT_TRUE(memory.Erased(kFlashBase, kSectorSize / 2));
  EXPECT_FALSE(memory.Erased(kFlashBase, kSectorSize));
}

TEST(FlashMemory, RemembersWhatThisTransferProgrammedUntilErasedOrForgotten) {
  FlashMemory memory;
  const Bytes data(100, 0x11);
  memory.Program(kFlashBase + 10, data.data(), data.size());
  // [base+10, base+110) and [base+110, base+210) touch, so they merge into one range ending at
  // base+210.
  memory.Program(kFlashBase + 110, data.data(), data.size());  // touches the first range: one range
  memory.Program(kFlashBase + kSectorSize + 5, data.data(), 10);
  ASSERT_EQ(memory.Programmed().Ranges().size(), 2u);
  EXPECT_EQ(memory.Programmed().Ranges().begin()->second, kFlashBase + 210u);

  // Erasing the second sector drops its programmed range.
  ASSERT_TRUE(memory.Erase(kFlashBase + kSectorSize, kSectorSize).Ok());
  EXPECT_EQ(memory.Programmed().Ranges().size(), 1u);
  EXPECT_TRUE(memory.Erased(kFlashBase + kSectorSize, kSectorSize));
  RangeSet allowed;
  allowed.Add(kFlashBase + 50, kFlashBase + 60);
  // [base+10, base+210) minus [base+50, base+60) leaves [base+10, base+50) and [base+60,
  // base+210).
  const RangeSet outside = memory.Programmed().Outside(allowed);
  ASSERT_EQ(outside.Ranges().size(), 2u);
  EXPECT_EQ(outside.Ranges().begin()->second, kFlashBase + 50u);
  memory.ForgetProgrammed();
  EXPECT_TRUE(memory.Programmed().Empty());
}

TEST(MemoryImage, RoundTripsByteForByteAndTellsAMissingFromAWrongOne) {
  platform::MemoryFileSystem files;
  FlashMemory memory;
  std::string error;
  // A missing image leaves the memory as it was, fully erased.
  EXPECT_EQ(LoadMemoryImage(files, "/image", memory, error), ImageLoad::kMissing);
  EXPECT_TRUE(memory.Erased(kFlashBase, kFlashSize));

  const Bytes data = B({0x00, 0x7E, 0xFF, 0x01});
  memory.Program(kFlashBase + kFlashSize - 4, data.data(), data.size());
  ASSERT_TRUE(SaveMemoryImage(files, "/image", memory, error)) << error;
  const Bytes& saved = *files.FindFile("/image");
  // The image covers the whole flash, with the last four bytes as programmed.
  ASSERT_EQ(saved.size(), kFlashSize);
  EXPECT_EQ(saved[0], 0xFF);  // never programmed: erased, not a hole of zeros
  EXPECT_EQ(Bytes(saved.end() - 4, saved.end()), data);

  FlashMemory loaded;
  EXPECT_EQ(LoadMemoryImage(files, "/image", loaded, error), ImageLoad::kLoaded);
  EXPECT_EQ(Read(loaded, kFlashBase + kFlashSize - 4, 4), data);
  // Loading an image sets contents without marking anything as programmed.
  EXPECT_TRUE(loaded.Programmed().Empty());

  // One byte short is rejected as wrong-sized, and the memory keeps its earlier contents.
  files.SetFile("/short", Bytes(kFlashSize - 1, 0xFF));
  EXPECT_EQ(LoadMemoryImage(files, "/short", loaded, error), ImageLoad::kWrongSize);
  EXPECT_NE(error.find("is not a memory image"), std::string::npos) << error;
  EXPECT_EQ(Read(loaded, kFlashBase + kFlashSize - 4, 4), data);  // nothing loaded
}

}  // namespace
}  // namespace lexaport::writer
