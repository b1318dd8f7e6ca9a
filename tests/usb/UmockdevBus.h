#pragma once
// Emulated USB devices for the tests of the libusb code: umockdev makes a fake /sys and /dev with
// the devices in it, and every usbfs ioctl libusb makes on a device node is answered here, live,
// from a umockdev worker thread of this process. Packets written to the bulk OUT endpoint go to
// the device's packet handler (the writer emulator, or a stand-in), and its answers come back
// through the bulk IN endpoint.
//
// The process that runs libusb must have umockdev's preload library from its start:
// RunUnderUmockdev re-executes the test program under it. One bus per process at a time (the
// testbed lives in $UMOCKDEV_DIR).
//
// umockdev backs a device node with a plain file, which poll() always reports ready, so libusb
// would spin while it waits. The node is replaced by a FIFO kept full, which becomes writable
// (POLLOUT, what libusb waits for) only while a completed URB waits to be reaped.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/PacketUsbDevice.h"
#include "platform/UsbDevice.h"

typedef struct _UMockdevTestbed UMockdevTestbed;

namespace lexaport::test {

struct EmulatedDevice {
  enum class Declares { kNothing, kMsOs20, kMsOs10 };
  platform::UsbId id{0x1209, 0x0001};
  Declares declares = Declares::kMsOs20;
  std::string serial = "0001";
  bool kernelDriverBound = false;  // a kernel driver holds the interface until detached
  bool claimedElsewhere = false;   // another program holds the interface: claiming it fails
  platform::PacketHandler handler;  // none: a device that never answers
  // The IN endpoint stalls instead of answering the Nth packet (from 1; 0: never), and stays
  // halted until the host clears it.
  unsigned stallInAt = 0;
};

struct EmulatedDeviceStats {
  std::atomic<unsigned> outPackets{0}, reaps{0}, discards{0}, clearHalts{0}, claims{0}, releases{0},
      detaches{0}, attaches{0}, unknown{0};
};

class UmockdevBus {
 public:
  // Device i is on bus 1 at address 2 + i.
  explicit UmockdevBus(std::vector<EmulatedDevice> devices);
  ~UmockdevBus();
  UmockdevBus(const UmockdevBus&) = delete;
  UmockdevBus& operator=(const UmockdevBus&) = delete;

  EmulatedDeviceStats& Stats(std::size_t device);
  // The claim is held now (claimed and not released).
  bool Claimed(std::size_t device) const;

 private:
  class Device;
  UMockdevTestbed* testbed_ = nullptr;
  std::vector<std::unique_ptr<Device>> devices_;
};

// Re-executes this program with umockdev's preload library unless it already has it (and, under
// AddressSanitizer, with the link-order check off, since the preload library comes first).
void RunUnderUmockdev(int argc, char** argv);

}  // namespace lexaport::test
