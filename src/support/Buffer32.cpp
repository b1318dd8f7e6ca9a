/*
 * A growable byte buffer with a 32-bit length that keeps a zero byte after its content whenever
 * there is room. Every append goes through ReserveWide, which grows the block in 256-byte steps
 * through std::realloc or an installed hook. When shrinking is allowed, it also gives back room. A
 * failed or oversized allocation raises CZQMemoryException.
 */
#include "support/Buffer32.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "support/ZQException.h"

namespace lexaport {
namespace {

constexpr std::int64_t kStep = 256;
constexpr std::int64_t kShrinkSlack = 2048;
constexpr std::int64_t kLargest = INT32_MAX;
constexpr const char* kSourceFile = "Buffer32";
constexpr std::uint32_t kSourceLine = 66;

// Atomic, so the hook can be swapped while buffers allocate; SetBuffer32Reallocate returns the
// previous hook, so a caller can restore it.
std::atomic<Buffer32Reallocate> reallocateHook{nullptr};

void* Reallocate(void* block, std::size_t size) {
  const Buffer32Reallocate hook = reallocateHook.load();
  return hook != nullptr ? hook(block, size) : std::realloc(block, size);
}

[[noreturn]] void RaiseAllocationFailure(std::int64_t size, int errorNumber) {
  CZQMemoryException exception;
  exception.SetAllocationSize(static_cast<std::uint32_t>(size));
  // Any value that points at the raising code serves as its address.
  const auto address = reinterpret_cast<std::uintptr_t>(&RaiseAllocationFailure);
  exception.SetLocation(static_cast<std::uint32_t>(address), kSourceFile, kSourceLine,
                        static_cast<std::uint32_t>(errorNumber));
  exception.GetReport();
  throw exception;
}

}  // namespace

Buffer32Reallocate SetBuffer32Reallocate(Buffer32Reallocate reallocate) { return reallocateHook.exchange(reallocate); }

void CBuffer32::Init(bool shrinkAllowed) {
  Free();
  shrinkAllowed_ = shrinkAllowed;
}

void CBuffer32::Reserve(std::int32_t n) { ReserveWide(n); }

// In 64 bits, so that a length near the 32-bit limit plus a count is a failed allocation rather
// than an overflow.
void CBuffer32::ReserveWide(std::int64_t n) {
  const std::int64_t want = n < 1 ? 1 : n;
  // Rounds want + 1 up to a step, leaving room for the terminating zero: a want of 255 gives 256,
  // and 256 gives 512.
  const std::int64_t capacity = (want + kStep) / kStep * kStep;
  // Shrinks only when more than 2048 bytes would be spare, so small changes in reservation do not
  // reallocate.
  if (capacity > capacity_ || (shrinkAllowed_ && capacity_ - capacity > kShrinkSlack)) {
    if (capacity > kLargest) RaiseAllocationFailure(capacity, ENOMEM);
    // Cleared so that a stale errno is never reported; ENOMEM stands in when realloc sets none.
    errno = 0;
    void* grown = Reallocate(data_, static_cast<std::size_t>(capacity));
    if (grown == nullptr) RaiseAllocationFailure(capacity, errno != 0 ? errno : ENOMEM);
    data_ = static_cast<std::uint8_t*>(grown);
    capacity_ = static_cast<std::int32_t>(capacity);
    // A first allocation holds no terminating 0 yet; a later one kept it.
    if (length_ < capacity_) data_[length_] = 0;
  }
  // Reserving less than the length cuts the content, but never below one byte, because want is at
  // least 1.
  if (length_ > want) {
    length_ = static_cast<std::int32_t>(want);
    if (length_ < capacity_) data_[length_] = 0;
  }
}

int CBuffer32::Append(const void* data, std::int64_t count) {
  ReserveWide(length_ + count);
  std::memcpy(data_ + length_, data, static_cast<std::size_t>(count));
  length_ += static_cast<std::int32_t>(count);
  if (length_ < capacity_) data_[length_] = 0;
  return static_cast<int>(count);
}

int CBuffer32::AppendByte(std::uint8_t byte) { return Append(&byte, 1); }

int CBuffer32::AppendString(const char* text) {
  if (text == nullptr) return 0;
  const std::size_t length = std::strlen(text);
  if (length == 0) {
    // An empty string still makes sure a zero-terminated block exists, allocating one when the
    // capacity is 0.
    ReserveWide(length_);
    return 0;
  }
  if (length > static_cast<std::size_t>(kLargest)) RaiseAllocationFailure(kLargest, ENOMEM);
  return Append(text, static_cast<std::int64_t>(length));
}

int CBuffer32::AppendBytes(const void* data, std::int32_t count) {
  if (count < 1 || data == nullptr) return 0;
  return Append(data, count);
}

void CBuffer32::Clear() {
  length_ = 0;
  // Keeps the block for reuse; only Free releases it.
  if (data_ != nullptr) data_[0] = 0;
}

void CBuffer32::Free() {
  std::free(data_);
  data_ = nullptr;
  length_ = 0;
  capacity_ = 0;
}

}  // namespace lexaport
