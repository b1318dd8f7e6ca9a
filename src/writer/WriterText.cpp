/*
 * Formats values for the emulator's messages: zero-padded uppercase hex words and bytes, an
 * address range as start, exclusive end and byte count, and a seconds count as a date and clock
 * time, each printed by snprintf into a small stack buffer.
 */
#include "writer/WriterText.h"

#include <cstdio>

namespace lexaport::writer {

std::string HexWord(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

std::string HexByte(std::uint8_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

std::string RangeText(std::uint64_t address, std::uint64_t length) {
  char text[80];
  std::snprintf(text, sizeof text, "0x%08llX..0x%08llX (%llu bytes)", static_cast<unsigned long long>(address),
                static_cast<unsigned long long>(address + length), static_cast<unsigned long long>(length));
  return text;
}

std::string LocalTimeText(std::uint32_t seconds) {
  // The field already holds local time, so it is broken down as it stands (days to a civil date).
  const std::int64_t days = seconds / 86400;
  const std::uint32_t rest = seconds % 86400;
  // Adding 719468 days makes day 0 a March 1, so a leap day ends the year; mp counts months from
  // March, and mp 10 or 11 (January, February) belong to the next calendar year. Example: 0
  // seconds gives era 4, day of era 135080, year of era 369, day of year 306, mp 10, so 1970-01-01
  // 00:00:00.
  std::int64_t z = days + 719468;
  const std::int64_t era = z / 146097;
  const std::int64_t dayOfEra = z - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  char text[40];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02u:%02u:%02u", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day), rest / 3600, rest / 60 % 60, rest % 60);
  return text;
}

}  // namespace lexaport::writer
