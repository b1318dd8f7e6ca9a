/*
 * Builds an ExportSession by hand with the layout planning would give: the whole 12 MiB area
 * erased, a personal dictionary placed just above the main table, and job dictionaries stacked
 * downward from below the job table. Personal and Job each store their bytes as files in the
 * in-memory file system, add entries to the export list and to the session, and grow the
 * erase-and-copy total. Transfer then runs ExportOverUsb on the given host with the scripted
 * interaction. Call Personal before any Job, since Job narrows the erase range while no personal
 * dictionary is set and Personal does not widen it again.
 */
#pragma once
// A planned export as the planning leaves it (12 MiB area, the personal dictionary at its base,
// job dictionaries from the top down), its files in memory, sent with ExportOverUsb to whatever
// bus the test gives.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "common/ScriptedInteraction.h"
#include "export/Crc32.h"
#include "export/ExportOverUsb.h"
#include "export/WriterDirEntry.h"
#include "export/WriterMemory.h"
#include "platform/MemoryFileSystem.h"

namespace lexaport::test {

inline constexpr std::uint32_t kBase = kDictionaryAreaBase;
inline constexpr std::uint32_t kSize = 0xC00000;
// Highest address a job dictionary may end at: the job table takes the last kJobTableSize bytes of
// the area.
inline constexpr std::uint32_t kTop = kBase + kSize - kJobTableSize;

inline std::vector<std::uint8_t> Pattern(std::size_t length, int seed) {
  std::vector<std::uint8_t> bytes(length);
  // i * 31 repeats every 256 bytes; the i >> 11 term shifts it every 2048 bytes, so with seed 1
  // byte 0 is 1 and byte 2048 is 2.
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + seed + (i >> 11));
  return bytes;
}

// The checksum a directory entry stores for these bytes.
inline std::uint32_t Register(const std::vector<std::uint8_t>& bytes) {
  CCrc32 crc(0xFFFFFFFF);
  for (std::uint8_t b : bytes) crc.Update(b);
  return crc.Value();
}

struct PlannedUsbExport {
  platform::MemoryFileSystem files;
  ScriptedInteraction ui;
  ExportSession session;
  std::vector<PelionExportedFileInfoStruct> list;
  bool personal = false;
  std::uint32_t top = kTop;

  PlannedUsbExport() {
    session.area = {kBase, kSize};
    session.eraseAndCopyTotal = kSize;
    session.erase = {kBase, kSize};
  }

  void Personal(std::size_t length) { Personal(Pattern(length, 1)); }
  void Personal(std::vector<std::uint8_t> bytes) {
    const std::uint32_t length = static_cast<std::uint32_t>(bytes.size());
    files.SetFile("/t/perdict.zqdcx", std::move(bytes));
    // Inserted at the front so the personal dictionary comes before the jobs in the export list
    // whatever the call order.
    list.insert(list.begin(), {"perdict$", "/t/perdict.zqdcx", kKindPersonal});
    personal = true;
    session.personalPresent = true;
    session.mainTable[0].kind = kKindPersonal;
    session.mainTable[0].start = kBase + kMainTableSize;
    session.mainTable[0].length = length;
    session.mainTable[0].path = "/t/perdict.zqdcx";
    session.mainTable[1].kind = kKindJob;
    session.mainTable[1].start = kTop;
    session.eraseAndCopyTotal += length;
  }

  // Seeds start at 2 and rise by one per job already added, so no job shares the personal pattern
  // (seed 1) or another job's.
  void Job(std::size_t length) { Job(Pattern(length, static_cast<int>(session.jobRecords.size()) + 2)); }
  void Job(std::vector<std::uint8_t> bytes) {
    const std::uint32_t length = static_cast<std::uint32_t>(bytes.size());
    const std::string path = "/t/job" + std::to_string(session.jobRecords.size()) + ".zqdcx";
    files.SetFile(path, std::move(bytes));
    list.push_back({"job", path, kKindJob});
    WriterDirEntryStruct record;
    record.kind = kKindJob;
    // Each job ends at or below the current top, its start rounded down to kJobStartAlignment; top
    // then drops to that start so the next job lies below it.
    record.start = (top - length) / kJobStartAlignment * kJobStartAlignment;
    record.length = length;
    record.path = path;
    top = record.start;
    session.jobRecords.push_back(record);
    session.eraseAndCopyTotal += length;
    if (!personal) {
      // Without a personal dictionary only the blocks from the lowest job to the end of the area
      // are erased, the start rounded down to an erase block.
      const std::uint32_t start = top / kEraseBlock * kEraseBlock;
      session.erase = {start, kBase + kSize - start};
    }
  }

  bool Transfer(platform::IUsbHost& host, unsigned responseTimeoutMs = kDefaultResponseTimeoutMs) {
    UsbConnectionSettings settings;
    // No pause on closing keeps tests fast, and the response timeout lets a test shorten the wait
    // on a silent device.
    settings.closePause = std::chrono::milliseconds(0);
    settings.device.inTimeoutMs = responseTimeoutMs;
    ExportOverUsb usb(host, ui, files, settings);
    auto progress = ui.CreateProgress();
    progress->Start();
    const bool result = usb.Transfer(session, personal, list, progress.get());
    progress->Stop();
    return result;
  }
};

}  // namespace lexaport::test
