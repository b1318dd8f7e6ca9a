#pragma once
// The translation code's vocabulary: the named codes and the length of each item, with one
// cursor that walks a translation item by item. Every layer that reads or writes translation
// code (the RTF readers, the entry flags, the entry check, the merging of translations, the text
// dumps) takes its codes and item lengths from here.
//
// Translation code in brief (the first byte fixes the item's length): 32-255 text (Windows-1252);
// 1 hard space; 2 begins an alternative or conflict choice; 3 ends the group; 4 attach; 9 tab;
// 10 line; 12 page; 15 relative right; 16 s; 17 s v0 v1 v2 v3; 18 s (attribute, s + 128 switches
// off); 21 t N(u32) N bytes (block); 22 s v (paragraph); 23 s (single-choice conflict bracket,
// 9 opens, 137 closes); 26 s a b (caption command). Every other byte below 32 is an item of one
// byte.

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "support/ByteOrder.h"

namespace lexaport {

namespace code {
inline constexpr std::uint8_t kHardSpace = 1;
inline constexpr std::uint8_t kAlternative = 2;
inline constexpr std::uint8_t kGroupEnd = 3;
inline constexpr std::uint8_t kAttach = 4;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kLine = 10;
inline constexpr std::uint8_t kPage = 12;
inline constexpr std::uint8_t kRelativeRight = 15;
inline constexpr std::uint8_t kCommand = 16;
inline constexpr std::uint8_t kValueCommand = 17;
inline constexpr std::uint8_t kAttribute = 18;
inline constexpr std::uint8_t kBlock = 21;
inline constexpr std::uint8_t kParagraph = 22;
inline constexpr std::uint8_t kSingleChoice = 23;
inline constexpr std::uint8_t kCaption = 26;

// Bytes from this value on are text.
inline constexpr std::uint8_t kFirstText = 32;

inline constexpr std::uint8_t kSuffixCommand = 129;     // 16 129: what follows is a suffix
inline constexpr std::uint8_t kPrefixCommand = 1;       // 16 1: \cxzqpre
inline constexpr std::uint8_t kSpeakerCommand = 2;      // 16 2: a speaker mark
inline constexpr std::uint8_t kHeaderBlock = 2;         // 21 2: header code block
inline constexpr std::uint8_t kMergeableBlock = 7;      // 21 7: a block merged translations may hold
inline constexpr std::uint8_t kSingleChoiceOpen = 9;    // 23 9
inline constexpr std::uint8_t kSingleChoiceClose = 137; // 23 137
// An attribute or single-choice operand with this bit switches the attribute off or closes.
inline constexpr std::uint8_t kOffBit = 128;

// A block's head: 21, its subtype, the u32 length of its content.
inline constexpr std::size_t kBlockHeadSize = 6;
inline constexpr std::size_t kBlockLengthOffset = 2;

// The length of the item that `first` begins, counting that byte; for a block, its head only.
constexpr std::size_t FixedItemLength(std::uint8_t first) {
  switch (first) {
    case kCommand:
    case kAttribute:
    case kSingleChoice: return 2;
    case kParagraph: return 3;
    case kCaption: return 4;
    case kValueCommand:
    case kBlock: return 6;
    default: return 1;
  }
}
}  // namespace code

// The number of bytes the item at `item` claims, counting its first byte, of which `available`
// (at least 1) are there: a block claims its head and its content. Only bytes within `available`
// are read: a block whose length field is cut short claims its head. The result exceeds
// `available` when the item is cut short.
inline std::uint64_t ItemLength(const std::uint8_t* item, std::size_t available) {
  assert(available >= 1);
  const std::size_t fixed = code::FixedItemLength(item[0]);
  if (item[0] != code::kBlock || available < code::kBlockHeadSize) return fixed;
  return code::kBlockHeadSize + std::uint64_t{LoadU32(item + code::kBlockLengthOffset)};
}

// Walks a translation item by item, never past its end.
class TranslationItems {
 public:
  TranslationItems(const std::uint8_t* code, std::size_t length) : code_(code), length_(length) {}

  bool AtEnd() const { return position_ >= length_; }
  std::size_t Position() const { return position_; }
  const std::uint8_t* Item() const { return code_ + position_; }
  std::uint8_t First() const { return code_[position_]; }
  std::size_t Available() const { return length_ - position_; }
  // The bytes the item claims (ItemLength); more than Available() when it is cut short.
  std::uint64_t Length() const { return ItemLength(Item(), Available()); }
  bool Whole() const { return Length() <= Available(); }

  // Steps past the item, or to the end when it is cut short.
  void Next() {
    const std::uint64_t length = Length();
    position_ = length >= Available() ? length_ : position_ + static_cast<std::size_t>(length);
  }

 private:
  const std::uint8_t* code_;
  std::size_t length_;
  std::size_t position_ = 0;
};

}  // namespace lexaport
