// The disk service on Linux.
//
// A folder is on a removable medium when the block device of its file system is one the kernel
// marks removable (diskette, card reader slot, some sticks), hangs on a USB bus (card readers and
// sticks that call themselves fixed disks), or is an SD card on an MMC host (the card slot of a
// laptop, which the kernel does not mark removable). The device is found through the folder's
// device number in /sys/dev/block; a partition is judged by its disk.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/MountInfo.h"
#include "platform/NativeDiskService.h"

namespace lexaport::platform {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

DirHandle OpenFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) ::close(fd);
  return DirHandle(dir);
}

// Calls `visit`(name, status) for every regular file directly in `folder`, links not followed.
// `visit` returns false to stop. False when the folder cannot be read.
template <typename Visit>
bool ForEachRegularFile(const std::string& folder, Visit&& visit) {
  DirHandle dir = OpenFolder(folder);
  if (!dir) return false;
  const int fd = ::dirfd(dir.get());
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (!visit(fd, name, st)) break;
  }
  return true;
}

std::string ReadFirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string RealPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::string();
  std::string result = resolved;
  std::free(resolved);
  return result;
}

// The sysfs folder of the whole disk that holds the block device `device` ("" when none).
std::string SysfsDiskOf(dev_t device) {
  char link[64];
  std::snprintf(link, sizeof link, "/sys/dev/block/%u:%u", ::major(device), ::minor(device));
  std::string path = RealPath(link);
  if (path.empty()) return path;
  struct stat st {};
  if (::stat((path + "/partition").c_str(), &st) == 0) path = path.substr(0, path.rfind('/'));
  return path;
}

bool DiskIsRemovable(const std::string& sysfsDisk) {
  if (sysfsDisk.empty()) return false;
  if (ReadFirstLine(sysfsDisk + "/removable") == "1") return true;
  if (sysfsDisk.find("/usb") != std::string::npos) return true;
  const std::string name = sysfsDisk.substr(sysfsDisk.rfind('/') + 1);
  return name.rfind("mmcblk", 0) == 0 && ReadFirstLine(sysfsDisk + "/device/type") == "SD";
}

bool DeviceIsRemovable(dev_t device) { return DiskIsRemovable(SysfsDiskOf(device)); }

// The label /dev/disk/by-label gives the device `devicePath`, or "".
std::string LabelOf(const std::string& devicePath) {
  const std::string device = RealPath(devicePath);
  if (device.empty()) return device;
  DirHandle dir = OpenFolder("/dev/disk/by-label");
  if (!dir) return std::string();
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (RealPath("/dev/disk/by-label/" + name) == device) return UnescapeMountField(name);
  }
  return std::string();
}

class PosixDiskService final : public IDiskService {
 public:
  FolderState CheckFolder(const std::string& folder) override {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? FolderState::kMissing : FolderState::kNotWritable;
    if (!S_ISDIR(st.st_mode)) return FolderState::kNotAFolder;
    // access() also says no for a read-only mount, whoever asks.
    return ::access(folder.c_str(), W_OK | X_OK) == 0 ? FolderState::kUsable : FolderState::kNotWritable;
  }

  std::optional<std::uint64_t> FreeSpace(const std::string& folder) override {
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
  }

  bool IsRemovable(const std::string& folder) override {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return false;
    return DeviceIsRemovable(st.st_dev);
  }

  std::vector<RemovableMedium> ListRemovableMedia() override {
    std::vector<RemovableMedium> media;
    std::ifstream in("/proc/self/mountinfo");
    std::ostringstream text;
    text << in.rdbuf();
    for (const MountEntry& mount : ParseMountInfo(text.str())) {
      if (!DeviceIsRemovable(::makedev(mount.major, mount.minor))) continue;
      RemovableMedium medium;
      medium.mountPoint = mount.mountPoint;
      medium.device = mount.source;
      struct statvfs fs {};
      if (::statvfs(medium.mountPoint.c_str(), &fs) == 0) {
        medium.size = static_cast<std::uint64_t>(fs.f_blocks) * fs.f_frsize;
        medium.free = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
      }
      medium.label = LabelOf(medium.device);
      media.push_back(std::move(medium));
    }
    return media;
  }

  bool DeleteMatchingFiles(const std::string& folder, const std::string& pattern) override {
    bool allDeleted = true;
    const bool read = ForEachRegularFile(folder, [&](int fd, const std::string& name, const struct stat&) {
      if (FatNameMatches(pattern, name) && ::unlinkat(fd, name.c_str(), 0) != 0) allDeleted = false;
      return true;
    });
    return read && allDeleted;
  }

  std::optional<std::int64_t> FileTime(const std::string& folder, const std::string& name) override {
    // A case-sensitive file system may hold the name in several cases; the newest counts, so that
    // a disk of the current set is never taken for an old one.
    std::optional<std::int64_t> newest;
    ForEachRegularFile(folder, [&](int, const std::string& found, const struct stat& st) {
      if (FatNameMatches(name, found) && (!newest || st.st_mtime > *newest)) newest = st.st_mtime;
      return true;
    });
    return newest;
  }

  std::optional<std::uint64_t> SizeOfFiles(const std::string& folder) override {
    std::uint64_t total = 0;
    const bool read = ForEachRegularFile(folder, [&](int, const std::string&, const struct stat& st) {
      total += static_cast<std::uint64_t>(st.st_size);
      return true;
    });
    if (!read) return std::nullopt;
    return total;
  }
};

}  // namespace

IDiskService& NativeDiskService() {
  static PosixDiskService instance;
  return instance;
}

}  // namespace lexaport::platform
