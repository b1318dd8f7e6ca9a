#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "platform/MemoryFileSystem.h"
#include "support/ByteOrder.h"
#include "writer/MediaTransfer.h"

namespace lexaport::fuzz {
namespace {

// The names a media set uses, in the spellings a medium may give them.
const char* const kNames[] = {"MBoot.sys", "MBOOT.SYS", "Flash00.dat", "Flash01.dat", "flash02.DAT",
                              "MainTab.dat", "JobTab.dat", "mboot.sys"};
constexpr std::size_t kNameCount = sizeof kNames / sizeof kNames[0];

}  // namespace

// Input: one byte for the number of disks (1 to 3), then files, each a selector byte (disk =
// selector % disks, name = kNames[selector / 3 % 8]), a 16-bit little-endian length and that
// many bytes (fewer where the input ends). A later file of the same name replaces an earlier one.
std::string FuzzWriterScript(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return {};
  const std::size_t diskCount = data[0] % 3 + 1;
  platform::MemoryFileSystem files;
  std::vector<std::string> disks;
  for (std::size_t d = 0; d < diskCount; ++d) disks.push_back("/disk" + std::to_string(d + 1));
  std::size_t pos = 1;
  while (pos + 3 <= size) {
    const std::uint8_t selector = data[pos];
    const std::size_t length = std::min<std::size_t>(LoadU16(data + pos + 1), size - pos - 3);
    pos += 3;
    files.SetFile(disks[selector % diskCount] + "/" + kNames[selector / 3 % kNameCount],
                  std::vector<std::uint8_t>(data + pos, data + pos + length));
    pos += length;
  }

  writer::WriterEmulator writer;
  const writer::MediaReport report = writer::RunMediaTransfer(writer, files, disks);
  for (const std::string& problem : writer.Problems()) {
    if (problem.empty()) return "a problem without a text";
  }
  if (!report.validation.Valid() && writer.Problems().empty()) return "validation problems the writer did not keep";
  if (report.validation.jobs.size() > kMaxJobDictionaries) return "more than 64 job dictionaries";

  // The writer carries out the same set the same way.
  writer::WriterEmulator again;
  writer::RunMediaTransfer(again, files, disks);
  if (again.Problems() != writer.Problems()) return "a second run of the same set found other problems";
  return {};
}

}  // namespace lexaport::fuzz
