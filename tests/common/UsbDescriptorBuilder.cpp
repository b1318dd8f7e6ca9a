/*
 * Builds the Microsoft OS descriptors byte by byte in little-endian order: an MS OS 2.0 set with a
 * WINUSB compatible id and a GUID registry property, the BOS descriptor that points to such a set,
 * and the MS OS 1.0 string and extended-properties descriptors. Each length is computed from the
 * parts it covers, and the set's total length is patched in after the set is built.
 */
#include "common/UsbDescriptorBuilder.h"

namespace lexaport::test {

namespace {

void Put16(UsbBytes& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(UsbBytes& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void Set16(UsbBytes& out, std::size_t at, unsigned v) {
  out[at] = static_cast<std::uint8_t>(v);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// UTF-16LE with a terminating NUL; `multi` adds the second NUL of a REG_MULTI_SZ.
UsbBytes Utf16(const std::string& text, bool multi = false) {
  UsbBytes out;
  // Each byte widens to one 16-bit unit, so "DeviceInterfaceGUIDs" (20 characters) gives 42 bytes
  // with the terminator.
  for (char c : text) Put16(out, static_cast<unsigned char>(c));
  Put16(out, 0);
  if (multi) Put16(out, 0);
  return out;
}

}  // namespace

UsbBytes MsOs20Set(const std::string& guid, std::optional<std::uint8_t> functionInterface,
                   const std::string& propertyName) {
  UsbBytes features;
  // A 2 + 2 byte feature header followed by the 16-byte id field makes 20; the id is WINUSB padded
  // with zeros.
  Put16(features, 20);  // compatible id
  Put16(features, 3);
  const char compatible[16] = "WINUSB";
  features.insert(features.end(), compatible, compatible + 16);
  const UsbBytes name = Utf16(propertyName);
  const UsbBytes data = Utf16(guid, true);
  // The five 16-bit fields (length, type, data type, name length, data length) make the 10, plus
  // both strings.
  Put16(features, static_cast<unsigned>(10 + name.size() + data.size()));  // registry property
  Put16(features, 4);
  Put16(features, 7);  // REG_MULTI_SZ
  Put16(features, static_cast<unsigned>(name.size()));
  features.insert(features.end(), name.begin(), name.end());
  Put16(features, static_cast<unsigned>(data.size()));
  features.insert(features.end(), data.begin(), data.end());

  UsbBytes set;
  Put16(set, 10);
  Put16(set, 0);
  Put32(set, 0x06030000);
  // The set header is 10 bytes; its total length sits at offset 8 and is filled in once all
  // subsets are appended.
  Put16(set, 0);  // total length, below
  if (functionInterface) {
    Put16(set, 8);  // configuration subset
    Put16(set, 1);
    set.push_back(0);
    set.push_back(0);
    // Each subset header is 8 bytes; the configuration subset's length covers itself, the function
    // subset and the features, the function subset's covers itself and the features.
    Put16(set, static_cast<unsigned>(8 + 8 + features.size()));
    Put16(set, 8);  // function subset
    Put16(set, 2);
    set.push_back(*functionInterface);
    set.push_back(0);
    Put16(set, static_cast<unsigned>(8 + features.size()));
  }
  set.insert(set.end(), features.begin(), features.end());
  Set16(set, 8, static_cast<unsigned>(set.size()));
  return set;
}

UsbBytes BosWithMsOs20(std::uint8_t vendorCode, std::uint16_t setLength) {
  // BOS header of 5 bytes with one capability, total 33 = 5 + the 28-byte capability built next.
  UsbBytes bos = {5, 0x0F, 33, 0, 1};
  const std::uint8_t capability[] = {28,   0x10, 0x05, 0,    0xDF, 0x60, 0xDD, 0xD8, 0x89, 0x45,
                                     0xC7, 0x4C, 0x9C, 0xD2, 0x65, 0x9D, 0x9E, 0x64, 0x8A, 0x9F};
  // The 20 listed bytes plus the 4-byte value, 2-byte set length, vendor code and final zero make
  // the 28 its first byte states.
  bos.insert(bos.end(), capability, capability + sizeof capability);
  Put32(bos, 0x06030000);
  Put16(bos, setLength);
  bos.push_back(vendorCode);
  bos.push_back(0);
  return bos;
}

UsbBytes MsOs10String(std::uint8_t vendorCode) {
  // 18 = 2 header bytes + the 7 characters of MSFT100 as 16-bit units (14) + the vendor code and a
  // zero byte.
  UsbBytes out = {18, 3};
  for (char c : std::string("MSFT100")) Put16(out, static_cast<unsigned char>(c));
  out.push_back(vendorCode);
  out.push_back(0);
  return out;
}

UsbBytes MsOs10ExtendedProperties(const std::string& guid) {
  const UsbBytes name = Utf16("DeviceInterfaceGUIDs");
  const UsbBytes data = Utf16(guid, true);
  UsbBytes out;
  // The section's 14 fixed bytes are its size, data type, name length and data length (4 + 4 + 2 +
  // 4); the whole descriptor adds a 10-byte header of 4 + 2 + 2 + 2.
  const std::uint32_t section = static_cast<std::uint32_t>(14 + name.size() + data.size());
  Put32(out, 10 + section);
  Put16(out, 0x0100);
  Put16(out, 5);
  Put16(out, 1);
  Put32(out, section);
  Put32(out, 7);
  Put16(out, static_cast<unsigned>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
  Put32(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

}  // namespace lexaport::test
