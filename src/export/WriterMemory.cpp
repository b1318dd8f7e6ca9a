/*
 * Gives the fixed base and size of each writer memory area by kind. Kinds 4 and 5 both give the
 * dictionary area, sized by variant: 1 gives 16 MiB, 2 the largest size, and any other value 12
 * MiB.
 */
#include "export/WriterMemory.h"

namespace lexaport {

bool GetMemoryArea(int sizeVariant, std::uint32_t kind, MemoryArea& area) {
  switch (kind) {
    case 0: area = {0x0C000000, 0x100000}; return true;
    case 1: area = {0x0C100000, 0x80000}; return true;
    case 2: area = {0x0C180000, 0x40000}; return true;
    case 3: area = {0x0C1C0000, 0x100000}; return true;
    case 4:
    case 5:
      area.base = kDictionaryAreaBase;
      area.size = sizeVariant == 1 ? 0x1000000 : sizeVariant == 2 ? kLargestAreaSize : 0xC00000;
      return true;
    default: area = {0, 0}; return false;
  }
}

}  // namespace lexaport
