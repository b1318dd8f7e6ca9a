/*
 * Sends the builder's buffered bytes on to the writer file. BeginBlocks seeks to kFirstBlockOffset
 * and turns the checksum on, Flush adds each buffer load to the CRC-16 and the block length just
 * before writing it, and EndBlocks flushes the rest and turns it off, so the checksum covers
 * exactly the bytes written between them.
 */
#include "dict/TreeBlockWriter.h"

#include <algorithm>
#include <cstring>

#include "dict/Crc16.h"

namespace lexaport {

void TreeBlockWriter::BeginBlocks(bool aligned) {
  Seek(dictfile::kFirstBlockOffset);
  aligned_ = aligned;
  checksumming_ = true;
  blocksChecksum_ = 0;
  blocksLength_ = 0;
  paddingBytes_ = 0;
}

void TreeBlockWriter::EndBlocks() {
  Flush();
  checksumming_ = false;
}

void TreeBlockWriter::WriteThroughBuffer(const std::uint8_t* bytes, std::size_t count) {
  // Fills the buffer in pieces and flushes it each time it is full, so a count larger than the
  // whole buffer goes out in several loads.
  while (count > 0) {
    const std::size_t n = std::min(count, dictfile::kWriteBufferSize - fill_);
    std::memcpy(buffer_.get() + fill_, bytes, n);
    fill_ += n;
    position_ += n;
    bytes += n;
    count -= n;
    if (fill_ == dictfile::kWriteBufferSize) Flush();
  }
}

void TreeBlockWriter::Flush() {
  if (fill_ == 0) return;
  const std::size_t fill = fill_;
  fill_ = 0;  // emptied also when the write throws: the next build starts clean
  if (checksumming_) {
    blocksChecksum_ = Crc16Update(blocksChecksum_, buffer_.get(), fill);
    blocksLength_ += fill;
  }
  file_->Write(buffer_.get(), fill);
}

void TreeBlockWriter::Seek(std::uint64_t offset) {
  // Flushes first, so that the buffered bytes land at the old position and not at `offset`.
  Flush();
  file_->Seek(offset);
  position_ = offset;
}

}  // namespace lexaport
