// The USB bus through libusb-1.0. A writer is a device with a vendor-specific interface that has
// the writer's bulk OUT and bulk IN endpoints and declares the writer's device interface class in
// its Microsoft OS descriptors (2.0 first, then 1.0), or whose id the user named.

#include <libusb.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/NativeUsb.h"
#include "platform/UsbMsOsDescriptors.h"

namespace lexaport::platform {

namespace {

// Applies to every control transfer that reads the descriptor sets.
constexpr unsigned kControlTimeoutMs = 1000;
constexpr std::uint8_t kVendorSpecificClass = 0xFF;
// bmRequestType: device to host, vendor request, to the device / to an interface
constexpr std::uint8_t kVendorDeviceIn = 0xC0;
constexpr std::uint8_t kVendorInterfaceIn = 0xC1;

// libusb errors without their own UsbStatus all become kError.
UsbStatus StatusOf(int error) {
  switch (error) {
    case LIBUSB_SUCCESS: return UsbStatus::kOk;
    case LIBUSB_ERROR_TIMEOUT: return UsbStatus::kTimeout;
    case LIBUSB_ERROR_PIPE: return UsbStatus::kStall;
    case LIBUSB_ERROR_NO_DEVICE: return UsbStatus::kNoDevice;
    case LIBUSB_ERROR_ACCESS: return UsbStatus::kAccessDenied;
    case LIBUSB_ERROR_BUSY: return UsbStatus::kBusy;
    case LIBUSB_ERROR_NOT_FOUND: return UsbStatus::kNotFound;
    case LIBUSB_ERROR_OVERFLOW: return UsbStatus::kOverflow;
    default: return UsbStatus::kError;
  }
}

// Owns the device list for one scan. A negative count is a libusb error code, and then nothing is
// freed. The 1 passed on freeing drops the list's reference on each device.
struct DeviceList {
  libusb_device** devices = nullptr;
  ssize_t count = 0;
  explicit DeviceList(libusb_context* context) { count = libusb_get_device_list(context, &devices); }
  ~DeviceList() {
    if (count >= 0 && devices) libusb_free_device_list(devices, 1);
  }
  DeviceList(const DeviceList&) = delete;
  DeviceList& operator=(const DeviceList&) = delete;
};

// Closes the handle when the scope ends unless ownership was taken by setting it to null.
struct Handle {
  libusb_device_handle* handle = nullptr;
  ~Handle() {
    if (handle) libusb_close(handle);
  }
};

// The number of the vendor-specific interface with both endpoints, or -1.
int WriterInterface(libusb_device* device, const UsbWriterQuery& query) {
  // The active configuration is read first; configuration 0 is the fallback when none can be read,
  // and without either the device is skipped.
  libusb_config_descriptor* config = nullptr;
  if (libusb_get_active_config_descriptor(device, &config) != 0 &&
      libusb_get_config_descriptor(device, 0, &config) != 0) {
    return -1;
  }
  int found = -1;
  // Both loops stop at the first matching setting, so the lowest interface index and alternate
  // setting win.
  for (int i = 0; i < config->bNumInterfaces && found < 0; ++i) {
    const libusb_interface& interface = config->interface[i];
    for (int a = 0; a < interface.num_altsetting && found < 0; ++a) {
      const libusb_interface_descriptor& setting = interface.altsetting[a];
      if (setting.bInterfaceClass != kVendorSpecificClass) continue;
      bool out = false, in = false;
      for (int e = 0; e < setting.bNumEndpoints; ++e) {
        const libusb_endpoint_descriptor& endpoint = setting.endpoint[e];
        // The low two bits of bmAttributes give the transfer type. Addresses must match exactly,
        // direction bit included, as the query gives them.
        if ((endpoint.bmAttributes & 0x03) != LIBUSB_TRANSFER_TYPE_BULK) continue;
        out = out || endpoint.bEndpointAddress == query.outEndpoint;
        in = in || endpoint.bEndpointAddress == query.inEndpoint;
      }
      if (out && in) found = setting.bInterfaceNumber;
    }
  }
  libusb_free_config_descriptor(config);
  return found;
}

bool DeclaredByMsOs20(libusb_device_handle* handle, std::uint8_t interfaceNumber, const std::string& guid) {
  std::uint8_t head[5];
  // Only the 5-byte BOS header is read first, because wTotalLength (bytes 2 and 3, little-endian)
  // sizes the full read. For example, header bytes 05 0F 21 00 01 ask for 33 bytes.
  if (libusb_get_descriptor(handle, kUsbDescriptorBos, 0, head, sizeof head) < 5) return false;
  std::vector<std::uint8_t> bos(static_cast<std::size_t>(head[2] | head[3] << 8));
  if (bos.size() < 5) return false;
  const int got = libusb_get_descriptor(handle, kUsbDescriptorBos, 0, bos.data(), static_cast<int>(bos.size()));
  if (got < 5) return false;
  // The parser is given only the bytes the device actually returned, which may be fewer than the
  // total asked for.
  const auto request = FindMsOs20Capability(bos.data(), static_cast<std::size_t>(got));
  if (!request) return false;
  // The buffer is as long as the set length the capability names. The vendor request uses wValue 0
  // and wIndex 7.
  std::vector<std::uint8_t> set(request->totalLength);
  const int length = libusb_control_transfer(
      handle, kVendorDeviceIn, request->vendorCode, 0,
      kMsOs20DescriptorIndex, set.data(), request->totalLength, kControlTimeoutMs);
  // A failed or empty transfer counts as not declared.
  return length > 0 && MsOs20DeclaresInterfaceGuid(set.data(), static_cast<std::size_t>(length), interfaceNumber, guid);
}

bool DeclaredByMsOs10(libusb_device_handle* handle, std::uint8_t interfaceNumber, const std::string& guid) {
  std::uint8_t string[18];
  // The 0xEE string is read with language ID 0; anything shorter than the 18-byte MS OS 1.0 layout
  // is rejected.
  const int got = libusb_get_string_descriptor(handle, kMsOs10StringIndex, 0, string, sizeof string);
  if (got < 18) return false;
  const auto vendorCode = ParseMsOs10String(string, static_cast<std::size_t>(got));
  if (!vendorCode) return false;
  const std::uint8_t requestType = kVendorInterfaceIn;
  // The interface number goes in the high byte of wValue and page 0 in the low byte, so interface
  // 2 gives 0x0200.
  const std::uint16_t value = static_cast<std::uint16_t>(interfaceNumber << 8);  // page 0
  std::uint8_t header[10];
  // The 10-byte header is fetched alone to learn dwLength before the whole descriptor is read.
  if (libusb_control_transfer(handle, requestType, *vendorCode, value, kMsOs10ExtendedPropertiesIndex, header,
                              sizeof header, kControlTimeoutMs) < 10) {
    return false;
  }
  // This is the little-endian dwLength from the first four bytes.
  const std::uint32_t total = static_cast<std::uint32_t>(header[0] | header[1] << 8 | header[2] << 16) |
                              static_cast<std::uint32_t>(header[3]) << 24;
  // The length must at least hold the header and must fit the 16-bit wLength of the second
  // request.
  if (total < 10 || total > 0xFFFF) return false;
  std::vector<std::uint8_t> properties(total);
  const int length = libusb_control_transfer(handle, requestType, *vendorCode, value, kMsOs10ExtendedPropertiesIndex,
                                             properties.data(), static_cast<std::uint16_t>(total), kControlTimeoutMs);
  return length > 0 && MsOs10DeclaresInterfaceGuid(properties.data(), static_cast<std::size_t>(length), guid);
}

// The bus and address are zero-padded to three digits, so bus 1 address 5 becomes "001/005".
std::string Path(int bus, int address) {
  char text[16];
  std::snprintf(text, sizeof text, "%03d/%03d", bus, address);
  return text;
}

class LibusbDevice final : public IUsbDevice {
 public:
  // The device takes ownership of a handle whose interface is already claimed. `reattach` is true
  // when Open detached a kernel driver from that interface.
  LibusbDevice(libusb_device_handle* handle, int interfaceNumber, bool reattach)
      : handle_(handle), interface_(interfaceNumber), reattach_(reattach) {}
  // Teardown runs in this order: the claim is released, the detached kernel driver is given back,
  // and the handle is closed last.
  ~LibusbDevice() override {
    libusb_release_interface(handle_, interface_);
    if (reattach_) libusb_attach_kernel_driver(handle_, interface_);
    libusb_close(handle_);
  }
  LibusbDevice(const LibusbDevice&) = delete;
  LibusbDevice& operator=(const LibusbDevice&) = delete;

