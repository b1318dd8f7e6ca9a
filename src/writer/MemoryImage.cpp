/*
 * Moves the whole flash area between a file and the memory model. Loading accepts only a file of
 * exactly the area's size and reads it whole before touching the memory; saving copies the area
 * out and writes it in one go.
 */
#include "writer/MemoryImage.h"

#include <memory>

#include "writer/WriterText.h"

namespace lexaport::writer {

ImageLoad LoadMemoryImage(platform::IFileSystem& files, const std::string& path, FlashMemory& memory,
                          std::string& error) {
  // When no status can be had, Exists tells a missing image, left to the caller as erased, from
  // one that exists but cannot be read.
  const std::optional<platform::FileStatus> status = files.Status(path);
  if (!status) {
    if (!files.Exists(path)) return ImageLoad::kMissing;
    error = "cannot read the memory image \"" + path + "\"";
    return ImageLoad::kUnreadable;
  }
  if (status->size != kFlashSize) {
    error = "\"" + path + "\" is not a memory image: it has " + std::to_string(status->size) +
            " bytes, an image has " + std::to_string(kFlashSize) + " (the dictionary area from " +
            HexWord(kFlashBase) + ")";
    return ImageLoad::kWrongSize;
  }
  std::unique_ptr<platform::IFile> file = files.OpenForReading(path, platform::Sharing::kDenyWrite);
  if (!file) {
    error = "cannot read the memory image \"" + path + "\"";
    return ImageLoad::kUnreadable;
  }
  // Reading into a buffer first means a short read leaves the memory as it was.
  std::vector<std::uint8_t> bytes(kFlashSize);
  if (platform::ReadUpTo(*file, bytes.data(), bytes.size()) != bytes.size()) {
    error = "the memory image \"" + path + "\" became shorter while it was read";
    return ImageLoad::kUnreadable;
  }
  memory.SetAll(bytes.data());
  return ImageLoad::kLoaded;
}

bool SaveMemoryImage(platform::IFileSystem& files, const std::string& path, const FlashMemory& memory,
                     std::string& error) {
  std::unique_ptr<platform::IFile> file = files.CreateForWriting(path);
  if (!file) {
    error = "cannot create the memory image \"" + path + "\"";
    return false;
  }
  std::vector<std::uint8_t> bytes(kFlashSize);
  memory.CopyAll(bytes.data());
  file->Write(bytes.data(), bytes.size());
  file->Finish();
  return true;
}

}  // namespace lexaport::writer
