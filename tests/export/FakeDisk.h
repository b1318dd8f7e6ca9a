#pragma once
// Media for the export tests: real folders (so that the writer emulator can carry out the sets),
// with what a medium does to the export faked around them.
//
// FakeDiskService answers for each folder as its FakeMedium says: capacity, removable or not,
// free space that cannot be read, a free space that claims more than the medium holds, a folder
// that cannot be written. Finding and deleting the transfer files is the native service's.
//
// MediumFileSystem is the native file system with the media's faults: a write that fails at the
// Nth write to any medium (a card pulled out), writes beyond a medium's capacity that fail (full
// before the computed room is used), a sync that fails.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/DiskService.h"
#include "platform/FileSystem.h"

namespace lexaport::test {

struct FakeMedium {
  std::uint64_t capacity = 1ull << 30;       // what the files in the folder may take in all
  bool removable = false;
  int unreadableFreeSpaceReads = 0;          // this many free-space reads fail first
  std::optional<std::uint64_t> claimedFree;  // the free space reported, whatever the files take
  bool notWritable = false;
};

class FakeDiskService final : public platform::IDiskService {
 public:
  // The medium at `folder` (made on first use with the defaults).
  FakeMedium& Medium(const std::string& folder) { return media_[folder]; }
  int FreeSpaceReads() const { return freeSpaceReads_; }

  platform::FolderState CheckFolder(const std::string& folder) override;
  std::optional<std::uint64_t> FreeSpace(const std::string& folder) override;
  bool IsRemovable(const std::string& folder) override;
  std::vector<platform::RemovableMedium> ListRemovableMedia() override { return {}; }
  bool DeleteMatchingFiles(const std::string& folder, const std::string& pattern) override;
  std::optional<std::int64_t> FileTime(const std::string& folder, const std::string& name) override;
  std::optional<std::uint64_t> SizeOfFiles(const std::string& folder) override;

 private:
  const FakeMedium* Find(const std::string& folder) const;
  std::map<std::string, FakeMedium> media_;
  int freeSpaceReads_ = 0;
};

class MediumFileSystem final : public platform::IFileSystem {
 public:
  explicit MediumFileSystem(FakeDiskService& disks);

  // The Nth write (from 1) to a file in a medium's folder throws FileError; 0: none fails.
  void FailWriteAt(int n) { failWriteAt_ = n; }
  // Syncing a file of this name (in any medium) throws FileError.
  void FailSyncOf(std::string fileName) { failSyncOf_ = std::move(fileName); }
  int MediumWrites() const { return mediumWrites_; }

  std::unique_ptr<platform::IFile> OpenForReading(const std::string& path, platform::Sharing sharing) override;
  std::unique_ptr<platform::IFile> CreateForWriting(const std::string& path) override;
  std::optional<platform::FileStatus> Status(const std::string& path) override;
  bool Exists(const std::string& path) override;
  bool Remove(const std::string& path) override;
  bool Rename(const std::string& from, const std::string& to) override;
  platform::PathSyntax Syntax() override;
  std::string CurrentDirectory() override;
  std::string TemporaryDirectory() override;
  std::optional<std::vector<std::string>> ListDirectory(const std::string& directory) override;

 private:
  class MediumFile;
  FakeDiskService& disks_;
  platform::IFileSystem& native_;
  int failWriteAt_ = 0;
  int mediumWrites_ = 0;
  std::string failSyncOf_;
};

}  // namespace lexaport::test