  UsbTransfer BulkWrite(std::uint8_t endpoint, const std::uint8_t* data, std::size_t length,
                        unsigned timeoutMs) override {
    // libusb_bulk_transfer takes one non-const buffer for both directions; the endpoint address
    // sets the direction.
    return Bulk(endpoint, const_cast<std::uint8_t*>(data), length, timeoutMs);
  }
  UsbTransfer BulkRead(std::uint8_t endpoint, std::uint8_t* buffer, std::size_t capacity, unsigned timeoutMs) override {
    return Bulk(endpoint, buffer, capacity, timeoutMs);
  }
  UsbStatus ClearHalt(std::uint8_t endpoint) override { return StatusOf(libusb_clear_halt(handle_, endpoint)); }

 private:
  UsbTransfer Bulk(std::uint8_t endpoint, std::uint8_t* data, std::size_t length, unsigned timeoutMs) {
    int transferred = 0;
    const int result =
        libusb_bulk_transfer(handle_, endpoint, data, static_cast<int>(length), &transferred, timeoutMs);
    // Status and byte count are both returned, so a transfer cut short by a timeout still reports
    // what moved. A negative count is clamped to 0.
    return {StatusOf(result), static_cast<std::size_t>(std::max(transferred, 0))};
  }

  libusb_device_handle* handle_;
  int interface_;
  bool reattach_;
};

class LibusbHost final : public IUsbHost {
 public:
  // context_ exists only after Start succeeded.
  ~LibusbHost() override {
    if (context_) libusb_exit(context_);
  }

