#pragma once
// The translation code a control word emits when it only emits: its code and operands as a
// table from word to bytes, indexed by the word's position in its list (rtf/ControlWords.h). A
// word that changes the reader's state is left to the handler's switch.
//
// Some operands come from the word's parameter; `Operand` says how, so that the table stays data.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "steno/TranslationCode.h"

namespace lexaport {

struct WordEmission {
  // How the parameter p of the word goes into the bytes.
  enum class Operand : std::uint8_t {
    kNone,            // the bytes as they stand
    kLowByte,         // p's low byte is the third byte
    kLowAndQuotient,  // p's low byte is the third byte, that of p / 256 the fourth
    kOnWhenNonZero,   // p == 0 switches off: the second byte gets code::kOffBit
    kOnUnlessZero,    // a p of 0 switches off, no parameter switches on: code::kOffBit likewise
    kOneToNineOrTwo,  // p (1 to 9, else 2) is added to the second byte
    kOneToNineOnly,   // p (1 to 9) is added to the second byte; any other p emits nothing
    kAtLeastTwo,      // the low byte of p, at least 2, is the third byte
    kIndexCharacter,  // p's bit 128 goes to the second byte, its index character is the third
  };

  std::uint8_t length = 0;  // 0: the word emits no fixed code
  std::array<std::uint8_t, 6> bytes{};
  Operand operand = Operand::kNone;

  // The bytes for a word with parameter `p` (`hasParameter` false: none was written) into
  // `out`; returns how many.
  std::size_t Bytes(std::int32_t p, bool hasParameter, std::array<std::uint8_t, 6>& out) const;
};

namespace emit {
constexpr WordEmission Byte(std::uint8_t b) { return {1, {b}, WordEmission::Operand::kNone}; }
constexpr WordEmission Command(std::uint8_t s, WordEmission::Operand operand = WordEmission::Operand::kNone) {
  return {2, {code::kCommand, s}, operand};
}
constexpr WordEmission ValueCommand(std::uint8_t s,
                                    WordEmission::Operand operand = WordEmission::Operand::kNone) {
  return {6, {code::kValueCommand, s, 0, 0, 0, 0}, operand};
}
constexpr WordEmission Attribute(std::uint8_t s, WordEmission::Operand operand = WordEmission::Operand::kNone) {
  return {2, {code::kAttribute, s}, operand};
}
constexpr WordEmission Paragraph(std::uint8_t s, std::uint8_t v) { return {3, {code::kParagraph, s, v}}; }
constexpr WordEmission Caption(std::uint8_t s, WordEmission::Operand operand = WordEmission::Operand::kNone) {
  return {4, {code::kCaption, s, 0, 0}, operand};
}
}  // namespace emit

// A table over a word list of `Count` words from (word index, emission) pairs.
template <std::size_t Count>
consteval std::array<WordEmission, Count> EmissionTable(
    std::initializer_list<std::pair<int, WordEmission>> entries) {
  std::array<WordEmission, Count> table{};
  for (const auto& [word, emission] : entries) {
    if (table[static_cast<std::size_t>(word)].length != 0) throw "a word is in the table twice";
    table[static_cast<std::size_t>(word)] = emission;
  }
  return table;
}

}  // namespace lexaport
