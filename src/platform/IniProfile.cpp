/*
 * Reads and rewrites an INI settings file through IFileSystem and keeps no file content between
 * calls. Each GetString or WriteString reads the file afresh with ReadProfile, which splits it
 * into lines that keep their own endings. Find then locates the section and key, classifying each
 * line with Parse. GetString decodes the value it finds. WriteString edits, inserts or appends
 * lines in the vector and hands the rejoined bytes to WriteFileAtomically. DecodeProfileValue
 * reverses EncodeProfileValue, and every failure of a write surfaces as ProfileError.
 */
#include "platform/IniProfile.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace lexaport::platform {
namespace {

// Blanks are only space and tab, so Trim leaves other whitespace, such as a stray '\r' or a form
// feed, inside names and values.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Case folding is ASCII only: "Config" matches "CONFIG", but bytes above 0x7F must match exactly,
// so UTF-8 letters in another case differ.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// Bytes 0x80 and above count as ordinary, so UTF-8 text is written unquoted and may appear in
// names.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// -1 marks a character that is not a hex digit, which makes a \x escape fail to parse.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = LowerAscii(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// One line of the file: its text and the line break that ended it ("\n", "\r\n", or none for a
// last line without one).
struct Line {
  std::string text;
  std::string ending;
};

enum class LineKind { kOther, kSection, kSetting };

struct ParsedLine {
  LineKind kind = LineKind::kOther;
  std::string_view name;   // the section's or the key's
  std::string_view value;  // a setting's value as written, blanks trimmed
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// `first` strips a UTF-8 byte order mark only from the file's first line, so the mark never
// becomes part of a name. A leading ';' makes a comment. A leading '[' makes a section even
// without ']', so "[Dict" names Dict. Otherwise the first '=' splits key from value, so "a=b=c" is
// key a with value b=c. A line with no '=' or an empty key stays kOther. The returned views point
// into `text`, which must outlive them.
ParsedLine Parse(std::string_view text, bool first) {
  if (first && text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  text = Trim(text);
  ParsedLine parsed;
  if (text.empty() || text.front() == ';') return parsed;
  if (text.front() == '[') {
    const auto close = text.find(']');
    parsed.kind = LineKind::kSection;
    parsed.name = Trim(text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    return parsed;
  }
  const auto equals = text.find('=');
  if (equals == std::string_view::npos) return parsed;
  parsed.name = Trim(text.substr(0, equals));
  if (parsed.name.empty()) return parsed;
  parsed.kind = LineKind::kSetting;
  parsed.value = Trim(text.substr(equals + 1));
  return parsed;
}

// A file cut at the size limit loses its incomplete last line: half a value is a wrong value.
std::vector<Line> SplitLines(std::string_view bytes, bool cut) {
  // Only '\n' ends a line. A '\r' just before it moves into the ending, so a rewrite restores
  // "\r\n", while a '\r' anywhere else stays in the text. Text after the last '\n' becomes a line
  // with an empty ending, or is dropped when `cut`.
  std::vector<Line> lines;
  while (!bytes.empty()) {
    const auto newline = bytes.find('\n');
    if (newline == std::string_view::npos) {
      if (!cut) lines.push_back({std::string(bytes), ""});
      break;
    }
    std::string_view text = bytes.substr(0, newline);
    std::string ending = "\n";
    if (!text.empty() && text.back() == '\r') {
      text.remove_suffix(1);
      ending = "\r\n";
    }
    lines.push_back({std::string(text), ending});
    bytes.remove_prefix(newline + 1);
  }
  return lines;
}

struct ProfileFile {
  bool exists = false;
  bool tooLarge = false;
  std::vector<Line> lines;
};

// Reads the file; nullopt when it exists but cannot be read.
std::optional<ProfileFile> ReadProfile(IFileSystem& files, const std::string& path) {
  // A missing file is not an error: it yields an empty profile with exists false, so a write
  // creates the file. A file that exists but cannot be opened or read yields nullopt, which makes
  // GetString return its default and WriteString refuse.
  ProfileFile profile;
  std::unique_ptr<IFile> file = files.OpenForReading(path, Sharing::kShareAll);
  if (!file) {
    if (files.Exists(path)) return std::nullopt;
    return profile;
  }
  profile.exists = true;
  std::string bytes;
  try {
    // One byte past the limit tells a file that is too large; a file that grows meanwhile is cut.
    bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(file->Length(), kMaxProfileBytes + 1)));
    bytes.resize(ReadUpTo(*file, reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
  } catch (const FileError&) {
    return std::nullopt;
  }
  // Example: a file of 1,048,577 bytes is read whole (the limit plus one), marked too large, cut
  // to 1,048,576 bytes, and loses its partial last line. A file of exactly 1,048,576 bytes is not
  // too large.
  profile.tooLarge = bytes.size() > kMaxProfileBytes;
  if (profile.tooLarge) bytes.resize(kMaxProfileBytes);
  profile.lines = SplitLines(bytes, profile.tooLarge);
  return profile;
}

struct Found {
  std::optional<std::size_t> setting;       // the line of the key's first setting
  std::optional<std::size_t> sectionEnd;    // where a new setting goes: after the first section's last setting
};

// Walks the lines once, tracking whether the current section has the wanted name. sectionEnd is
// set only inside the first matching section and moves past each of its settings, so comments and
// blank lines after its last setting stay after a new one. Example: lines [A], x=1, [B], [a], y=2
// looked up for A/y give sectionEnd 2 and setting 4. Later sections of the same name are searched
// but never extended. Settings above any section never match.
Found Find(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
  Found found;
  bool inSection = false;
  bool inFirstSection = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const ParsedLine parsed = Parse(lines[i].text, i == 0);
    if (parsed.kind == LineKind::kSection) {
      inSection = SameName(parsed.name, section);
      inFirstSection = inSection && !found.sectionEnd;
      if (inFirstSection) found.sectionEnd = i + 1;
    } else if (parsed.kind == LineKind::kSetting && inSection) {
      if (inFirstSection) found.sectionEnd = i + 1;
      if (SameName(parsed.name, key)) {
        found.setting = i;
        return found;
      }
    }
  }
  return found;
}

// Rejects names that Parse would read back differently. A key holding '=' would be split there,
// and a section holding ']' would be cut there. Blanks at an end would be trimmed away, and a
// control character could break the line.
bool ValidName(std::string_view name, bool isKey) {
  if (name.empty() || IsBlank(name.front()) || IsBlank(name.back())) return false;
  for (char c : name) {
    if (IsControl(static_cast<unsigned char>(c))) return false;
    if (isKey ? c == '=' : c == ']') return false;
  }
  // A key must not read as a comment or a section header.
  return !isKey || (name.front() != ';' && name.front() != '[');
}

}  // namespace

// The value is returned unchanged when Parse and DecodeProfileValue would give it back as is;
// otherwise it is quoted. Example: x with two leading blanks is written inside double quotes with
// the blanks kept, and a byte 0x01 becomes \x01 within the quotes. An empty value stays empty.
std::string EncodeProfileValue(const std::string& value) {
  bool plain = value.empty() ||
               (!IsBlank(value.front()) && !IsBlank(value.back()) && value.front() != '"' && value.front() != '\'');
  for (char c : value) {
    if (!plain) break;
    plain = !IsControl(static_cast<unsigned char>(c)) && c != ';' && c != '#';
  }
  if (plain) return value;
  std::string out = "\"";
  for (char c : value) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (IsControl(static_cast<unsigned char>(c))) {
          char escape[5];
          std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
          out += escape;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// A value is unquoted only when it starts and ends with the same quote. Single quotes are stripped
// with no escape handling. Inside double quotes, decoding is abandoned on a bare '"', a lone
// trailing backslash, an unknown escape or a \x without two hex digits, and the inner text is
// returned as written. So "C:\dir" reads as C:\dir, while "a\tb" gives a, tab, b.
std::string DecodeProfileValue(std::string_view written) {
  written = Trim(written);
  if (written.size() < 2 || (written.front() != '"' && written.front() != '\'') || written.back() != written.front()) {
    return std::string(written);
  }
  const std::string_view inner = written.substr(1, written.size() - 2);
  if (written.front() == '"') {
    std::string out;
    bool escapesParse = true;
    for (std::size_t i = 0; i < inner.size() && escapesParse; ++i) {
      const char c = inner[i];
      if (c == '"') {
        escapesParse = false;
      } else if (c != '\\') {
        out += c;
      } else if (i + 1 >= inner.size()) {
        escapesParse = false;
      } else {
        switch (inner[++i]) {
          case '\\': out += '\\'; break;
          case '"': out += '"'; break;
          case 'n': out += '\n'; break;
          case 'r': out += '\r'; break;
          case 't': out += '\t'; break;
          case 'x': {
            // \x takes exactly two hex digits, in either case; a \x4 at the end of the value
            // fails.
            const int high = i + 1 < inner.size() ? HexDigit(inner[i + 1]) : -1;
            const int low = i + 2 < inner.size() ? HexDigit(inner[i + 2]) : -1;
            if (high < 0 || low < 0) {
              escapesParse = false;
            } else {
              out += static_cast<char>(high * 16 + low);
              i += 2;
            }
            break;
          }
          default: escapesParse = false;
        }
      }
    }
    if (escapesParse) return out;
  }
  return std::string(inner);
}

IniProfile::IniProfile(IFileSystem& files, std::string path) : files_(files), path_(std::move(path)) {}

std::string IniProfile::GetString(const std::string& section, const std::string& key,
                                  const std::string& defaultValue) {
  // The whole file is read on every call, so a change made by another program is seen at once.
  const std::optional<ProfileFile> profile = ReadProfile(files_, path_);
  if (!profile) return defaultValue;
  const Found found = Find(profile->lines, section, key);
  if (!found.setting) return defaultValue;
  // The first-line flag is passed again so that a byte order mark is skipped here as it was in
  // Find.
  return DecodeProfileValue(Parse(profile->lines[*found.setting].text, *found.setting == 0).value);
}

void IniProfile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  const std::string where = "Unable to save the settings in \"" + path_ + "\": ";
  // Names are checked before the file is touched, so an invalid name leaves the file unread and
  // unchanged.
  if (!ValidName(section, false)) throw ProfileError(where + "\"" + section + "\" cannot be a section name");
  if (!ValidName(key, true)) throw ProfileError(where + "\"" + key + "\" cannot be a setting name");
  std::optional<ProfileFile> profile = ReadProfile(files_, path_);
  if (!profile) throw ProfileError(where + "the file cannot be read; it was left unchanged");
  // A too-large profile was cut when it was read, and writing it back would lose its tail, so the
  // write is refused.
  if (profile->tooLarge) {
    throw ProfileError(where + "the file is larger than a settings file can be; it was left unchanged");
  }
  std::vector<Line>& lines = profile->lines;
  // Added lines copy the first line's ending. An empty file, or one whose single line has no
  // break, gets "\n".
  const std::string ending = lines.empty() || lines.front().ending.empty() ? "\n" : lines.front().ending;
  const std::string setting = key + "=" + EncodeProfileValue(value);

  const Found found = Find(lines, section, key);
  if (found.setting) {
    Line& line = lines[*found.setting];
    const ParsedLine parsed = Parse(line.text, *found.setting == 0);
    // Keep the key as the file spells it, and a byte order mark before it.
    const std::size_t keyStart = static_cast<std::size_t>(parsed.name.data() - line.text.data());
    // Everything after the key is replaced, including blanks around '=' and the old value: "  Key
    // = old" becomes "  Key=new".
    line.text = line.text.substr(0, keyStart) + std::string(parsed.name) + "=" + EncodeProfileValue(value);
  } else if (found.sectionEnd) {
    const std::size_t at = *found.sectionEnd;
    // sectionEnd is at least 1 because it follows the header, so at - 1 is the header or the
    // section's last setting. If that line ends the file without a break, it gets one so that the
    // new setting starts a line of its own.
    if (lines[at - 1].ending.empty()) lines[at - 1].ending = ending;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), Line{setting, ending});
  } else {
    if (!lines.empty()) {
      if (lines.back().ending.empty()) lines.back().ending = ending;
      // A blank line separates the new section from nonblank text before it; an existing blank
      // last line is reused.
      if (!Trim(lines.back().text).empty()) lines.push_back({"", ending});
    }
    lines.push_back({"[" + section + "]", ending});
    lines.push_back({setting, ending});
  }

  std::vector<std::uint8_t> bytes;
  for (const Line& line : lines) {
    bytes.insert(bytes.end(), line.text.begin(), line.text.end());
    bytes.insert(bytes.end(), line.ending.begin(), line.ending.end());
  }
  try {
    WriteFileAtomically(files_, path_, bytes);
  } catch (const FileError& error) {
    // The FileError text is kept inside the message. WriteFileAtomically has by then removed its
    // temporary file and left the old file in place.
    throw ProfileError(where + error.what() + "; the file was left unchanged");
  }
}

}  // namespace lexaport::platform
