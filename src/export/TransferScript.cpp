/*
 * Encodes and decodes the transfer script's little-endian records and header through the
 * byte-order helpers. Each record's size comes from ScriptRecordSize, which sets how many value
 * fields are read or written after the sequence and type.
 */
#include "export/TransferScript.h"

#include <cstring>

#include "support/ByteOrder.h"

namespace lexaport {

ScriptRecord DecodeScriptRecord(const std::uint8_t* bytes) {
  ScriptRecord record;
  record.sequence = LoadU32(bytes);
  record.type = LoadU32(bytes + 4);
  // This counts the fields after the 8-byte sequence and type. REC_PROGRAM's 36 bytes give 7,
  // capped at the three values, with the name starting at byte 20; REC_TEXT gives 1, and 8-byte
  // types give 0.
  const std::size_t fields = (ScriptRecordSize(record.type) - 8) / 4;
  for (std::size_t i = 0; i < fields && i < 3; ++i) record.values[i] = LoadU32(bytes + 8 + 4 * i);
  if (record.type == REC_PROGRAM) {
    const char* name = reinterpret_cast<const char*>(bytes + 20);
    record.fileName.assign(name, strnlen(name, kProgramFileNameField));
  }
  return record;
}

void EncodeScriptRecord(const ScriptRecord& record, std::uint8_t* out) {
  const std::size_t size = ScriptRecordSize(record.type);
  // Zeroing first leaves the unused fields and the tail of the name field at 0.
  std::memset(out, 0, size);
  StoreU32(out, record.sequence);
  StoreU32(out + 4, record.type);
  const std::size_t fields = (size - 8) / 4;
  for (std::size_t i = 0; i < fields && i < 3; ++i) StoreU32(out + 8 + 4 * i, record.values[i]);
  if (record.type == REC_PROGRAM) {
    // 15 characters at most, so that the name stays NUL-terminated.
    std::memcpy(out + 20, record.fileName.data(), std::min(record.fileName.size(), kProgramFileNameField - 1));
  }
}

void EncodeScriptHeader(std::uint32_t diskNumber, std::uint32_t stringAreaOffset, std::uint8_t* out) {
  // Zeroing first leaves the 20 reserved bytes at 0.
  std::memset(out, 0, kScriptHeaderSize);
  std::memcpy(out + script_header_offset::kFormatMark, kScriptFormatMark, 4);
  StoreU32(out + script_header_offset::kDiskNumber, diskNumber);
  StoreU32(out + script_header_offset::kStringAreaOffset, stringAreaOffset);
}

}  // namespace lexaport
