#pragma once
// WriterDirEntryStruct: the directory entry of one dictionary, in the writer's memory (main table
// and job table) and in the media files "MainTab.dat" and "JobTab.dat". 320 bytes, little-endian:
//
//   offset size field
//   0      4    signature    0x600D600D
//   4      4    kind         4 personal dictionary; 5 job dictionary, and the main table's job-table entry
//   8      4    reserved     0
//   12     4    start        address of the dictionary's first byte (job-table entry: the table's address)
//   16     4    length       the dictionary file's length (low 32 bits); 0 in the job-table entry
//   20     4    checksum     CCrc32 register over the file's bytes (0 until transferred)
//   24     4    time         modification time, seconds since 1970 in local time (low 32 bits)
//   28     4    path length  characters in the path field
//   32     28   reserved     0
//   60     260  path         the file's full path on this computer, NUL-terminated, rest zero
//
// The struct is the decoded form; Encode and Decode are the only way between it and the bytes.

#include <array>
#include <cstdint>
#include <string>

namespace lexaport {

inline constexpr std::size_t kDirEntrySize = 320;
inline constexpr std::uint32_t kDirEntrySignature = 0x600D600D;
inline constexpr std::uint32_t kKindPersonal = 4;
inline constexpr std::uint32_t kKindJob = 5;
inline constexpr std::size_t kDirEntryPathField = 260;  // 259 characters and the NUL

namespace dir_entry_offset {
inline constexpr std::size_t kSignature = 0;
inline constexpr std::size_t kKind = 4;
inline constexpr std::size_t kReserved1 = 8;
inline constexpr std::size_t kStart = 12;
inline constexpr std::size_t kLength = 16;
inline constexpr std::size_t kChecksum = 20;
inline constexpr std::size_t kTime = 24;
inline constexpr std::size_t kPathLength = 28;
inline constexpr std::size_t kReserved2 = 32;  // 28 bytes
inline constexpr std::size_t kPath = 60;
}  // namespace dir_entry_offset

struct WriterDirEntryStruct {
  std::uint32_t signature = kDirEntrySignature;  // a freshly initialised entry: signature, zeros
  std::uint32_t kind = 0;
  std::uint32_t start = 0;
  std::uint32_t length = 0;
  std::uint32_t checksum = 0;
  std::uint32_t time = 0;
  std::string path;  // at most 259 characters are stored; the path length field is its length

  friend bool operator==(const WriterDirEntryStruct&, const WriterDirEntryStruct&) = default;
};

using DirEntryBytes = std::array<std::uint8_t, kDirEntrySize>;

// The 320 bytes of an entry (reserved fields zero, the path cut at 259 characters).
DirEntryBytes EncodeDirEntry(const WriterDirEntryStruct& entry);
void EncodeDirEntry(const WriterDirEntryStruct& entry, std::uint8_t* out);

// The fields of 320 bytes as they stand, including the reserved ones, for checking a table.
struct DecodedDirEntry {
  WriterDirEntryStruct entry;
  std::uint32_t reserved1 = 0;
  bool reserved2Zero = true;        // the 28 bytes at offset 32
  std::uint32_t pathLength = 0;     // the stored field, which may disagree with the path
  bool pathTerminated = true;       // a NUL within the 260 bytes
  bool pathTailZero = true;         // everything after the first NUL is zero
};
DecodedDirEntry DecodeDirEntry(const std::uint8_t* bytes);

}  // namespace lexaport
