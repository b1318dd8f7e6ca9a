#include "platform/UsbMsOsDescriptors.h"

#include <array>
#include <cctype>
#include <string>

namespace lexaport::platform {

namespace {

// {D8DD60DF-4589-4CC7-9CD2-659D9E648A9F} as it lies in the descriptor.
constexpr std::array<std::uint8_t, 16> kMsOs20Uuid = {0xDF, 0x60, 0xDD, 0xD8, 0x89, 0x45, 0xC7, 0x4C,
                                                      0x9C, 0xD2, 0x65, 0x9D, 0x9E, 0x64, 0x8A, 0x9F};
constexpr std::uint8_t kDeviceCapability = 0x10;
constexpr std::uint8_t kPlatformCapability = 0x05;

constexpr std::uint16_t kSetHeader = 0x00;
constexpr std::uint16_t kConfigurationSubset = 0x01;
constexpr std::uint16_t kFunctionSubset = 0x02;
constexpr std::uint16_t kRegistryProperty = 0x04;

constexpr std::uint32_t kRegSz = 1;
constexpr std::uint32_t kRegMultiSz = 7;

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// UTF-16LE code units to text, up to the first NUL; anything outside ASCII becomes '?', which
// matches no GUID and no property name.
std::string Utf16Ascii(const std::uint8_t* p, std::size_t bytes) {
  std::string text;
  for (std::size_t i = 0; i + 1 < bytes; i += 2) {
    const std::uint16_t unit = U16(p + i);
    if (unit == 0) break;
    text.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
  }
  return text;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool IsInterfaceGuidProperty(std::string_view name) {
  return EqualNoCase(name, "DeviceInterfaceGUIDs") || EqualNoCase(name, "DeviceInterfaceGUID");
}

// The strings of a REG_SZ or REG_MULTI_SZ value (UTF-16LE, NUL-separated): true when one is `guid`.
bool ValueHoldsGuid(std::uint32_t type, const std::uint8_t* data, std::size_t bytes, std::string_view guid) {
  if (type != kRegSz && type != kRegMultiSz) return false;
  std::size_t at = 0;
  while (at + 1 < bytes) {
    const std::string text = Utf16Ascii(data + at, bytes - at);
    if (EqualNoCase(text, guid)) return true;
    at += (text.size() + 1) * 2;
    if (type == kRegSz) break;
  }
  return false;
}

}  // namespace

std::optional<MsOs20Request> FindMsOs20Capability(const std::uint8_t* bos, std::size_t length) {
  if (length < 5 || bos[1] != kUsbDescriptorBos) return std::nullopt;
  std::size_t total = U16(bos + 2);
  if (total > length) total = length;
  std::size_t at = bos[0];
  while (at + 2 <= total) {
    const std::size_t size = bos[at];
    if (size < 3 || at + size > total) break;
    const std::uint8_t* cap = bos + at;
    // bLength, bDescriptorType, bDevCapabilityType, bReserved, UUID (16), then one or more
    // descriptor set information blocks of 8 bytes: dwWindowsVersion, wTotalLength, vendor code,
    // alternate enumeration code.
    if (cap[1] == kDeviceCapability && cap[2] == kPlatformCapability && size >= 20 + 8) {
      bool uuid = true;
      for (std::size_t i = 0; i < kMsOs20Uuid.size(); ++i) uuid = uuid && cap[4 + i] == kMsOs20Uuid[i];
      if (uuid) {
        for (std::size_t info = 20; info + 8 <= size; info += 8) {
          const std::uint16_t setLength = U16(cap + info + 4);
          if (setLength >= 10) return MsOs20Request{cap[info + 6], setLength};
        }
      }
    }
    at += size;
  }
  return std::nullopt;
}

bool MsOs20DeclaresInterfaceGuid(const std::uint8_t* set, std::size_t length, std::uint8_t interfaceNumber,
                                 std::string_view guid) {
  if (length < 10 || U16(set) != 10 || U16(set + 2) != kSetHeader) return false;
  std::size_t total = U16(set + 8);
  if (total > length) total = length;
  // Feature descriptors apply to the whole device until a function subset begins; a function
  // subset covers its own length.
  std::size_t functionEnd = 0;
  bool forThisInterface = true;
  std::size_t at = 10;
  while (at + 4 <= total) {
    const std::size_t size = U16(set + at);
    const std::uint16_t type = U16(set + at + 2);
    if (size < 4 || at + size > total) break;
    const std::uint8_t* d = set + at;
    if (functionEnd != 0 && at >= functionEnd) {
      functionEnd = 0;
      forThisInterface = true;
    }
    if (type == kConfigurationSubset && size >= 8) {
      // a new configuration: device-level descriptors again until a function subset
      functionEnd = 0;
      forThisInterface = true;
    } else if (type == kFunctionSubset && size >= 8) {
      forThisInterface = d[4] == interfaceNumber;
      functionEnd = at + U16(d + 6);
    } else if (type == kRegistryProperty && size >= 10 && forThisInterface) {
      // wLength, wDescriptorType, wPropertyDataType, wPropertyNameLength, name, wPropertyDataLength, data
      const std::uint16_t dataType = U16(d + 4);
      const std::size_t nameLength = U16(d + 6);
      if (8 + nameLength + 2 <= size) {
        const std::size_t dataLength = U16(d + 8 + nameLength);
        if (10 + nameLength + dataLength <= size && IsInterfaceGuidProperty(Utf16Ascii(d + 8, nameLength)) &&
            ValueHoldsGuid(dataType, d + 10 + nameLength, dataLength, guid)) {
          return true;
        }
      }
    }
    // subset headers are followed by their members; every other descriptor is skipped whole
    at += (type == kConfigurationSubset || type == kFunctionSubset) ? 8 : size;
  }
  return false;
}

std::optional<std::uint8_t> ParseMsOs10String(const std::uint8_t* descriptor, std::size_t length) {
  // bLength 18, bDescriptorType 3, "MSFT100" in UTF-16LE, vendor code, pad
  if (length < 18 || descriptor[0] < 18 || descriptor[1] != 0x03) return std::nullopt;
  if (Utf16Ascii(descriptor + 2, 14) != "MSFT100") return std::nullopt;
  return descriptor[16];
}

bool MsOs10DeclaresInterfaceGuid(const std::uint8_t* properties, std::size_t length, std::string_view guid) {
  // header: dwLength, bcdVersion 0x0100, wIndex 5, wCount; then the properties
  if (length < 10 || U16(properties + 6) != kMsOs10ExtendedPropertiesIndex) return false;
  std::size_t total = U32(properties);
  if (total > length) total = length;
  const unsigned count = U16(properties + 8);
  std::size_t at = 10;
  for (unsigned i = 0; i < count && at + 14 <= total; ++i) {
    // dwSize, dwPropertyDataType, wPropertyNameLength, name, dwPropertyDataLength, data
    const std::uint8_t* p = properties + at;
    const std::size_t size = U32(p);
    if (size < 14 || at + size > total) break;
    const std::uint32_t dataType = U32(p + 4);
    const std::size_t nameLength = U16(p + 8);
    if (10 + nameLength + 4 <= size) {
      const std::size_t dataLength = U32(p + 10 + nameLength);
      if (14 + nameLength + dataLength <= size && IsInterfaceGuidProperty(Utf16Ascii(p + 10, nameLength)) &&
          ValueHoldsGuid(dataType, p + 14 + nameLength, dataLength, guid)) {
        return true;
      }
    }
    at += size;
  }
  return false;
}

}  // namespace lexaport::platform
