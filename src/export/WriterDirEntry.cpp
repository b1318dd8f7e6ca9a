/*
 * Converts a dictionary's directory entry between WriterDirEntryStruct and its 320 bytes. Encoding
 * starts from a zeroed buffer and writes the fields and the path, cut so that a NUL always follows
 * it. Decoding reads every field back and also keeps the reserved word, the stored path length and
 * flags on the reserved and path bytes. A table check can thus spot bytes that encoding would
 * never produce.
 */
#include "export/WriterDirEntry.h"

#include <algorithm>
#include <cstring>

#include "support/ByteOrder.h"

namespace lexaport {

namespace off = dir_entry_offset;

void EncodeDirEntry(const WriterDirEntryStruct& entry, std::uint8_t* out) {
  std::memset(out, 0, kDirEntrySize);
  // A 300-character path stores 259 characters and a path length of 259. Byte 60 + 259 stays zero
  // from the memset and ends the string.
  const std::size_t pathLength = std::min(entry.path.size(), kDirEntryPathField - 1);
  StoreU32(out + off::kSignature, entry.signature);
  StoreU32(out + off::kKind, entry.kind);
  StoreU32(out + off::kStart, entry.start);
  StoreU32(out + off::kLength, entry.length);
  StoreU32(out + off::kChecksum, entry.checksum);
  StoreU32(out + off::kTime, entry.time);
  StoreU32(out + off::kPathLength, static_cast<std::uint32_t>(pathLength));
  std::memcpy(out + off::kPath, entry.path.data(), pathLength);
}

DirEntryBytes EncodeDirEntry(const WriterDirEntryStruct& entry) {
  DirEntryBytes bytes{};
  EncodeDirEntry(entry, bytes.data());
  return bytes;
}

DecodedDirEntry DecodeDirEntry(const std::uint8_t* bytes) {
  DecodedDirEntry decoded;
  WriterDirEntryStruct& e = decoded.entry;
  e.signature = LoadU32(bytes + off::kSignature);
  e.kind = LoadU32(bytes + off::kKind);
  decoded.reserved1 = LoadU32(bytes + off::kReserved1);
  e.start = LoadU32(bytes + off::kStart);
  e.length = LoadU32(bytes + off::kLength);
  e.checksum = LoadU32(bytes + off::kChecksum);
  e.time = LoadU32(bytes + off::kTime);
  decoded.pathLength = LoadU32(bytes + off::kPathLength);
  for (std::size_t i = off::kReserved2; i < off::kPath; ++i) {
    if (bytes[i] != 0) decoded.reserved2Zero = false;
  }
  const std::uint8_t* path = bytes + off::kPath;
  // When there is no NUL in the 260 bytes, the whole field becomes the path and pathTerminated is
  // false.
  const auto* end = static_cast<const std::uint8_t*>(std::memchr(path, 0, kDirEntryPathField));
  decoded.pathTerminated = end != nullptr;
  const std::size_t length = end ? static_cast<std::size_t>(end - path) : kDirEntryPathField;
  e.path.assign(reinterpret_cast<const char*>(path), length);
  // The loop starts at the NUL itself, which is zero, and checks every byte after it. Without a
  // NUL, length is 260 and the loop does not run.
  for (std::size_t i = length; i < kDirEntryPathField; ++i) {
    if (path[i] != 0) decoded.pathTailZero = false;
  }
  return decoded;
}

}  // namespace lexaport
