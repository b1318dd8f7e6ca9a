#pragma once
// The order of outlines, the one order of the intermediate file's records and of the writer
// file's keys: key bytes (4 per stroke) compared as unsigned byte strings over the shorter
// length, and an outline that begins the other is the smaller. Inline: the sort and the checks
// of every record call it.

#include <bit>
#include <cstddef>
#include <cstdint>

#include "support/ByteOrder.h"

namespace lexaport {

// Orders keys (stroke bytes) of any lengths. Returns -1, 0 or 1.
inline int CompareKeys(const std::uint8_t* a, std::size_t aLength, const std::uint8_t* b, std::size_t bLength) {
  const std::size_t common = aLength < bLength ? aLength : bLength;
  // Keys are a few bytes long: compared eight bytes at a time in place rather than through a
  // library call. Loaded little-endian, the lowest differing bit lies in the first differing byte.
  std::size_t i = 0;
  for (; i + 8 <= common; i += 8) {
    const std::uint64_t difference = LoadU64(a + i) ^ LoadU64(b + i);
    if (difference != 0) {
      const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(difference)) / 8;
      return a[at] < b[at] ? -1 : 1;  // bytes compare unsigned
    }
  }
  for (; i < common; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  if (aLength == bLength) return 0;
  return aLength < bLength ? -1 : 1;
}

// Orders two outlines given as arrays of 4-byte key sets and their stroke counts.
inline int CompareStrokes(const std::uint8_t* strokesA, int countA, const std::uint8_t* strokesB, int countB) {
  return CompareKeys(strokesA, 4 * static_cast<std::size_t>(countA), strokesB, 4 * static_cast<std::size_t>(countB));
}

}  // namespace lexaport
