#include "export/MediaExport.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "export/Crc32.h"
#include "export/WriterDirEntry.h"
#include "support/MessageText.h"

namespace lexaport {

using platform::FileError;
using platform::IFile;
using platform::kIdOk;
using platform::kIdYes;

// Ends an export early: the message is shown and the export returns false. File errors travel as
// this, so that a failed read or write is reported as the user's file, not as a system call.
class CMediaExport::Stop : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace {

// "Flash00.dat" onwards; the numbers stay below 65, so the name fits kProgramFileNameField, but
// the buffer holds the name of any int.
std::string DataFileName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, kDataFileFormat, number);
  return name;
}

// The transfer files a medium may hold from an earlier export, deleted before it is used again.
constexpr const char* kOldTransferFiles[] = {"MBOOT.SYS", "FLASH*.DAT", "MAINTAB.DAT", "JOBTAB.DAT"};
constexpr const char* kScriptNameToFind = "MBOOT.SYS";

}  // namespace

CMediaExport::CMediaExport(MediaExportServices services, std::string folder)
    : services_(services), folder_(std::move(folder)) {}

std::string CMediaExport::PathOf(const std::string& fileName) const {
  if (!folder_.empty() && folder_.back() == '/') return folder_ + fileName;
  return folder_ + "/" + fileName;
}

std::unique_ptr<IFile> CMediaExport::CreateOnMedium(const std::string& fileName) {
  const std::string path = PathOf(fileName);
  // On FAT, creating "MBoot.sys" truncates the "MBOOT.SYS" there; a folder that tells case apart
  // would keep both, and the writer could read the old one.
  services_.disk.DeleteMatchingFiles(folder_, fileName);
  std::unique_ptr<IFile> file = services_.files.CreateForWriting(path);
  if (!file) throw Stop(FillIn(media_message::kUnableToWrite, path));
  return file;
}

void CMediaExport::CloseOnMedium(std::unique_ptr<IFile>& file, const std::string& fileName) {
  if (!file) return;
  try {
    file->Sync();
  } catch (const FileError&) {
    file.reset();
    throw Stop(FillIn(media_message::kUnableToWrite, PathOf(fileName)));
  }
  file.reset();
}

std::uint64_t CMediaExport::FreeSpace() {
  const auto free = services_.disk.FreeSpace(folder_);
  if (!free) throw Stop(FillIn(media_message::kUnableToWrite, folder_));
  return *free;
}

// The room left for data (extra 584) or for the tables (extra 656) once the rest of the script is
// held back: its records and texts so far plus `extra`, rounded down to a multiple of 512. A free
// space below that leaves no room.
std::uint64_t CMediaExport::Room(std::uint64_t freeSpace, std::uint64_t extra) const {
  const std::uint64_t reserve = (script_.BufferedLength() + extra) / 512 * 512;
  return freeSpace > reserve ? freeSpace - reserve : 0;
}

int CMediaExport::Ask(const std::string& text, std::uint32_t type) {
  return platform::ShowMessageHidingProgress(services_.ui, progress_, text, type);
}

int CMediaExport::AskForDisk(const std::string& text) {
  if (progress_ == nullptr) return services_.ui.DiskPrompt(text, folder_);
  const bool visible = progress_->IsVisible();
  progress_->SetVisible(false);
  const int result = services_.ui.DiskPrompt(text, folder_);
  progress_->SetVisible(visible);
  return result;
}

void CMediaExport::ShowProgress(std::uint64_t bytesCopied) {
  if (progress_ == nullptr || session_->copyTotal == 0) return;
  const int position = static_cast<int>((bytesCopied * 100 + session_->copyTotal / 2) / session_->copyTotal);
  if (position == shownPosition_) return;
  shownPosition_ = position;
  progress_->SetPosition(position);
}

void CMediaExport::AddTextRecord(const std::string& text) { script_.AddText(text); }

void CMediaExport::AddRecord(std::uint32_t type, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                             const std::string& fileName) {
  ScriptRecord record;
  record.type = type;
  record.values[0] = a;
  record.values[1] = b;
  record.values[2] = c;
  record.fileName = fileName;
  script_.AddRecord(record);
}

bool CMediaExport::PrepareDisk() {
  script_.ClearBuffers();
  std::string prompt = FillIn(media_message::kInsertDisk, std::to_string(nextDisk_), folder_);
  platform::IDiskService& disk = services_.disk;
  for (;;) {
    if (AskForDisk(prompt) != kIdOk) {
      cancelledAtDisk_ = nextDisk_;
      return false;
    }
    if (disk.CheckFolder(folder_) != platform::FolderState::kUsable || !disk.FreeSpace(folder_)) {
      prompt = media_message::kUnableToAccess;
      continue;
    }
    if (const auto scriptTime = disk.FileTime(folder_, kScriptNameToFind)) {
      // A script written since this export began means a disk of this set: writing over it would
      // destroy a disk the writer still needs. The question is asked on any folder, for a folder
      // on a fixed disk loses the same way.
      if (nextDisk_ > 1 && exportStart_ && *scriptTime >= *exportStart_ &&
          Ask(media_message::kCurrentSet, platform::kMbYesNo | platform::kMbIconQuestion) != kIdYes) {
        continue;
      }
      if (disk.IsRemovable(folder_)) {
        for (const char* pattern : kOldTransferFiles) disk.DeleteMatchingFiles(folder_, pattern);
      }
    }
    const auto free = disk.FreeSpace(folder_);
    if (!free) {
      prompt = media_message::kUnableToAccess;
      continue;
    }
    if (*free < kMinimumDiskSpace) {
      prompt = media_message::kNotEnoughSpace;
      continue;
    }
    script_.SetDiskNumber(static_cast<std::uint32_t>(nextDisk_));
    disksUsed_.push_back(folder_);
    if (!statusText_.empty()) AddTextRecord(statusText_);
    return true;
  }
}

