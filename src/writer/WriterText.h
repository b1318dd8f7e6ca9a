#pragma once
// How the emulator writes numbers and ranges in its problems and listings.

#include <cstdint>
#include <string>

namespace lexaport::writer {

std::string HexWord(std::uint32_t value);  // "0x0C400280"
std::string HexByte(std::uint8_t value);   // "0x3F"
// "0x0C400000..0x0C400280 (640 bytes)": the range [address, address + length).
std::string RangeText(std::uint64_t address, std::uint64_t length);
// A directory entry's time field (seconds since 1970 in the writer's local time) as
// "2026-12-13 09:41:07".
std::string LocalTimeText(std::uint32_t seconds);

}  // namespace lexaport::writer