  // Each device with a writer interface is examined. A match is by the user's vendor/product id,
  // or else by MS OS 2.0 and then MS OS 1.0 descriptors, and claimability is tested too. Devices
  // that match, or whose problem explains why they could not be checked, are returned.
  std::vector<UsbDeviceEntry> FindWriters(const UsbWriterQuery& query, std::string& problem) override {
    std::vector<UsbDeviceEntry> entries;
    if (!Start(problem)) return entries;
    DeviceList list(context_);
    if (list.count < 0) {
      // A negative count from the list is a libusb error code.
      problem = std::string("The USB devices cannot be listed: ") + libusb_strerror(static_cast<int>(list.count));
      return entries;
    }
    for (ssize_t i = 0; i < list.count; ++i) {
      libusb_device* device = list.devices[i];
      const int interfaceNumber = WriterInterface(device, query);
      if (interfaceNumber < 0) continue;
      libusb_device_descriptor descriptor{};
      if (libusb_get_device_descriptor(device, &descriptor) != 0) continue;
      UsbDeviceEntry entry;
      entry.bus = libusb_get_bus_number(device);
      entry.address = libusb_get_device_address(device);
      entry.path = Path(entry.bus, entry.address);
      entry.id = {descriptor.idVendor, descriptor.idProduct};
      entry.interfaceNumber = static_cast<std::uint8_t>(interfaceNumber);
      // When the user named this id it is a match at once, and the MS OS descriptors are not
      // queried.
      if (query.id && *query.id == entry.id) entry.match = UsbWriterMatch::kVendorProduct;
      Handle handle;
      const int opened = libusb_open(device, &handle.handle);
      if (opened != 0) {
        // A device that cannot be opened is reported with its reason only when its id was not
        // named. A named one is listed as matched even though opening failed.
        if (entry.match == UsbWriterMatch::kNone) entry.problem = UsbStatusText(StatusOf(opened));
      } else {
        if (descriptor.iSerialNumber != 0) {
          unsigned char serial[128];
          const int length =
              libusb_get_string_descriptor_ascii(handle.handle, descriptor.iSerialNumber, serial, sizeof serial);
          // The serial is only read when the device names a string index. It is limited to the
          // 128-byte buffer and stays empty on failure.
          if (length > 0) entry.serial.assign(reinterpret_cast<char*>(serial), static_cast<std::size_t>(length));
        }
        if (entry.match == UsbWriterMatch::kNone) {
          if (DeclaredByMsOs20(handle.handle, entry.interfaceNumber, query.interfaceGuid)) {
            entry.match = UsbWriterMatch::kMsOs20;
          } else if (DeclaredByMsOs10(handle.handle, entry.interfaceNumber, query.interfaceGuid)) {
            entry.match = UsbWriterMatch::kMsOs10;
          }
        }
        // Whether a transfer could claim it now: a kernel driver would be detached, but another
        // program's claim stands.
        if (entry.match != UsbWriterMatch::kNone && libusb_kernel_driver_active(handle.handle, interfaceNumber) != 1) {
          const int claimed = libusb_claim_interface(handle.handle, interfaceNumber);
          if (claimed == 0) {
            libusb_release_interface(handle.handle, interfaceNumber);
          } else {
            entry.problem = UsbStatusText(StatusOf(claimed));
          }
        }
      }
      // A device that opened, had no problem and did not match is dropped.
      if (entry.match != UsbWriterMatch::kNone || !entry.problem.empty()) entries.push_back(entry);
    }
    // Entries are ordered by bus, then address, so 001/007 comes before 002/003.
    std::sort(entries.begin(), entries.end(), [](const UsbDeviceEntry& a, const UsbDeviceEntry& b) {
      return a.bus != b.bus ? a.bus < b.bus : a.address < b.address;
    });
    return entries;
  }

