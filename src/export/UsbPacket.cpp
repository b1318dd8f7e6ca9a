/*
 * Converts the 32-byte USB packet header between UsbPacketHeader and raw bytes at the fixed
 * offsets of usb_header_offset. It also maps a command code to the response code the host expects
 * and to a printable name. Encoding clears the whole header first, so the only nonzero bytes past
 * 20 are the word at 28, taken from infoFlag. Decoding reads every field back but judges nothing;
 * UsbReservedZero is the separate check of bytes 20 to 31.
 */
#include "export/UsbPacket.h"

#include <cstring>

#include "support/ByteOrder.h"

namespace lexaport {

namespace off = usb_header_offset;

// CMD_WRITE is the one command whose response differs from its own code (10 expects 5). Any
// unknown code, such as 2, yields RSP_FAILED (0).
std::uint16_t ExpectedResponse(std::uint16_t command) {
  switch (command) {
    case CMD_INFO: return RSP_INFO;
    case CMD_TEXT: return RSP_TEXT;
    case CMD_PROGRESS: return RSP_PROGRESS;
    case CMD_ERASE: return RSP_ERASED;
    case CMD_WRITE: return RSP_WRITTEN;
    case CMD_BEGIN: return RSP_BEGIN;
    case CMD_END: return RSP_END;
    case CMD_VALIDATE: return RSP_VALIDATED;
    default: return RSP_FAILED;
  }
}

const char* CommandName(std::uint16_t command) {
  switch (command) {
    case CMD_INFO: return "CMD_INFO";
    case CMD_TEXT: return "CMD_TEXT";
    case CMD_PROGRESS: return "CMD_PROGRESS";
    case CMD_ERASE: return "CMD_ERASE";
    case CMD_WRITE: return "CMD_WRITE";
    case CMD_BEGIN: return "CMD_BEGIN";
    case CMD_END: return "CMD_END";
    case CMD_VALIDATE: return "CMD_VALIDATE";
    default: return "an unknown command";
  }
}

// `out` must hold kUsbHeaderSize bytes. The memset is what leaves bytes 20 to 27 zero, since no
// field writes them.
void EncodeUsbHeader(const UsbPacketHeader& header, std::uint8_t* out) {
  std::memset(out, 0, kUsbHeaderSize);
  out[off::kSignature] = static_cast<std::uint8_t>(header.signature[0]);
  out[off::kSignature + 1] = static_cast<std::uint8_t>(header.signature[1]);
  StoreU32(out + off::kSequence, header.sequence);
  StoreU16(out + off::kCode, header.code);
  StoreU32(out + off::kPayloadLength, header.payloadLength);
  StoreU32(out + off::kArgument1, header.argument1);
  StoreU32(out + off::kArgument2, header.argument2);
  StoreU32(out + off::kInfoFlag, header.infoFlag);
}

UsbPacketHeader DecodeUsbHeader(const std::uint8_t* bytes) {
  UsbPacketHeader header;
  header.signature[0] = static_cast<char>(bytes[off::kSignature]);
  header.signature[1] = static_cast<char>(bytes[off::kSignature + 1]);
  header.sequence = LoadU32(bytes + off::kSequence);
  header.code = LoadU16(bytes + off::kCode);
  header.payloadLength = LoadU32(bytes + off::kPayloadLength);
  header.argument1 = LoadU32(bytes + off::kArgument1);
  header.argument2 = LoadU32(bytes + off::kArgument2);
  header.infoFlag = LoadU32(bytes + off::kInfoFlag);
  return header;
}

// The range covers the word at 28, so a CMD_INFO response with a nonzero flag returns false here.
bool UsbReservedZero(const std::uint8_t* bytes) {
  for (std::size_t i = 20; i < kUsbHeaderSize; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

}  // namespace lexaport
