/*
 * Places the record pointer array at the tail of the memory when the work area still fits in front
 * of it, and ends the work area where the array starts.
 */
#include "dict/ConversionArena.h"

#include <new>

namespace lexaport {

std::span<const std::uint8_t*> ConversionArena::PointerArray(std::size_t count, std::size_t workAreaBytes) {
  using Pointer = const std::uint8_t*;
  const std::size_t pointerBytes = sizeof(Pointer) * count;
  if (pointerBytes + alignof(Pointer) + workAreaBytes <= size_) {
    const auto end = reinterpret_cast<std::uintptr_t>(memory_.get() + size_);
    const std::uintptr_t start = (end - pointerBytes) & ~std::uintptr_t{alignof(Pointer) - 1};
    workAreaSize_ = start - reinterpret_cast<std::uintptr_t>(memory_.get());
    return {reinterpret_cast<Pointer*>(start), count};
  }
  // A count of zero still allocates one element, so the span's data is not null.
  heapPointers_.reset(new (std::nothrow) Pointer[count == 0 ? 1 : count]);
  if (!heapPointers_) return {};
  return {heapPointers_.get(), count};
}

}  // namespace lexaport
