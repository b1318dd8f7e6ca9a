#pragma once
// A minimal writer for the USB tests: it records every packet, answers each command with the
// expected code and the command's sequence number, and misbehaves on request at command N
// (counted from 1). It checks nothing; the writer emulator does that.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "export/UsbPacket.h"
#include "platform/PacketUsbDevice.h"

namespace lexaport::test {

enum class WriterFault { kNone, kSilent, kWrongCode, kShortResponse, kDisconnect };

class UsbStandInWriter {
 public:
  WriterFault fault = WriterFault::kNone;
  std::size_t faultAt = 0;

  struct Command {
    UsbPacketHeader header;
    std::vector<std::uint8_t> payload;
    std::size_t bytes = 0;  // as it came through the pipe
  };
  std::vector<Command> commands;
  std::vector<std::vector<std::uint8_t>> wire;  // every packet, byte for byte

  platform::PacketAnswer Handle(const std::uint8_t* packet, std::size_t length);
  platform::PacketHandler Handler() {
    return [this](const std::uint8_t* packet, std::size_t length) { return Handle(packet, length); };
  }
  // A host with this writer on it (bus 1, address 2, id 1209:0001, recognised by its descriptors).
  platform::PacketUsbHost Host();
};

}  // namespace lexaport::test
