#pragma once
// The export to removable media (an SD card or a diskette): the planned dictionaries are written
// to the medium with a transfer script, "MBoot.sys", that the writer carries out later. Files in
// the medium's folder (TransferScript.h has their layouts):
//
//   MBoot.sys     the script of this disk: texts to show, the erase, which piece of which data
//                 file goes to which address, and whether another disk follows
//   FlashNN.dat   one per dictionary (personal first, then the jobs in list order); a dictionary
//                 that does not fit goes on under the same name on the next disk
//   MainTab.dat   the main table (only when the personal dictionary is sent)
//   JobTab.dat    the job table (only when job dictionaries are sent)
//
// When the medium is full, the user is asked for the next disk; every disk carries its own script,
// numbered in the set, and the record sequence numbers go on across the disks.
//
// The export succeeds only when every data file, both tables and the last script were written,
// put onto the medium (IFile::Sync) and closed without error. A source that cannot be read or a
// medium that cannot be written (full before the computed room is used, write-protected, removed)
// stops it with a message naming the file.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "export/ExportPlan.h"
#include "export/ExportedFileInfo.h"
#include "export/ScriptAssembly.h"
#include "export/TransferTexts.h"
#include "platform/DiskService.h"
#include "platform/FileSystem.h"
#include "platform/UserInteraction.h"

namespace lexaport {

// The texts the media export shows and writes, used exactly.
namespace media_message {
inline constexpr const char* kInsertDisk = "Please insert disk number %d into drive %s and press OK";
inline constexpr const char* kUnableToAccess = "Unable to access disk.  Please insert a new disk and press OK.";
inline constexpr const char* kNotEnoughSpace =
    "There is not enough space on this disk.  Please erase some of the files on it or choose another.";
inline constexpr const char* kCurrentSet = "This disk belongs to the current set.\n\nDo you still want to use it?";
inline constexpr const char* kNothingSelected = transfer_text::kNothingSelected;
inline constexpr const char* kUnableToWrite = "Unable to write %s.  The disk may be full, write-protected or removed.";
inline constexpr const char* kUnableToRead = "Unable to read %s.";
// Texts of the script, shown by the writer.
inline constexpr const char* kErasing = transfer_text::kErasing;
inline constexpr const char* kProgrammingMain = "Programming the Main Dictionary";
inline constexpr const char* kProgrammingJobs = "Programming Job Dictionaries";
inline constexpr const char* kUpdatingDirectory = transfer_text::kUpdatingDirectory;
inline constexpr const char* kNextDisk = "Please insert disk number %d";
inline constexpr const char* kFinished = "Finished.  Please remove the disk and press OK";
}  // namespace media_message

// A disk is refused with less than this free.
inline constexpr std::uint64_t kMinimumDiskSpace = 2048;
// Data are copied in pieces of at most this many bytes, through one buffer.
inline constexpr std::size_t kCopyPiece = 65536;
// What the reserve for the rest of the script adds to the script's length when room for data is
// weighed, and when room for the tables is.
inline constexpr std::uint64_t kDataReserveExtra = 584;
inline constexpr std::uint64_t kTableReserveExtra = 656;

struct MediaExportServices {
  platform::IUserInteraction& ui;
  platform::IFileSystem& files;
  platform::IDiskService& disk;
};

// ExportToMedia and its steps. One object serves one destination folder (the stored destination);
// the disk prompts may move it to another folder (a new card mounted under another name).
class CMediaExport final : public IDictionaryTransfer {
 public:
  CMediaExport(MediaExportServices services, std::string folder);

  bool Transfer(ExportSession& session, bool personalPresent, const std::vector<PelionExportedFileInfoStruct>& list,
                platform::IProgressControl* progress) override {
    return ExportToMedia(session, personalPresent, list, progress);
  }

  // Writes the planned dictionaries of `session` to the medium; fills in the checksums of its main
  // table's record 0 and its job records. True when every file and the last script were written.
  bool ExportToMedia(ExportSession& session, bool personalPresent, const std::vector<PelionExportedFileInfoStruct>& list,
                     platform::IProgressControl* progress);

  // The folder of the disk in the drive (after the prompts, the one the user gave last).
  const std::string& Folder() const { return folder_; }
  // The folders of the disks the last export accepted, disk 1 first.
  const std::vector<std::string>& DisksUsed() const { return disksUsed_; }
  // The disk whose prompt the user cancelled in the last export, or 0.
  int CancelledAtDisk() const { return cancelledAtDisk_; }

 private:
  class Stop;  // ends an export with a message (ExportToMedia shows it)

  bool PrepareDisk();
  bool CopyToFlashFile(platform::IFile& source, const std::string& sourcePath, std::unique_ptr<platform::IFile>& destination,
                       const std::string& fileName, std::uint32_t start, std::uint32_t& checksum, std::uint64_t room);
  bool ChangeDisk();
  void WriteScript();
  void AddTextRecord(const std::string& text);
  void AddRecord(std::uint32_t type, std::uint32_t a = 0, std::uint32_t b = 0, std::uint32_t c = 0,
                 const std::string& fileName = {});
  bool SendDictionary(const WriterDirEntryStruct& record, const std::string& fileName, std::uint32_t& checksum);
  void WriteTable(const std::string& fileName, const std::vector<std::uint8_t>& bytes);

  std::string PathOf(const std::string& fileName) const;
  std::unique_ptr<platform::IFile> CreateOnMedium(const std::string& fileName);
  void CloseOnMedium(std::unique_ptr<platform::IFile>& file, const std::string& fileName);
  std::uint64_t FreeSpace();
  std::uint64_t Room(std::uint64_t freeSpace, std::uint64_t extra) const;
  int Ask(const std::string& text, std::uint32_t type);
  int AskForDisk(const std::string& text);
  void ShowProgress(std::uint64_t bytesCopied);

  MediaExportServices services_;
  std::string folder_;

  // State of one export.
  ExportSession* session_ = nullptr;
  platform::IProgressControl* progress_ = nullptr;
  ScriptAssembly script_;
  std::unique_ptr<platform::IFile> scriptFile_;
  int nextDisk_ = 1;
  std::string statusText_;
  std::optional<std::int64_t> exportStart_;
  std::uint64_t bytesCopied_ = 0;
  int shownPosition_ = -1;
  std::vector<std::uint8_t> copyBuffer_;
  std::vector<std::string> disksUsed_;
  int cancelledAtDisk_ = 0;
};

}  // namespace lexaport
