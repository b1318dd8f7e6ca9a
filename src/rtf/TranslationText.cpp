/*
 * Renders translation code as readable text for a terminal: bytes at or above code::kFirstText are
 * text, shown as UTF-8 after a Windows-1252 mapping, and lower bytes start items whose size
 * ItemLength gives, each shown as a brace tag such as {tab} or {attr bold}. A stack of open blocks
 * lets a block's content be shown inline and closed with {/block} or {/header} at the block's end
 * offset. Items cut short fall back to \x escapes. HexText and AppendHex give plain hex dumps of
 * the same bytes.
 */
#include "rtf/TranslationText.h"

#include <vector>

#include "steno/TranslationCode.h"
#include "support/ByteOrder.h"

namespace lexaport {
namespace {

// Unicode code points of Windows-1252 bytes 0x80-0x9F; 0 where the code page defines nothing.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// High nibble first, lowercase: 0xAD gives "ad".
void AppendHexByte(std::string& out, std::uint8_t b) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out.push_back(kDigits[b >> 4]);
  out.push_back(kDigits[b & 0xF]);
}

// A byte as \x and two hex digits, e.g. 0x81 gives "\x81".
void AppendEscaped(std::string& out, std::uint8_t b) {
  out += "\\x";
  AppendHexByte(out, b);
}

// One to three UTF-8 bytes; the callers here pass only values below 0x10000. Example: 0x20AC gives
// E2, then 0x80|0x02 = 82, then 0x80|0x2C = AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Backslash and braces get a backslash before them so they cannot be read as tags. Bytes from 0xA1
// on, other than 0xAD, are Latin-1 and equal their code point, e.g. 0xE9 gives U+00E9.
void AppendText(std::string& out, std::uint8_t b) {
  if (b == '\\' || b == '{' || b == '}') {
    out.push_back('\\');
    out.push_back(static_cast<char>(b));
  } else if (b < 0x80) {
    out.push_back(static_cast<char>(b));
  } else if (b < 0xA0) {
    // b - 0x80 is 0-31; 0x80 maps to U+20AC, while 0x81 maps to 0 and is escaped.
    const char16_t cp = kHighControls[b - 0x80];
    if (cp == 0) {
      AppendEscaped(out, b);
    } else {
      AppendUtf8(out, cp);
    }
  } else if (b == 0xA0 || b == 0xAD) {
    AppendEscaped(out, b);  // invisible on a terminal
  } else {
    AppendUtf8(out, b);
  }
}

// Returns nullptr for codes without a name, which AppendAttribute turns into the number.
const char* AttributeName(std::uint8_t s) {
  switch (s) {
    case 1: return "bold";
    case 2: return "underline";
    case 3: return "italic";
    case 4: return "superscript";
    case 5: return "subscript";
    case 6: return "strike";
    case 7: return "bench";
    case 8: return "caps";
    case 9: return "single";
    case 10: return "linenum";
    case 11: return "redact";
    case 14: return "fc";
    case 137: return "double";
    case 142: return "fl";
    default: return nullptr;
  }
}

void AppendAttribute(std::string& out, std::uint8_t s) {
  out += "{attr ";
  // 129-136, 138 and 139 switch off the attribute of s - 128: 130 gives "underline off". 137 and
  // 142 are not in these ranges and keep names of their own.
  const bool switchesOff = s > 128 && ((s - 128 >= 1 && s - 128 <= 8) || s - 128 == 10 || s - 128 == 11);
  if (switchesOff) {
    out += AttributeName(static_cast<std::uint8_t>(s - 128));
    out += " off";
  } else if (const char* name = AttributeName(s)) {
    out += name;
  } else {
    out += std::to_string(s);
  }
  out += '}';
}

// v is shown only when non-zero: s = 2, v = 0 gives "{para Q}", s = 2, v = 3 gives "{para Q 3}".
void AppendParagraph(std::string& out, std::uint8_t s, std::uint8_t v) {
  out += "{para ";
  switch (s) {
    case 2: out += 'Q'; break;
    case 3: out += 'A'; break;
    case 4: out += 'C'; break;
    case 5: out += 'B'; break;
    case 6: out += 'P'; break;
    case 7: out += "centred"; break;
    case 8: out += 'N'; break;
    case 10: out += "default"; break;
    case 255: out += 'c'; break;
    default: out += std::to_string(s); break;
  }
  if (v != 0) {
    out += ' ';
    out += std::to_string(v);
  }
  out += '}';
}

}  // namespace

