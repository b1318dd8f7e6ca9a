// The writer connection and its device module, through the in-process USB device: packet framing,
// the sequence counter, the command results, the trace, and the one-writer rule.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/UsbStandInWriter.h"
#include "export/Crc32.h"
#include "export/PelionUsb.h"
#include "platform/MemoryFileSystem.h"
#include "support/ByteOrder.h"

namespace lexaport {
namespace {

using test::UsbStandInWriter;
using test::WriterFault;

// Exercises the writer connection against an in-process USB writer that records every command it
// receives and can be told to misbehave: fault picks the kind of failure and faultAt the command
// it hits, counted from 1 (faultAt 2 hits the second command sent). Each test builds a host from
// that writer, wraps it in a connection made by Quick, opens it and issues commands. It then
// inspects the recorded headers and payloads and the connection's sequence and last failure. Quick
// sets the pause on close to zero so that Close does not wait, and hands an optional trace sink to
// the device settings.
UsbConnectionSettings Quick(UsbTraceSink trace = {}) {
  UsbConnectionSettings settings;
  settings.closePause = std::chrono::milliseconds(0);
  settings.device.trace = std::move(trace);
  return settings;
}

// Close before any Open reports kCloseNotOpen rather than 0. A second Open on an open connection
// still returns 0 but leaves the host's open count at 1, and after Close the host has no device
// open.
TEST(PelionUsbTest, OpensOnceAndClosesWithTheResultCodes) {
  UsbStandInWriter writer;
  platform::PacketUsbHost host = writer.Host();
  CPelionUsb usb(host, Quick());
  EXPECT_EQ(host.Opens(), 0) << "constructing touches no device";
  EXPECT_EQ(usb.Close(), kCloseNotOpen);
  EXPECT_EQ(usb.Open(), 0);
  EXPECT_EQ(usb.Open(), 0);
  EXPECT_EQ(host.Opens(), 1) << "Open on an open connection does not open again";
  EXPECT_EQ(usb.Close(), 0);
  EXPECT_EQ(host.OpenNow(), 0);
}

// The second command, the progress report, gets no answer, so it fails with kNoResponse and the
// sequence does not advance. The next command therefore reuses number 1. ResetCounters puts the
// sequence back to 0, which the fourth command shows.
TEST(PelionUsbTest, SequenceCountsResponsesReceived) {
  UsbStandInWriter writer;
  writer.fault = WriterFault::kSilent;
  writer.faultAt = 2;
  platform::PacketUsbHost host = writer.Host();
  CPelionUsb usb(host, Quick());
  ASSERT_EQ(usb.Open(), 0);
  EXPECT_TRUE(usb.BeginSession());
  EXPECT_FALSE(usb.SendProgress(1, 2));
  EXPECT_EQ(usb.LastFailure().fault, UsbCommandFault::kNoResponse);
  EXPECT_EQ(usb.LastFailure().command, CMD_PROGRESS);
  EXPECT_TRUE(usb.Erase(3, 4));
  ASSERT_EQ(writer.commands.size(), 3u);
  EXPECT_EQ(writer.commands[0].header.sequence, 0u);
  EXPECT_EQ(writer.commands[1].header.sequence, 1u);
  EXPECT_EQ(writer.commands[2].header.sequence, 1u) << "the unanswered command's number is used again";
  usb.ResetCounters();
  EXPECT_TRUE(usb.Validate());
  EXPECT_EQ(writer.commands[3].header.sequence, 0u);
  // Each recorded header must carry the same two signature bytes, including the unanswered command
  // and the one after the reset.
  for (const auto& command : writer.commands) {
    EXPECT_EQ(command.header.signature[0], 'Z');
    EXPECT_EQ(command.header.signature[1], 'Q');
  }
}

// The first command gets a response too short to be valid. The command fails, yet the sequence
// moves from 0 to 1 because a response did arrive, so the next command goes out with number 1.
TEST(PelionUsbTest, ShortResponseCountsAsReceivedButFails) {
  UsbStandInWriter writer;
  writer.fault = WriterFault::kShortResponse;
  writer.faultAt = 1;
  platform::PacketUsbHost host = writer.Host();
  CPelionUsb usb(host, Quick());
  ASSERT_EQ(usb.Open(), 0);
  EXPECT_FALSE(usb.BeginSession());
  EXPECT_EQ(usb.LastFailure().fault, UsbCommandFault::kShortResponse);
  EXPECT_EQ(usb.Sequence(), 1u);
  EXPECT_TRUE(usb.EndSession());
  EXPECT_EQ(writer.commands[1].header.sequence, 1u);
}

// faultAt is moved to 2 so that the wrong code lands on the text command, which is the second
// command sent. SendText still reports success.
TEST(PelionUsbTest, WrongCodeFailsExceptForText) {
  UsbStandInWriter writer;
  writer.fault = WriterFault::kWrongCode;
  writer.faultAt = 1;
  platform::PacketUsbHost host = writer.Host();
  CPelionUsb usb(host, Quick());
  ASSERT_EQ(usb.Open(), 0);
  EXPECT_FALSE(usb.Erase(0, 0));
  EXPECT_EQ(usb.LastFailure().fault, UsbCommandFault::kWrongCode);
  writer.faultAt = 2;
  EXPECT_TRUE(usb.SendText("x")) << "the text's response code is not examined";
}

// For text, argument1 is the text length and the expected payload sizes fit rounding the length
// plus one up to a multiple of 32: 27 characters give 32, exactly 32 give 64, and the empty text
// still gives 32. Every packet's byte count is a 32-byte header plus that padded payload.
TEST(PelionUsbTest, TextAndDataPayloadsArePadded) {
  struct Case {
    std::string text;
    std::uint32_t payload;
  };
  const Case cases[] = {{"Erasing the Dictionary Area", 32}, {std::string(32, 'a'), 64}, {"", 32}};
  UsbStandInWriter writer;
  platform::PacketUsbHost host = writer.Host();
  CPelionUsb usb(host, Quick());
  ASSERT_EQ(usb.Open(), 0);
  for (const Case& c : cases) {
    ASSERT_TRUE(usb.SendText(c.text));
    const auto& command = writer.commands.back();
    EXPECT_EQ(command.header.code, CMD_TEXT);
    EXPECT_EQ(command.header.argument1, c.text.size());
    EXPECT_EQ(command.header.payloadLength, c.payload) << c.text;
    EXPECT_EQ(command.bytes, 32 + c.payload);
    EXPECT_EQ(std::string(command.payload.begin(), command.payload.begin() + c.text.size()), c.text);
    // The padding must be zeros from the end of the text to the end of the payload, not leftovers
    // from an earlier packet.
    for (std::size_t i = c.text.size(); i < c.payload; ++i) ASSERT_EQ(command.payload[i], 0);
  }
  // Leftovers of the longer packet before must not show in the padding.
  std::vector<std::uint8_t> data(100, 0xAB);
  // A 100-byte write pads to 128, so the packet is 32 + 128 = 160 bytes. Its bytes 100 to 127 must
  // be zero even though the data itself is all 0xAB.
  ASSERT_TRUE(usb.WriteMemory(data.data(), 0x0C400000, 100));
  const auto& write = writer.commands.back();
  EXPECT_EQ(write.header.argument1, 0x0C400000u);
  EXPECT_EQ(write.header.argument2, 100u);
  EXPECT_EQ(write.header.payloadLength, 128u);
  EXPECT_EQ(write.bytes, 160u);
  for (std::size_t i = 100; i < 128; ++i) ASSERT_EQ(write.payload[i], 0);
}

TEST(PelionUsbTest, ProgramFileSendsPiecesAfterProgressWithTheChecksum) {
  std::vector<std::uint8_t> bytes(100000);
  // The pattern mixes the index with its high bits so that it does not repeat every 256 bytes, and
  // a piece sent out of order or shifted would not compare equal.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + (i >> 9));
  platform::MemoryFileSystem files;
  files.SetFile("/d.zqdcx", bytes);
  UsbStandInWriter writer;
  platform::PacketUsbHost host = writer.Host();
  CPelionUsb usb(host, Quick());
  ASSERT_EQ(usb.Open(), 0);
  auto file = files.OpenForReading("/d.zqdcx", platform::Sharing::kDenyWrite);
  // The start value 1 is only there to be overwritten. On success the output must equal a CRC-32
  // seeded with 0xFFFFFFFF over the whole file.
  std::uint32_t checksum = 1;
  ASSERT_TRUE(usb.ProgramFile(*file, 0x1000, checksum, true, 500, 900000));
  ASSERT_EQ(writer.commands.size(), 4u);
  struct Expected {
    std::uint16_t code;
    std::uint32_t a1, a2, payload;
  };
  // 100000 bytes split into a 65536-byte piece and a 34464-byte piece. Each piece is preceded by a
  // progress command whose first argument advances by the bytes already sent, from 500 to 500 +
  // 65536, while the second argument stays 900000. Each write's address advances the same way from
  // 0x1000.
  const Expected expected[] = {{CMD_PROGRESS, 500, 900000, 0},
                               {CMD_WRITE, 0x1000, 65536, 65536},
                               {CMD_PROGRESS, 500 + 65536, 900000, 0},
                               {CMD_WRITE, 0x1000 + 65536, 34464, 34464}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(writer.commands[i].header.code, expected[i].code) << i;
    EXPECT_EQ(writer.commands[i].header.argument1, expected[i].a1) << i;
    EXPECT_EQ(writer.commands[i].header.argument2, expected[i].a2) << i;
    EXPECT_EQ(writer.commands[i].header.payloadLength, expected[i].payload) << i;
  }
  // Joining the two write payloads must give back the file exactly, so neither piece carries
  // padding here.
  std::vector<std::uint8_t> sent = writer.commands[1].payload;
  sent.insert(sent.end(), writer.commands[3].payload.begin(), writer.commands[3].payload.end());
  EXPECT_EQ(sent, bytes);
  CCrc32 crc(0xFFFFFFFF);
  for (std::uint8_t b : bytes) crc.Update(b);
  EXPECT_EQ(checksum, crc.Value());
}

// The first write fails with a wrong code, so only the progress command and that write are sent,
// none of the remaining 200000 bytes follow, and the checksum output is set to 0.
TEST(PelionUsbTest, ProgramFileStopsAtAFailedPieceWithChecksumZero) {
  platform::MemoryFileSystem files;
  files.SetFile("/d", std::vector<std::uint8_t>(200000, 1));
  UsbStandInWriter writer;
  writer.fault = WriterFault::kWrongCode;
  writer.faultAt = 2;  // the first CMD_WRITE
  platform::PacketUsbHost host = writer.Host();
  CPelionUsb usb(host, Quick());
  ASSERT_EQ(usb.Open(), 0);
  auto file = files.OpenForReading("/d", platform::Sharing::kDenyWrite);
  std::uint32_t checksum = 1;
  EXPECT_FALSE(usb.ProgramFile(*file, 0, checksum, true, 0, 1));
  EXPECT_EQ(checksum, 0u);
  EXPECT_EQ(writer.commands.size(), 2u);
}

// With no bytes to send, neither a progress nor a write command is issued. The checksum output
// becomes the CRC's seed 0xFFFFFFFF, not the 0 passed in.
TEST(PelionUsbTest, EmptyFileSendsNothingAndKeepsTheStartValue) {
  platform::MemoryFileSystem files;
  files.SetFile("/empty", std::vector<std::uint8_t>{});
  UsbStandInWriter writer;
  platform::PacketUsbHost host = writer.Host();
  CPelionUsb usb(host, Quick());
  ASSERT_EQ(usb.Open(), 0);
  auto file = files.OpenForReading("/empty", platform::Sharing::kDenyWrite);
  std::uint32_t checksum = 0;
  EXPECT_TRUE(usb.ProgramFile(*file, 0, checksum, true, 0, 1));
  EXPECT_EQ(checksum, 0xFFFFFFFFu);
  EXPECT_TRUE(writer.commands.empty());
}

// After the disconnect the device reports itself disconnected. A later command fails with the same
// fault instead of another attempt being counted, and Close still returns 0 and leaves no device
// open on the host.
TEST(PelionUsbTest, DisconnectIsReportedAsSuch) {
  UsbStandInWriter writer;
  writer.fault = WriterFault::kDisconnect;
  writer.faultAt = 1;
  platform::PacketUsbHost host = writer.Host();
  CPelionUsb usb(host, Quick());
  ASSERT_EQ(usb.Open(), 0);
  EXPECT_FALSE(usb.BeginSession());
  EXPECT_EQ(usb.LastFailure().fault, UsbCommandFault::kDisconnected);
  EXPECT_TRUE(usb.Device().Disconnected());
  EXPECT_FALSE(usb.EndSession());
  EXPECT_EQ(usb.LastFailure().fault, UsbCommandFault::kDisconnected);
  EXPECT_EQ(usb.Close(), 0);
  EXPECT_EQ(host.OpenNow(), 0);
}

// Asking before Open yields kWriterInfoFailed. Once open, the request goes out as an info command
// and returns 0.
TEST(PelionUsbTest, WriterInfoFromTheResponse) {
  UsbStandInWriter writer;
  platform::PacketUsbHost host(writer.Host());
  CPelionUsb usb(host, Quick());
  std::uint32_t a = 9, b = 9;
  EXPECT_EQ(usb.GetWriterInfo(a, b), kWriterInfoFailed) << "not open";
  ASSERT_EQ(usb.Open(), 0);
  EXPECT_EQ(usb.GetWriterInfo(a, b), 0);
  EXPECT_EQ(writer.commands.back().header.code, CMD_INFO);
}

// Both connections share one host. While the first holds the writer, the second's Open fails and
// its device explains why. After the first closes, the second can open.
TEST(PelionUsbTest, OneWriterPerProcess) {
  UsbStandInWriter writer;
  platform::PacketUsbHost host = writer.Host();
  CPelionUsb first(host, Quick());
  CPelionUsb second(host, Quick());
  ASSERT_EQ(first.Open(), 0);
  EXPECT_EQ(second.Open(), kOpenFailed);
  EXPECT_NE(second.Device().OpenProblem().find("holds the writer"), std::string::npos);
  EXPECT_TRUE(first.BeginSession());
  EXPECT_EQ(first.Close(), 0);
  EXPECT_EQ(second.Open(), 0);
}

// The connection lives in its own block so that it is destroyed before the collected trace is
// compared.
TEST(PelionUsbTest, TraceLinesOnlyWhenSwitchedOn) {
  UsbStandInWriter writer;
  platform::PacketUsbHost host = writer.Host();
  std::string trace;
  {
    CPelionUsb usb(host, Quick([&](std::string_view line) { trace += line; }));
    ASSERT_EQ(usb.Open(), 0);
  }
  // The expected trace has three groups written while opening: a listing of the pipe settings, the
  // settings applied with their results and timeouts, and a second listing whose values differ
  // from the first where the configuration changed them.
  const std::string shown =
      "MyWinUsb_Show\n"
      "serial_open AUTO_CLEAR_STALL OUT 1 0\n"
      "serial_open AUTO_CLEAR_STALL IN  1 0\n"
      "serial_open RESET_PIPE_ON_RESUME OUT 1 0\n"
      "serial_open RESET_PIPE_ON_RESUME IN  1 0\n"
      "serial_open AUTO_SUSPEND 1 1\n";
  const std::string configured =
      "MyWinUsb_Configure\n"
      "serial_open AUTO_CLEAR_STALL OUT PASS\n"
      "serial_open AUTO_CLEAR_STALL IN PASS\n"
      "serial_open AUTO_SUSPEND 1 0\n"
      "serial_open PIPE_TRANSFER_TIMEOUT OUT PASS 2000\n"
      "serial_open PIPE_TRANSFER_TIMEOUT IN PASS 30000\n";
  const std::string after =
      "MyWinUsb_Show\n"
      "serial_open AUTO_CLEAR_STALL OUT 1 1\n"
      "serial_open AUTO_CLEAR_STALL IN  1 1\n"
      "serial_open RESET_PIPE_ON_RESUME OUT 1 0\n"
      "serial_open RESET_PIPE_ON_RESUME IN  1 0\n"
      "serial_open AUTO_SUSPEND 1 0\n";
  EXPECT_EQ(trace, shown + configured + after);
}

}  // namespace
}  // namespace lexaport
