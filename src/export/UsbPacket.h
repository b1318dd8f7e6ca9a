#pragma once
// The packets on the USB cable, in both directions: a 32-byte header and a payload.
//
//   offset size field
//   0      2    signature        "ZQ" (set by Send)
//   2      4    sequence         the connection's sequence counter when sent
//   6      2    code             command code, or response code
//   8      4    payload length   a multiple of 32, at most 65536
//   12     4    argument 1
//   16     4    argument 2
//   20     12   reserved         0 in commands; the response to CMD_INFO carries a flag at 28
//   32     ...  payload
//
// Commands, their arguments and the response code the host expects:
//   1  CMD_INFO      0, 0                            → 1 (arguments: two writer values; flag at 28)
//   7  CMD_TEXT      characters, 0; the text then zeros to the next multiple of 32 above it
//                                                    → not examined (the writer answers 7)
//   8  CMD_PROGRESS  position, total                 → 8
//   9  CMD_ERASE     address, length                 → 9
//   10 CMD_WRITE     address, data bytes (≤ 65536); the data then zeros to a multiple of 32
//                                                    → 5 (RSP_WRITTEN)
//   11 CMD_BEGIN     0, 0                            → 11
//   12 CMD_END       0, 0                            → 12
//   13 CMD_VALIDATE  0, 0                            → 13

#include <cstddef>
#include <cstdint>

namespace lexaport {

inline constexpr std::size_t kUsbHeaderSize = 32;
inline constexpr std::size_t kUsbMaxPayload = 65536;
inline constexpr std::size_t kUsbMaxPacket = kUsbHeaderSize + kUsbMaxPayload;  // 65568
inline constexpr std::size_t kUsbPayloadUnit = 32;
inline constexpr std::uint8_t kUsbOutEndpoint = 0x02;
inline constexpr std::uint8_t kUsbInEndpoint = 0x81;
// The device interface class the writer declares.
inline constexpr const char* kWriterInterfaceGuid = "{A16FB5B8-E015-4FB6-BB7A-9CC12E6896AD}";

namespace usb_header_offset {
inline constexpr std::size_t kSignature = 0;
inline constexpr std::size_t kSequence = 2;
inline constexpr std::size_t kCode = 6;
inline constexpr std::size_t kPayloadLength = 8;
inline constexpr std::size_t kArgument1 = 12;
inline constexpr std::size_t kArgument2 = 16;
inline constexpr std::size_t kInfoFlag = 28;
}  // namespace usb_header_offset

inline constexpr std::uint16_t CMD_INFO = 1;
inline constexpr std::uint16_t CMD_TEXT = 7;
inline constexpr std::uint16_t CMD_PROGRESS = 8;
inline constexpr std::uint16_t CMD_ERASE = 9;
inline constexpr std::uint16_t CMD_WRITE = 10;
inline constexpr std::uint16_t CMD_BEGIN = 11;
inline constexpr std::uint16_t CMD_END = 12;
inline constexpr std::uint16_t CMD_VALIDATE = 13;

inline constexpr std::uint16_t RSP_INFO = 1;
inline constexpr std::uint16_t RSP_WRITTEN = 5;
inline constexpr std::uint16_t RSP_TEXT = 7;
inline constexpr std::uint16_t RSP_PROGRESS = 8;
inline constexpr std::uint16_t RSP_ERASED = 9;
inline constexpr std::uint16_t RSP_BEGIN = 11;
inline constexpr std::uint16_t RSP_END = 12;
inline constexpr std::uint16_t RSP_VALIDATED = 13;
inline constexpr std::uint16_t RSP_FAILED = 0;  // the writer's answer to what it cannot carry out

// The response code the host expects for a command (RSP_TEXT for CMD_TEXT, though the host does
// not examine it), or RSP_FAILED for an unknown command.
std::uint16_t ExpectedResponse(std::uint16_t command);
// "CMD_WRITE" and so on, or "command N".
const char* CommandName(std::uint16_t command);

struct UsbPacketHeader {
  char signature[2] = {'Z', 'Q'};
  std::uint32_t sequence = 0;
  std::uint16_t code = 0;
  std::uint32_t payloadLength = 0;
  std::uint32_t argument1 = 0;
  std::uint32_t argument2 = 0;
  std::uint32_t infoFlag = 0;  // the word at 28: the CMD_INFO response's flag, else 0
};

void EncodeUsbHeader(const UsbPacketHeader& header, std::uint8_t* out);  // 32 bytes, reserved zero
UsbPacketHeader DecodeUsbHeader(const std::uint8_t* bytes);
// True when the 12 reserved bytes (20 to 31) are zero.
bool UsbReservedZero(const std::uint8_t* bytes);

// The payload length for `count` data bytes: rounded up to a multiple of 32.
constexpr std::uint32_t UsbDataPayloadLength(std::uint32_t count) { return (count + 31) / 32 * 32; }
// The payload length for a text of `count` characters: the smallest multiple of 32 above it.
constexpr std::uint32_t UsbTextPayloadLength(std::uint32_t count) { return (count / 32 + 1) * 32; }

}  // namespace lexaport
