/*
 * Walks the area once from offset 0, sizing each record with WholeRecordSize before reading
 * anything past its fixed header, then checking its stroke count and that its key sorts strictly
 * below the previous key under CompareKeys. The first fault ends the walk.
 */
#include "dict/IntermediateRecordArea.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "dict/DictionaryFileFormat.h"
#include "steno/EntryRecord.h"
#include "support/ByteOrder.h"

namespace lexaport {

std::size_t WholeRecordSize(const std::uint8_t* record, std::size_t remaining) {
  // The size field lies in the fixed header, so fewer bytes than the header cannot even be sized.
  if (remaining < entry::kHeaderSize) return 0;
  const EntryRecordView view(record);
  const std::size_t size = view.Size();
  return size <= remaining ? size : 0;
}

RecordAreaCheck CheckRecordArea(const std::uint8_t* area, std::size_t size) {
  RecordAreaCheck check;
  const std::uint8_t* previousKey = nullptr;
  std::size_t previousLength = 0;
  std::size_t offset = 0;
  while (offset < size) {
    check.offset = offset;
    const std::size_t recordSize = WholeRecordSize(area + offset, size - offset);
    if (recordSize == 0) {
      check.fault = RecordAreaFault::kIncompleteRecord;
      return check;
    }
    const EntryRecordView record(area + offset);
    const int strokes = record.StrokeCount();
    if (strokes < 1 || strokes > dictfile::kMaxStrokes) {
      check.fault = RecordAreaFault::kBadStrokeCount;
      return check;
    }
    const std::size_t keyLength = 4 * static_cast<std::size_t>(strokes);
    // A result of 0 fails too, so two equal keys in a row count as out of order.
    if (previousKey != nullptr && CompareKeys(record.Strokes(), keyLength, previousKey, previousLength) >= 0) {
      check.fault = RecordAreaFault::kOutOfOrder;
      return check;
    }
    previousKey = record.Strokes();
    previousLength = keyLength;
    offset += recordSize;
    ++check.recordCount;
  }
  check.offset = size;
  return check;
}

}  // namespace lexaport
