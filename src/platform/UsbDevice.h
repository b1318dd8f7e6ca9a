#pragma once
// The USB bus as the writer connection sees it: finding the writers on the bus, opening one, and
// moving bytes through its two bulk pipes. The native implementation (libusb) lives in
// platform/posix; PacketUsbDevice.h gives one that hands every packet to a function in this
// process (the writer emulator).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexaport::platform {

enum class UsbStatus {
  kOk,
  kTimeout,       // the time-out passed; `transferred` says how much moved before it
  kStall,         // the endpoint stalled; it stays halted until cleared
  kNoDevice,      // the device went away (unplugged, reset)
  kAccessDenied,  // no permission to open the device node
  kBusy,          // another program (or a kernel driver that would not let go) holds the interface
  kNotFound,      // no such device, or it is no longer there
  kOverflow,      // the device sent more than the buffer holds
  kError,         // any other failure
};

// "time-out", "no device" ... for messages.
const char* UsbStatusText(UsbStatus status);

struct UsbTransfer {
  UsbStatus status = UsbStatus::kOk;
  std::size_t transferred = 0;
};

// A writer opened for transfers: its interface claimed (a kernel driver bound to it detached).
// Destroying it releases the interface, re-attaches that driver and closes the device.
class IUsbDevice {
 public:
  virtual ~IUsbDevice() = default;
  // A time-out of 0 waits without limit.
  virtual UsbTransfer BulkWrite(std::uint8_t endpoint, const std::uint8_t* data, std::size_t length,
                                unsigned timeoutMs) = 0;
  // Reads one transfer: it ends with the device's short packet, or when `capacity` is reached.
  virtual UsbTransfer BulkRead(std::uint8_t endpoint, std::uint8_t* buffer, std::size_t capacity,
                               unsigned timeoutMs) = 0;
  // Clears a halted endpoint (the host side and the device's).
  virtual UsbStatus ClearHalt(std::uint8_t endpoint) = 0;
};

// A vendor and product id, written "VVVV:PPPP" in hexadecimal.
struct UsbId {
  std::uint16_t vendor = 0;
  std::uint16_t product = 0;
  friend bool operator==(const UsbId&, const UsbId&) = default;
};
std::optional<UsbId> ParseUsbId(std::string_view text);
std::string FormatUsbId(const UsbId& id);

// How a device was recognised as a writer.
enum class UsbWriterMatch {
  kNone,          // it looks like a writer (a vendor interface with the writer's two pipes), but
                  // nothing says it is one, or it could not be asked (see `problem`)
  kMsOs20,        // its Microsoft OS 2.0 descriptor set declares the writer's interface class
  kMsOs10,        // its Microsoft OS 1.0 extended properties declare it
  kVendorProduct, // its vendor and product id are the ones the user named
};
const char* UsbWriterMatchText(UsbWriterMatch match);

// What to look for: devices with a vendor-specific interface that has a bulk OUT and a bulk IN
// endpoint of these addresses, declaring `interfaceGuid`, or with the id named.
struct UsbWriterQuery {
  std::string interfaceGuid;
  std::uint8_t outEndpoint = 0;
  std::uint8_t inEndpoint = 0;
  std::optional<UsbId> id;
};

struct UsbDeviceEntry {
  std::string path;  // what Open takes
  int bus = 0;
  int address = 0;
  UsbId id;
  std::string serial;  // empty when it could not be read
  std::uint8_t interfaceNumber = 0;
  UsbWriterMatch match = UsbWriterMatch::kNone;
  // Why a device that looks like a writer could not be opened or asked, or why a writer cannot
  // be used now ("access denied", "busy (claimed by another program)").
  std::string problem;
};

class IUsbHost {
 public:
  virtual ~IUsbHost() = default;
  // The devices that look like a writer, in bus order (bus, then address): those recognised
  // (match set) and those that could not be asked (problem set). A bus that cannot be read at all
  // gives an empty list and `problem`.
  virtual std::vector<UsbDeviceEntry> FindWriters(const UsbWriterQuery& query, std::string& problem) = 0;
  // Opens the device at `path` and claims the interface. Null, with the reason, on failure.
  virtual std::unique_ptr<IUsbDevice> Open(const UsbDeviceEntry& entry, UsbStatus& status) = 0;
};

}  // namespace lexaport::platform
