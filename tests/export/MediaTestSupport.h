#pragma once
// What the media export tests share: a plan made by hand for dictionaries of given bytes, and the
// scripts read back from the disks.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/TestUtil.h"
#include "export/ExportPlan.h"
#include "export/TransferScript.h"

namespace lexaport::test {

// A plan of the 12 MiB variant as the planning makes it: the personal dictionary (when
// `personalPath` is not empty) at the area's base + 640, the jobs from the job table down, each
// start rounded down to 64; the totals and the erase range.
ExportSession PlanByHand(const std::string& personalPath, const std::vector<std::string>& jobPaths);
std::vector<PelionExportedFileInfoStruct> ListOf(const std::string& personalPath, const std::vector<std::string>& jobPaths);

// `size` bytes that differ from file to file (`seed`).
Bytes SomeBytes(std::size_t size, std::uint32_t seed);

struct ReadBackScript {
  std::uint32_t diskNumber = 0;
  std::vector<ScriptRecord> records;
  std::vector<std::string> texts;  // of the REC_TEXT records, in order
  // One line per record, without its sequence number:
  //   TEXT <text> / PROGRESS <count> / ERASE <address> <length> / PROGRAM <file> <address> <length> <total>
  //   NEXT_DISK / FINISH / END
  std::vector<std::string> lines;
  bool stringsWellFormed = true;  // every text followed by exactly two zero bytes, offsets at its start
};
ReadBackScript ReadScript(const std::filesystem::path& folder);

// "0x0c400280".
std::string Address(std::uint32_t value);

}  // namespace lexaport::test