void AppendTranslationText(std::string& out, const std::uint8_t* code, std::size_t length) {
  struct OpenBlock {
    std::size_t end;
    bool header;
  };
  // Each entry's end is the offset just past its block, and inner blocks lie above outer ones on
  // the stack.
  std::vector<OpenBlock> blocks;  // a block's content is shown inline, closed where it ends
  std::size_t i = 0;
  for (;;) {
    // Closes every block ending at i before reading on, innermost first, which also closes blocks
    // that end at length.
    while (!blocks.empty() && blocks.back().end == i) {
      out += blocks.back().header ? "{/header}" : "{/block}";
      blocks.pop_back();
    }
    if (i >= length) break;
    // Inside a block an item may not run past the block's end, so the space left is measured to
    // that end.
    const std::size_t limit = blocks.empty() ? length : blocks.back().end;
    const std::uint8_t* p = code + i;
    const std::size_t available = limit - i;
    const std::uint8_t b = p[0];
    if (b >= code::kFirstText) {
      AppendText(out, b);
      ++i;
      continue;
    }
    const std::uint64_t itemLength = ItemLength(p, available);
    // The remaining bytes are escaped and i jumps to limit, so the block ending there is closed on
    // the next turn.
    if (itemLength > available) {
      // Cut short: show what is there byte by byte.
      for (std::size_t k = 0; k < available; ++k) AppendEscaped(out, p[k]);
      i = limit;
      continue;
    }
    switch (b) {
      case code::kHardSpace: out += "{hardspace}"; break;
      case code::kAlternative: out += "{alt}"; break;
      case code::kGroupEnd: out += "{end}"; break;
      case code::kAttach: out += "{attach}"; break;
      case code::kTab: out += "{tab}"; break;
      case code::kLine: out += "{line}"; break;
      case code::kPage: out += "{page}"; break;
      case code::kRelativeRight: out += "{relright}"; break;
      case code::kCommand: out += "{cmd 16 " + std::to_string(p[1]) + "}"; break;
      case code::kValueCommand:
        out += "{cmd 17 " + std::to_string(p[1]) + " " + std::to_string(LoadU32(p + 2)) + "}";
        break;
      case code::kAttribute: AppendAttribute(out, p[1]); break;
      case code::kBlock:
        // The continue skips i += itemLength, so the block's content is rendered after its head; a
        // header block's content starts at 7, after the value shown from p[6].
        if (p[1] == code::kHeaderBlock && itemLength > code::kBlockHeadSize) {
          out += "{header " + std::to_string(p[6]) + "}";
          blocks.push_back({i + itemLength, true});
          i += 7;
        } else {
          out += "{block " + std::to_string(p[1]) + "}";
          blocks.push_back({i + itemLength, false});
          i += code::kBlockHeadSize;
        }
        continue;
      case code::kParagraph: AppendParagraph(out, p[1], p[2]); break;
      case code::kSingleChoice:
        if (p[1] == code::kSingleChoiceOpen) {
          out += "{conflict}";
        } else if (p[1] == code::kSingleChoiceClose) {
          out += "{/conflict}";
        } else {
          out += "{cmd 23 " + std::to_string(p[1]) + "}";
        }
        break;
      case code::kCaption:
        out += "{caption " + std::to_string(p[1]) + " " + std::to_string(p[2]) + " " + std::to_string(p[3]) + "}";
        break;
      // An unknown code byte is escaped, then skipped together with its item length.
      default: AppendEscaped(out, b); break;
    }
    i += itemLength;
  }
}

std::string TranslationText(const std::uint8_t* code, std::size_t length) {
  std::string out;
  out.reserve(length + 16);
  AppendTranslationText(out, code, length);
  return out;
}

// Two digits per byte with no separator: {0x01, 0xAB} gives "01ab".
void AppendHex(std::string& out, const std::uint8_t* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) AppendHexByte(out, bytes[i]);
}

std::string HexText(const std::uint8_t* bytes, std::size_t length) {
  std::string out;
  out.reserve(2 * length);
  AppendHex(out, bytes, length);
  return out;
}

}  // namespace lexaport
