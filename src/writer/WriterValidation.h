#pragma once
// What the writer checks of its dictionary area before it uses it: after CMD_VALIDATE and after
// a media transfer, and what `lexaport writer inspect` shows.
//
// The writer finds everything from the main table at the area's base: record 1 is the personal
// dictionary's entry, record 2 points to the job table (at the top of one of the three size
// variants), and the job table lists the job dictionaries up to the first entry without the
// signature, 64 at most. Each dictionary must lie between the main table and the job table,
// apart from every other, carry the checksum of its bytes as they are in memory, and be a sound
// writer dictionary file. Every problem names the dictionary, the field, what was expected and
// what was found.
//
// Decisions on what the writer makes of its tables:
// - A main table that is wholly erased means no dictionaries: a writer that never received one is
//   valid. Once either record is written, both must be: an erased record 2 leaves the job table
//   unreachable and is a problem.
// - The personal dictionary is held to the same range as every dictionary, [base + 640, job
//   table), not to base + 640 exactly; the job table's address must be that of one of the three
//   size variants, and it fixes the variant, so the top of the dictionaries.
// - The checksum is compared with the raw CRC-32 register over the bytes in memory (the common
//   CRC-32's complement); a zero-length dictionary is no sound dictionary file.
// - After a transfer, bytes it programmed outside the main table, the job table entries read and
//   the dictionaries they list are a problem: the writer cannot find them (a job table where the
//   main table does not point, a job dictionary its entry misplaces). Earlier transfers' data is
//   not held to account, nor is anything when an image is merely inspected.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/WriterDirEntry.h"
#include "writer/FlashMemory.h"

namespace lexaport::writer {

struct DirectoryItem {
  std::string name;  // "personal dictionary", "job dictionary 2"
  WriterDirEntryStruct entry;
  std::size_t entryCount = 0;  // entries of its writer dictionary file (when the file is sound)
  bool sound = false;          // the entry and the bytes it lists passed every check
};

struct ValidationReport {
  bool mainTableErased = false;  // nothing was ever written there: no dictionaries
  std::optional<DirectoryItem> personal;
  std::optional<std::uint32_t> jobTableAddress;  // where the main table points
  int sizeVariant = -1;                          // the variant whose job table that is
  std::vector<DirectoryItem> jobs;
  std::vector<std::string> problems;
  bool Valid() const { return problems.empty(); }
};

// Validates the directory and the dictionaries in `memory`. With `checkProgrammed`, bytes the
// current transfer programmed (FlashMemory::Programmed) outside the tables and the dictionaries
// they list are problems too: data the writer cannot find.
ValidationReport ValidateWriterMemory(const FlashMemory& memory, bool checkProgrammed);

// The dictionary the writer would use for a lookup: the personal one (job 0) or job N (from 1),
// read from memory into `bytes`. False, with `error`, when there is no such dictionary or its
// entry does not lie in the area.
bool ReadDirectoryDictionary(const FlashMemory& memory, int job, std::vector<std::uint8_t>& bytes, std::string& error);

}  // namespace lexaport::writer
