#pragma once
// The Microsoft OS descriptors a writer sends, built for the tests (the emulated devices and the
// readers' tests).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lexaport::test {

using UsbBytes = std::vector<std::uint8_t>;

// MS OS 2.0 descriptor set with the compatible id WINUSB and a "DeviceInterfaceGUIDs" property
// holding `guid`; in a function subset of `functionInterface` when given, else at device level.
UsbBytes MsOs20Set(const std::string& guid, std::optional<std::uint8_t> functionInterface = std::nullopt,
                   const std::string& propertyName = "DeviceInterfaceGUIDs");
// A BOS descriptor with the MS OS 2.0 platform capability naming the vendor code and set length.
UsbBytes BosWithMsOs20(std::uint8_t vendorCode, std::uint16_t setLength);
// String descriptor 0xEE: "MSFT100" and the vendor code.
UsbBytes MsOs10String(std::uint8_t vendorCode);
// Extended properties feature descriptor with "DeviceInterfaceGUIDs" = `guid`.
UsbBytes MsOs10ExtendedProperties(const std::string& guid);

}  // namespace lexaport::test