void CMediaExport::WriteScript() {
  try {
    script_.WriteTo(*scriptFile_);
  } catch (const FileError&) {
    scriptFile_.reset();
    throw Stop(FillIn(media_message::kUnableToWrite, PathOf(kScriptFileName)));
  }
  CloseOnMedium(scriptFile_, kScriptFileName);
}

// Leaves the disk in the drive (its script ends with the prompt for the next one) and takes the
// next. False when the user cancelled.
bool CMediaExport::ChangeDisk() {
  AddTextRecord(FillIn(media_message::kNextDisk, nextDisk_));
  AddRecord(REC_NEXT_DISK);
  WriteScript();
  if (!PrepareDisk()) return false;
  ++nextDisk_;
  return true;
}

bool CMediaExport::CopyToFlashFile(IFile& source, const std::string& sourcePath, std::unique_ptr<IFile>& destination,
                                   const std::string& fileName, std::uint32_t start, std::uint32_t& checksum,
                                   std::uint64_t room) {
  std::uint64_t length = 0;
  try {
    length = source.Length();
  } catch (const FileError&) {
    throw Stop(FillIn(media_message::kUnableToRead, sourcePath));
  }
  std::uint64_t copied = 0;
  std::uint64_t piece = 0;
  std::uint32_t crc = 0xFFFFFFFF;  // the CCrc32 register, fed block by block
  while (copied < length) {
    if (room == 0) {
      if (piece > 0) {
        AddRecord(REC_PROGRAM, static_cast<std::uint32_t>(start + copied - piece), static_cast<std::uint32_t>(piece),
                  static_cast<std::uint32_t>(length), fileName);
      }
      piece = 0;
      CloseOnMedium(destination, fileName);
      if (!ChangeDisk()) return false;
      destination = CreateOnMedium(fileName);
      room = Room(FreeSpace(), kDataReserveExtra);
      scriptFile_ = CreateOnMedium(kScriptFileName);
      // A disk too full for a single byte of data after the script's reserve: the next one.
      continue;
    }
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>({length - copied, kCopyPiece, room}));
    std::size_t got = 0;
    try {
      got = platform::ReadUpTo(source, copyBuffer_.data(), n);
    } catch (const FileError&) {
      throw Stop(FillIn(media_message::kUnableToRead, sourcePath));
    }
    // A source that ends early has changed since it was planned; its planned length is wrong.
    if (got != n) throw Stop(FillIn(media_message::kUnableToRead, sourcePath));
    crc = ~Crc32Update(copyBuffer_.data(), n, ~crc);
    try {
      destination->Write(copyBuffer_.data(), n);
    } catch (const FileError&) {
      throw Stop(FillIn(media_message::kUnableToWrite, PathOf(fileName)));
    }
    copied += n;
    piece += n;
    room -= n;
    bytesCopied_ += n;
    ShowProgress(bytesCopied_);
  }
  checksum = crc;
  AddRecord(REC_PROGRAM, static_cast<std::uint32_t>(start + copied - piece), static_cast<std::uint32_t>(piece),
            static_cast<std::uint32_t>(length), fileName);
  return true;
}

// Copies the dictionary of `record` to the data file `fileName`, the checksum into `checksum`.
// False when the user cancelled a disk change.
bool CMediaExport::SendDictionary(const WriterDirEntryStruct& record, const std::string& fileName,
                                  std::uint32_t& checksum) {
  std::unique_ptr<IFile> source = services_.files.OpenForReading(record.path, platform::Sharing::kDenyWrite);
  if (!source) throw Stop(FillIn(media_message::kUnableToRead, record.path));
  // The directory entry says how long the dictionary is; a file that has changed since planning
  // would put other bytes in the writer than the entry describes.
  std::uint64_t length = 0;
  try {
    length = source->Length();
  } catch (const FileError&) {
    throw Stop(FillIn(media_message::kUnableToRead, record.path));
  }
  if (length != record.length) throw Stop(FillIn(media_message::kUnableToRead, record.path));
  std::unique_ptr<IFile> destination = CreateOnMedium(fileName);
  const std::uint64_t room = Room(FreeSpace(), kDataReserveExtra);
  if (!CopyToFlashFile(*source, record.path, destination, fileName, record.start, checksum, room)) return false;
  // Closed (and on the medium) before the free space is read again: a file system may count
  // unwritten blocks late.
  CloseOnMedium(destination, fileName);
  return true;
}

