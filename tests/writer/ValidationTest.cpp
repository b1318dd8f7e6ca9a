// Whole transfers through the model, and the validation that judges what they leave.

#include "writer/WriterValidation.h"

#include <gtest/gtest.h>

#include "export/UsbPacket.h"
#include "support/ByteOrder.h"
#include "writer/MediaTransfer.h"
#include "writer/TransferSupport.h"
#include "writer/WriterEmulator.h"

namespace lexaport::writer {
namespace {

using test::Bytes;

// Newline-joined problems, used both for failure messages and for substring search.
std::string Joined(const std::vector<std::string>& problems) {
  std::string all;
  for (const std::string& p : problems) all += p + "\n";
  return all;
}

// Searches the joined text. Because a part holds no newline, a match cannot span two problems.
bool Has(const std::vector<std::string>& problems, const std::string& part) {
  return Joined(problems).find(part) != std::string::npos;
}

// Responses are ignored; each test inspects the writer's problems and recorded commands instead.
void RunPackets(WriterEmulator& writer, const std::vector<Bytes>& packets) {
  for (const Bytes& p : packets) writer.HandlePacket(p.data(), p.size());
}

// Copies all kFlashSize bytes so two writers' flash can be compared whole.
Bytes Image(const FlashMemory& memory) {
  Bytes image(kFlashSize);
  memory.CopyAll(image.data());
  return image;
}

// The packets of an export with one packet replaced (same sequence number).
std::vector<Bytes> Replaced(std::vector<Bytes> packets, std::size_t index, Bytes packet) {
  // UsbPackets numbers packet i as i, so the replacement takes its slot's number and the writer
  // sees no sequence fault.
  StoreU32(packet.data() + usb_header_offset::kSequence, static_cast<std::uint32_t>(index));
  packets[index] = std::move(packet);
  return packets;
}

// Returns the first write whose argument 1 is address. On a miss it records a failure and returns
// 0, so the test can go on.
std::size_t IndexOfWriteTo(const std::vector<Bytes>& packets, std::uint32_t address) {
  for (std::size_t i = 0; i < packets.size(); ++i) {
    const UsbPacketHeader h = DecodeUsbHeader(packets[i].data());
    if (h.code == CMD_WRITE && h.argument1 == address) return i;
  }
  ADD_FAILURE() << "no write to " << address;
  return 0;
}

TEST(Transfers, UsbAndMediaLeaveTheSameValidImage) {
  const test::TestTransfer transfer = test::SampleTransfer();
  WriterEmulator overUsb;
  RunPackets(overUsb, test::UsbPackets(transfer));
  EXPECT_TRUE(overUsb.Problems().empty()) << Joined(overUsb.Problems());
  // The last command is CMD_END, so the one before it, CMD_VALIDATE, carries the verdict.
  EXPECT_EQ(overUsb.Commands()[overUsb.Commands().size() - 2].answer, RSP_VALIDATED);

  platform::MemoryFileSystem files;
  WriterEmulator fromMedia;
  const MediaReport media = RunMediaTransfer(fromMedia, files, test::WriteMedia(files, transfer));
  EXPECT_TRUE(media.completed);
  EXPECT_TRUE(fromMedia.Problems().empty()) << Joined(fromMedia.Problems());
  EXPECT_TRUE(Image(overUsb.Memory()) == Image(fromMedia.Memory()));

  // The directory as the writer reads it.
  const ValidationReport report = ValidateWriterMemory(fromMedia.Memory(), false);
  ASSERT_TRUE(report.Valid()) << Joined(report.problems);
  ASSERT_TRUE(report.personal);
  EXPECT_EQ(report.personal->entry, transfer.dictionaries[0].entry);
  EXPECT_GT(report.personal->entryCount, 10u);
  ASSERT_EQ(report.jobs.size(), 2u);
  EXPECT_EQ(report.jobs[1].entry, transfer.dictionaries[2].entry);
  // Variant 0 matches the area SampleTransfer took from GetMemoryArea(0, ...).
  EXPECT_EQ(report.sizeVariant, 0);

  // The same set spread over several disks, pieces of a dictionary continuing on the next.
  platform::MemoryFileSystem spread;
  WriterEmulator fromDisks;
  // With 1500 data bytes per disk, dictionaries split across disks, and more than three folders
  // are expected.
  const std::vector<std::string> disks = test::WriteMedia(spread, transfer, 1500);
  ASSERT_GT(disks.size(), 3u);
  EXPECT_TRUE(RunMediaTransfer(fromDisks, spread, disks).completed);
  EXPECT_TRUE(fromDisks.Problems().empty()) << Joined(fromDisks.Problems());
  EXPECT_TRUE(Image(overUsb.Memory()) == Image(fromDisks.Memory()));
}

TEST(Transfers, AnErasedWriterIsValidAndEmpty) {
  const FlashMemory memory;
  const ValidationReport report = ValidateWriterMemory(memory, true);
  EXPECT_TRUE(report.Valid()) << Joined(report.problems);
  EXPECT_TRUE(report.mainTableErased);
  EXPECT_FALSE(report.personal);
}

// Each fault of a transfer shows as a named problem of the writer's validation.
TEST(Transfers, ValidationNamesWhatIsWrong) {
  // Each case changes an otherwise correct export, by replacing or inserting packets, and expects
  // the named problems plus a failed validate.
  const test::TestTransfer transfer = test::SampleTransfer();
  const std::vector<Bytes> packets = test::UsbPackets(transfer);
  const std::uint32_t job1 = transfer.dictionaries[1].entry.start;
  const std::size_t job1Write = IndexOfWriteTo(packets, job1);
  const std::size_t jobTableWrite = IndexOfWriteTo(packets, transfer.JobTableAddress());
  const std::size_t mainTableWrite = IndexOfWriteTo(packets, transfer.area.base);

  struct Case {
    const char* what;
    std::vector<Bytes> packets;
    std::vector<const char*> problems;
  };
  std::vector<Case> cases;
  {
    Bytes flipped = packets[job1Write];
    // Flips one bit 2000 bytes into job 1's data, which is also past the 32-byte header.
    flipped[32 + 2000] ^= 0x10;
    cases.push_back({"a flipped byte in a dictionary", Replaced(packets, job1Write, flipped),
                     {"job dictionary 1: checksum: expected", "job dictionary 1: dictionary file:"}});
  }
  {
    // The main table points to the 16 MiB variant's job table; the jobs went to the 12 MiB one.
    test::TestTransfer other = transfer;
    MemoryArea area;
    GetMemoryArea(1, kDictionaryAreaKind, area);
    Bytes table = transfer.MainTable();
    // Offset 320 + 12 is the start field of the main table's second record, the one pointing to
    // the job table.
    StoreU32(table.data() + 320 + 12, JobTableAddress(area));
    cases.push_back({"a job table at another variant's address",
                     Replaced(packets, mainTableWrite,
                              test::CommandPacket(CMD_WRITE, 0, transfer.area.base, 640, table, 640)),
                     {"programmed bytes: 0x0CFFB000..0x0CFFB280 (640 bytes) written by this transfer lie outside",
                      "the writer cannot find them"}});
  }
  {
    test::TestTransfer overlapping = transfer;
    // Job 1 now claims to start 64 bytes into job 2, while its data still goes to the old address.
    overlapping.dictionaries[1].entry.start = overlapping.dictionaries[2].entry.start + 64;
    const Bytes table = overlapping.JobTable();
    cases.push_back({"overlapping entries",
                     Replaced(packets, jobTableWrite,
                              test::CommandPacket(CMD_WRITE, 0, transfer.JobTableAddress(),
                                                  static_cast<std::uint32_t>(table.size()), table,
                                                  static_cast<std::uint32_t>(table.size()))),
                     {"job dictionary 1: start: expected at or after", "the two overlap", "job dictionary 1: checksum"}});
  }
  {
    // Job 1's bytes once more, inverted: flash keeps old AND new, zeros.
    Bytes inverted = packets[job1Write];
    // Inverts only the argument-2 data bytes and keeps the zero padding. Programming this over job
    // 1 leaves zeros where the bytes were.
    for (std::size_t i = 32; i < 32 + DecodeUsbHeader(inverted.data()).argument2; ++i) inverted[i] ^= 0xFF;
    std::vector<Bytes> twice = packets;
    twice.insert(twice.begin() + static_cast<std::ptrdiff_t>(job1Write) + 1, inverted);
    // The insertion shifts every later packet, so all packets are renumbered by index.
    for (std::size_t i = 0; i < twice.size(); ++i) StoreU32(twice[i].data() + usb_header_offset::kSequence, static_cast<std::uint32_t>(i));
    cases.push_back({"a program over unerased bytes", twice, {"byte(s) not erased", "job dictionary 1: checksum"}});
  }
  {
    test::TestTransfer fields = transfer;
    Bytes table = fields.JobTable();
    StoreU32(table.data() + 8, 1);           // reserved field
    StoreU32(table.data() + 320 + 28, 3);    // path length
    table[320 + 4] = 4;                      // kind
    cases.push_back({"entry fields", Replaced(packets, jobTableWrite,
                                              test::CommandPacket(CMD_WRITE, 0, transfer.JobTableAddress(),
                                                                  static_cast<std::uint32_t>(table.size()), table,
                                                                  static_cast<std::uint32_t>(table.size()))),
                     {"job dictionary 1: reserved field at offset 8: expected 0x00000000, found 0x00000001",
                      "job dictionary 2: kind: expected 0x00000005, found 0x00000004",
                      "(the characters of the path field), found 3"}});
  }
  {
    test::TestTransfer outside = transfer;
    Bytes table = outside.MainTable();
    // Moves the personal dictionary's start 100 bytes into the main table.
    StoreU32(table.data() + 12, transfer.area.base + 100);
    cases.push_back({"a dictionary over the main table",
                     Replaced(packets, mainTableWrite, test::CommandPacket(CMD_WRITE, 0, transfer.area.base, 640, table, 640)),
                     {"personal dictionary: start and length: expected within 0x0C400280"}});
  }

  for (const Case& c : cases) {
    WriterEmulator writer;
    RunPackets(writer, c.packets);
    for (const char* problem : c.problems) {
      EXPECT_TRUE(Has(writer.Problems(), problem)) << c.what << ": no \"" << problem << "\" in\n"
                                                   << Joined(writer.Problems());
    }
    // CMD_VALIDATE, the second to last command, must be refused in every case.
    EXPECT_EQ(writer.Commands()[writer.Commands().size() - 2].answer, RSP_FAILED) << c.what;
  }
}

// Only job dictionaries on a writer whose main table was never written: the job table is there,
// but the writer has nothing that leads to it.
TEST(Transfers, JobsAloneOnAnErasedWriterCannotBeFound) {
  WriterEmulator writer;
  RunPackets(writer, test::UsbPackets(test::SampleTransfer(false)));
  EXPECT_TRUE(Has(writer.Problems(), "lie outside the tables")) << Joined(writer.Problems());

  // After a full transfer, jobs alone in the same variant are found.
  WriterEmulator used;
  RunPackets(used, test::UsbPackets(test::SampleTransfer(true)));
  // A new connection restarts sequence numbers for the second export.
  used.Connect();
  RunPackets(used, test::UsbPackets(test::SampleTransfer(false)));
  EXPECT_TRUE(used.Problems().empty()) << Joined(used.Problems());
}

TEST(Transfers, MainTableRecordsAreHeldToTheirLayout) {
  const test::TestTransfer transfer = test::SampleTransfer();
  FlashMemory memory;
  Bytes table = transfer.MainTable();
  // Off by 320 bytes from the job table address, so it matches no size variant.
  StoreU32(table.data() + 320 + 12, transfer.JobTableAddress() + 320);  // no variant's job table
  StoreU32(table.data() + 320 + 16, 5);
  memory.Program(transfer.area.base, table.data(), table.size());
  const ValidationReport report = ValidateWriterMemory(memory, false);
  EXPECT_TRUE(Has(report.problems, "main table record 2 (job table): length: expected 0x00000000, found 0x00000005"));
  EXPECT_TRUE(Has(report.problems, "main table record 2 (job table): start: expected the job table address of a size "
                                   "variant (0x0CFFB000, 0x0D3FB000 or 0x0E2FB000), found 0x0CFFB140"))
      << Joined(report.problems);
  // Only the table was programmed, so the personal dictionary's bytes are still erased.
  EXPECT_TRUE(Has(report.problems, "personal dictionary: checksum"));  // its bytes were never written
}

// Tables that lie: entries pointing past the area or wrapping around, and a job table whose
// signatures go on past 64 entries. The writer reads 64 at most and names every lie.
TEST(Transfers, LyingTablesAreNamedNotFollowed) {
  const test::TestTransfer transfer = test::SampleTransfer();
  FlashMemory memory;
  Bytes main = transfer.MainTable();
  StoreU32(main.data() + 12, 0xFFFFFF00);  // the personal dictionary's start
  StoreU32(main.data() + 16, 0x200);       // its end wraps past 2^32
  memory.Program(transfer.area.base, main.data(), main.size());
  WriterDirEntryStruct job;
  job.kind = kKindJob;
  // Start and length together run past 2^32.
  job.start = 0xFFFFFFF0;
  job.length = 0xFFFFFFFF;
  Bytes table;
  // Writes 70 entries, six more than the writer reads.
  for (int i = 0; i < 70; ++i) {
    const DirEntryBytes bytes = EncodeDirEntry(job);
    table.insert(table.end(), bytes.begin(), bytes.end());
  }
  memory.Program(transfer.JobTableAddress(), table.data(), table.size());
  const ValidationReport report = ValidateWriterMemory(memory, true);
  // Only the first 64 entries are read.
  EXPECT_EQ(report.jobs.size(), 64u);
  EXPECT_TRUE(Has(report.problems, "personal dictionary: start and length: expected within 0x0C400280..0x0CFFB000 "
                                   "(12561792 bytes), found 0xFFFFFF00..0x100000100 (512 bytes)"))
      << Joined(report.problems);
  EXPECT_TRUE(Has(report.problems, "job dictionary 64: start and length"));
  EXPECT_FALSE(Has(report.problems, "job dictionary 65"));
  // The 65th and later entries lie beyond the table the writer reads: programmed, never found.
  EXPECT_TRUE(Has(report.problems, "programmed bytes: 0x0D000000..0x0D000780 (1920 bytes)")) << Joined(report.problems);
}

}  // namespace
}  // namespace lexaport::writer
