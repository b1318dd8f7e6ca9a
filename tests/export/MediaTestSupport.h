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

// `size` bytes that differ from file to file (`seed`): a stand-in for a dictionary where the
// export fails before a set is made.
Bytes SomeBytes(std::size_t size, std::uint32_t seed);

// Writer dictionary files: a bundled sample converted ("personal", "job-kowalczyk-trial",
// "job-medical-depositions"), or a generated dictionary of `entries` entries converted. Each is
// made once per test program.
const Bytes& SampleWriterFile(const std::string& name);
const Bytes& GeneratedWriterFile(std::uint64_t entries);

// Carries out the set in `disks` (disk 1 first) in the writer emulator; a test failure for every
// problem the writer finds or when the set does not end. Gives the memory's bytes at `address`.
Bytes ReplayMedia(const std::vector<std::string>& disks, std::uint32_t address = 0, std::size_t length = 0);
// The same for sets carried out one after the other into one writer (a jobs-only set after one
// with the personal dictionary, whose main table it relies on); each must be valid.
void ReplayMediaSets(const std::vector<std::vector<std::string>>& sets);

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
