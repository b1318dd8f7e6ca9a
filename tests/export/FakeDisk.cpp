/*
 * Fakes what media do to an export around real folders. FakeDiskService looks up the folder's
 * FakeMedium and answers writability, free space and removability from it. Folders without a
 * medium, and deleting, file times and sizes, go to the native disk service. MediumFileSystem
 * opens and creates files natively, but wraps each file created for writing in a MediumFile that
 * shares the owner's write counter and fault settings. Capacity is checked against the real
 * folder's file sizes at every write, so limits follow what has actually been written.
 */
#include "export/FakeDisk.h"

#include <cerrno>
#include <filesystem>

#include "platform/Native.h"
#include "platform/NativeDiskService.h"

namespace lexaport::test {

using platform::FileError;
using platform::IFile;

namespace {

// A path without a slash lies in the current folder, ".". For "/a" the slash is at 0, so the
// result is an empty string.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is the name.
std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

// Trailing slashes are stripped, keeping a lone "/", so "d/" finds the medium of "d". Otherwise
// the key must match exactly, no parent folder is searched, and a folder without a medium gives
// null.
const FakeMedium* FakeDiskService::Find(const std::string& folder) const {
  std::string key = folder;
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  const auto it = media_.find(key);
  return it == media_.end() ? nullptr : &it->second;
}

// A not-writable medium answers kNotWritable only while its folder exists; a missing folder still
// gets the native answer.
platform::FolderState FakeDiskService::CheckFolder(const std::string& folder) {
  const FakeMedium* medium = Find(folder);
  if (medium != nullptr && medium->notWritable && std::filesystem::is_directory(folder)) {
    return platform::FolderState::kNotWritable;
  }
  return platform::NativeDiskService().CheckFolder(folder);
}

// Every call is counted, even for a missing folder. The checks run in order: a missing folder
// gives no answer, an unregistered folder the native one, and pending unreadable reads are spent
// one per call. Then a claimed figure wins over the files. Otherwise the result is capacity minus
// the folder's file sizes, clamped at 0; for example, capacity 66048 with 1000 bytes used gives
// 65048.
std::optional<std::uint64_t> FakeDiskService::FreeSpace(const std::string& folder) {
  ++freeSpaceReads_;
  if (!std::filesystem::is_directory(folder)) return std::nullopt;
  // Find hands back a pointer into this object's own media_, so dropping const here lets the
  // countdown change the stored medium.
  auto* medium = const_cast<FakeMedium*>(Find(folder));
  if (medium == nullptr) return platform::NativeDiskService().FreeSpace(folder);
  if (medium->unreadableFreeSpaceReads > 0) {
    --medium->unreadableFreeSpaceReads;
    return std::nullopt;
  }
  if (medium->claimedFree) return medium->claimedFree;
  const auto used = SizeOfFiles(folder);
  if (!used) return std::nullopt;
  return *used >= medium->capacity ? 0 : medium->capacity - *used;
}

// A folder with no registered medium counts as fixed.
bool FakeDiskService::IsRemovable(const std::string& folder) {
  const FakeMedium* medium = Find(folder);
  return medium != nullptr && medium->removable;
}

bool FakeDiskService::DeleteMatchingFiles(const std::string& folder, const std::string& pattern) {
  return platform::NativeDiskService().DeleteMatchingFiles(folder, pattern);
}

std::optional<std::int64_t> FakeDiskService::FileTime(const std::string& folder, const std::string& name) {
  return platform::NativeDiskService().FileTime(folder, name);
}

std::optional<std::uint64_t> FakeDiskService::SizeOfFiles(const std::string& folder) {
  return platform::NativeDiskService().SizeOfFiles(folder);
}

// A file on a medium: its writes are counted, may fail at the Nth, and fail beyond the medium's
// capacity, as on a full card.
class MediumFileSystem::MediumFile final : public IFile {
 public:
  MediumFile(MediumFileSystem& owner, std::unique_ptr<IFile> inner, std::string path, const FakeMedium* medium)
      : owner_(owner), inner_(std::move(inner)), path_(std::move(path)), medium_(medium) {}

  std::size_t Read(void* buffer, std::size_t count) override { return inner_->Read(buffer, count); }
  // The counter belongs to the owner and starts at 1, so FailWriteAt(3) throws on the third write
  // to any medium file; with 0 no write matches. The capacity test uses the folder's size before
  // this write, so a write that would pass capacity throws and writes nothing. If the size cannot
  // be read, the write goes ahead unchecked.
  void Write(const void* data, std::size_t count) override {
    const int n = ++owner_.mediumWrites_;
    if (n == owner_.failWriteAt_) throw FileError("write", path_, "Input/output error");
    if (medium_ != nullptr) {
      const auto used = platform::NativeDiskService().SizeOfFiles(FolderOf(path_));
      if (used && *used + count > medium_->capacity) throw FileError("write", path_, "No space left on device");
    }
    inner_->Write(data, count);
  }
  void Seek(std::uint64_t offset) override { inner_->Seek(offset); }
  std::uint64_t Length() override { return inner_->Length(); }
  void Finish() override { inner_->Finish(); }
  // Matches the file's name only, so the fault hits a file of that name in any folder.
  void Sync() override {
    if (!owner_.failSyncOf_.empty() && NameOf(path_) == owner_.failSyncOf_) {
      throw FileError("sync", path_, "Input/output error");
    }
    inner_->Sync();
  }

 private:
  MediumFileSystem& owner_;
  std::unique_ptr<IFile> inner_;
  std::string path_;
  const FakeMedium* medium_;
};

MediumFileSystem::MediumFileSystem(FakeDiskService& disks) : disks_(disks), native_(platform::NativeFileSystem()) {}

// Reads are not wrapped, so they never count towards the write counter or capacity.
std::unique_ptr<IFile> MediumFileSystem::OpenForReading(const std::string& path, platform::Sharing sharing) {
  return native_.OpenForReading(path, sharing);
}

// Medium() creates a default medium for a folder first seen here, so every file written this way
// is counted and held to a capacity (1 GiB by default). A not-writable medium gives null before
// any file exists, as does a failed native create.
std::unique_ptr<IFile> MediumFileSystem::CreateForWriting(const std::string& path) {
  const FakeMedium* medium = &disks_.Medium(FolderOf(path));
  if (medium->notWritable) return nullptr;
  auto inner = native_.CreateForWriting(path);
  if (!inner) return nullptr;
  return std::make_unique<MediumFile>(*this, std::move(inner), path, medium);
}

std::optional<platform::FileStatus> MediumFileSystem::Status(const std::string& path) { return native_.Status(path); }
bool MediumFileSystem::Exists(const std::string& path) { return native_.Exists(path); }
bool MediumFileSystem::Remove(const std::string& path) { return native_.Remove(path); }
bool MediumFileSystem::Rename(const std::string& from, const std::string& to) { return native_.Rename(from, to); }
platform::PathSyntax MediumFileSystem::Syntax() { return native_.Syntax(); }
std::string MediumFileSystem::CurrentDirectory() { return native_.CurrentDirectory(); }
std::string MediumFileSystem::TemporaryDirectory() { return native_.TemporaryDirectory(); }
std::optional<std::vector<std::string>> MediumFileSystem::ListDirectory(const std::string& directory) {
  return native_.ListDirectory(directory);
}

}  // namespace lexaport::test