  // The device is looked up again by bus and address. status stays kNotFound when no device sits
  // there or the list cannot be read.
  std::unique_ptr<IUsbDevice> Open(const UsbDeviceEntry& entry, UsbStatus& status) override {
    std::string problem;
    status = UsbStatus::kNotFound;
    if (!Start(problem)) return nullptr;
    DeviceList list(context_);
    for (ssize_t i = 0; i < list.count; ++i) {
      libusb_device* device = list.devices[i];
      if (libusb_get_bus_number(device) != entry.bus || libusb_get_device_address(device) != entry.address) continue;
      Handle handle;
      int result = libusb_open(device, &handle.handle);
      if (result != 0) {
        status = StatusOf(result);
        return nullptr;
      }
      bool detached = false;
      // The kernel driver is detached only when one holds the interface, and it is remembered so
      // that it can be given back.
      if (libusb_kernel_driver_active(handle.handle, entry.interfaceNumber) == 1) {
        result = libusb_detach_kernel_driver(handle.handle, entry.interfaceNumber);
        if (result != 0) {
          // A detach that fails with NOT_FOUND is reported as kError rather than kNotFound.
          status = result == LIBUSB_ERROR_NOT_FOUND ? UsbStatus::kError : StatusOf(result);
          return nullptr;
        }
        detached = true;
      }
      result = libusb_claim_interface(handle.handle, entry.interfaceNumber);
      if (result != 0) {
        // The detached driver is restored before giving up, so a failed claim leaves the interface
        // as it was.
        if (detached) libusb_attach_kernel_driver(handle.handle, entry.interfaceNumber);
        status = StatusOf(result);
        return nullptr;
      }
      status = UsbStatus::kOk;
      // The handle is taken out of the Handle so that its destructor does not close it, and
      // ownership moves to the LibusbDevice.
      libusb_device_handle* opened = handle.handle;
      handle.handle = nullptr;
      return std::make_unique<LibusbDevice>(opened, entry.interfaceNumber, detached);
    }
    return nullptr;
  }

 private:
  // libusb is set up once on first use. On failure context_ is reset to null, so a later call
  // tries again.
  bool Start(std::string& problem) {
    if (context_) return true;
    const int result = libusb_init(&context_);
    if (result != 0) {
      context_ = nullptr;
      problem = std::string("USB cannot be used: ") + libusb_strerror(result);
      return false;
    }
    return true;
  }

  libusb_context* context_ = nullptr;
};

}  // namespace

// Each call builds its own host with its own libusb context, started lazily.
std::unique_ptr<IUsbHost> CreateNativeUsbHost() { return std::make_unique<LibusbHost>(); }

}  // namespace lexaport::platform
