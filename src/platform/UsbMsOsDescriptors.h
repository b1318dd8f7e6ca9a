#pragma once
// Reading the Microsoft OS descriptors a USB device uses to tell Windows which device interface
// class its interface belongs to. The writer declares its class this way, and it is how this
// program recognises it on any system (a udev rule cannot read them: they take control requests
// on the open device).
//
// Microsoft OS 2.0: the BOS descriptor holds a platform capability with the MS OS 2.0 UUID; its
// data names the vendor request code and the length of the descriptor set, fetched with that
// vendor request (device to host, wIndex 7). A registry property feature descriptor named
// "DeviceInterfaceGUIDs" in the set (at device level, or in the function subset of the interface)
// carries the class.
//
// Microsoft OS 1.0: string descriptor 0xEE holds "MSFT100" and the vendor request code; the
// extended properties feature descriptor (vendor request to the interface, wIndex 5) carries the
// same property.
//
// Every parser takes the bytes the device sent and reads nothing outside them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lexaport::platform {

inline constexpr std::uint8_t kUsbDescriptorBos = 0x0F;
inline constexpr std::uint8_t kMsOs10StringIndex = 0xEE;
inline constexpr std::uint16_t kMsOs20DescriptorIndex = 7;
inline constexpr std::uint16_t kMsOs10ExtendedPropertiesIndex = 5;

struct MsOs20Request {
  std::uint8_t vendorCode = 0;
  std::uint16_t totalLength = 0;
};

// The MS OS 2.0 platform capability of a BOS descriptor (the first whose descriptor set is not
// empty), or nothing.
std::optional<MsOs20Request> FindMsOs20Capability(const std::uint8_t* bos, std::size_t length);

// True when the descriptor set declares `guid` (compared without regard to case, braces
// included) for the interface: at device level, or in the function subset of that interface.
bool MsOs20DeclaresInterfaceGuid(const std::uint8_t* set, std::size_t length, std::uint8_t interfaceNumber,
                                 std::string_view guid);

// The vendor request code of an MS OS 1.0 string descriptor ("MSFT100"), or nothing.
std::optional<std::uint8_t> ParseMsOs10String(const std::uint8_t* descriptor, std::size_t length);

// True when the extended properties feature descriptor declares `guid`.
bool MsOs10DeclaresInterfaceGuid(const std::uint8_t* properties, std::size_t length, std::string_view guid);

}  // namespace lexaport::platform
