#pragma once
// A USB bus that writes every packet the host sends through the OUT pipe into a log file, back to
// back, byte for byte as on the wire (the form `lexaport writer replay-usb` reads).

#include <memory>

#include "platform/FileSystem.h"
#include "platform/UsbDevice.h"

namespace lexaport::platform {

class PacketLogUsbHost final : public IUsbHost {
 public:
  // Both must outlive this object. A write to the log that fails throws FileError.
  PacketLogUsbHost(IUsbHost& bus, IFile& log) : bus_(bus), log_(log) {}

  std::vector<UsbDeviceEntry> FindWriters(const UsbWriterQuery& query, std::string& problem) override {
    return bus_.FindWriters(query, problem);
  }
  std::unique_ptr<IUsbDevice> Open(const UsbDeviceEntry& entry, UsbStatus& status) override;

 private:
  IUsbHost& bus_;
  IFile& log_;
};

}  // namespace lexaport::platform
