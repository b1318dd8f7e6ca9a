#pragma once
// The transfer script "MBoot.sys" that the media export writes to every disk and the writer
// carries out. Little-endian, all fields 32-bit unsigned.
//
// Header, 32 bytes:
//   0   4   format mark          the four characters "1000"
//   4   4   disk number          number of this disk in the set, from 1
//   8   4   string-area offset   32 + length of the records area
//   12  20  reserved             0
//
// Records, back to back, each: sequence number, type, then the type's fields. The sequence number
// counts the records of one export from 0 and goes on across the disks of a set.
//   1 REC_TEXT       12 bytes  string offset (into the string area)
//   2 REC_ERASE      16 bytes  address, length
//   3 REC_PROGRAM    36 bytes  address, length, total length, file name (16 chars, NUL-terminated,
//                              zero-filled): write the next `length` bytes of the named data file
//   4 REC_NEXT_DISK   8 bytes  ends the script of a disk that another follows
//   5 REC_END         8 bytes  the last record of the last disk
//   6 REC_FINISH      8 bytes  follows the closing text on the last disk
//   7 REC_PROGRESS   20 bytes  1, 0, count
//   any other type    8 bytes
//
// String area: the texts of the REC_TEXT records in the order added, each followed by two zero
// bytes.

#include <cstddef>
#include <cstdint>
#include <string>

namespace lexaport {

inline constexpr const char* kScriptFileName = "MBoot.sys";
inline constexpr const char* kMainTableFileName = "MainTab.dat";
inline constexpr const char* kJobTableFileName = "JobTab.dat";
inline constexpr const char* kDataFileFormat = "Flash%02d.dat";

inline constexpr std::size_t kScriptHeaderSize = 32;
inline constexpr char kScriptFormatMark[4] = {'1', '0', '0', '0'};
namespace script_header_offset {
inline constexpr std::size_t kFormatMark = 0;
inline constexpr std::size_t kDiskNumber = 4;
inline constexpr std::size_t kStringAreaOffset = 8;
}  // namespace script_header_offset

inline constexpr std::uint32_t REC_TEXT = 1;
inline constexpr std::uint32_t REC_ERASE = 2;
inline constexpr std::uint32_t REC_PROGRAM = 3;
inline constexpr std::uint32_t REC_NEXT_DISK = 4;
inline constexpr std::uint32_t REC_END = 5;
inline constexpr std::uint32_t REC_FINISH = 6;
inline constexpr std::uint32_t REC_PROGRESS = 7;

inline constexpr std::size_t kProgramFileNameField = 16;

// The size of a record of the given type, its sequence number and type included.
constexpr std::size_t ScriptRecordSize(std::uint32_t type) {
  switch (type) {
    case REC_TEXT: return 12;
    case REC_ERASE: return 16;
    case REC_PROGRAM: return 36;
    case REC_PROGRESS: return 20;
    default: return 8;
  }
}

// One record, decoded (the fields a type does not have are 0).
struct ScriptRecord {
  std::uint32_t sequence = 0;
  std::uint32_t type = 0;
  std::uint32_t values[3] = {0, 0, 0};  // TEXT: offset; ERASE: address, length;
                                        // PROGRAM: address, length, total; PROGRESS: 1, 0, count
  std::string fileName;                 // PROGRAM only (up to the first NUL of the 16 chars)
};


// Decodes the record at `bytes` (at least ScriptRecordSize of its type available: the caller
// checks that with the type at offset 4 first).
ScriptRecord DecodeScriptRecord(const std::uint8_t* bytes);
// Encodes a record into ScriptRecordSize(record.type) bytes at `out`.
void EncodeScriptRecord(const ScriptRecord& record, std::uint8_t* out);

void EncodeScriptHeader(std::uint32_t diskNumber, std::uint32_t stringAreaOffset, std::uint8_t* out);

}  // namespace lexaport
