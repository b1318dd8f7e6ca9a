#pragma once
// The writer file as the builder writes it: a write buffer in front of the file (a few large
// writes rather than many small ones; the file's bytes do not depend on it), the position, the
// padding aligned mode puts after each tree block, and the CRC-16 of the tree blocks, taken as
// they leave the buffer so that the checksum needs no second pass over them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "dict/DictionaryFileFormat.h"
#include "platform/FileSystem.h"
#include "support/CopyFewBytes.h"

namespace lexaport {

class TreeBlockWriter {
 public:
  TreeBlockWriter() : buffer_(new (std::nothrow) std::uint8_t[dictfile::kWriteBufferSize]) {}
  TreeBlockWriter(const TreeBlockWriter&) = delete;
  TreeBlockWriter& operator=(const TreeBlockWriter&) = delete;

  // False when the buffer's memory could not be had: nothing can be written then.
  bool HasBuffer() const { return buffer_ != nullptr; }

  // Takes the newly created writer file; the buffer is empty.
  void Open(std::unique_ptr<platform::IFile> file) {
    fill_ = 0;
    checksumming_ = false;
    file_ = std::move(file);
  }
  bool IsOpen() const { return file_ != nullptr; }
  platform::IFile& File() { return *file_; }
  // Closes the file without writing what the buffer holds (a build that is abandoned or failed);
  // the next build starts clean.
  void Discard() {
    fill_ = 0;
    checksumming_ = false;
    file_.reset();
  }
  // Closes the file; the buffer must have been flushed.
  void Close() { file_.reset(); }

  // The tree blocks follow, from offset 1664: padded to 4 bytes after each block when `aligned`,
  // checksummed from a zero register.
  void BeginBlocks(bool aligned);
  // The blocks are all written: flushes them, and the checksum is complete.
  void EndBlocks();

  void Write(const void* bytes, std::size_t count) {
    if (count < dictfile::kWriteBufferSize - fill_) {
      // The common case: a few bytes that fit with room to spare.
      CopyFewBytes(buffer_.get() + fill_, static_cast<const std::uint8_t*>(bytes), count);
      fill_ += count;
      position_ += count;
      return;
    }
    WriteThroughBuffer(static_cast<const std::uint8_t*>(bytes), count);
  }
  // Where `count` bytes can be assembled in place in the buffer (Commit them then), or nullptr
  // when there is no room for them.
  std::uint8_t* Room(std::size_t count) {
    return count < dictfile::kWriteBufferSize - fill_ ? buffer_.get() + fill_ : nullptr;
  }
  void Commit(std::size_t count) {
    fill_ += count;
    position_ += count;
  }
  // Ends a tree block: in aligned mode, zeros up to the next multiple of 4.
  void EndBlock() {
    if (!aligned_) return;
    static constexpr std::uint8_t kZeros[4] = {};
    const std::size_t padding = (4 - position_ % 4) % 4;
    paddingBytes_ += padding;
    Write(kZeros, padding);
  }

  void Seek(std::uint64_t offset);
  void Flush();

  std::uint64_t Position() const { return position_; }
  // Of the blocks of the last build: their length (padding included), their padding, and their
  // CRC-16 from a zero register.
  std::uint64_t BlocksLength() const { return blocksLength_; }
  std::uint64_t PaddingBytes() const { return paddingBytes_; }
  std::uint16_t BlocksChecksum() const { return blocksChecksum_; }

 private:
  void WriteThroughBuffer(const std::uint8_t* bytes, std::size_t count);

  std::unique_ptr<platform::IFile> file_;
  std::unique_ptr<std::uint8_t[]> buffer_;  // kWriteBufferSize bytes
  std::size_t fill_ = 0;
  std::uint64_t position_ = 0;
  bool aligned_ = false;
  bool checksumming_ = false;
  std::uint16_t blocksChecksum_ = 0;
  std::uint64_t blocksLength_ = 0;
  std::uint64_t paddingBytes_ = 0;
};

}  // namespace lexaport
