#pragma once
// Conversions of the translation code that are more than a fixed byte sequence: the suffix
// conversion, the index character, the CSI commands and the output of a conflict.
//
// The named codes and item lengths are in steno/TranslationCode.h.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "steno/TranslationCode.h"

namespace lexaport {

// True when `word` is one of the 556 suffix words (exact, byte-wise).
bool IsSuffixWord(std::string_view word);

// The suffix conversion, in place: a translation that begins with the attach code 4 followed by a
// suffix word (up to the first space) becomes 16 129, the word, the rest. Returns the new length
// (n + 1 when converted). `translation` must have room for n + 1 bytes.
std::size_t ConvertSuffix(std::uint8_t* translation, std::size_t n);

// The index character of \cxzqindex / \cxzqindexhead: p mod 128, ASCII letters to 0-25, digits to
// 26-35, space to 36, anything else unchanged.
std::uint8_t IndexCharacter(std::int32_t parameter);

// Most bytes RunCsiCommands can produce from a CSI text of at most kCsiTextMax characters.
inline constexpr std::size_t kCsiTextMax = 32;
inline constexpr std::size_t kCsiOutputMax = 64;

// Turns the text of a \cxcsi group into codes written to `out` (room for kCsiOutputMax bytes);
// returns their number. `speakerMark` is the entry's speaker-mark flag: the first speaker
// command of an entry carries 16 2 and sets it.
std::size_t TranslateCsiText(std::string_view text, bool& speakerMark, std::uint8_t* out);

// The bytes a closed conflict delivers, from the `collected` bytes of its choices: with two or
// more choices the bytes and 3; with fewer, 23 9, the bytes without their first, 23 137. `out`
// needs room for length + 4 bytes; returns the number written.
std::size_t ConflictOutput(const std::uint8_t* collected, std::size_t length, int choices, std::uint8_t* out);

}  // namespace lexaport
