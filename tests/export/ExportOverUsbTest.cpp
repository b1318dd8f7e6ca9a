// The USB transfer of a planned export, against the stand-in writer: the command order, the
// tables and checksums it writes, the progress, and every way it can fail.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "common/PlannedUsbExport.h"
#include "common/ScriptedInteraction.h"
#include "common/UsbStandInWriter.h"
#include "export/Crc32.h"
#include "export/ExportOverUsb.h"
#include "export/WriterDirEntry.h"
#include "platform/MemoryFileSystem.h"

namespace lexaport {
namespace {

using test::WriterFault;

using test::kBase;
using test::kSize;
using test::kTop;
using test::Pattern;
using test::Register;

// A planned export with the stand-in writer on an in-process bus.
struct UsbExport : test::PlannedUsbExport {
  // Records every command it receives in commands. fault and faultAt make it misbehave at one
  // command, counted from 1.
  test::UsbStandInWriter writer;

  bool Run() {
    platform::PacketUsbHost host = writer.Host();
    const bool result = Transfer(host);
    // Checked even when the transfer fails, so every exit path must close the connection.
    EXPECT_EQ(host.OpenNow(), 0) << "the connection is closed at the end";
    return result;
  }

  // (code, argument 1, argument 2, payload length) of every command sent.
  std::vector<std::tuple<int, std::uint32_t, std::uint32_t, std::uint32_t>> Commands() const {
    // Flattens each header into a tuple so that whole command sequences compare with one
    // EXPECT_EQ.
    std::vector<std::tuple<int, std::uint32_t, std::uint32_t, std::uint32_t>> out;
    for (const auto& c : writer.commands) {
      out.emplace_back(c.header.code, c.header.argument1, c.header.argument2, c.header.payloadLength);
    }
    return out;
  }
};

using C = std::tuple<int, std::uint32_t, std::uint32_t, std::uint32_t>;

TEST(ExportOverUsbTest, PersonalAndJobInTheOrderTheWriterExpects) {
  UsbExport e;
  e.Personal(1000);
  e.Job(70);
  ASSERT_TRUE(e.Run());
  // The progress total is kSize for the erase plus the bytes of each file.
  const std::uint32_t p = 1000, j = 70, t = kSize + p + j;
  // The job file sits below kTop, rounded down to a multiple of 64.
  const std::uint32_t jobStart = (kTop - j) / 64 * 64;
  // Payload lengths are the file lengths rounded up to a multiple of 32 (1000 → 1024, 70 → 96).
  // The main table (640 bytes at kBase) and the job table (320 at kTop) go after the files, then
  // validate and end.
  const std::vector<C> expected = {
      {CMD_BEGIN, 0, 0, 0},
      {CMD_TEXT, 27, 0, 32},
      {CMD_PROGRESS, 0, t, 0},
      {CMD_ERASE, kBase, kSize, 0},
      {CMD_TEXT, 31, 0, 32},
      {CMD_PROGRESS, kSize, t, 0},
      {CMD_WRITE, kBase + 640, p, 1024},
      {CMD_TEXT, 32, 0, 64},
      {CMD_PROGRESS, kSize + p, t, 0},
      {CMD_WRITE, jobStart, j, 96},
      {CMD_TEXT, 30, 0, 32},
      {CMD_WRITE, kBase, 640, 640},
      {CMD_WRITE, kTop, 320, 320},
      {CMD_TEXT, 35, 0, 64},
      {CMD_VALIDATE, 0, 0, 0},
      {CMD_END, 0, 0, 0},
  };
  EXPECT_EQ(e.Commands(), expected);
  // Sequence numbers count from 0 with no gaps.
  for (std::size_t i = 0; i < e.writer.commands.size(); ++i) {
    EXPECT_EQ(e.writer.commands[i].header.sequence, i) << "command " << i;
  }
  // The tables carry the checksums of what was sent.
  const std::uint32_t personalSum = Register(Pattern(p, 1));
  const std::uint32_t jobSum = Register(Pattern(j, 2));
  EXPECT_EQ(e.session.mainTable[0].checksum, personalSum);
  EXPECT_EQ(e.session.jobRecords[0].checksum, jobSum);
  // Command 11 is the main-table write; its payload holds two 320-byte entries, which must decode
  // to the session's table.
  const auto& mainTable = e.writer.commands[11].payload;
  EXPECT_EQ(DecodeDirEntry(mainTable.data()).entry, e.session.mainTable[0]);
  EXPECT_EQ(DecodeDirEntry(mainTable.data() + 320).entry, e.session.mainTable[1]);
  EXPECT_EQ(DecodeDirEntry(e.writer.commands[12].payload.data()).entry.checksum, jobSum);
  // The second text command carries 31 characters of kMain in its 32-byte payload.
  EXPECT_EQ(std::string(e.writer.commands[4].payload.begin(), e.writer.commands[4].payload.begin() + 31),
            usb_text::kMain);
  EXPECT_TRUE(e.ui.Messages().empty());
  // Only the position lines of the log are kept, so other progress calls do not affect the
  // comparison.
  std::vector<std::string> positions;
  for (const std::string& line : e.ui.Log()) {
    if (line.rfind("Progress.SetPosition", 0) == 0) positions.push_back(line);
  }
  const std::vector<std::string> expectedPositions = {"Progress.SetPosition(0)", "Progress.SetPosition(100)",
                                                      "Progress.SetPosition(100)", "Progress.SetPosition(100)"};
  EXPECT_EQ(positions, expectedPositions);
}

// An empty personal file produces no data write; only its table entry is written.
TEST(ExportOverUsbTest, ZeroLengthDictionarySendsNoWriteAndTheEmptyChecksum) {
  UsbExport e;
  e.Personal(0);
  ASSERT_TRUE(e.Run());
  for (const auto& c : e.writer.commands) {
    if (c.header.code == CMD_WRITE) {
      EXPECT_EQ(c.header.argument1, kBase) << "only the main table is written";
    }
  }
  // The table entry still gets a checksum for zero bytes, 0xFFFFFFFF, rather than 0.
  EXPECT_EQ(e.session.mainTable[0].checksum, 0xFFFFFFFFu);
}

TEST(ExportOverUsbTest, JobsOnlyEraseTheirRangeAndWriteNoMainTable) {
  UsbExport e;
  e.Job(300000);
  e.Job(10);
  ASSERT_TRUE(e.Run());
  std::vector<std::uint32_t> writes;
  for (const auto& c : e.writer.commands) {
    // With jobs only, the erase must start on a kEraseBlock boundary and end exactly at kBase +
    // kSize.
    if (c.header.code == CMD_ERASE) {
      EXPECT_EQ(c.header.argument1, e.session.erase.start);
      EXPECT_EQ(c.header.argument2, e.session.erase.length);
      EXPECT_EQ(c.header.argument1 % kEraseBlock, 0u);
      EXPECT_EQ(c.header.argument1 + c.header.argument2, kBase + kSize);
    }
    if (c.header.code == CMD_WRITE) writes.push_back(c.header.argument1);
  }
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes.back(), kTop) << "the job table, last";
  // The job table write is fourth from last, before a text, validate and end; 640 bytes are two
  // 320-byte job records.
  EXPECT_EQ(e.writer.commands[e.writer.commands.size() - 4].header.payloadLength, 640u) << "two job records";
  for (std::uint32_t address : writes) EXPECT_NE(address, kBase) << "no main table";
  // Progress after the erase counts the bytes erased.
  EXPECT_EQ(e.writer.commands[5].header.code, CMD_PROGRESS);
  EXPECT_EQ(e.writer.commands[5].header.argument1, e.session.erase.length);
}

TEST(ExportOverUsbTest, NothingSelected) {
  UsbExport e;
  EXPECT_FALSE(e.Run());
  ASSERT_EQ(e.ui.Messages().size(), 1u);
  EXPECT_EQ(e.ui.Messages()[0].text, usb_message::kNothingSelected);
  // With nothing selected, the session still begins and ends, and the total shown is kSize alone.
  const std::vector<C> expected = {
      {CMD_BEGIN, 0, 0, 0}, {CMD_TEXT, 27, 0, 32}, {CMD_PROGRESS, 0, kSize, 0}, {CMD_END, 0, 0, 0}};
  EXPECT_EQ(e.Commands(), expected);
}

// Every fault, at a command early, in the middle of a file and at the end (personal dictionary of
// 70000 bytes: commands 7 and 9 are its pieces, 13 CMD_VALIDATE, 14 CMD_END): its message, a false
// result, no checksum for what was not sent whole, and the session still ended where the writer
// is still there.
TEST(ExportOverUsbTest, EveryFaultEndsTheTransferWithItsMessage) {
  struct Case {
    WriterFault fault;
    std::size_t at;  // command number, from 1
    std::string message;
    // A disconnect ends the exchange at once; every other fault still lets the transfer send
    // CMD_END.
    bool endSent;
  };
  const std::string noAnswer = " No dictionaries were transferred completely.";
  const Case cases[] = {
      {WriterFault::kSilent, 1, "The writer did not answer CMD_BEGIN. " + noAnswer, true},
      {WriterFault::kSilent, 2, "The writer did not answer CMD_TEXT. " + noAnswer, true},
      {WriterFault::kWrongCode, 4, "The writer did not answer CMD_ERASE. " + noAnswer, true},
      {WriterFault::kShortResponse, 9, "The writer did not answer CMD_WRITE. " + noAnswer, true},
      {WriterFault::kWrongCode, 8, "The writer did not answer CMD_PROGRESS. " + noAnswer, true},
      {WriterFault::kSilent, 13, "The writer did not answer CMD_VALIDATE. " + noAnswer, true},
      {WriterFault::kWrongCode, 14, "The writer did not answer CMD_END. " + noAnswer, true},
      {WriterFault::kDisconnect, 1, usb_message::kDisconnected, false},
      {WriterFault::kDisconnect, 9, usb_message::kDisconnected, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message + " at " + std::to_string(c.at));
    UsbExport e;
    // 70000 bytes are enough to split the file into two write pieces, commands 7 and 9.
    e.Personal(70000);
    e.writer.fault = c.fault;
    e.writer.faultAt = c.at;
    EXPECT_FALSE(e.Run());
    ASSERT_EQ(e.ui.Messages().size(), 1u);
    EXPECT_EQ(e.ui.Messages()[0].text, c.message);
    const auto& last = e.writer.commands.back().header;
    if (c.endSent) {
      EXPECT_EQ(last.code, CMD_END);
    } else {
      // After a disconnect, no command follows the one that failed.
      EXPECT_EQ(e.writer.commands.size(), c.at);
    }
    // Up to command 9 the file was not sent whole, so its table entry keeps checksum 0.
    if (c.at <= 9) {
      EXPECT_EQ(e.session.mainTable[0].checksum, 0u);
    }
  }
}

TEST(ExportOverUsbTest, NoWriterOrNoAccessIsTheOpenMessage) {
  UsbExport e;
  e.Personal(10);
  platform::PacketUsbHost host = e.writer.Host();
  // Unplug it first.
  {
    UsbConnectionSettings settings;
    CPelionUsb usb(host, settings);
    e.writer.fault = WriterFault::kDisconnect;
    e.writer.faultAt = 1;
    ASSERT_EQ(usb.Open(), 0);
    usb.BeginSession();
  }
  ExportOverUsb usb(host, e.ui, e.files, UsbConnectionSettings{});
  EXPECT_FALSE(usb.Transfer(e.session, true, e.list, nullptr));
  ASSERT_EQ(e.ui.Messages().size(), 1u);
  // The open error code is passed through in the message unchanged.
  EXPECT_EQ(e.ui.Messages()[0].text, "Unable to open the USB connection.  Error Code was -101");
}

// A device that looks like a writer but this user may not open.
class LockedHost final : public platform::IUsbHost {
 public:
  // Reports one device at bus 1, address 7, with id 1209:0001. If the query names an id, it is
  // marked as a vendor and product match; otherwise it carries an access-denied problem.
  std::vector<platform::UsbDeviceEntry> FindWriters(const platform::UsbWriterQuery& query, std::string&) override {
    platform::UsbDeviceEntry entry;
    entry.path = "1:7";
    entry.bus = 1;
    entry.address = 7;
    entry.id = {0x1209, 0x0001};
    if (query.id) {
      entry.match = platform::UsbWriterMatch::kVendorProduct;
    } else {
      entry.problem = "access denied";
    }
    return {entry};
  }
  // Every open fails with kAccessDenied and no device.
  std::unique_ptr<platform::IUsbDevice> Open(const platform::UsbDeviceEntry&, platform::UsbStatus& status) override {
    status = platform::UsbStatus::kAccessDenied;
    return nullptr;
  }
};

TEST(ExportOverUsbTest, WithoutAccessTheMessageSaysWhichDeviceAndHowToAllowIt) {
  // Covers a device found without a configured id and one matched by writerId.
  for (bool named : {false, true}) {
    UsbExport e;
    e.Personal(10);
    LockedHost host;
    UsbConnectionSettings settings;
    if (named) settings.device.writerId = platform::UsbId{0x1209, 0x0001};
    ExportOverUsb usb(host, e.ui, e.files, settings);
    EXPECT_FALSE(usb.Transfer(e.session, true, e.list, nullptr));
    ASSERT_EQ(e.ui.Messages().size(), 1u);
    const std::string& text = e.ui.Messages()[0].text;
    // The message starts with the open error and a blank line, then names the device and the
    // command that grants access.
    EXPECT_EQ(text.rfind("Unable to open the USB connection.  Error Code was -101\n\n", 0), 0u) << text;
    EXPECT_NE(text.find("1209:0001 on bus 1, address 7"), std::string::npos) << text;
    EXPECT_NE(text.find("lexaport writer udev-rule --usb-device 1209:0001"), std::string::npos) << text;
  }
}

TEST(ExportOverUsbTest, AFileThatCannotBeReadEndsTheTransfer) {
  UsbExport e;
  e.Personal(10);
  e.Job(10);
  // The job file refuses to open after the personal file has already been sent.
  e.files.RefuseOpen("/t/job0.zqdcx");
  EXPECT_FALSE(e.Run());
  ASSERT_EQ(e.ui.Messages().size(), 1u);
  EXPECT_EQ(e.ui.Messages()[0].text, "Unable to read /t/job0.zqdcx: the file cannot be opened");
  // A read failure still ends the session with CMD_END.
  EXPECT_EQ(e.writer.commands.back().header.code, CMD_END);
}

}  // namespace
}  // namespace lexaport
