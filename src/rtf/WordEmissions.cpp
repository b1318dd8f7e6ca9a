/*
 * Builds the translation code a control word emits: its table entry's fixed bytes are copied, then
 * the operand bytes are filled in from the word's parameter as the entry's Operand says.
 */
#include "rtf/WordEmissions.h"

#include "rtf/TranslationCode.h"

namespace lexaport {
namespace {

// The unsigned conversion keeps the low 8 bits, so a p of -1 gives 255 and 300 gives 44.
std::uint8_t LowByte(std::int32_t v) { return static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) & 0xFF); }

}  // namespace

std::size_t WordEmission::Bytes(std::int32_t p, bool hasParameter, std::array<std::uint8_t, 6>& out) const {
  out = bytes;
  switch (operand) {
    case Operand::kNone:
      break;
    case Operand::kLowByte:
      out[2] = LowByte(p);
      break;
    case Operand::kLowAndQuotient:
      out[2] = LowByte(p);
      // p = 300 gives 44 in the third byte and 1 in the fourth; p / 256 rounds toward zero.
      out[3] = LowByte(p / 256);
      break;
    case Operand::kOnWhenNonZero:
      if (p == 0) out[1] |= code::kOffBit;
      break;
    case Operand::kOnUnlessZero:
      if (hasParameter && p == 0) out[1] |= code::kOffBit;
      break;
    case Operand::kOneToNineOrTwo:
      // p = 5 adds 5 to the second byte; p = 0 or 12 adds 2.
      out[1] = static_cast<std::uint8_t>(out[1] + (p >= 1 && p <= 9 ? p : 2));
      break;
    case Operand::kOneToNineOnly:
      // A return of 0 means the word emits nothing, so p = 10 drops it.
      if (p < 1 || p > 9) return 0;
      out[1] = static_cast<std::uint8_t>(out[1] + p);
      break;
    case Operand::kAtLeastTwo:
      out[2] = LowByte(p > 2 ? p : 2);
      break;
    case Operand::kIndexCharacter:
      // p = 0x85 sets bit 128 of the second byte.
      if ((p & 0x80) != 0) out[1] |= 0x80;
      out[2] = IndexCharacter(p);
      break;
  }
  return length;
}

}  // namespace lexaport
