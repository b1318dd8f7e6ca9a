/*
 * Emulates the writer's flash area and records what a transfer programmed. RangeSet keeps
 * disjoint, non-touching half-open ranges in a map from start to end, merging on Add and splitting
 * on Remove. FlashMemory allocates a 64 KiB page only when something is programmed into it; a
 * missing page reads as erased. Erase drops whole pages, Program ANDs data in and adds the range
 * to programmed_, and SetAll loads an image and empties that record.
 */
#include "writer/FlashMemory.h"

#include <algorithm>
#include <cstring>

#include "writer/WriterText.h"

namespace lexaport::writer {

void RangeSet::Add(std::uint64_t start, std::uint64_t end) {
  if (start >= end) return;
  // Swallow every range that overlaps or touches [start, end).
  auto it = ranges_.upper_bound(start);
  if (it != ranges_.begin()) {
    auto before = std::prev(it);
    if (before->second >= start) it = before;
  }
  // A range starting exactly at end touches and is merged too; each swallowed range widens [start,
  // end) before it is erased.
  while (it != ranges_.end() && it->first <= end) {
    start = std::min(start, it->first);
    end = std::max(end, it->second);
    it = ranges_.erase(it);
  }
  ranges_.emplace(start, end);
}

void RangeSet::Remove(std::uint64_t start, std::uint64_t end) {
  if (start >= end) return;
  auto it = ranges_.upper_bound(start);
  if (it != ranges_.begin()) --it;
  while (it != ranges_.end() && it->first < end) {
    const std::uint64_t rangeStart = it->first;
    const std::uint64_t rangeEnd = it->second;
    // A range ending at or before start only touches the removed span and stays.
    if (rangeEnd <= start) {
      ++it;
      continue;
    }
    it = ranges_.erase(it);
    if (rangeStart < start) ranges_.emplace(rangeStart, start);
    // The parts left and right of [start, end) are put back, and it then points at the right part,
    // whose start equals end, so the loop ends: removing [40,60) from [0,100) leaves [0,40) and
    // [60,100).
    if (rangeEnd > end) it = ranges_.emplace(end, rangeEnd).first;
  }
}

RangeSet RangeSet::Outside(const RangeSet& allowed) const {
  RangeSet rest = *this;
  for (const auto& [start, end] : allowed.ranges_) rest.Remove(start, end);
  return rest;
}

FlashMemory::FlashMemory() : pages_(kPageCount) {}

bool FlashMemory::Inside(std::uint64_t address, std::uint64_t length) {
  // Subtracting before comparing keeps everything from overflowing: base + size - 1 passes with
  // length 1 but not 2, and the area's end passes only with length 0.
  return address >= kFlashBase && address - kFlashBase <= kFlashSize && length <= kFlashSize - (address - kFlashBase);
}

FlashMemory::Page& FlashMemory::WritablePage(std::size_t index) {
  // A new page is filled with erased bytes, so its unprogrammed bytes still read 0xFF.
  if (!pages_[index]) {
    pages_[index] = std::make_unique<Page>();
    pages_[index]->fill(kErasedByte);
  }
  return *pages_[index];
}

FlashResult FlashMemory::Erase(std::uint64_t address, std::uint64_t length) {
  if (!Inside(address, length)) {
    return {false, "erase of " + RangeText(address, length) + " reaches outside the dictionary area " +
                       RangeText(kFlashBase, kFlashSize)};
  }
  if ((address - kFlashBase) % kSectorSize != 0 || length % kSectorSize != 0) {
    return {false, "erase of " + RangeText(address, length) + " does not begin and end on 256 KiB sector boundaries"};
  }
  std::uint64_t offset = address - kFlashBase;
  const std::uint64_t end = offset + length;
  for (; offset < end; offset += kPageSize) pages_[offset / kPageSize].reset();  // sectors are whole pages
  // The erased range also leaves the record of programmed bytes.
  programmed_.Remove(address, address + length);
  return {};
}

FlashResult FlashMemory::Program(std::uint64_t address, const std::uint8_t* data, std::size_t length) {
  if (!Inside(address, length)) {
    return {false, "program of " + RangeText(address, length) + " reaches outside the dictionary area " +
                       RangeText(kFlashBase, kFlashSize)};
  }
  std::size_t notErased = 0;
  std::string firstFew;
  std::size_t offset = static_cast<std::size_t>(address - kFlashBase);
  for (std::size_t done = 0; done < length;) {
    Page& page = WritablePage(offset / kPageSize);
    const std::size_t at = offset % kPageSize;
    const std::size_t n = std::min(length - done, kPageSize - at);
    std::uint8_t* bytes = page.data() + at;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t old = bytes[i];
      const std::uint8_t wanted = data[done + i];
      // Any byte other than 0xFF counts, even when ANDing leaves it as it was; only the first
      // three are described.
      if (old != kErasedByte) {
        if (++notErased <= 3) {
          firstFew += (firstFew.empty() ? "" : ", ") + HexWord(static_cast<std::uint32_t>(address + done + i)) +
                      " held " + HexByte(old) + ", programmed " + HexByte(wanted) + ", now " +
                      HexByte(static_cast<std::uint8_t>(old & wanted));
        }
      }
      // Programming can only clear bits: old 0xF0 with 0x3C gives 0x30.
      bytes[i] = static_cast<std::uint8_t>(old & wanted);
    }
    done += n;
    offset += n;
  }
  // The range is recorded even when some bytes were not erased; the result is then carried out but
  // not Ok.
  programmed_.Add(address, address + length);
  if (notErased == 0) return {};
  return {true, "program of " + RangeText(address, length) + " over " + std::to_string(notErased) +
                    " byte(s) not erased: " + firstFew + (notErased > 3 ? ", ..." : "")};
}

