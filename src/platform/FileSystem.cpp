#include "platform/FileSystem.h"

#include <atomic>
#include <cstdio>
#include <new>
#include <random>

namespace lexaport::platform {

std::size_t ReadUpTo(IFile& file, std::uint8_t* to, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    const std::size_t n = file.Read(to + got, count - got);
    if (n == 0) break;  // the file shrank while we read it: take what is there
    got += n;
  }
  return got;
}

bool ReadWholeFile(IFileSystem& files, const std::string& path, Sharing sharing, WholeFile& out,
                   const WholeFileFill& fill) {
  std::unique_ptr<IFile> file = files.OpenForReading(path, sharing);
  if (!file) return false;
  const std::uint64_t length = file->Length();
  if (length >= SIZE_MAX) return false;
  const auto size = static_cast<std::size_t>(length);
  std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[size + 1]);
  if (!bytes) return false;
  const std::size_t got = fill(*file, bytes.get(), size);
  bytes[got] = 0;
  out.bytes = std::move(bytes);
  out.size = got;
  return true;
}

bool ReadWholeFile(IFileSystem& files, const std::string& path, Sharing sharing, WholeFile& out) {
  return ReadWholeFile(files, path, sharing, out,
                       [](IFile& file, std::uint8_t* bytes, std::size_t size) { return ReadUpTo(file, bytes, size); });
}

namespace {

// A name no other writer of the same file picks: two programs saving one profile at once must not
// write into one temporary file. A crash may leave one behind; it is never read.
std::string TemporarySibling(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device{}();
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%08x%04x.tmp", seed, counter++ & 0xFFFFu);
  return path + suffix;
}

}  // namespace

void WriteFileAtomically(IFileSystem& files, const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const std::string temporary = TemporarySibling(path);
  std::unique_ptr<IFile> file = files.CreateForWriting(temporary);
  if (!file) throw FileError("create", temporary, "the file cannot be created in that folder");
  try {
    if (!bytes.empty()) file->Write(bytes.data(), bytes.size());
    file->Finish();
    file->Sync();
    file.reset();
  } catch (...) {
    file.reset();
    files.Remove(temporary);
    throw;
  }
  if (!files.Rename(temporary, path)) {
    files.Remove(temporary);
    throw FileError("replace", path, "the new content could not take the place of the old file");
  }
}

}  // namespace lexaport::platform
