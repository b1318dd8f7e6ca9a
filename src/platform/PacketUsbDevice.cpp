/*
 * Implements the in-process USB host. Each Device opened from a PacketUsbHost reaches the host's
 * answer queue, disconnect flag and counters through a reference, so the host must outlive its
 * devices. Writes go to the handler, and its answers queue on the host until reads take them off
 * in order.
 */
#include "platform/PacketUsbDevice.h"

#include <algorithm>
#include <cstring>

namespace lexaport::platform {

class PacketUsbHost::Device final : public IUsbDevice {
 public:
  explicit Device(PacketUsbHost& host) : host_(host) { ++host_.openNow_; }
  ~Device() override { --host_.openNow_; }

  UsbTransfer BulkWrite(std::uint8_t endpoint, const std::uint8_t* data, std::size_t length, unsigned) override {
    if (host_.disconnected_) return {UsbStatus::kNoDevice, 0};
    // Endpoint bit 0x80 marks an IN pipe, so writes accept only OUT addresses. The whole packet is
    // reported as sent whatever the handler answers.
    if (endpoint & 0x80) return {UsbStatus::kError, 0};
    PacketAnswer answer = host_.handler_(data, length);
    if (answer.disconnect) {
      // From here on every call, Open and FindWriters included, reports no device, and queued
      // answers are dropped.
      host_.disconnected_ = true;
      host_.answers_.clear();
    } else if (answer.response) {
      host_.answers_.push_back(std::move(*answer.response));
    }
    return {UsbStatus::kOk, length};
  }

  UsbTransfer BulkRead(std::uint8_t endpoint, std::uint8_t* buffer, std::size_t capacity, unsigned) override {
    if (host_.disconnected_) return {UsbStatus::kNoDevice, 0};
    if (!(endpoint & 0x80)) return {UsbStatus::kError, 0};
    if (host_.answers_.empty()) return {UsbStatus::kTimeout, 0};
    std::vector<std::uint8_t> answer = std::move(host_.answers_.front());
    host_.answers_.pop_front();
    // An answer longer than the buffer is cut. A 64-byte answer read into 16 bytes gives 16 bytes
    // and kOverflow, and the other 48 are lost because the answer has already left the queue.
    const std::size_t count = std::min(capacity, answer.size());
    if (count > 0) std::memcpy(buffer, answer.data(), count);
    return {answer.size() > capacity ? UsbStatus::kOverflow : UsbStatus::kOk, count};
  }

  UsbStatus ClearHalt(std::uint8_t) override {
    if (host_.disconnected_) return UsbStatus::kNoDevice;
    ++host_.clearedHalts_;
    return UsbStatus::kOk;
  }

 private:
  PacketUsbHost& host_;
};

PacketUsbHost::PacketUsbHost(UsbDeviceEntry entry, PacketHandler handler)
    : entry_(std::move(entry)), handler_(std::move(handler)) {}

std::vector<UsbDeviceEntry> PacketUsbHost::FindWriters(const UsbWriterQuery& query, std::string&) {
  if (disconnected_) return {};
  UsbDeviceEntry entry = entry_;
  // The entry keeps its own match unless the query names the same id.
  if (query.id && *query.id == entry.id) entry.match = UsbWriterMatch::kVendorProduct;
  return {entry};
}

std::unique_ptr<IUsbDevice> PacketUsbHost::Open(const UsbDeviceEntry& entry, UsbStatus& status) {
  if (disconnected_ || entry.path != entry_.path) {
    status = UsbStatus::kNoDevice;
    return nullptr;
  }
  ++opens_;
  status = UsbStatus::kOk;
  if (opened_) opened_();
  answers_.clear();  // what a device had queued for an earlier connection is not read by this one
  return std::make_unique<Device>(*this);
}

}  // namespace lexaport::platform
