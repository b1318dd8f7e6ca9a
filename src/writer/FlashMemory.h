#pragma once
// The writer's dictionary area as flash memory: 0x1F00000 bytes from 0x0C400000 (room for the
// largest size variant), erased bytes reading 0xFF, programming only clearing bits, erasing whole
// 256 KiB sectors. It also remembers which bytes the current transfer programmed, so that
// validation can tell data the writer would never find.
//
// The memory is kept in 64 KiB pages that exist only once something was programmed into them:
// an erased writer costs next to nothing, which keeps the fuzz targets and tests fast.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "export/WriterMemory.h"

namespace lexaport::writer {

inline constexpr std::uint32_t kFlashBase = kDictionaryAreaBase;
inline constexpr std::uint32_t kFlashSize = kLargestAreaSize;
inline constexpr std::uint8_t kErasedByte = 0xFF;
inline constexpr std::uint32_t kSectorSize = kEraseBlock;

// Address ranges [start, end) with 64-bit ends, so that no range wraps.
class RangeSet {
 public:
  void Add(std::uint64_t start, std::uint64_t end);
  void Remove(std::uint64_t start, std::uint64_t end);
  bool Empty() const { return ranges_.empty(); }
  void Clear() { ranges_.clear(); }
  // The parts of this set outside every range of `allowed`.
  RangeSet Outside(const RangeSet& allowed) const;
  const std::map<std::uint64_t, std::uint64_t>& Ranges() const { return ranges_; }

 private:
  std::map<std::uint64_t, std::uint64_t> ranges_;  // start -> end, disjoint and not touching
};

// What an erase or a program did. `problem` names what went wrong (empty when nothing did);
// `carriedOut` is false when nothing was changed at all.
struct FlashResult {
  bool carriedOut = true;
  std::string problem;
  bool Ok() const { return problem.empty(); }
};

class FlashMemory {
 public:
  FlashMemory();

  // Erases [address, address + length). The range must lie inside the area and begin and end on
  // sector boundaries; otherwise nothing is erased.
  FlashResult Erase(std::uint64_t address, std::uint64_t length);
  // Programs `length` bytes. Outside the area nothing is programmed. A byte that is not erased
  // becomes old AND new, as flash does, and is named in the problem (the first few of them).
  FlashResult Program(std::uint64_t address, const std::uint8_t* data, std::size_t length);

  // Whether [address, address + length) lies inside the area.
  static bool Inside(std::uint64_t address, std::uint64_t length);
  // Copies [address, address + length) into `out` (false, nothing copied, when it is not inside).
  bool Read(std::uint64_t address, std::uint64_t length, std::vector<std::uint8_t>& out) const;
  std::uint8_t ByteAt(std::uint32_t address) const;  // an address inside the area
  // Whether every byte of the range is erased (a range inside the area).
  bool Erased(std::uint64_t address, std::uint64_t length) const;

  // The whole area, byte for byte (for saving an image), and back.
  void CopyAll(std::uint8_t* out) const;
  void SetAll(const std::uint8_t* bytes);

  // The bytes programmed since the last ForgetProgrammed (the current transfer's).
  const RangeSet& Programmed() const { return programmed_; }
  void ForgetProgrammed() { programmed_.Clear(); }

 private:
  static constexpr std::size_t kPageSize = 0x10000;
  static constexpr std::size_t kPageCount = kFlashSize / kPageSize;
  using Page = std::array<std::uint8_t, kPageSize>;

  Page& WritablePage(std::size_t index);

  std::vector<std::unique_ptr<Page>> pages_;  // null: every byte erased
  RangeSet programmed_;
};

}  // namespace lexaport::writer
