/*
 * Supplies inputs and checks for the media export tests. It converts bundled or generated RTF
 * dictionaries into writer files and caches each result in a function-local static map, so every
 * later call with the same key returns the same bytes. It builds an export session by hand,
 * replays disk sets in a writer emulator, and parses a disk's read-back script into records and
 * readable lines. Problems are reported as gtest failures rather than returned.
 */
#include "export/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <map>
#include <sstream>

#include "app/DictionaryConversion.h"
#include "export/WriterMemory.h"
#include "gen/DictionaryGenerator.h"
#include "platform/MemoryFileSystem.h"
#include "platform/Native.h"
#include "support/ByteOrder.h"
#include "writer/MediaTransfer.h"

namespace lexaport::test {

namespace {

// The length is the file's size on disk at call time. Every entry made here carries the same fixed
// time.
WriterDirEntryStruct EntryFor(const std::string& path, std::uint32_t kind, std::uint32_t start) {
  WriterDirEntryStruct entry;
  entry.kind = kind;
  entry.start = start;
  entry.length = static_cast<std::uint32_t>(std::filesystem::file_size(path));
  entry.time = 1700000000;
  entry.path = path;
  return entry;
}

// Runs the real conversion on an in-memory file system with a fixed clock, then returns the bytes
// written at the writer path the conversion reports.
Bytes ConvertRtf(const Bytes& rtf) {
  platform::MemoryFileSystem files;
  files.SetFile("/in/dictionary.rtf", rtf);
  platform::FixedClock clock{20261213};
  const DictionaryConversion c = ConvertDictionary(files, clock, "/in/dictionary.rtf", "/tmp/dictionary.zqdct");
  EXPECT_TRUE(c.outcome.Converted());
  return *files.FindFile(c.writerPath);
}

}  // namespace

// The map is keyed by sample name. std::map never moves its nodes, so returned references stay
// valid as more names are added.
const Bytes& SampleWriterFile(const std::string& name) {
  static std::map<std::string, Bytes> made;
  auto it = made.find(name);
  if (it == made.end()) {
    it = made.emplace(name, ConvertRtf(ReadFileBytes(std::filesystem::path(LEXAPORT_SAMPLES_DIR) / (name + ".rtf"))))
             .first;
  }
  return it->second;
}

// Generates the RTF text into a string stream and converts it. The result is cached per entry
// count, like the samples.
const Bytes& GeneratedWriterFile(std::uint64_t entries) {
  static std::map<std::uint64_t, Bytes> made;
  auto it = made.find(entries);
  if (it == made.end()) {
    std::ostringstream rtf;
    bench::GeneratorOptions options;
    options.entries = entries;
    bench::GenerateDictionary(options, rtf);
    it = made.emplace(entries, ConvertRtf(B(rtf.str()))).first;
  }
  return it->second;
}

namespace {

void Replay(writer::WriterEmulator& emulator, const std::vector<std::string>& disks) {
  // Problems already held by the emulator are skipped, so a reused emulator fails the test only
  // for problems raised by this transfer.
  const std::size_t known = emulator.Problems().size();
  const writer::MediaReport report = writer::RunMediaTransfer(emulator, platform::NativeFileSystem(), disks);
  EXPECT_TRUE(report.completed) << "the set did not end";
  for (std::size_t i = known; i < emulator.Problems().size(); ++i) ADD_FAILURE() << "writer: " << emulator.Problems()[i];
  EXPECT_TRUE(report.validation.Valid());
}

}  // namespace

void ReplayMediaSets(const std::vector<std::vector<std::string>>& sets) {
  writer::WriterEmulator emulator;
  // One emulator serves every set in turn, so a later set finds the memory and main table left by
  // the earlier ones.
  for (const auto& disks : sets) Replay(emulator, disks);
}

Bytes ReplayMedia(const std::vector<std::string>& disks, std::uint32_t address, std::size_t length) {
  writer::WriterEmulator emulator;
  Replay(emulator, disks);
  Bytes bytes;
  // A length of zero skips the read and returns empty bytes.
  if (length > 0) {
    EXPECT_TRUE(emulator.Memory().Read(address, length, bytes));
  }
  return bytes;
}

ExportSession PlanByHand(const std::string& personalPath, const std::vector<std::string>& jobPaths) {
  ExportSession session;
  GetMemoryArea(0, kDictionaryAreaKind, session.area);
  const std::uint32_t top = JobTableAddress(session.area);
  session.personalPresent = !personalPath.empty();
  if (session.personalPresent) {
    // The personal dictionary sits right after the main table, and the second main-table slot
    // points jobs at the job-table address.
    session.mainTable[0] = EntryFor(personalPath, kKindPersonal, session.area.base + kMainTableSize);
    session.mainTable[1].kind = kKindJob;
    session.mainTable[1].start = top;
    session.copyTotal += session.mainTable[0].length;
  }
  std::uint32_t next = top;
  for (const std::string& path : jobPaths) {
    const auto length = static_cast<std::uint32_t>(std::filesystem::file_size(path));
    // Each job ends where the previous one starts, rounded down. For example, with alignment 64,
    // top 4096 and a 100-byte job: (4096-100)/64*64 = 62*64 = 3968.
    next = (next - length) / kJobStartAlignment * kJobStartAlignment;
    session.jobRecords.push_back(EntryFor(path, kKindJob, next));
    session.copyTotal += length;
  }
  // Adds the full area size even when only part of the area is erased.
  session.eraseAndCopyTotal = session.copyTotal + session.area.size;
  if (session.personalPresent) {
    session.erase = {session.area.base, session.area.size};
  } else if (!jobPaths.empty()) {
    const std::uint32_t start = next / kEraseBlock * kEraseBlock;
    session.erase = {start, session.area.base + session.area.size - start};
  }
  return session;
}

std::vector<PelionExportedFileInfoStruct> ListOf(const std::string& personalPath, const std::vector<std::string>& jobPaths) {
  std::vector<PelionExportedFileInfoStruct> list;
  if (!personalPath.empty()) list.push_back({kPersonalDictionaryName, personalPath, kKindPersonal});
  for (const std::string& path : jobPaths) {
    // Jobs are named by their file stem, so "/x/a.bin" becomes "a".
    list.push_back({std::filesystem::path(path).stem().string(), path, kKindJob});
  }
  return list;
}

Bytes SomeBytes(std::size_t size, std::uint32_t seed) {
  Bytes bytes(size);
  // The same size and seed always give the same bytes. Each byte is the low byte of the state
  // after three shift-xor steps.
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<std::uint8_t>(x);
  }
  return bytes;
}

