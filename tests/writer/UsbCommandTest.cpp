// The writer's side of the USB protocol: what it answers, what it refuses, and the faults the
// USB tests ask of it.

#include <gtest/gtest.h>

#include "export/UsbPacket.h"
#include "support/ByteOrder.h"
#include "writer/TransferSupport.h"
#include "writer/WriterEmulator.h"

namespace lexaport::writer {
namespace {

using test::B;
using test::Bytes;
using test::CommandPacket;

// Returns true if any recorded problem contains part as a substring, so tests can match a fragment
// of a longer message.
bool HasProblem(const WriterEmulator& writer, const std::string& part) {
  for (const std::string& p : writer.Problems()) {
    if (p.find(part) != std::string::npos) return true;
  }
  return false;
}

// Joins every problem with newlines so failed expectations print the writer's full account.
std::string AllProblems(const WriterEmulator& writer) {
  std::string all;
  for (const std::string& p : writer.Problems()) all += p + "\n";
  return all;
}

// Plays a whole export. Every packet must get a bare 32-byte answer that echoes its sequence,
// carries the expected response code and has no payload. The writer must also record no problem.
TEST(UsbCommands, EveryCommandOfAnExportGetsItsCodeAndItsSequenceBack) {
  const std::vector<Bytes> packets = test::UsbPackets(test::SampleTransfer());
  WriterEmulator writer;
  for (const Bytes& packet : packets) {
    const UsbPacketHeader command = DecodeUsbHeader(packet.data());
    const std::optional<Bytes> response = writer.HandlePacket(packet.data(), packet.size());
    ASSERT_TRUE(response);
    ASSERT_EQ(response->size(), kUsbHeaderSize);
    const UsbPacketHeader answer = DecodeUsbHeader(response->data());
    EXPECT_EQ(std::string(answer.signature, 2), "ZQ");
    EXPECT_EQ(answer.sequence, command.sequence);
    EXPECT_EQ(answer.code, ExpectedResponse(command.code)) << CommandName(command.code);
    EXPECT_EQ(answer.payloadLength, 0u);
  }
  EXPECT_TRUE(writer.Problems().empty()) << AllProblems(writer);

  // What the writer showed, in order: the texts, and progress before every piece.
  std::vector<std::string> texts;
  // Counts every shown item that is not a text as a progress.
  std::size_t progress = 0;
  for (const WriterShown& shown : writer.Shown()) {
    if (shown.kind == WriterShown::Kind::kText) texts.push_back(shown.text);
    else ++progress;
  }
  EXPECT_EQ(texts, (std::vector<std::string>{test::kErasingText, "Programming the Main Dictionary",
                                             "Programming the Job Dictionaries", "Programming the Job Dictionaries",
                                             "Updating Directory Information", "Validating Transferred Dictionaries"}));
  // There is one progress before the erase and one before each write chunk, so 4 means each of the
  // three samples went in a single write.
  EXPECT_EQ(progress, 4u);
  // Index 1 is the progress that follows the erasing text, and it starts at 0.
  EXPECT_EQ(writer.Shown()[1].kind, WriterShown::Kind::kProgress);
  EXPECT_EQ(writer.Shown()[1].position, 0u);

  // CMD_INFO: the area base and the largest size, flag 0.
  const Bytes info = CommandPacket(CMD_INFO, static_cast<std::uint32_t>(packets.size()), 0, 0);
  const std::optional<Bytes> response = writer.HandlePacket(info.data(), info.size());
  ASSERT_TRUE(response);
  const UsbPacketHeader answer = DecodeUsbHeader(response->data());
  EXPECT_EQ(answer.code, RSP_INFO);
  EXPECT_EQ(answer.argument1, 0x0C400000u);
  EXPECT_EQ(answer.argument2, 0x1F00000u);
  EXPECT_EQ(answer.infoFlag, 0u);
}

// Each case uses a fresh writer and must be refused with RSP_FAILED, leave a matching named
// problem, and leave the checked flash range erased.
TEST(UsbCommands, MalformedPacketsAreRefusedWithCodeZeroAndNamed) {
  // Takes the packet by value, so each case changes its own copy.
  auto withByte = [](Bytes packet, std::size_t at, std::uint8_t value) {
    packet[at] = value;
    return packet;
  };
  const Bytes text = CommandPacket(CMD_TEXT, 0, 5, 0, B("Hello"), 32);
  // A valid write of 40 data bytes padded to a 64-byte payload; several cases change it.
  const Bytes write = CommandPacket(CMD_WRITE, 0, 0x0C400280, 40, Bytes(40, 0xAB), 64);
  struct Case {
    const char* what;
    Bytes packet;
    const char* problem;
  };
  // In the sequence case the fresh writer expects 0 and gets 1. The short case drops the write's
  // last byte. The padding cases set the first byte after the data, and the text-length case puts
  // a 32-character text in 32 bytes where 64 are required.
  const std::vector<Case> cases = {
      {"short of a header", Bytes(20, 0), "shorter than the 32-byte header"},
      {"signature", withByte(CommandPacket(CMD_BEGIN, 0, 0, 0), 1, 'X'), "signature: expected \"ZQ\""},
      {"sequence", CommandPacket(CMD_BEGIN, 1, 0, 0), "sequence: expected 0"},
      {"payload not a multiple of 32", CommandPacket(CMD_WRITE, 0, 0x0C400280, 10, Bytes(10, 1), 10),
       "payload length: expected a multiple of 32"},
      {"payload shorter than said", Bytes(write.begin(), write.end() - 1), "the header says 64 bytes, found 63"},
      {"padding", withByte(write, 32 + 40, 1), "padding after byte 40"},
      {"text padding", withByte(text, 32 + 5, '!'), "padding after byte 5"},
      {"text payload length", CommandPacket(CMD_TEXT, 0, 32, 0, Bytes(32, 'a'), 32), "payload length: expected 64"},
      {"reserved", withByte(CommandPacket(CMD_END, 0, 0, 0), 25, 1), "reserved header bytes"},
      {"argument", CommandPacket(CMD_VALIDATE, 0, 7, 0), "argument 1: expected 0, found 7"},
      {"unknown", CommandPacket(42, 0, 0, 0), "42 is not a command"},
      {"write too long", CommandPacket(CMD_WRITE, 0, 0x0C400280, 65537, {}, 0), "data bytes"},
  };
  for (const Case& c : cases) {
    WriterEmulator writer;
    const std::optional<Bytes> response = writer.HandlePacket(c.packet.data(), c.packet.size());
    ASSERT_TRUE(response) << c.what;
    EXPECT_EQ(DecodeUsbHeader(response->data()).code, RSP_FAILED) << c.what;
    EXPECT_TRUE(HasProblem(writer, c.problem)) << c.what << ":\n" << AllProblems(writer);
    // A refused packet must not change the first 0x1000 bytes of flash.
    EXPECT_TRUE(writer.Memory().Erased(kFlashBase, 0x1000)) << c.what;
  }
}

// The host counts responses; after a silent command it sends the same number again, after a
// refused one the next.
TEST(UsbCommands, SequenceNumbersFollowTheResponsesSent) {
  // The writer stays silent on its second command, and the host resends it with the same number,
  // 1. A refused command still counts as answered, so the next number is 2. Connect restarts the
  // numbering at 0.
  WriterEmulator writer;
  writer.AddFault({FaultKind::kSilent, 2});
  const Bytes first = CommandPacket(CMD_BEGIN, 0, 0, 0);
  const Bytes unknown = CommandPacket(99, 1, 0, 0);
  EXPECT_TRUE(writer.HandlePacket(first.data(), first.size()));
  EXPECT_FALSE(writer.HandlePacket(unknown.data(), unknown.size()));  // command 2: silent
  EXPECT_EQ(DecodeUsbHeader(writer.HandlePacket(unknown.data(), unknown.size())->data()).code, RSP_FAILED);
  const Bytes next = CommandPacket(CMD_END, 2, 0, 0);
  EXPECT_EQ(DecodeUsbHeader(writer.HandlePacket(next.data(), next.size())->data()).code, RSP_END);
  writer.Connect();
  const Bytes again = CommandPacket(CMD_BEGIN, 0, 0, 0);
  EXPECT_EQ(DecodeUsbHeader(writer.HandlePacket(again.data(), again.size())->data()).code, RSP_BEGIN);
}

TEST(UsbCommands, AFaultAskedForAtCommandNHappensThere) {
  const std::vector<Bytes> packets = test::UsbPackets(test::SampleTransfer());
  // CMD_TEXT is the fifth packet, after begin, text, progress and erase.
  constexpr std::uint32_t kAt = 5;  // a CMD_TEXT: losing it loses no data
  for (const FaultKind kind : {FaultKind::kSilent, FaultKind::kWrongCode, FaultKind::kShortResponse,
                               FaultKind::kDisconnect}) {
    WriterEmulator writer;
    // The fault fields are kind, command number, the wrong code to send and the short response
    // length; the checks below expect 0x00EE and 16.
    writer.AddFault({kind, kAt, 0x00EE, 16});
    std::uint32_t sequence = 0;
    for (std::uint32_t n = 1; n <= packets.size(); ++n) {
      Bytes packet = packets[n - 1];
      // Renumbers each packet from the count of answers, so after a silent command the next packet
      // reuses the number.
      StoreU32(packet.data() + usb_header_offset::kSequence, sequence);  // as the host numbers them
      const std::optional<Bytes> response = writer.HandlePacket(packet.data(), packet.size());
      const std::string what = "fault " + std::to_string(static_cast<int>(kind)) + ", command " + std::to_string(n);
      if (n < kAt) {
        ASSERT_TRUE(response && response->size() == 32) << what;
      } else if (n == kAt) {
        switch (kind) {
          case FaultKind::kSilent: EXPECT_FALSE(response) << what; break;
          case FaultKind::kWrongCode:
            ASSERT_TRUE(response) << what;
            EXPECT_EQ(DecodeUsbHeader(response->data()).code, 0x00EE) << what;
            break;
          case FaultKind::kShortResponse:
            ASSERT_TRUE(response) << what;
            EXPECT_EQ(response->size(), 16u) << what;
            break;
          case FaultKind::kDisconnect:
            EXPECT_FALSE(response) << what;
            EXPECT_TRUE(writer.disconnected());
            break;
        }
      } else if (kind == FaultKind::kDisconnect) {
        // After a disconnect, nothing is answered.
        EXPECT_FALSE(response) << what;
      } else {
        ASSERT_TRUE(response) << what;
        EXPECT_EQ(DecodeUsbHeader(response->data()).code, ExpectedResponse(DecodeUsbHeader(packet.data()).code))
            << what;
      }
      // The number advances only when a response came back, matching the host's counting.
      if (response) ++sequence;
    }
    EXPECT_FALSE(writer.disconnected() && kind != FaultKind::kDisconnect);
    // Whatever the fault, the host-style renumbering must never trip the writer's sequence check.
    EXPECT_FALSE(HasProblem(writer, "sequence")) << AllProblems(writer);
  }
}

// ReplayPacketLog returns how many packets it handed to the writer.
TEST(UsbCommands, APacketLogIsReadPacketByPacketUntilItCannotBeFramed) {
  const std::vector<Bytes> packets = test::UsbPackets(test::SampleTransfer());
  Bytes log = test::PacketLog(packets);
  WriterEmulator writer;
  EXPECT_EQ(ReplayPacketLog(writer, log.data(), log.size()), packets.size());
  EXPECT_TRUE(writer.Problems().empty()) << AllProblems(writer);

  // A header that claims more than a packet holds ends the log; a cut packet is refused.
  Bytes lying = test::PacketLog({packets[0], packets[1]});
  // Packet 2 now claims a 70000-byte payload, which the log cannot frame, so replay stops after
  // packet 1.
  StoreU32(lying.data() + packets[0].size() + usb_header_offset::kPayloadLength, 70000);
  WriterEmulator second;
  EXPECT_EQ(ReplayPacketLog(second, lying.data(), lying.size()), 1u);
  EXPECT_TRUE(HasProblem(second, "cannot be read as packets"));
  // The second packet is 3 bytes short. It is still handed over and refused, so the count is 2.
  const Bytes cut = test::PacketLog({packets[0], Bytes(packets[1].begin(), packets[1].end() - 3)});
  WriterEmulator third;
  EXPECT_EQ(ReplayPacketLog(third, cut.data(), cut.size()), 2u);
  EXPECT_TRUE(HasProblem(third, "ends inside packet 2"));
  EXPECT_EQ(third.Commands().back().answer, RSP_FAILED);

  // Nothing reaches a writer that has gone.
  WriterEmulator gone;
  // The writer disconnects at packet 3, and replay stops there.
  gone.AddFault({FaultKind::kDisconnect, 3});
  EXPECT_EQ(ReplayPacketLog(gone, log.data(), log.size()), 3u);
  EXPECT_TRUE(HasProblem(gone, "disconnected at packet 3"));
}

}  // namespace
}  // namespace lexaport::writer
