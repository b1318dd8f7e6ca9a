/*
 * Answers each packet as a writer would: records the raw bytes and the decoded command, then
 * echoes the sequence number with the response code expected for that command. One fault can be
 * injected at the command numbered faultAt, counted from 1 in order of arrival, to test silence,
 * disconnection, a failure code or a truncated response.
 */
#include "common/UsbStandInWriter.h"

#include <algorithm>

namespace lexaport::test {

platform::PacketAnswer UsbStandInWriter::Handle(const std::uint8_t* packet, std::size_t length) {
  wire.emplace_back(packet, packet + length);
  Command command;
  command.bytes = length;
  // A packet shorter than a header keeps a default header and an empty payload, and is still
  // answered.
  if (length >= kUsbHeaderSize) {
    command.header = DecodeUsbHeader(packet);
    command.payload.assign(packet + kUsbHeaderSize, packet + length);
  }
  commands.push_back(command);
  // commands already includes this packet, so its size is the 1-based number of the current
  // command.
  const bool faultNow = commands.size() == faultAt;
  platform::PacketAnswer answer;
  if (faultNow && fault == WriterFault::kSilent) return answer;
  if (faultNow && fault == WriterFault::kDisconnect) {
    answer.disconnect = true;
    return answer;
  }
  UsbPacketHeader response;
  response.sequence = command.header.sequence;
  response.code = ExpectedResponse(command.header.code);
  if (faultNow && fault == WriterFault::kWrongCode) response.code = RSP_FAILED;
  std::vector<std::uint8_t> bytes(kUsbHeaderSize);
  EncodeUsbHeader(response, bytes.data());
  // Only the first 20 bytes of the encoded header are sent.
  if (faultNow && fault == WriterFault::kShortResponse) bytes.resize(20);
  answer.response = std::move(bytes);
  return answer;
}

platform::PacketUsbHost UsbStandInWriter::Host() {
  platform::UsbDeviceEntry entry;
  entry.path = "emulated:1:2";
  entry.bus = 1;
  entry.address = 2;
  entry.id = {0x1209, 0x0001};
  entry.match = platform::UsbWriterMatch::kMsOs20;
  return platform::PacketUsbHost(entry, Handler());
}

}  // namespace lexaport::test
