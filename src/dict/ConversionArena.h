#pragma once
// The memory of one conversion's RTF/CRE text, put to use again once the text is parsed: the
// records lie in the readers' own areas by then, and the text's pages, already in place, spare
// fresh ones for the record pointer array and for the sort's arrays. The arena owns that memory
// from then on and hands it out as typed spans that do not overlap, so nothing else holds on to
// the text: the pointer array at the end of the memory when it fits there with the sort's work
// area before it (else on the heap), the work area in front of it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace lexaport {

class ConversionArena {
 public:
  ConversionArena() = default;
  // Takes `size` bytes of memory whose contents are no longer needed (the parsed text).
  ConversionArena(std::unique_ptr<std::uint8_t[]> memory, std::size_t size)
      : memory_(std::move(memory)), size_(size), workAreaSize_(size) {}
  ConversionArena(ConversionArena&&) = default;
  ConversionArena& operator=(ConversionArena&&) = default;

  // An array of `count` record pointers, at the end of the memory when the memory also has room
  // for `workAreaBytes` before it, else on the heap. A span without data (data() null) when
  // the heap has no room for it. Asked for once.
  std::span<const std::uint8_t*> PointerArray(std::size_t count, std::size_t workAreaBytes);

  // The memory in front of the pointer array (all of it when the array is on the heap), for the
  // sort's arrays: whatever it holds may be overwritten.
  std::span<std::uint8_t> WorkArea() const { return {memory_.get(), workAreaSize_}; }

 private:
  std::unique_ptr<std::uint8_t[]> memory_;
  std::size_t size_ = 0;
  std::size_t workAreaSize_ = 0;
  std::unique_ptr<const std::uint8_t*[]> heapPointers_;
};

}  // namespace lexaport
