/*
 * Opening a device through this host wraps it so that every bulk OUT transfer appends to the
 * shared log the bytes the device accepted, while reads and ClearHalt pass straight through. The
 * log gets nothing when the inner bus fails to open the device.
 */
#include "platform/UsbPacketLog.h"

namespace lexaport::platform {

namespace {

class LoggedDevice final : public IUsbDevice {
 public:
  LoggedDevice(std::unique_ptr<IUsbDevice> device, IFile& log) : device_(std::move(device)), log_(log) {}

  UsbTransfer BulkWrite(std::uint8_t endpoint, const std::uint8_t* data, std::size_t length,
                        unsigned timeoutMs) override {
    // The transfer runs first, so only the count it reports as sent is logged.
    const UsbTransfer result = device_->BulkWrite(endpoint, data, length, timeoutMs);
    // What went out, even when the transfer ended early: the log shows what the writer got.
    if (result.transferred > 0) log_.Write(data, result.transferred);
    return result;
  }
  UsbTransfer BulkRead(std::uint8_t endpoint, std::uint8_t* buffer, std::size_t capacity, unsigned timeoutMs) override {
    return device_->BulkRead(endpoint, buffer, capacity, timeoutMs);
  }
  UsbStatus ClearHalt(std::uint8_t endpoint) override { return device_->ClearHalt(endpoint); }

 private:
  std::unique_ptr<IUsbDevice> device_;
  // This is the same file the host holds, so all devices opened through one host write into one
  // log, in the order their writes complete.
  IFile& log_;
};

}  // namespace

std::unique_ptr<IUsbDevice> PacketLogUsbHost::Open(const UsbDeviceEntry& entry, UsbStatus& status) {
  std::unique_ptr<IUsbDevice> device = bus_.Open(entry, status);
  // The status the bus set on failure is passed on unchanged.
  if (!device) return nullptr;
  return std::make_unique<LoggedDevice>(std::move(device), log_);
}

}  // namespace lexaport::platform
