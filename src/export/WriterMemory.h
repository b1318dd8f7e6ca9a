#pragma once
// The writer's memory as the export sees it. The dictionary area (kind 4) begins at 0x0C400000;
// its size depends on the size variant the planning chooses (0: 12 MiB, 1: 16 MiB, 2: 31 MiB).
//
//   B              B + 640        the main table: personal dictionary's entry, job table's entry
//   B + 640        upwards        the personal dictionary file, byte for byte
//   ...                           free
//   below T        T              the job dictionaries, from the top down, the first job highest
//   T = B+S-20480  B + S          the job table: one 320-byte entry per job dictionary, at most 64

#include <cstdint>

namespace lexaport {

inline constexpr std::uint32_t kDictionaryAreaKind = 4;
inline constexpr std::uint32_t kDictionaryAreaBase = 0x0C400000;
inline constexpr std::uint32_t kLargestAreaSize = 0x1F00000;  // size variant 2
inline constexpr int kSizeVariants = 3;
inline constexpr std::uint32_t kMainTableSize = 640;          // two directory entries
inline constexpr std::uint32_t kJobTableSize = 20480;         // 64 directory entries
inline constexpr std::uint32_t kMaxJobDictionaries = 64;
inline constexpr std::uint32_t kJobStartAlignment = 64;
inline constexpr std::uint32_t kEraseBlock = 0x40000;         // 256 KiB

struct MemoryArea {
  std::uint32_t base = 0;
  std::uint32_t size = 0;
};

// GetMemoryArea: the base and size of a memory area of the writer (kinds 0 to 5; kinds 4 and 5
// are the dictionary area by size variant). False, with base and size 0, for any other kind.
bool GetMemoryArea(int sizeVariant, std::uint32_t kind, MemoryArea& area);

inline constexpr std::uint32_t JobTableAddress(const MemoryArea& area) { return area.base + area.size - kJobTableSize; }

}  // namespace lexaport