bool FlashMemory::Read(std::uint64_t address, std::uint64_t length, std::vector<std::uint8_t>& out) const {
  if (!Inside(address, length)) return false;
  out.resize(static_cast<std::size_t>(length));
  std::size_t offset = static_cast<std::size_t>(address - kFlashBase);
  // Copies page by page, cutting at 64 KiB boundaries: 0x20 bytes at offset 0xFFF0 take 0x10 from
  // page 0 and 0x10 from page 1.
  for (std::size_t done = 0; done < length;) {
    const std::size_t at = offset % kPageSize;
    const std::size_t n = std::min(static_cast<std::size_t>(length) - done, kPageSize - at);
    const Page* page = pages_[offset / kPageSize].get();
    if (page) {
      std::memcpy(out.data() + done, page->data() + at, n);
    } else {
      std::memset(out.data() + done, kErasedByte, n);
    }
    done += n;
    offset += n;
  }
  return true;
}

std::uint8_t FlashMemory::ByteAt(std::uint32_t address) const {
  // No range check here: the address must lie inside the area.
  const std::size_t offset = address - kFlashBase;
  const Page* page = pages_[offset / kPageSize].get();
  return page ? (*page)[offset % kPageSize] : kErasedByte;
}

bool FlashMemory::Erased(std::uint64_t address, std::uint64_t length) const {
  std::size_t offset = static_cast<std::size_t>(address - kFlashBase);
  for (std::size_t done = 0; done < length;) {
    const std::size_t at = offset % kPageSize;
    const std::size_t n = std::min(static_cast<std::size_t>(length) - done, kPageSize - at);
    const Page* page = pages_[offset / kPageSize].get();
    // A missing page counts as erased without being looked at.
    if (page && !std::all_of(page->data() + at, page->data() + at + n, [](std::uint8_t b) { return b == kErasedByte; })) {
      return false;
    }
    done += n;
    offset += n;
  }
  return true;
}

void FlashMemory::CopyAll(std::uint8_t* out) const {
  for (std::size_t i = 0; i < kPageCount; ++i) {
    if (pages_[i]) {
      std::memcpy(out + i * kPageSize, pages_[i]->data(), kPageSize);
    } else {
      std::memset(out + i * kPageSize, kErasedByte, kPageSize);
    }
  }
}

void FlashMemory::SetAll(const std::uint8_t* bytes) {
  static const Page kErasedPage = [] {
    Page page;
    page.fill(kErasedByte);
    return page;
  }();
  for (std::size_t i = 0; i < kPageCount; ++i) {
    const std::uint8_t* page = bytes + i * kPageSize;
    // All-erased pages are dropped rather than stored, so a mostly empty image costs little
    // memory.
    if (std::memcmp(page, kErasedPage.data(), kPageSize) == 0) {
      pages_[i].reset();
    } else {
      std::memcpy(WritablePage(i).data(), page, kPageSize);
    }
  }
  // A loaded image is not the current transfer's programming, so the record starts empty.
  programmed_.Clear();
}

}  // namespace lexaport::writer
