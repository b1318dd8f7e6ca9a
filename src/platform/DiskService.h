#pragma once
// The removable medium the media export writes to (an SD card or a diskette), as the export and
// the setup see it: a folder (the medium's mount point) whose free space, kind and transfer files
// can be asked about. The export writes the files themselves through IFileSystem.
//
// File names on such media are matched as a FAT file system matches them: without regard to
// case, so that "MBOOT.SYS" finds the "MBoot.sys" an earlier export wrote, whatever case the
// medium or another program gave it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lexaport::platform {

// One removable medium mounted now.
struct RemovableMedium {
  std::string mountPoint;
  std::string device;         // "/dev/sdb1"
  std::uint64_t size = 0;     // bytes of the file system
  std::uint64_t free = 0;     // bytes available to this user
  std::string label;          // the file system's label, empty when it has none
};

// Whether a folder can take the transfer files.
enum class FolderState {
  kUsable,
  kMissing,      // nothing of that name (no medium mounted there)
  kNotAFolder,   // a file or something else of that name
  kNotWritable,  // a folder this user cannot write to (a write-protected card, a read-only mount)
};

class IDiskService {
 public:
  virtual ~IDiskService() = default;

  virtual FolderState CheckFolder(const std::string& folder) = 0;

  // The bytes available to this user in the file system that holds `folder`; empty when that
  // cannot be read (no medium, folder gone).
  virtual std::optional<std::uint64_t> FreeSpace(const std::string& folder) = 0;

  // Whether `folder` lies on a removable medium (a card, a diskette, a USB stick). False for any
  // other folder, and when that cannot be told.
  virtual bool IsRemovable(const std::string& folder) = 0;

  // The removable media mounted now, in mount order.
  virtual std::vector<RemovableMedium> ListRemovableMedia() = 0;

  // Deletes the regular files directly in `folder` whose names match `pattern` ('*' any run of
  // characters, '?' one character, letters without regard to case). Links are neither followed
  // nor deleted. False when the folder cannot be read or a matching file cannot be deleted.
  virtual bool DeleteMatchingFiles(const std::string& folder, const std::string& pattern) = 0;

  // The modification time (seconds since 1970, UTC) of the regular file directly in `folder`
  // whose name equals `name` without regard to case; empty when there is none.
  virtual std::optional<std::int64_t> FileTime(const std::string& folder, const std::string& name) = 0;

  // The sum of the sizes of the regular files directly in `folder`; empty when it cannot be read.
  virtual std::optional<std::uint64_t> SizeOfFiles(const std::string& folder) = 0;
};

// Whether `name` matches the wildcard `pattern` as a FAT medium matches names: '*' any run of
// characters, '?' exactly one, ASCII letters without regard to case.
bool FatNameMatches(const std::string& pattern, const std::string& name);

// A disk service that offers at most `capacity` bytes in any folder: its free space is the smaller
// of what `inner` reports and `capacity` minus the sizes of the files already in the folder. With
// it a set for a 1.44 MB diskette or a small card can be made in any folder.
class CapacityLimitedDiskService final : public IDiskService {
 public:
  CapacityLimitedDiskService(IDiskService& inner, std::uint64_t capacity) : inner_(inner), capacity_(capacity) {}

  FolderState CheckFolder(const std::string& folder) override { return inner_.CheckFolder(folder); }
  std::optional<std::uint64_t> FreeSpace(const std::string& folder) override;
  bool IsRemovable(const std::string& folder) override { return inner_.IsRemovable(folder); }
  std::vector<RemovableMedium> ListRemovableMedia() override { return inner_.ListRemovableMedia(); }
  bool DeleteMatchingFiles(const std::string& folder, const std::string& pattern) override {
    return inner_.DeleteMatchingFiles(folder, pattern);
  }
  std::optional<std::int64_t> FileTime(const std::string& folder, const std::string& name) override {
    return inner_.FileTime(folder, name);
  }
  std::optional<std::uint64_t> SizeOfFiles(const std::string& folder) override { return inner_.SizeOfFiles(folder); }

 private:
  IDiskService& inner_;
  std::uint64_t capacity_;
};

}  // namespace lexaport::platform
