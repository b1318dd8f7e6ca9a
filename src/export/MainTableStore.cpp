/*
 * Keeps the writer's main table between runs as its two directory entries, encoded back to back.
 * Loading returns nothing, silently, when the file cannot be opened. A read error, a wrong length,
 * or records that fit no size variant's layout are reported through a notice and also yield
 * nothing. Saving encodes both entries the same way and hands the bytes to an atomic write.
 */
#include "export/MainTableStore.h"

#include <cstdint>
#include <vector>

namespace lexaport {

namespace {

// Record 0 starts at offset 0 and record 1 at kDirEntrySize.
constexpr std::size_t kStoredSize = 2 * kDirEntrySize;

// Whether `table` is one a successful export with the personal dictionary leaves: a personal
// entry just above the main table, ending at or below the job table of one size variant.
bool DescribesMainTable(const MainTable& table) {
  const WriterDirEntryStruct& personal = table[0];
  const WriterDirEntryStruct& jobTable = table[1];
  if (personal.signature != kDirEntrySignature || jobTable.signature != kDirEntrySignature) return false;
  if (personal.kind != kKindPersonal || jobTable.kind != kKindJob) return false;
  // The first variant whose job table address matches decides; later variants are not tried.
  for (int variant = 0; variant < kSizeVariants; ++variant) {
    MemoryArea area;
    GetMemoryArea(variant, kDictionaryAreaKind, area);
    const std::uint32_t tableAddress = JobTableAddress(area);
    if (jobTable.start != tableAddress) continue;
    const std::uint32_t personalStart = area.base + kMainTableSize;
    // The personal dictionary must start right after the main table and may not run into the job
    // table.
    return personal.start == personalStart && personal.length <= tableAddress - personalStart;
  }
  return false;
}

}  // namespace

std::optional<MainTable> LoadMainTable(platform::IFileSystem& files, const std::string& path,
                                       platform::IUserInteraction& ui) {
  auto file = files.OpenForReading(path, platform::Sharing::kDenyWrite);
  if (!file) return std::nullopt;
  const auto ignored = [&](const std::string& why) -> std::optional<MainTable> {
    ui.Notice("The writer's main table kept in " + path + " is ignored: " + why +
              ". A jobs-only export will not know where the personal dictionary lies in the writer.");
    return std::nullopt;
  };
  // One byte more than needed, so a longer file reads kStoredSize + 1 bytes and is refused instead
  // of cut short.
  std::vector<std::uint8_t> bytes(kStoredSize + 1);
  std::size_t got = 0;
  try {
    got = platform::ReadUpTo(*file, bytes.data(), bytes.size());
  } catch (const platform::FileError& error) {
    return ignored(std::string("it cannot be read (") + error.what() + ")");
  }
  if (got != kStoredSize) return ignored("it is not 640 bytes long");
  MainTable table{DecodeDirEntry(bytes.data()).entry, DecodeDirEntry(bytes.data() + kDirEntrySize).entry};
  if (!DescribesMainTable(table)) return ignored("its records do not describe a main table");
  return table;
}

void SaveMainTable(platform::IFileSystem& files, const std::string& path, const MainTable& table) {
  std::vector<std::uint8_t> bytes(kStoredSize);
  EncodeDirEntry(table[0], bytes.data());
  EncodeDirEntry(table[1], bytes.data() + kDirEntrySize);
  platform::WriteFileAtomically(files, path, bytes);
}

}  // namespace lexaport
