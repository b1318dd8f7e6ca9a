/*
 * Replays a USB packet log through the writer emulator, with a fault chosen by the first input
 * byte, then walks the emulator's command records. It checks that no command follows a disconnect
 * fault, that only a faulted command goes unanswered, and that every other answer is a bare header
 * with RSP_FAILED or the expected code. Finally the emulator's disconnect state must match.
 */
#include <string>

#include "export/UsbPacket.h"
#include "fuzz/FuzzTargets.h"
#include "writer/WriterEmulator.h"

namespace lexaport::fuzz {

// Input: one byte asking for a fault (kind = byte % 5, 4 for none; at command byte / 5 + 1), then
// the packet log.
std::string FuzzUsbPackets(const std::uint8_t* data, std::size_t size) {
  // An empty input holds no fault byte and no log, so there is nothing to check.
  if (size == 0) return {};
  writer::WriterEmulator emulator;
  // For example, byte 23 gives kind 3 at command 23 / 5 + 1 = 5. Byte 4 gives kind 4, which means
  // no fault.
  const int kind = data[0] % 5;
  const std::uint32_t faultAt = data[0] / 5u + 1;
  if (kind < 4) emulator.AddFault({static_cast<writer::FaultKind>(kind), faultAt, 0x00EE, 16});
  writer::ReplayPacketLog(emulator, data + 1, size - 1);

  bool disconnected = false;
  for (const writer::CommandRecord& command : emulator.Commands()) {
    const bool faulted = kind < 4 && command.number == faultAt;
    // This is tested before the flag is set, so the faulted disconnect command itself is still
    // allowed.
    if (disconnected) return "a command was taken after the writer disconnected";
    if (faulted && kind == static_cast<int>(writer::FaultKind::kDisconnect)) disconnected = true;
    if (!command.answer) {
      if (!faulted) return "command " + std::to_string(command.number) + " got no response without a fault";
      continue;
    }
    // A faulted command's answer is not held to the header and code rules.
    if (faulted) continue;
    if (command.answerSize != kUsbHeaderSize) return "a response that is not a bare header";
    if (*command.answer != RSP_FAILED && *command.answer != ExpectedResponse(command.code)) {
      return "command " + std::to_string(command.number) + " answered with a code it does not expect";
    }
  }
  if (emulator.disconnected() != disconnected) return "the writer's disconnect state disagrees with its commands";
  return {};
}

}  // namespace lexaport::fuzz