void CMediaExport::WriteTable(const std::string& fileName, const std::vector<std::uint8_t>& bytes) {
  std::unique_ptr<IFile> file = CreateOnMedium(fileName);
  try {
    file->Write(bytes.data(), bytes.size());
  } catch (const FileError&) {
    file.reset();
    throw Stop(FillIn(media_message::kUnableToWrite, PathOf(fileName)));
  }
  CloseOnMedium(file, fileName);
}

bool CMediaExport::ExportToMedia(ExportSession& session, bool personalPresent,
                                 const std::vector<PelionExportedFileInfoStruct>& list,
                                 platform::IProgressControl* progress) {
  (void)list;  // the session's records name the files and say where they go
  session_ = &session;
  progress_ = progress;
  statusText_.clear();
  nextDisk_ = 1;
  script_.Restart();
  bytesCopied_ = 0;
  shownPosition_ = -1;
  exportStart_.reset();
  disksUsed_.clear();
  cancelledAtDisk_ = 0;
  copyBuffer_.resize(kCopyPiece);
  const bool hasJobs = !session.jobRecords.empty();

  bool succeeded = false;
  try {
    succeeded = [&] {
      if (!PrepareDisk()) return false;
      nextDisk_ = 2;
      scriptFile_ = CreateOnMedium(kScriptFileName);
      // The medium's own clock dates the scripts of this set, so the start is taken from it: a
      // script of this set is then never older, whatever the computer's clock or the medium's
      // time resolution.
      exportStart_ = services_.disk.FileTime(folder_, kScriptNameToFind);

      AddTextRecord(media_message::kErasing);
      statusText_ = media_message::kProgrammingMain;
      AddRecord(REC_PROGRESS, 1, 0, session.eraseAndCopyTotal - session.copyTotal);
      if (personalPresent) {
        AddRecord(REC_ERASE, session.area.base, session.area.size);
      } else if (hasJobs) {
        AddRecord(REC_ERASE, session.erase.start, session.erase.length);
      } else {
        Ask(media_message::kNothingSelected, platform::kMbOk);
        return false;
      }
      if (progress_ != nullptr) progress_->SetPosition(0);
      shownPosition_ = 0;
      AddRecord(REC_PROGRESS, 1, 0, 2 * session.copyTotal);

      int fileNumber = 0;
      if (personalPresent) {
        AddTextRecord(media_message::kProgrammingMain);
        statusText_ = media_message::kProgrammingMain;
        std::uint32_t checksum = 0;
        if (!SendDictionary(session.mainTable[0], DataFileName(fileNumber++), checksum)) return false;
        session.mainTable[0].checksum = checksum;
      }
      for (WriterDirEntryStruct& record : session.jobRecords) {
        AddTextRecord(media_message::kProgrammingJobs);
        statusText_ = media_message::kProgrammingJobs;
        std::uint32_t checksum = 0;
        if (!SendDictionary(record, DataFileName(fileNumber++), checksum)) return false;
        record.checksum = checksum;
      }

      // The tables need their own bytes, not only the main table's 640: seven job dictionaries
      // make a job table of 2240.
      const std::uint64_t tableBytes =
          std::max<std::uint64_t>(kMainTableSize, (personalPresent ? kMainTableSize : 0) +
                                                      kDirEntrySize * session.jobRecords.size());
      if (Room(FreeSpace(), kTableReserveExtra) < tableBytes) {
        if (!ChangeDisk()) return false;
        scriptFile_ = CreateOnMedium(kScriptFileName);
      }
      AddTextRecord(media_message::kUpdatingDirectory);
      statusText_ = media_message::kUpdatingDirectory;

      if (personalPresent) {
        std::vector<std::uint8_t> bytes(kMainTableSize);
        EncodeDirEntry(session.mainTable[0], bytes.data());
        EncodeDirEntry(session.mainTable[1], bytes.data() + kDirEntrySize);
        WriteTable(kMainTableFileName, bytes);
        AddRecord(REC_PROGRAM, session.area.base, kMainTableSize, kMainTableSize, kMainTableFileName);
      }
      if (hasJobs) {
        std::vector<std::uint8_t> bytes(kDirEntrySize * session.jobRecords.size());
        for (std::size_t i = 0; i < session.jobRecords.size(); ++i) {
          EncodeDirEntry(session.jobRecords[i], bytes.data() + i * kDirEntrySize);
        }
        WriteTable(kJobTableFileName, bytes);
        const auto length = static_cast<std::uint32_t>(bytes.size());
        AddRecord(REC_PROGRAM, JobTableAddress(session.area), length, length, kJobTableFileName);
      }
      AddTextRecord(media_message::kFinished);
      AddRecord(REC_FINISH);
      AddRecord(REC_END);
      WriteScript();
      return true;
    }();
  } catch (const Stop& stop) {
    Ask(stop.what(), platform::kMbOk);
    succeeded = false;
  }
  scriptFile_.reset();
  session_ = nullptr;
  progress_ = nullptr;
  return succeeded;
}

}  // namespace lexaport