std::string Address(std::uint32_t value) {
  char text[16];
  // The 16-byte buffer holds "0x", eight zero-padded hex digits and the terminator.
  std::snprintf(text, sizeof text, "0x%08x", value);
  return text;
}

ReadBackScript ReadScript(const std::filesystem::path& folder) {
  ReadBackScript script;
  const Bytes bytes = ReadFileBytes(folder / kScriptFileName);
  if (bytes.size() < kScriptHeaderSize) {
    ADD_FAILURE() << "no script in " << folder;
    return script;
  }
  EXPECT_EQ(std::memcmp(bytes.data(), kScriptFormatMark, 4), 0);
  script.diskNumber = LoadU32(bytes.data() + script_header_offset::kDiskNumber);
  const std::uint32_t stringArea = LoadU32(bytes.data() + script_header_offset::kStringAreaOffset);
  EXPECT_LE(stringArea, bytes.size());
  std::size_t at = kScriptHeaderSize;
  std::vector<std::uint32_t> textOffsets;
  // The record type is read at offset 4, so at least 8 bytes must remain before the string area. A
  // record that would cross the string area stops the loop, and the check after the loop then
  // fails.
  while (at + 8 <= stringArea) {
    const std::uint32_t type = LoadU32(bytes.data() + at + 4);
    if (at + ScriptRecordSize(type) > stringArea) break;
    const ScriptRecord record = DecodeScriptRecord(bytes.data() + at);
    at += ScriptRecordSize(type);
    script.records.push_back(record);
    const std::uint32_t* v = record.values;
    switch (record.type) {
      case REC_TEXT: {
        // A text's value is an offset into the string area. The text runs to the first zero byte
        // or the end of the file.
        const std::size_t start = stringArea + v[0];
        std::string text;
        for (std::size_t i = start; i < bytes.size() && bytes[i] != 0; ++i) text += static_cast<char>(bytes[i]);
        textOffsets.push_back(v[0]);
        script.texts.push_back(text);
        script.lines.push_back("TEXT " + text);
        break;
      }
      case REC_PROGRESS: script.lines.push_back("PROGRESS " + std::to_string(v[2])); break;
      case REC_ERASE: script.lines.push_back("ERASE " + Address(v[0]) + " " + Address(v[1])); break;
      case REC_PROGRAM:
        script.lines.push_back("PROGRAM " + record.fileName + " " + Address(v[0]) + " " + std::to_string(v[1]) + " " +
                               std::to_string(v[2]));
        break;
      case REC_NEXT_DISK: script.lines.push_back("NEXT_DISK"); break;
      case REC_FINISH: script.lines.push_back("FINISH"); break;
      case REC_END: script.lines.push_back("END"); break;
      default: script.lines.push_back("TYPE " + std::to_string(record.type)); break;
    }
  }
  EXPECT_EQ(at, stringArea) << "records do not end at the string area";
  // The string area is exactly the texts in order, each with two zero bytes after it.
  std::size_t expected = 0;
  // Texts must follow one another, each with two zero bytes after it. For example, "ab" and "c"
  // need offsets 0 and 4 and a 7-byte string area.
  for (std::size_t i = 0; i < script.texts.size(); ++i) {
    if (textOffsets[i] != expected) script.stringsWellFormed = false;
    const std::size_t end = stringArea + expected + script.texts[i].size();
    if (end + 2 > bytes.size() || bytes[end] != 0 || bytes[end + 1] != 0) script.stringsWellFormed = false;
    expected += script.texts[i].size() + 2;
  }
  if (stringArea + expected != bytes.size()) script.stringsWellFormed = false;
  return script;
}

}  // namespace lexaport::test
