#include "gui/RtfText.h"

#include <cctype>
#include <cstdint>
#include <vector>

namespace lexaport::gui {
namespace {

// Windows-1252 bytes 0x80 to 0x9F; the others equal their Unicode code point. Undefined bytes
// become U+FFFD.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

char32_t FromWindows1252(std::uint8_t byte) {
  // Bytes below 0x80 and from 0xA0 up map to themselves; only the 32 bytes in between go through
  // the table, indexed from 0.
  return byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte;
}

// Encodes one code point as 1 to 4 UTF-8 bytes; for example 0xE9 becomes 0xC3 (0xC0 | 3) followed
// by 0xA9 (0x80 | 0x29).
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The \' handler accepts the escape only when both digits give a non-negative value.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Groups whose content is not text of the document.
bool IsHiddenDestination(std::string_view word) {
  // Matched only when the word is the first thing in its group; the same word anywhere else
  // matches no case in ControlWord and is ignored.
  static constexpr std::string_view kHidden[] = {
      "fonttbl", "colortbl", "stylesheet", "info",    "pict",    "header",  "headerl", "headerr",
      "headerf", "footer",   "footerl",    "footerr", "footerf", "object",  "xe",      "tc",
      "rxe",     "themedata", "datastore", "listtable", "listoverridetable", "generator", "bkmkstart",
      "bkmkend", "field",     "fldinst",   "filetbl", "revtbl",  "rsidtbl", "latentstyles",
  };
  for (std::string_view hidden : kHidden) {
    if (word == hidden) return true;
  }
  return false;
}

class Stripper {
 public:
  explicit Stripper(std::string_view rtf) : rtf_(rtf) {}

  std::string Run() {
    while (at_ < rtf_.size()) {
      const char c = rtf_[at_++];
      switch (c) {
        case '{':
          groups_.push_back(group_);
          group_.first = true;
          break;
        case '}':
          // An unmatched '}' is ignored and leaves the current state as it is.
          if (!groups_.empty()) {
            group_ = groups_.back();
            groups_.pop_back();
          }
          break;
        case '\\':
          ControlSequence();
          break;
        case '\r':
        case '\n':
          break;  // line breaks of the file are not text
        default:
          Text(static_cast<std::uint8_t>(c));
          break;
      }
    }
    while (!out_.empty() && (out_.back() == '\n' || out_.back() == ' ')) out_.pop_back();
    return out_;
  }

 private:
  struct Group {
    bool hidden = false;
    bool first = false;  // nothing read in the group yet: a destination word may follow
    int unicodeSkip = 1;
  };

  void Text(std::uint8_t byte) {
    group_.first = false;
    if (pendingSkip_ > 0) {
      --pendingSkip_;
      return;
    }
    Emit(FromWindows1252(byte));
  }

  void Emit(char32_t c) {
    // Hidden groups still reach this point, so skip counts and group nesting stay in step; only
    // the output is suppressed.
    if (!group_.hidden) AppendUtf8(out_, c);
  }

  void ControlSequence() {
    // A backslash at the very end of the input is dropped.
    if (at_ >= rtf_.size()) return;
    const char c = rtf_[at_];
    // A letter starts a control word, which parses and advances on its own; anything else is a
    // one-character control symbol.
    if (std::isalpha(static_cast<unsigned char>(c))) {
      ControlWord();
      return;
    }
    ++at_;
    const bool first = group_.first;
    group_.first = false;
    switch (c) {
      case '\\':
      case '{':
      case '}':
        Text(static_cast<std::uint8_t>(c));
        break;
      case '\'': {
        // Each digit is checked against the end of the input; if either is missing or not hex,
        // nothing is consumed and the following characters are read as ordinary text.
        const int high = at_ < rtf_.size() ? HexValue(rtf_[at_]) : -1;
        const int low = at_ + 1 < rtf_.size() ? HexValue(rtf_[at_ + 1]) : -1;
        if (high >= 0 && low >= 0) {
          at_ += 2;
          Text(static_cast<std::uint8_t>(high * 16 + low));
        }
        break;
      }
      case '*':
        // An ignorable destination: a reader that does not know it skips the group.
        if (first) group_.hidden = true;
        break;
      case '~':
        Emit(0x00A0);
        break;
      case '_':
        Emit('-');
        break;
      case '\r':
      case '\n':
        Emit('\n');
        break;
      default:
        break;  // optional hyphen and other symbols show nothing
    }
  }

  void ControlWord() {
    const std::size_t start = at_;
    while (at_ < rtf_.size() && std::isalpha(static_cast<unsigned char>(rtf_[at_]))) ++at_;
    const std::string_view word = rtf_.substr(start, at_ - start);
    bool negative = false, hasParameter = false;
    long parameter = 0;
    if (at_ < rtf_.size() && rtf_[at_] == '-') {
      negative = true;
      ++at_;
    }
    while (at_ < rtf_.size() && std::isdigit(static_cast<unsigned char>(rtf_[at_]))) {
      hasParameter = true;
      // Digits past the cap are still consumed but no longer added, so a long number cannot
      // overflow.
      if (parameter < 10000000) parameter = parameter * 10 + (rtf_[at_] - '0');
      ++at_;
    }
    if (negative) parameter = -parameter;
    if (at_ < rtf_.size() && rtf_[at_] == ' ') ++at_;  // the delimiting blank belongs to the word

    const bool first = group_.first;
    group_.first = false;
    // Checked only for the group's first word, as in "{\fonttbl ..."; returning skips all the
    // emits below.
    if (first && IsHiddenDestination(word)) {
      group_.hidden = true;
      return;
    }
    if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "row") {
      Emit('\n');
    } else if (word == "tab" || word == "cell") {
      Emit('\t');
    } else if (word == "emdash") {
      Emit(0x2014);
    } else if (word == "endash") {
      Emit(0x2013);
    } else if (word == "bullet") {
      Emit(0x2022);
    } else if (word == "lquote") {
      Emit(0x2018);
    } else if (word == "rquote") {
      Emit(0x2019);
    } else if (word == "ldblquote") {
      Emit(0x201C);
    } else if (word == "rdblquote") {
      Emit(0x201D);
    } else if (word == "uc" && hasParameter) {
      group_.unicodeSkip = parameter < 0 ? 0 : static_cast<int>(parameter);
    } else if (word == "u" && hasParameter) {
      // The number is a signed 16-bit code; the characters after it are its fallback for readers
      // without Unicode and are skipped.
      const char32_t code = static_cast<char32_t>(parameter < 0 ? parameter + 65536 : parameter);
      Emit(code);
      pendingSkip_ = group_.unicodeSkip;
    }
  }

  std::string_view rtf_;
  std::size_t at_ = 0;
  Group group_;
  std::vector<Group> groups_;
  int pendingSkip_ = 0;
  std::string out_;
};

}  // namespace

// Each call uses a fresh Stripper, so no state carries over from one message to the next.
std::string RtfToPlainText(std::string_view rtf) { return Stripper(rtf).Run(); }

}  // namespace lexaport::gui
