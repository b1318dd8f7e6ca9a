#pragma once
// Export planning: where every dictionary of an export lies in the writer's dictionary area, the
// directory entries that tell the writer so, whether everything fits, and the export's frame
// (progress display, count check, planning, transfer).
//
// The state that outlives one export is an ExportSession, kept by the front end for as long as
// the program runs: above all the main table the writer holds as far as this program knows (from
// the last export that reported success, or loaded at start from the state file, MainTableStore.h).
// A jobs-only export does not rewrite the writer's main table, so its planning has to fit the
// jobs around what that table says: below the job table the table points to, and above the
// personal dictionary's last erase block.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/ExportedFileInfo.h"
#include "export/WriterDirEntry.h"
#include "export/WriterMemory.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/UserInteraction.h"

namespace lexaport {

// The planning's messages, used exactly.
namespace plan_message {
inline constexpr const char* kProgressTitle = "Export Writer Dictionaries";
inline constexpr const char* kTooMany =
    "There are %d dictionaries selected.  The writer can hold 1 personal dictionary and 64 additional "
    "dictionaries.";
inline constexpr const char* kNoWriterInformation = "Unable to get writer information";
inline constexpr const char* kPersonalTooLarge =
    "There is not enough room for your Personal Dictionary.  No files transferred.";
inline constexpr const char* kNotAllFit =
    "There is not enough room for all of the selected dictionaries.  No files transferred.";
inline constexpr const char* kJobsMayFit =
    "There is not enough room for all of the selected dictionaries.  No files transferred.  The job "
    "dictionaries MAY be able to be transferred if you choose to also send your personal dictionary "
    "along with them.";
inline constexpr const char* kTransferringUsb = "Transferring Dictionaries over the USB";
inline constexpr const char* kTransferringDisk = "Transferring Dictionaries to Disk";
}  // namespace plan_message

// ExportDictionaries' results.
inline constexpr int kExportSucceeded = 1;
inline constexpr int kExportFailed = 4;

// Where an export goes: the writer over USB, or removable media mounted at `folder` (where a drive
// letter once named the medium). The media transfer the front end supplies is made for that folder.
struct ExportDestination {
  bool usb = false;
  std::string folder;  // the medium's folder; unused for USB
};

using MainTable = std::array<WriterDirEntryStruct, 2>;  // [0] personal dictionary, [1] job table

// The part of the writer's memory an export erases: with the personal dictionary the whole area;
// with job dictionaries alone from the lowest job start rounded down to a multiple of 0x40000 up
// to the area's end.
struct EraseRange {
  std::uint32_t start = 0;
  std::uint32_t length = 0;
};

struct ExportSession {
  // --- The current plan, rebuilt by every planning that succeeds (untouched by one that fails).
  int sizeVariant = 0;                          // 0, 1, 2: 12, 16, 31 MiB
  MemoryArea area;                              // the dictionary area of that variant
  bool personalPresent = false;                 // the plan sends the personal dictionary
  // The main table the transfer writes when the personal dictionary is sent (record 0 the
  // personal dictionary at area.base + 640, record 1 the job table). The transfer fills in
  // record 0's checksum.
  MainTable mainTable;
  // One record per job dictionary, in list order (the entries after the personal one when it is
  // sent). The transfer fills in the checksums.
  std::vector<WriterDirEntryStruct> jobRecords;
  std::uint32_t eraseAndCopyTotal = 0;          // area size plus the lengths sent (USB progress)
  std::uint32_t copyTotal = 0;                  // the lengths sent (media progress)
  EraseRange erase;

  // --- What the writer holds as far as this program knows: the main table of the last export that
  // reported success with the personal dictionary (or loaded from `mainTableFile` at start).
  std::optional<MainTable> writerMainTable;
  // Where writerMainTable is kept between runs; empty: not kept.
  std::string mainTableFile;
};

// The transfer of a planned export to its destination (over USB, or to media), supplied by the
// front end. Fills in the checksums of the session's records; true when the transfer succeeded.
class IDictionaryTransfer {
 public:
  virtual ~IDictionaryTransfer() = default;
  virtual bool Transfer(ExportSession& session, bool personalPresent,
                        const std::vector<PelionExportedFileInfoStruct>& list,
                        platform::IProgressControl* progress) = 0;
};

// What the export works with. `usb` and `media` may be null where the front end offers no such
// transfer (an export that would need it fails with result 4).
struct ExportServices {
  platform::IUserInteraction& ui;
  platform::IFileSystem& files;
  platform::IClock& clock;
  IDictionaryTransfer* usb = nullptr;
  IDictionaryTransfer* media = nullptr;
};

// Planning's outcome, for a caller that reports it (`lexaport plan`).
struct PlanOutcome {
  bool planned = false;
  std::string message;  // the message that refused the export, as shown
};

// PlanExport: plans `list` into the session. True when every dictionary fits; the session then
// holds the plan. False after showing the message that says why (the session unchanged). The
// time fields are the files' modification times in local time, with the offset of `clock` now.
// A file whose status cannot be had throws platform::FileError.
PlanOutcome PlanExport(ExportSession& session, bool personalPresent,
                       const std::vector<PelionExportedFileInfoStruct>& list, platform::IUserInteraction& ui,
                       platform::IFileSystem& files, platform::IClock& clock);

enum class ExportMode {
  kTransfer,   // plan, then transfer
  kPlanOnly,   // plan and stop: nothing is sent or written (`lexaport plan`)
};

struct ExportOutcome {
  int result = kExportFailed;  // kExportSucceeded or kExportFailed
  PlanOutcome plan;
};

// ExportDictionaries: progress display ("Export Writer Dictionaries"), count check, PlanExport,
// then the transfer for the destination. After a transfer that reported success with the personal
// dictionary, the plan's main table becomes the writer's known one and is kept in the session's
// main-table file. In kPlanOnly mode the result is kExportSucceeded once planning succeeded.
ExportOutcome ExportDictionaries(ExportSession& session, const ExportDestination& destination,
                                 const std::vector<PelionExportedFileInfoStruct>& list, ExportServices& services,
                                 ExportMode mode = ExportMode::kTransfer);

}  // namespace lexaport
