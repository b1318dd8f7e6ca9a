/*
 * Puts the writer emulator behind an in-process USB host: each packet goes through a handler that
 * gets the emulator's answer and adds the time it took to emulatorSeconds_, and opening the device
 * connects the writer.
 */
#include "writer/EmulatedUsbWriter.h"

namespace lexaport::writer {

namespace {

platform::UsbDeviceEntry EmulatorEntry() {
  platform::UsbDeviceEntry entry;
  entry.path = "emulator";
  entry.serial = "emulator";
  entry.match = platform::UsbWriterMatch::kMsOs20;
  return entry;
}

}  // namespace

platform::PacketHandler UsbPacketHandler(WriterEmulator& writer) {
  return [&writer](const std::uint8_t* packet, std::size_t length) {
    platform::PacketAnswer answer;
    answer.response = writer.HandlePacket(packet, length);
    // The host is told to disconnect only when the emulator gave no answer and reports itself
    // disconnected.
    answer.disconnect = !answer.response && writer.disconnected();
    return answer;
  };
}

EmulatedUsbWriter::EmulatedUsbWriter(WriterEmulator& writer)
    : host_(EmulatorEntry(), [this, handle = UsbPacketHandler(writer)](const std::uint8_t* packet, std::size_t length) {
        const auto start = std::chrono::steady_clock::now();
        platform::PacketAnswer answer = handle(packet, length);
        // Only the time inside the emulator is added, so the host's own time stays outside this
        // sum.
        emulatorSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return answer;
      }) {
  // Both handlers hold `writer` by reference, so it must outlive this object.
  host_.OnOpen([&writer] { writer.Connect(); });
}

}  // namespace lexaport::writer
