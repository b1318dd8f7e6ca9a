#pragma once
// A growable byte buffer for records and texts put together piece by piece (the media export's
// transfer script). It grows in steps of 256 bytes and keeps a 0 after its content, so a text
// in it reads as a NUL-terminated string. The memory is its own: freed by Free or the destructor.
// When it cannot grow it throws CZQMemoryException (source "Buffer32", line 66) and nothing is
// appended.

#include <cstddef>
#include <cstdint>

namespace lexaport {

class CBuffer32 {
 public:
  CBuffer32() = default;
  explicit CBuffer32(bool shrinkAllowed) : shrinkAllowed_(shrinkAllowed) {}
  ~CBuffer32() { Free(); }
  CBuffer32(const CBuffer32&) = delete;
  CBuffer32& operator=(const CBuffer32&) = delete;

  // Sets whether Reserve may give memory back, and empties the buffer (memory it held is freed).
  void Init(bool shrinkAllowed);
  // Makes room for `n` bytes (1 when n < 1): the capacity becomes the smallest multiple of 256
  // above that, when that is more than now, or, when shrinking is allowed, more than 2048 bytes
  // less than now; otherwise the memory stays. Content beyond `n` is cut off.
  void Reserve(std::int32_t n);
  // Each returns the number of bytes appended.
  int AppendByte(std::uint8_t byte);
  int AppendString(const char* text);                    // without its NUL; 0 for null
  int AppendBytes(const void* data, std::int32_t count);  // 0 when count < 1 or data is null

  std::uint8_t* GetData() { return data_; }  // null until the first reservation
  const std::uint8_t* GetData() const { return data_; }
  std::int32_t GetLength() const { return length_; }
  std::int32_t GetCapacity() const { return capacity_; }
  bool ShrinkAllowed() const { return shrinkAllowed_; }

  // Empties the buffer and keeps its memory.
  void Clear();
  // Gives the memory back.
  void Free();

 private:
  // Appends `count` bytes after a reservation for them; count >= 1.
  int Append(const void* data, std::int64_t count);
  void ReserveWide(std::int64_t n);

  bool shrinkAllowed_ = false;
  std::uint8_t* data_ = nullptr;
  std::int32_t length_ = 0;
  std::int32_t capacity_ = 0;
};

// The allocator CBuffer32 grows and shrinks its memory with: realloc's contract (nullptr on
// failure with the old block kept, errno set); freed with std::free. Tests install one that
// fails; nullptr restores realloc. Returns the one it replaces.
using Buffer32Reallocate = void* (*)(void* block, std::size_t size);
Buffer32Reallocate SetBuffer32Reallocate(Buffer32Reallocate reallocate);

}  // namespace lexaport
