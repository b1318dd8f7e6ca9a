#pragma once
// The writer emulator on a USB bus of its own in this process: the host finds one writer there
// (recognised as by its descriptors), and every packet sent to it goes to the emulator, whose
// answer comes back through the IN pipe. Opening the device is a new connection for the writer.

#include <chrono>

#include "platform/PacketUsbDevice.h"
#include "writer/WriterEmulator.h"

namespace lexaport::writer {

// The emulator as a USB device's packet handler: its answer, or silence, or the unplugging.
platform::PacketHandler UsbPacketHandler(WriterEmulator& writer);

class EmulatedUsbWriter {
 public:
  explicit EmulatedUsbWriter(WriterEmulator& writer);
  platform::IUsbHost& Host() { return host_; }
  // The time the emulator took to handle the packets so far, so that the host's share of a
  // transfer can be told apart.
  double EmulatorSeconds() const { return emulatorSeconds_; }

 private:
  double emulatorSeconds_ = 0.0;
  platform::PacketUsbHost host_;
};

}  // namespace lexaport::writer
