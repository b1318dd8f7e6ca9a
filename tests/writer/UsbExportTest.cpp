// The program's USB transfer against the writer emulator: the packets it sends are, packet for
// packet, the command order the writer expects; replaying its packet log leaves the image the
// transfer left; and every fault the writer can be asked for ends the transfer with its message.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/PlannedUsbExport.h"
#include "platform/UsbPacketLog.h"
#include "support/ByteOrder.h"
#include "writer/EmulatedUsbWriter.h"
#include "writer/TransferSupport.h"
#include "writer/WriterEmulator.h"

namespace lexaport::writer {
namespace {

using test::Bytes;

// The samples' planned transfer, ready for ExportOverUsb: the files in memory, the session as the
// planning leaves it (checksums still 0).
struct SampleExport : test::PlannedUsbExport {
  test::TestTransfer transfer;

  explicit SampleExport(bool personalToo = true) : transfer(test::SampleTransfer(personalToo)) {
    session.area = transfer.area;
    session.personalPresent = personalToo;
    personal = personalToo;
    session.eraseAndCopyTotal = transfer.area.size;
    session.copyTotal = 0;
    for (std::size_t i = 0; i < transfer.dictionaries.size(); ++i) {
      WriterDirEntryStruct entry = transfer.dictionaries[i].entry;
      entry.checksum = 0;
      files.SetFile(entry.path, transfer.dictionaries[i].file);
      const bool isPersonal = personalToo && i == 0;
      list.push_back({isPersonal ? "perdict$" : "job", entry.path, isPersonal ? kKindPersonal : kKindJob});
      if (isPersonal) {
        session.mainTable[0] = entry;
        session.mainTable[1].kind = kKindJob;
        session.mainTable[1].start = transfer.JobTableAddress();
      } else {
        session.jobRecords.push_back(entry);
      }
      session.eraseAndCopyTotal += entry.length;
      session.copyTotal += entry.length;
    }
    session.erase = {transfer.EraseStart(), transfer.area.base + transfer.area.size - transfer.EraseStart()};
  }
};

// A packet log cut into its packets, each named by its header.
std::vector<std::string> Packets(const Bytes& log) {
  std::vector<std::string> packets;
  for (std::size_t at = 0; at + kUsbHeaderSize <= log.size();) {
    const UsbPacketHeader h = DecodeUsbHeader(log.data() + at);
    const std::size_t size = kUsbHeaderSize + h.payloadLength;
    std::string text = std::string(CommandName(h.code)) + " seq " + std::to_string(h.sequence) + " " +
                       std::to_string(h.argument1) + " " + std::to_string(h.argument2) + " " +
                       std::to_string(h.payloadLength);
    if (at + size <= log.size()) text += " payload " + std::to_string(std::hash<std::string>{}(
                                             std::string(log.begin() + static_cast<std::ptrdiff_t>(at),
                                                         log.begin() + static_cast<std::ptrdiff_t>(at + size))));
    packets.push_back(text);
    at += size;
  }
  return packets;
}

Bytes Image(const FlashMemory& memory) {
  Bytes image(kFlashSize);
  memory.CopyAll(image.data());
  return image;
}

// An export of the personal dictionary and the jobs, then one of the jobs alone (which the
// writer can find only through the main table the first left).
TEST(UsbExport, PacketLogIsTheCommandOrderAndReplaysToTheSameImage) {
  WriterEmulator writer;
  EmulatedUsbWriter cable(writer);
  std::vector<Bytes> logs;
  for (bool personal : {true, false}) {
    SCOPED_TRACE(personal ? "personal and jobs" : "jobs only");
    SampleExport e(personal);
    {
      auto log = e.files.CreateForWriting("/t/packets.log");
      platform::PacketLogUsbHost host(cable.Host(), *log);
      EXPECT_TRUE(e.Transfer(host));
    }
    EXPECT_TRUE(e.ui.Messages().empty());
    ASSERT_TRUE(writer.Problems().empty()) << writer.Problems().front();
    for (std::size_t i = 0; i < e.session.jobRecords.size(); ++i) {
      EXPECT_EQ(e.session.jobRecords[i].checksum, e.transfer.dictionaries[i + (personal ? 1 : 0)].entry.checksum);
    }
    logs.push_back(*e.files.FindFile("/t/packets.log"));
    // The progress total is the planning's erase-and-copy total: the area size and the lengths
    // sent, also when only jobs are sent and less than the area is erased.
    std::vector<Bytes> expected = test::UsbPackets(e.transfer);
    for (Bytes& packet : expected) {
      if (DecodeUsbHeader(packet.data()).code == CMD_PROGRESS) {
        StoreU32(packet.data() + usb_header_offset::kArgument2, e.session.eraseAndCopyTotal);
      }
    }
    EXPECT_EQ(Packets(logs.back()), Packets(test::PacketLog(expected)));
    EXPECT_EQ(logs.back(), test::PacketLog(expected));
  }
  WriterEmulator replayed;
  for (const Bytes& log : logs) {
    replayed.Connect();
    ReplayPacketLog(replayed, log.data(), log.size());
  }
  EXPECT_TRUE(replayed.Problems().empty());
  EXPECT_TRUE(Image(replayed.Memory()) == Image(writer.Memory()));
}

TEST(UsbExport, EveryFaultOfTheWriterEndsTheTransferWithItsMessage) {
  const std::string noAnswer = "  No dictionaries were transferred completely.";
  struct Case {
    FaultKind kind;
    std::uint32_t at;
    std::string message;
  };
  // The samples' export: 1 CMD_BEGIN, 2 CMD_TEXT, 3 CMD_PROGRESS, 4 CMD_ERASE, 5 CMD_TEXT,
  // 6 CMD_PROGRESS, 7 CMD_WRITE (the personal dictionary) ...
  const Case cases[] = {
      {FaultKind::kSilent, 1, "The writer did not answer CMD_BEGIN." + noAnswer},
      {FaultKind::kWrongCode, 4, "The writer did not answer CMD_ERASE." + noAnswer},
      {FaultKind::kShortResponse, 6, "The writer did not answer CMD_PROGRESS." + noAnswer},
      {FaultKind::kSilent, 7, "The writer did not answer CMD_WRITE." + noAnswer},
      {FaultKind::kDisconnect, 7, "The writer was disconnected.  Transfer the dictionaries again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    SampleExport e;
    WriterEmulator writer;
    WriterFault fault;
    fault.kind = c.kind;
    fault.command = c.at;
    writer.AddFault(fault);
    EmulatedUsbWriter cable(writer);
    EXPECT_FALSE(e.Transfer(cable.Host()));
    ASSERT_EQ(e.ui.Messages().size(), 1u);
    EXPECT_EQ(e.ui.Messages()[0].text, c.message);
    EXPECT_EQ(e.session.mainTable[0].checksum, 0u);
    if (c.kind == FaultKind::kDisconnect) {
      EXPECT_EQ(writer.Commands().size(), c.at);
    } else {
      EXPECT_EQ(writer.Commands().back().code, CMD_END);
      EXPECT_EQ(writer.Commands().back().answer, RSP_END) << "the session ends in step";
    }
  }
}

TEST(UsbExport, AWriterThatFindsTheTransferInvalidFailsIt) {
  SampleExport e;
  // A dictionary file that changed after planning: its bytes no longer make a sound file.
  Bytes changed = e.transfer.dictionaries[1].file;
  changed[changed.size() / 2] ^= 0x40;
  e.files.SetFile(e.session.jobRecords[0].path, changed);
  WriterEmulator writer;
  EmulatedUsbWriter cable(writer);
  EXPECT_FALSE(e.Transfer(cable.Host()));
  ASSERT_EQ(e.ui.Messages().size(), 1u);
  EXPECT_EQ(e.ui.Messages()[0].text,
            "The writer did not answer CMD_VALIDATE.  No dictionaries were transferred completely.");
}

}  // namespace
}  // namespace lexaport::writer
