#pragma once
// A memory image: the writer's dictionary area in a file, 0x1F00000 bytes from 0x0C400000 byte
// for byte, never-programmed and erased bytes 0xFF. There are no holes (a hole would read as
// zeros, which the writer would take for programmed bytes); a missing image is an erased writer.

#include <string>

#include "platform/FileSystem.h"
#include "writer/FlashMemory.h"

namespace lexaport::writer {

enum class ImageLoad {
  kLoaded,
  kMissing,    // no such file: the memory is left erased
  kWrongSize,  // the file is not 0x1F00000 bytes long: nothing loaded
  kUnreadable, // it exists but cannot be opened or read whole
};

// Loads `path` into `memory`. `error` gets a sentence for kWrongSize and kUnreadable.
ImageLoad LoadMemoryImage(platform::IFileSystem& files, const std::string& path, FlashMemory& memory,
                          std::string& error);
// Writes the whole area to `path`. False, with `error`, when it cannot be created; a failing
// write throws platform::FileError.
bool SaveMemoryImage(platform::IFileSystem& files, const std::string& path, const FlashMemory& memory,
                     std::string& error);

}  // namespace lexaport::writer
