#pragma once
// Hand-built transfers for the writer emulator's tests: the three bundled samples converted into
// writer dictionary files and planned into the 12 MiB variant as the export plans them (personal
// dictionary above the main table, job dictionaries from the job table down), then put into
// USB command packets or onto disk folders as the program sends them.

#include <cstdint>
#include <string>
#include <vector>

#include "common/TestUtil.h"
#include "export/WriterDirEntry.h"
#include "export/WriterMemory.h"
#include "platform/MemoryFileSystem.h"

namespace lexaport::test {

struct PlannedDictionary {
  Bytes file;  // the writer dictionary file
  WriterDirEntryStruct entry;
};

struct TestTransfer {
  MemoryArea area;
  bool personal = true;
  std::vector<PlannedDictionary> dictionaries;  // personal first (when sent), then the jobs
  Bytes MainTable() const;
  Bytes JobTable() const;
  std::uint32_t JobTableAddress() const { return lexaport::JobTableAddress(area); }
  std::uint32_t EraseStart() const;  // the area base, or the lowest job rounded down to 256 KiB
};

// The personal sample and the two job samples, planned with checksums filled in. Without
// `personal`, only the two jobs.
TestTransfer SampleTransfer(bool personal = true);

// One command packet with the given fields (payload padded to `payloadLength`).
Bytes CommandPacket(std::uint16_t code, std::uint32_t sequence, std::uint32_t argument1, std::uint32_t argument2,
                    const Bytes& data = {}, std::uint32_t payloadLength = 0);

// The command packets of a USB export of the transfer, in order, numbered as the host numbers
// them when every command is answered (0, 1, 2 ...).
std::vector<Bytes> UsbPackets(const TestTransfer& transfer);
Bytes PacketLog(const std::vector<Bytes>& packets);

// Writes the media set of the transfer into `files` under /media/disk1, /media/disk2 ..., with
// at most `room` data bytes per disk (the tables go on the last disk). Returns the folders.
std::vector<std::string> WriteMedia(platform::MemoryFileSystem& files, const TestTransfer& transfer,
                                    std::size_t room = SIZE_MAX);

// The texts of a USB export and a media transfer, in order.
inline constexpr const char* kErasingText = "Erasing the Dictionary Area";

}  // namespace lexaport::test
