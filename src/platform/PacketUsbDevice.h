#pragma once
// A USB bus with one writer on it that lives in this process: every packet written to the OUT
// pipe goes to a function, and its answer waits for the next read of the IN pipe. The writer
// emulator answers this way (`lexaport export --usb --emulate`), and so do the tests.
//
// The function answers at once, so a read finding no answer waiting would never get one: it
// gives the time-out at once instead of waiting for it.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/UsbDevice.h"

namespace lexaport::platform {

struct PacketAnswer {
  std::optional<std::vector<std::uint8_t>> response;  // none: the device stays silent
  bool disconnect = false;                            // the device is unplugged after this packet
};
// Given one packet as it came through the OUT pipe (header and payload).
using PacketHandler = std::function<PacketAnswer(const std::uint8_t* packet, std::size_t length)>;

class PacketUsbHost final : public IUsbHost {
 public:
  // `entry` is what FindWriters reports for the device (its match says how it was recognised).
  PacketUsbHost(UsbDeviceEntry entry, PacketHandler handler);

  std::vector<UsbDeviceEntry> FindWriters(const UsbWriterQuery& query, std::string& problem) override;
  std::unique_ptr<IUsbDevice> Open(const UsbDeviceEntry& entry, UsbStatus& status) override;

  // Called each time the device is opened (a new connection).
  void OnOpen(std::function<void()> opened) { opened_ = std::move(opened); }

  bool Disconnected() const { return disconnected_; }
  // How many times the device was opened and how many of those are still open.
  int Opens() const { return opens_; }
  int OpenNow() const { return openNow_; }
  int ClearedHalts() const { return clearedHalts_; }

 private:
  class Device;
  UsbDeviceEntry entry_;
  PacketHandler handler_;
  std::function<void()> opened_;
  std::deque<std::vector<std::uint8_t>> answers_;
  bool disconnected_ = false;
  int opens_ = 0;
  int openNow_ = 0;
  int clearedHalts_ = 0;
};

}  // namespace lexaport::platform
